/*
 * Turns clicks on the game page into debug lines. Invoke accepts only the click dispatch id, takes
 * the event object from the first argument and hands it to OnClick. OnClick climbs from the
 * clicked element through its parents until it meets a link, then logs that link's href.
 */
#include "gameframe/DocEvtHandler.h"

#include "platform/Debug.h"
#include "platform/Text.h"

namespace gameframe {

using namespace platform;

SDocEvtHandler* SDocEvtHandler::Instance() {
  // Allocated once and never deleted, so the pointer stays valid for every later connection.
  static SDocEvtHandler* sink = new SDocEvtHandler();
  return sink;
}

HRESULT SDocEvtHandler::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!(riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID_HTMLDocumentEvents2)) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT SDocEvtHandler::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, void*, UINT*) {
  // Other events get E_NOTIMPL; a click always gets S_OK, even when its argument is missing or is
  // not an event object.
  if (id != DISPID_HTMLELEMENTEVENTS2_ONCLICK) return E_NOTIMPL;
  if (params && params->cArgs >= 1 && params->rgvarg && params->rgvarg[0].vt == VT_DISPATCH) {
    IHTMLEventObj* event = nullptr;
    if (params->rgvarg[0].pdispVal &&
        SUCCEEDED(params->rgvarg[0].pdispVal->QueryInterface(IID_IHTMLEventObj, reinterpret_cast<void**>(&event)))) {
      OnClick(event);
      event->Release();
    }
  }
  return S_OK;
}

void SDocEvtHandler::OnClick(IHTMLEventObj* event) {
  IHTMLElement* element = nullptr;
  if (!event || FAILED(event->get_srcElement(&element))) return;
  while (element) {
    std::wstring tag;
    if (FAILED(element->get_tagName(&tag))) break;
    if (tag == L"a" || tag == L"A") {
      VARIANT href;
      if (SUCCEEDED(element->getAttribute(L"href", 0, &href)))
        OutputDebugString(FormatText(L"单击事件:%ls\r\n", href.bstrVal.c_str()));
      break;
    }
    IHTMLElement* parent = nullptr;
    if (FAILED(element->get_parentElement(&parent))) parent = nullptr;
    // Each element is released before the walk moves up, so every element is released exactly
    // once.
    element->Release();
    element = parent;
  }
  if (element) element->Release();
}

}  // namespace gameframe
