// The game page's click sink walks from the clicked element to the innermost enclosing link.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gameframe/DocEvtHandler.h"

namespace {

using namespace platform;

// An element of a page: its tag, an optional href, its parent; counts the references it hands out.
class Element final : public IHTMLElement {
 public:
  // The parent is a raw pointer to another Element of the same Page, so the Page has to outlive
  // each click made on it.
  Element(std::wstring tag, std::optional<std::wstring> href, Element* parent)
      : m_tag(std::move(tag)), m_href(std::move(href)), m_parent(parent) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // AddRef and Release only count and never delete. This lets the test check that the walk gave
  // back every reference it took.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override { return E_NOTIMPL; }
  HRESULT get_tagName(std::wstring* tag) override {
    *tag = m_tag;
    return S_OK;
  }
  // Like a COM getter, this adds a reference to the parent it hands out. The root's parent is null
  // and gets no reference, which is where an upward walk ends.
  HRESULT get_parentElement(IHTMLElement** parent) override {
    *parent = m_parent;
    if (m_parent) m_parent->AddRef();
    return S_OK;
  }
  HRESULT getAttribute(std::wstring const& name, std::int32_t, VARIANT* value) override {
    // Only href exists as an attribute, and only on elements given one. Any other case returns
    // E_FAIL, as the address-less anchor in Page does.
    if (name != L"href" || !m_href) return E_FAIL;
    value->vt = VT_BSTR;
    value->bstrVal = *m_href;
    return S_OK;
  }

  int references = 0;

 private:
  std::wstring m_tag;
  std::optional<std::wstring> m_href;
  Element* m_parent;
};

// Its own reference counting keeps no count, because only the elements' counts are checked.
class Click final : public IHTMLEventObj {
 public:
  explicit Click(Element* source) : m_source(source) {}
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(UINT, LCID, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(REFIID, wchar_t const**, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, void*, UINT*) override { return E_NOTIMPL; }
  HRESULT get_srcElement(IHTMLElement** element) override {
    *element = m_source;
    m_source->AddRef();
    return S_OK;
  }

 private:
  Element* m_source;
};

// html > body > a#outer(href /outer) > div > a#inner(href /inner) > img ; body > p ; body > a (no href) > span
struct Page {
  // Members are declared parents first, so each parent pointer refers to a member that is already
  // constructed.
  Element html{L"HTML", std::nullopt, nullptr};
  Element body{L"BODY", std::nullopt, &html};
  Element outer{L"A", L"/outer", &body};
  Element div{L"DIV", std::nullopt, &outer};
  // The lower-case tag checks that link tags are matched regardless of case. The full address is
  // expected in the output exactly as given.
  Element inner{L"a", L"http://127.0.0.1/inner#x", &div};
  Element image{L"IMG", std::nullopt, &inner};
  Element paragraph{L"P", std::nullopt, &body};
  Element anchor{L"A", std::nullopt, &body};
  Element span{L"SPAN", std::nullopt, &anchor};

  std::vector<Element*> all() { return {&html, &body, &outer, &div, &inner, &image, &paragraph, &anchor, &span}; }
};

struct WalkCase {
  char const* what;
  // The case names a member rather than an object, so each case can apply it to its own fresh
  // Page.
  Element Page::*clicked;
  char const* line;  // the debug line written, none when null
};

TEST(ClickWalk, NamesTheInnermostEnclosingLinkOnly) {
  // The image and the inner link both give the inner address. The div lies only inside the outer
  // link, so it gives /outer. The paragraph, the root and the span under the address-less anchor
  // write nothing.
  WalkCase const cases[] = {
      {"an image inside a link", &Page::image, "单击事件:http://127.0.0.1/inner#x\r\n"},
      {"the link itself", &Page::inner, "单击事件:http://127.0.0.1/inner#x\r\n"},
      {"inside the outer of nested links", &Page::div, "单击事件:/outer\r\n"},
      {"outside any link", &Page::paragraph, nullptr},
      {"the page's root", &Page::html, nullptr},
      {"a link without an address", &Page::span, nullptr},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a new Page, so every reference count starts at zero.
    Page page;
    Click click(&(page.*c.clicked));
    // The handler's debug line goes to stderr, which is captured here so it can be compared.
    testing::internal::CaptureStderr();
    gameframe::SDocEvtHandler::OnClick(&click);
    std::string const written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, c.line ? c.line : "");
    // Every element the walk took is given back.
    for (Element* element : page.all()) EXPECT_EQ(element->references, 0);
  }
}

}  // namespace
