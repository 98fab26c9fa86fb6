/*
 * Builds a click event over a shared, read-only list of element records, the clicked element first
 * and each ancestor after it. The source element and each parent are made on demand as new Element
 * objects pointing at an index in that list, and every object keeps the list alive through its
 * shared pointer. Only QueryInterface and the getters do anything; the IDispatch methods all
 * return E_NOTIMPL.
 */
#include "HtmlEvents.h"

namespace platform::webkit {
namespace {

using Chain = std::shared_ptr<std::vector<ElementRecord> const>;

// An object of a click event: the event's own interface, deleted with its last reference, without type
// information.
template <typename Interface>
class EventObject : public RefCounted<LastRelease::Deletes, Interface> {
 public:
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override { return E_NOTIMPL; }

 protected:
  // Accepts IUnknown, IDispatch and the class's own interface, all answered with the same pointer
  // plus a reference; any other interface leaves a null pointer and returns E_NOINTERFACE.
  HRESULT Answer(REFIID riid, REFIID own, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(riid == IID_IUnknown || riid == IID_IDispatch || riid == own)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    this->AddRef();
    return S_OK;
  }
};

class Element final : public EventObject<IHTMLElement> {
 public:
  Element(Chain chain, std::size_t index) : m_chain(std::move(chain)), m_index(index) {}
  HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, IID_IHTMLElement, object); }
  HRESULT get_tagName(std::wstring* tag) override {
    if (!tag) return E_POINTER;
    *tag = (*m_chain)[m_index].tag;
    return S_OK;
  }
  // The next record is the parent; the last record has none, which gives null with S_OK.
  HRESULT get_parentElement(IHTMLElement** parent) override {
    if (!parent) return E_POINTER;
    *parent = m_index + 1 < m_chain->size() ? new Element(m_chain, m_index + 1) : nullptr;
    return S_OK;
  }
  HRESULT getAttribute(std::wstring const& name, std::int32_t, VARIANT* value) override {
    if (!value) return E_POINTER;
    ElementRecord const& record = (*m_chain)[m_index];
    // Only "href" is known, and only when the script reported one; any other name gives VT_EMPTY
    // with S_FALSE.
    if (name != L"href" || !record.hasHref) {
      value->vt = VT_EMPTY;
      return S_FALSE;
    }
    value->vt = VT_BSTR;
    value->bstrVal = record.href;
    return S_OK;
  }

 private:
  Chain m_chain;
  std::size_t m_index;
};

class ClickEvent final : public EventObject<IHTMLEventObj> {
 public:
  explicit ClickEvent(Chain chain) : m_chain(std::move(chain)) {}
  HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, IID_IHTMLEventObj, object); }
  // An empty chain has no source element and gives null with E_FAIL, unlike a missing parent.
  HRESULT get_srcElement(IHTMLElement** element) override {
    if (!element) return E_POINTER;
    *element = m_chain->empty() ? nullptr : new Element(m_chain, 0);
    return *element ? S_OK : E_FAIL;
  }

 private:
  Chain m_chain;
};

}  // namespace

IHTMLEventObj* NewClickEvent(std::vector<ElementRecord> chain) {
  // The chain moves into one shared vector that the event and every element made from it point at.
  return new ClickEvent(std::make_shared<std::vector<ElementRecord> const>(std::move(chain)));
}

}  // namespace platform::webkit
