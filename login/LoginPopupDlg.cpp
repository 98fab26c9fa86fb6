/*
 * Hosts the login web page inside a shaped popup over the splash and relays its events to the
 * login window. The constructor ties the buttons and the browser's command notifications to
 * handlers. OnInitDialog creates the browser and starts loading the login address before it
 * decodes the background and sets the shape. CaptureGameAddress reads the shared last navigated
 * address to end the login window's modal run. PreTranslateMessage sends the editing keys to the
 * page's document through its in-place object.
 */
#include "login/LoginPopupDlg.h"

#include "browserhost/MailLinks.h"
#include "config/BrandStrings.h"
#include "login/DidudaLogin.h"
#include "login/LoginUrl.h"
#include "login/RememberedAccount.h"
#include "platform/Debug.h"
#include "platform/Keyboard.h"
#include "platform/Pictures.h"
#include "platform/Resource.h"
#include "platform/Text.h"
#include "platform/WebSites.h"
#include "ui/CustomMessageBox.h"
#include "ui/MailLinkPrompt.h"

namespace login {

using namespace platform;

namespace {

constexpr std::uint32_t kColorKey = 0x00FF00;

}  // namespace

CLoginPopupDlg::CLoginPopupDlg(CWnd* parent)
    : CDialog(IDD, parent), m_pLogin(dynamic_cast<CDidudaLogin*>(parent)) {
  ModifyStyle(WS_CAPTION, 0);
  SetInitialSize(705, 470);
  OnCommand(IDC_BTN_MIN, [this] {
    if (m_pLogin) m_pLogin->ShowWindow(SW_MINIMIZE);
  });
  OnCommand(IDC_BTN_CLOSE, [] { CDidudaLogin::ConfirmQuitLogin(); });
  OnCommand(ID_LOGIN_NAVIGATED, [this] { CaptureGameAddress(); });
  OnCommand(ID_LOGIN_MAIL_LINK, [this] { OfferMailLink(); });
  OnCommand(ID_LOGIN_PAGE_STOPPED, [this] { AskAboutStoppedPage(); });
  // The system close goes through the same quit prompt and is consumed here, so the popup never
  // closes on its own.
  OnMessage(WM_SYSCOMMAND, [this](WPARAM command, LPARAM) -> LRESULT {
    if ((command & 0xFFF0) == SC_CLOSE) {
      CDidudaLogin::ConfirmQuitLogin();
      return 0;
    }
    return Default();
  });
}

CLoginPopupDlg::~CLoginPopupDlg() {
  m_pBrowser.reset();
  // The surface belongs to this dialog; it is null when the bitmap is missing or could not be
  // decoded.
  if (m_brBack) cairo_surface_destroy(m_brBack);
}

bool CLoginPopupDlg::OnInitDialog() {
  SetWindowPos(0, 0, 705, 470, SWP_NOZORDER);
  // Read each time the dialog is created, replacing any earlier value of the shared global.
  g_rememberedAccount = ReadRememberedAccount();
  Rect const client = GetClientRect();
  m_pBrowser = std::make_unique<WebFormLogin>();
  m_pBrowser->m_hHostWnd = GetSafeHwnd();
  m_pBrowser->m_bDocSeen = false;
  m_pBrowser->Activate();
  // The page leaves the top 84 pixels to the header that holds the minimise and close buttons.
  m_pBrowser->m_rcPage = {client.left, client.top + 84, client.right, client.bottom};
  m_pBrowser->m_strLoginUrl = BuildLoginUrl(config::LoadBrandString(config::IDS_LOGIN_URL));
  m_pBrowser->NavigateTo(m_pBrowser->m_strLoginUrl);
  m_pBrowser->SetBrowserRect({0, 0, 0, 0});
  // The background is decoded while the page loads.
  auto const bitmap = FindResource("BITMAP", 318);
  m_brBack = bitmap ? DecodeBitmap(*bitmap) : nullptr;
  // Key-coloured pixels are neither drawn nor clickable: the splash shows through them.
  if (m_brBack) SetWindowShape(m_brBack, kColorKey);
  if (m_btnMin.Create(this, IDC_BTN_MIN, {client.right - 71, 30, client.right - 71 + 30, 30 + 27}))
    m_btnMin.SetImages(320, 321, 322);
  if (m_btnClose.Create(this, IDC_BTN_CLOSE, {client.right - 87, 0, client.right - 87 + 30, 28}))
    m_btnClose.SetImages(323, 324, 325);
  return true;
}

void CLoginPopupDlg::OnPaint(cairo_t* cr) {
  if (!m_brBack) return;
  cairo_pattern_t* brush = cairo_pattern_create_for_surface(m_brBack);
  cairo_pattern_set_extend(brush, CAIRO_EXTEND_REPEAT);
  cairo_set_source(cr, brush);
  cairo_paint(cr);
  cairo_pattern_destroy(brush);
}

bool CLoginPopupDlg::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN) return CDialog::PreTranslateMessage(message, wParam, lParam);
  bool const control = GetAsyncKeyState(VK_CONTROL) & 0xFFFF;
  switch (wParam) {
    case VK_RETURN: return false;  // to the page: Enter submits its form
    // Tab and Ctrl+A, C, V or X go to the page's document, so focus moves and clipboard editing
    // work in its fields; other letters take the dialog's usual route.
    case VK_TAB: return ForwardKeyToPage(wParam, lParam);
    case 'A':
    case 'C':
    case 'V':
    case 'X':
      if (control) return ForwardKeyToPage(wParam, lParam);
      break;
    case VK_SPACE:
    // Space and Escape are consumed here and are not dispatched any further.
    case VK_ESCAPE: return true;
  }
  return CDialog::PreTranslateMessage(message, wParam, lParam);
}

