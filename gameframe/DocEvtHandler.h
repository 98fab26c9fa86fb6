#pragma once
// The click sink of the game page: for a click inside a link it writes "单击事件:<href>\r\n" to the
// debug channel, for the innermost enclosing link. It changes nothing about the click.
#include "platform/WebBrowser.h"

namespace gameframe {

class SDocEvtHandler final : public platform::RefCounted<platform::LastRelease::Keeps, platform::IDispatch> {
 public:
  // The process's one sink; it lives as long as the process.
  static SDocEvtHandler* Instance();

  platform::HRESULT QueryInterface(platform::REFIID riid, void** object) override;
  platform::HRESULT GetTypeInfoCount(platform::UINT*) override { return platform::E_NOTIMPL; }
  platform::HRESULT GetTypeInfo(platform::UINT, platform::LCID, void**) override { return platform::E_NOTIMPL; }
  platform::HRESULT GetIDsOfNames(platform::REFIID, wchar_t const**, platform::UINT, platform::LCID,
                                  platform::DISPID*) override {
    return platform::E_NOTIMPL;
  }
  platform::HRESULT Invoke(platform::DISPID id, platform::REFIID riid, platform::LCID locale, platform::WORD flags,
                           platform::DISPPARAMS* params, platform::VARIANT* result, void* exception,
                           platform::UINT* argumentError) override;

  // The walk from a clicked element to the first enclosing link.
  static void OnClick(platform::IHTMLEventObj* event);
};

}  // namespace gameframe
