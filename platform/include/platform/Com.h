#pragma once
// The few COM-style pieces the browser host speaks: result codes, interface ids, IUnknown and IDispatch,
// and the variant and argument array of an event call. Interfaces are abstract C++ classes.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/WinTypes.h"

namespace platform {

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using DISPID = std::int32_t;
using LCID = std::uint32_t;
using WORD = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::uint8_t data4[8];
  friend bool operator==(GUID const& a, GUID const& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.data4[i] != b.data4[i]) return false;
    return true;
  }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = IID const&;

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch{0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_NULL{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// What an object's last Release does: delete the object, or leave it to whoever ends it otherwise (its owner,
// or the end of the process).
enum class LastRelease { Deletes, Keeps };

// IUnknown's reference count, one for all of `Interfaces`, which the object implements. The count starts at
// `references`: the creator's one reference unless the object says otherwise.
template <LastRelease Ending, typename... Interfaces>
class RefCounted : public Interfaces... {
 public:
  ULONG AddRef() override { return ++m_references; }
  ULONG Release() override {
    ULONG const left = --m_references;
    if constexpr (Ending == LastRelease::Deletes) {
      if (left == 0) delete this;
    }
    return left;
  }

 protected:
  explicit RefCounted(ULONG references = 1) : m_references(references) {}
  virtual ~RefCounted() = default;
  ULONG References() const { return m_references; }

 private:
  std::atomic<ULONG> m_references;
};

// A variant: the kinds the browser events carry.
enum VARTYPE : std::uint16_t {
  VT_EMPTY = 0,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_BYREF = 0x4000,
};

struct VARIANT {
  std::uint16_t vt = VT_EMPTY;
  std::wstring bstrVal;                // VT_BSTR
  std::int32_t lVal = 0;               // VT_I4
  VARIANT_BOOL boolVal = 0;            // VT_BOOL
  VARIANT_BOOL* pboolVal = nullptr;    // VT_BOOL | VT_BYREF
  VARIANT* pvarVal = nullptr;          // VT_VARIANT | VT_BYREF
  struct IDispatch* pdispVal = nullptr;  // VT_DISPATCH
};

// Arguments of an Invoke, in reverse order of the event's declared parameters.
struct DISPPARAMS {
  VARIANT* rgvarg = nullptr;
  UINT cArgs = 0;
};

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
  virtual HRESULT GetTypeInfo(UINT index, LCID locale, void** typeInfo) = 0;
  virtual HRESULT GetIDsOfNames(REFIID riid, wchar_t const** names, UINT count, LCID locale, DISPID* ids) = 0;
  virtual HRESULT Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                         void* exception, UINT* argumentError) = 0;

 protected:
  ~IDispatch() = default;
};

inline constexpr WORD DISPATCH_METHOD = 1;

}  // namespace platform