bool CLoginPopupDlg::ForwardKeyToPage(WPARAM key, LPARAM lParam) {
  IWebBrowser2* browser = m_pBrowser ? m_pBrowser->GetWebBrowser2() : nullptr;
  IDispatch* document = nullptr;
  IOleInPlaceActiveObject* active = nullptr;
  // If any link is missing (no browser, no document, no in-place object), the key falls back to
  // the dialog's usual handling, and a document that was obtained is released first.
  if (!browser || browser->get_Document(&document) != S_OK || !document ||
      FAILED(document->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active)))) {
    if (document) document->Release();
    return CDialog::PreTranslateMessage(WM_KEYDOWN, key, lParam);
  }
  MSG message{m_pBrowser->FindDocumentWindow(), WM_KEYDOWN, key, lParam};
  // The key counts as handled only when the page reports S_OK; any other result sends it on to
  // normal dispatch.
  HRESULT const used = active->TranslateAccelerator(&message);
  active->Release();
  document->Release();
  return used == S_OK;
}

void CLoginPopupDlg::OfferMailLink() {
  // Nothing happens without a pending mail link; an address that does not parse is dropped without
  // a prompt.
  if (!m_pBrowser || m_pBrowser->m_strMailLink.empty()) return;
  std::wstring const address = m_pBrowser->m_strMailLink;
  if (auto const link = browserhost::ParseMailLink(address))
    ui::OfferMailLink(address, link->recipients, link->subject);
  // The pending link is cleared whether or not it parsed, so each link is offered at most once.
  if (m_pBrowser) m_pBrowser->m_strMailLink.clear();
}

// The login page's process ended too often to come back by itself. The splash never waits for a page that
// will not come: the player loads it again, or the program ends as the quit prompt would end it.
void CLoginPopupDlg::AskAboutStoppedPage() {
  if (!m_pBrowser) return;
  ui::CCustomMessageBox box;
  box.SetTitleAndText(L"登录提示", L"登录页面多次意外结束，是否重新加载？");
  if (box.DoModal() == IDOK)
    m_pBrowser->LoadAgain();
  else
    CDidudaLogin::QuitLogin();
}

void CLoginPopupDlg::CaptureGameAddress() {
  // Only a last navigated address that holds "play_gamecode" becomes the selected URL;
  // EndDialog(0) then ends the login window's DoModal, whose caller reads the address through
  // GetSelectedUrl.
  if (g_strLastNavigateUrl.find(L"play_gamecode") == std::wstring::npos || !m_pLogin) return;
  m_pLogin->m_strSelectedUrl = g_strLastNavigateUrl;
  m_pLogin->EndDialog(0);
}

}  // namespace login
