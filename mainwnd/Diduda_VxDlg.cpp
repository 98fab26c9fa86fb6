#include "mainwnd/Diduda_VxDlg.h"

#include <chrono>
#include <thread>

#include "config/BrandStrings.h"
#include "config/LoginSlot.h"
#include "config/PlayerChoices.h"
#include "gameframe/FrameMessages.h"
#include "gameframe/GameFrameProcess.h"
#include "login/DidudaLogin.h"
#include "mainwnd/CacheCleaning.h"
#include "mainwnd/Copies.h"
#include "mainwnd/Hotkeys.h"
#include "mainwnd/IdleMemory.h"
#include "mainwnd/ServerName.h"
#include "mainwnd/SettingsDlg.h"
#include "platform/Debug.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "platform/ProgramWindows.h"
#include "platform/Text.h"
#include "ui/CustomMessageBox.h"
#include "ui/MyMemDC.h"
#include "ui/TextPainter.h"

namespace mainwnd {

using namespace platform;


CDiduda_VxDlg::TitleButton const CDiduda_VxDlg::kTitleButtons[9] = {
    {IDC_BTN_CLOSE, &CDiduda_VxDlg::m_btnClose, 28, 28, 26, 207, 208, 227, nullptr},
    {IDC_BTN_MAX, &CDiduda_VxDlg::m_btnMax, 57, 28, 26, 220, 213, 228, nullptr},
    {IDC_BTN_RESTORE, &CDiduda_VxDlg::m_btnRestore, 57, 28, 26, 221, 217, 229, nullptr},
    {IDC_BTN_MIN, &CDiduda_VxDlg::m_btnMin, 86, 28, 26, 209, 210, 230, nullptr},
    {IDC_BTN_FULLSCREEN, &CDiduda_VxDlg::m_btnFullScreen, 172, 85, 24, 224, 214, 234, nullptr},  // FollowHotkeyTexts
    {IDC_BTN_BOSSKEY, &CDiduda_VxDlg::m_btnBossKey, 270, 97, 24, 223, 215, 233, nullptr},
    {IDC_BTN_CLEARCACHE, &CDiduda_VxDlg::m_btnClearCache, 349, 85, 24, 252, 253, 261, L"清除缓存"},
    {IDC_BTN_REFRESH, &CDiduda_VxDlg::m_btnRefresh, 428, 78, 24, 226, 219, 236, L"刷新"},
    {IDC_BTN_SERVER, &CDiduda_VxDlg::m_btnServer, 488, 59, 24, 211, 212, 231, L"选择新的服务器"},
};

namespace {
constexpr int kTitleTop = 3;
constexpr int kInitialWidth = 1000;
constexpr int kInitialHeight = 700;

}  // namespace

// Menu 151's pop-up: the tray icon's menu, with the sound, the screenshot and the settings between the
// cache cleaning and the exit, which stays last, where players look for it; the first item names the boss
// key as the settings have it. While a message box or the settings window waits for its answer, the exit and
// the settings are greyed: either would stack a second window over the first.
std::vector<MenuItem> CDiduda_VxDlg::TrayMenu(bool exitAllowed) const {
  std::wstring const showHide = m_strBossKey.empty() ? L"隐藏/显示" : L"隐藏/显示(" + m_strBossKey + L")";
  return {{ID_TRAY_SHOWHIDE, showHide},
          {ID_TRAY_CLEARCACHE, L"清理缓存"},
          {ID_TRAY_MUTE, m_bPlayerMuted ? L"取消静音" : L"静音"},
          {ID_TRAY_SCREENSHOT, L"截图"},
          {ID_TRAY_SETTINGS, L"设置", exitAllowed},
          {ID_TRAY_EXIT, L"退出", exitAllowed}};
}

CDiduda_VxDlg::CDiduda_VxDlg() : CDialog(IDD) {
  SetInitialSize(kInitialWidth, kInitialHeight);
  BindHandlers();
}

CDiduda_VxDlg::~CDiduda_VxDlg() {
  if (m_pMaskDlg) m_pMaskDlg->DestroyWindow();
  if (m_bTrayIcon) RemoveTrayIcon();
}

ui::CTouchButton& CDiduda_VxDlg::Button(UINT id) {
  for (auto const& button : kTitleButtons)
    if (button.id == id) return this->*button.member;
  return m_btnClose;
}

// What each command (the title buttons, the tray menu, F5, the stopped game's buttons) and each message does.
// The tray menu's commands also come while a message box of the window waits for its answer, as the hotkeys
// do; only the exit and the settings, which would stack a second window, are refused then.
void CDiduda_VxDlg::BindHandlers() {
  struct Command {
    UINT id;
    void (CDiduda_VxDlg::*run)();
  };
  static constexpr Command kCommands[] = {
      {IDC_BTN_CLOSE, &CDiduda_VxDlg::ConfirmExit},
      {IDC_BTN_RESTORE, &CDiduda_VxDlg::Restore},
      {IDC_BTN_MIN, &CDiduda_VxDlg::Minimize},
      {IDC_BTN_FULLSCREEN, &CDiduda_VxDlg::EnterFullScreenByButton},
      {IDC_BTN_BOSSKEY, &CDiduda_VxDlg::HideByButton},
      {IDC_BTN_SERVER, &CDiduda_VxDlg::ReselectServer},
      {IDC_BTN_MAX, &CDiduda_VxDlg::Maximize},
      {IDC_BTN_REFRESH, &CDiduda_VxDlg::RefreshGame},
      {IDC_BTN_CLEARCACHE, &CDiduda_VxDlg::StartCacheCleaning},
      {ID_TRAY_SHOWHIDE, &CDiduda_VxDlg::ToggleVisibilityForAll},
      {ID_TRAY_CLEARCACHE, &CDiduda_VxDlg::StartCacheCleaning},
      {ID_TRAY_MUTE, &CDiduda_VxDlg::ToggleMute},
      {ID_TRAY_SCREENSHOT, &CDiduda_VxDlg::TakeScreenshot},
      {ID_TRAY_SETTINGS, &CDiduda_VxDlg::OpenSettings},
      {ID_TRAY_EXIT, &CDiduda_VxDlg::ConfirmExitFromTray},
      {ID_ACCEL_F5, &CDiduda_VxDlg::OnF5},
      {IDC_BTN_RELOAD_GAME, &CDiduda_VxDlg::StartGameFrameAgain},
      {IDC_BTN_SERVER_LIST, &CDiduda_VxDlg::ReselectServer},
      {ID_CACHE_CLEANED, &CDiduda_VxDlg::OnCacheCleaned},
  };
  struct Message {
    UINT message;
    LRESULT (CDiduda_VxDlg::*handle)(WPARAM, LPARAM);
  };
  static constexpr Message kMessages[] = {
      {WM_SYSCOMMAND, &CDiduda_VxDlg::OnSysCommand},
      {WM_TIMER, &CDiduda_VxDlg::OnTimer},
      {WM_HOTKEY, &CDiduda_VxDlg::OnHotkeyMessage},
      {WM_SIZE, &CDiduda_VxDlg::OnSize},
      {WM_LBUTTONDOWN, &CDiduda_VxDlg::OnLButtonDown},
      {WM_LBUTTONDBLCLK, &CDiduda_VxDlg::OnLButtonDblClk},
      {WM_ACTIVATE, &CDiduda_VxDlg::OnActivate},
      {WM_SHOWWINDOW, &CDiduda_VxDlg::OnShowWindow},
      {WM_TRAYICON, &CDiduda_VxDlg::OnTrayIcon},
      {gameframe::WM_GAMEWND_CREATED, &CDiduda_VxDlg::OnGameFrameCreated},
      {gameframe::WM_GAMEWND_RESELECT, &CDiduda_VxDlg::OnGameAsksForServers},
      {gameframe::WM_GAMEWND_PAGEFULLSCREEN, &CDiduda_VxDlg::OnPageFullScreenMessage},
      {gameframe::WM_GAMEWND_ZOOMED, &CDiduda_VxDlg::OnGameZoomed},
      {WM_COPIES_VISIBILITY, &CDiduda_VxDlg::OnCopiesVisibility},
      {WM_COPIES_HOTKEYS, &CDiduda_VxDlg::OnCopiesHotkeyHolder},
      {WM_COPIES_HOTKEY, &CDiduda_VxDlg::OnCopiesHotkey},
      {WM_COPIES_FULLSCREEN, &CDiduda_VxDlg::OnCopiesFullScreen},
  };
  for (Command const& command : kCommands) OnCommand(command.id, [this, run = command.run] { (this->*run)(); });
  for (Message const& message : kMessages)
    OnMessage(message.message, [this, handle = message.handle](WPARAM wParam, LPARAM lParam) {
      return (this->*handle)(wParam, lParam);
    });
}

void CDiduda_VxDlg::EnterFullScreenByButton() { EnterFullScreen(false); }

void CDiduda_VxDlg::HideByButton() { ShowWindow(SW_HIDE); }

void CDiduda_VxDlg::RefreshGame() {
  if (m_hGameWnd) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_REFRESH);
}

void CDiduda_VxDlg::ConfirmExitFromTray() {
  if (IsWindowEnabled()) ConfirmExit();
}

// F5 does nothing while the game runs (the game frame has its own F5); in place of a stopped game it starts
// the game again.
void CDiduda_VxDlg::OnF5() {
  if (m_stoppedGame.IsShown()) StartGameFrameAgain();
}

LRESULT CDiduda_VxDlg::OnSysCommand(WPARAM wParam, LPARAM) {
  WPARAM const command = wParam & 0xFFF0;
  if (command == SC_CLOSE) ConfirmExit();
  if (command == SC_RESTORE && m_bMaxMode) SetTimer(TIMER_REFIT, 10);
  return Default();
}

LRESULT CDiduda_VxDlg::OnTimer(WPARAM id, LPARAM) {
  if (id == TIMER_REFIT) {
    FitToWorkArea();
    KillTimer(TIMER_REFIT);
  }
  if (id == TIMER_IDLE_MEMORY) {
    KillTimer(TIMER_IDLE_MEMORY);
    ReleaseIdleMemory();
  }
  return 0;
}

// A hotkey pressed while the settings window waits for a new key is that key.
LRESULT CDiduda_VxDlg::OnHotkeyMessage(WPARAM id, LPARAM lParam) {
  if (m_pSettings && m_pSettings->TakeHotkeyPress(UINT(lParam & 0xFFFF), UINT((lParam >> 16) & 0xFFFF))) return 0;
  OnHotkey(int(id));
  return Default();
}

// The window manager resizes after the request has returned: the buttons follow the new width here.
LRESULT CDiduda_VxDlg::OnSize(WPARAM, LPARAM) {
  LayoutTitleButtons();
  NotifyGameResize(m_bFullScreen);
  return 0;
}

LRESULT CDiduda_VxDlg::OnLButtonDown(WPARAM, LPARAM) {
  if (!IsZoomed()) PostMessage(WM_NCLBUTTONDOWN, WPARAM(HTCAPTION), 0);
  return Default();
}

LRESULT CDiduda_VxDlg::OnLButtonDblClk(WPARAM, LPARAM) {
  OnDoubleClick();
  return Default();
}

LRESULT CDiduda_VxDlg::OnActivate(WPARAM, LPARAM) { return 0; }

// Hidden is the boss key's state (or the tray's 隐藏): a hidden game plays no sound that could give the
// player away. A minimised one goes on playing, as a minimised browser would.
LRESULT CDiduda_VxDlg::OnShowWindow(WPARAM shown, LPARAM) {
  if (m_hGameWnd) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_HIDDEN, shown ? 0 : 1);
  return 0;
}

// Any X client can send this message: only the window that embedded itself in the game's place, the frame
// this window started, is the frame, and only once per frame.
LRESULT CDiduda_VxDlg::OnGameFrameCreated(WPARAM wParam, LPARAM) {
  HWND const frame = HWND(wParam);
  if (m_hGameWnd || !frame || frame != m_gameSocket.GetEmbeddedWindow()) {
    OutputDebugString(FormatText(L"game frame: not taken for the frame: window %lu", (unsigned long)frame));
    return 0;
  }
  m_hGameWnd = frame;
  // The frame has just embedded itself: it takes the place of the current layout.
  NotifyGameResize(m_bFullScreen);
  if (!IsWindowVisible()) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_HIDDEN, 1);
  if (m_bPlayerMuted) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_MUTED, 1);
  if (m_bFrameCameBack) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_CAMEBACK);
  m_bFrameCameBack = false;
  return 0;
}

LRESULT CDiduda_VxDlg::OnGameAsksForServers(WPARAM, LPARAM) {
  if (IsWindowEnabled()) ReselectServer();
  return 0;
}

LRESULT CDiduda_VxDlg::OnPageFullScreenMessage(WPARAM fullScreen, LPARAM) {
  OnPageFullScreen(fullScreen != 0);
  return 0;
}

LRESULT CDiduda_VxDlg::OnGameZoomed(WPARAM percent, LPARAM) {
  m_nZoom = int(percent);
  UpdateTray();
  return 0;
}

bool CDiduda_VxDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_bMinimizedByButton = 0;
  std::wstring const title = config::LoadBrandString(config::IDS_APP_TITLE);
  SetWindowText(title);
  ModifyStyle(WS_CAPTION, 0);
  SetWindowPos(0, 0, kInitialWidth, kInitialHeight, SWP_NOZORDER);
  ModifyStyle(0, WS_SYSMENU | WS_MINIMIZEBOX);
  SetIcon(180);
  SetMinTrackSize(400, 400);

  {
    login::CDidudaLogin loginWindow;
    loginWindow.DoModal();
    m_strGameUrl = loginWindow.GetSelectedUrl();
  }
  m_strServerName = ServerNameFromGameUrl(m_strGameUrl);
  m_bPlayerMuted = config::ReadSoundOff();

  CreateTitleButtons();
  FollowHotkeyTexts();
  AddTrayIcon();
  m_pTitleLeft = ui::LoadPngImage(203);
  m_pTitleMid = ui::LoadPngImage(172);
  m_pTitleRight = ui::LoadPngImage(206);

  CenterWindow();
  ApplyMaxLayout();

  // The game frame embeds itself into the socket below the title bar; its process is started from a
  // short-lived worker so that the window never waits for it. It starts as soon as the socket has its place:
  // what follows is not seen before the window shows.
  if (m_gameSocket.CreateEmbedSocket(this, IDC_GAME_SOCKET, gameframe::PlaceGameFrame(GetClientRect(), false)))
    m_frameKeeper.Start(m_gameSocket.GetSafeHwnd(), m_strGameUrl);
  (void)m_stoppedGame.Create(this, IDC_BTN_RELOAD_GAME, IDC_BTN_SERVER_LIST);

  m_pMaskDlg = std::make_unique<ui::CMenbanDlg>(this);
  if (m_pMaskDlg->Create(ui::CMenbanDlg::IDD, this))
    m_pMaskDlg->ShowWindow(SW_HIDE);
  else
    m_pMaskDlg.reset();

  // Other copies find this one by its mark (a copy that cannot be marked runs alone, and the debug channel
  // says why); the hotkeys are this copy's or another's.
  (void)m_copyMark.Mark(GetSafeHwnd());
  TakeHotkeys();
  // What the login held goes back once the game has started: tearing the login page's processes down now
  // would take the processor from the game frame while it starts.
  SetTimer(TIMER_IDLE_MEMORY, kIdleMemoryDelayMs);
  return true;
}

void CDiduda_VxDlg::CreateTitleButtons() {
  for (auto const& entry : kTitleButtons) {
    ui::CTouchButton& button = this->*entry.member;
    if (!button.Create(this, entry.id, {0, kTitleTop, entry.width, kTitleTop + entry.height})) continue;
    button.SetImages(entry.normal, entry.hover, entry.pressed);
    if (entry.tip) button.SetTipText(entry.tip, true);
  }
}

// Enter and Escape are dispatched as plain keys, never turned into OK or cancel; F5 is swallowed.
bool CDiduda_VxDlg::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) return false;
  if (message == WM_KEYDOWN && wParam == VK_F5) {
    SendMessage(WM_COMMAND, ID_ACCEL_F5);
    return true;
  }
  return CDialog::PreTranslateMessage(message, wParam, lParam);
}

// The cancel command (a close from the window manager ends here) only leaves full screen.
void CDiduda_VxDlg::OnCancel() {
  if (!m_bFullScreen) return;
  LeaveFullScreen();
  InvalidateStrip();
}

void CDiduda_VxDlg::OnPaint(cairo_t* cr) {
  m_stoppedGame.Paint(cr);
  if (!m_pTitleLeft || !m_pTitleMid || !m_pTitleRight || m_bFullScreen) return;
  Rect const client = GetClientRect();
  Rect const strip{client.left, client.top, client.right, client.top + gameframe::kTitleBarHeight};
  ui::CMyMemDC memDC(cr, strip);
  cairo_t* dc = memDC;
  int const leftWidth = m_pTitleLeft->GetWidth();
  int const rightWidth = m_pTitleRight->GetWidth();
  m_pTitleLeft->FillTiled(dc, client.left, client.top, leftWidth, m_pTitleLeft->GetHeight());
  m_pTitleMid->FillTiled(dc, client.left + leftWidth, client.top, client.Width() - leftWidth - rightWidth,
                         m_pTitleMid->GetHeight());
  m_pTitleRight->FillTiled(dc, client.right - rightWidth, client.top, rightWidth, m_pTitleRight->GetHeight());
  if (!m_strServerName.empty()) {
    ui::TextStyle style;
    style.family = "微软雅黑";
    style.pixelSize = 14;
    style.argb = 0xFFFFF3CD;
    style.centred = false;
    int const x = leftWidth + 5;
    std::wstring const slot = config::LoginSlotLabel(config::CurrentLoginSlot());
    ui::DrawString(dc, FormatText(L"[ %ls%ls ]", m_strServerName.c_str(), slot.c_str()), style,
                   {x, 4, std::max(x + 1, client.right), gameframe::kTitleBarHeight});
  }
}

void CDiduda_VxDlg::AddTrayIcon() {
  m_nid.SetMenu(TrayMenu());
  m_nid.Add(this, WM_TRAYICON, 273, TrayTip());
  m_bTrayIcon = true;  // whatever the desktop answered; removal is tried at the end all the same
}

std::wstring CDiduda_VxDlg::TrayTip() const {
  std::wstring tip = GetWindowText() + config::LoginSlotLabel(config::CurrentLoginSlot());
  if (m_bPlayerMuted) tip += L" · 已静音";
  if (m_nZoom != 100) tip += FormatText(L" · 缩放%d%%", m_nZoom);
  if (tip.size() > 127) tip.resize(127);
  return tip;
}

void CDiduda_VxDlg::UpdateTray() {
  if (!m_bTrayIcon) return;
  m_nid.SetTip(TrayTip());
  m_nid.SetMenu(TrayMenu(IsWindowEnabled()));
  OutputDebugString(L"tray tip: " + TrayTip());
}

void CDiduda_VxDlg::ToggleMute() {
  m_bPlayerMuted = !m_bPlayerMuted;
  if (m_hGameWnd) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_MUTED, m_bPlayerMuted ? 1 : 0);
  if (!config::WriteSoundOff(m_bPlayerMuted)) OutputDebugString(L"mute: the settings file was not written");
  UpdateTray();
}

// The boss key's hidden window shows nothing, so it takes no pictures either.
void CDiduda_VxDlg::TakeScreenshot() {
  if (!IsWindowVisible()) {
    OutputDebugString(L"screenshot: not taken, the window is hidden");
    return;
  }
  if (m_hGameWnd) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_SCREENSHOT);
}

void CDiduda_VxDlg::RemoveTrayIcon() {
  m_nid.Delete();
  m_bTrayIcon = false;
}

// A left click shows the window and brings it to the front in the state it is in: a hidden window comes
// back, a maximised or full-screen one stays so, a minimised one stays minimised (its taskbar button is
// there already). A right click brings only a window that is on screen to the front, so the menu never
// undoes the boss key or a minimise. While a message box of this window waits for an answer, a click
// brings the window and its box forward, and the menu opens with its exit greyed.
LRESULT CDiduda_VxDlg::OnTrayIcon(WPARAM, LPARAM lParam) {
  bool const onScreen = IsWindowVisible() && !IsIconic();
  switch (lParam & 0xFFFF) {
    case WM_LBUTTONDOWN:
      if (!IsWindowVisible()) ShowWindow(SW_SHOW);
      if (!IsIconic()) SetForegroundWindow();
      break;
    case WM_RBUTTONUP:
      if (onScreen) SetForegroundWindow();
      TrackPopupMenu(TrayMenu(IsWindowEnabled()), this);
      break;
    default: break;
  }
  return 0;
}

void CDiduda_VxDlg::CloseGameWindow() {
  m_frameKeeper.ExpectEnd();
  if (!m_hGameWnd) return;
  platform::SendMessage(m_hGameWnd, WM_CLOSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void CDiduda_VxDlg::OnGameFrameEnded(bool startedAgain) {
  m_hGameWnd = 0;
  m_bFrameCameBack = startedAgain;
  if (startedAgain) return;
  // The socket stays, empty and hidden, for the frame the player may ask for.
  m_gameSocket.ShowWindow(SW_HIDE);
  m_stoppedGame.Show(gameframe::PlaceGameFrame(GetClientRect(), m_bFullScreen), L"游戏窗口多次意外结束",
                     L"它在两分钟内已结束三次，不再自动重新打开。可以重新加载，或回到服务器列表。");
}

void CDiduda_VxDlg::StartGameFrameAgain() {
  m_stoppedGame.Hide();
  m_gameSocket.ShowWindow(SW_SHOW);
  m_bFrameCameBack = false;
  m_frameKeeper.StartAgain();
}

// While the box waits for its answer, the menu that a StatusNotifier host shows without asking first has
// its exit greyed too.
int CDiduda_VxDlg::AskInBox(std::wstring const& title, std::wstring const& text) {
  ui::CCustomMessageBox box;
  box.SetTitleAndText(title, text);
  if (m_bTrayIcon) m_nid.SetMenu(TrayMenu(false));
  int const answer = box.DoModal();
  if (m_bTrayIcon) m_nid.SetMenu(TrayMenu());
  return answer;
}

void CDiduda_VxDlg::ConfirmExit() {
  std::wstring const title = config::LoadBrandString(config::IDS_APP_TITLE);
  if (AskInBox(L"关闭提示", FormatText(L"是否退出%ls？", title.c_str())) != IDOK) return;
  if (m_bTrayIcon) RemoveTrayIcon();
  CloseGameWindow();
  EndDialog(0);
}

void CDiduda_VxDlg::ReselectServer() {
  if (AskInBox(L"选服", L"是否退出当前区服，重新选择新区服？") != IDOK) return;
  ShowWindow(SW_HIDE);
  CloseGameWindow();
  // A fresh launcher starts from the login (its command line: the program path); it is not waited for.
  (void)StartProcess(GetModuleFileName(), L"");
  EndDialog(0);
}

// The mask lies over the window only where the window is on screen: a window hidden by the boss key or
// minimised stays out of sight while its cache is cleaned.
void CDiduda_VxDlg::StartCacheCleaning() {
  if (m_pMaskDlg && IsWindowVisible() && !IsIconic()) {
    Rect const window = GetWindowRect();
    m_pMaskDlg->SetWindowPos(window.left, window.top, window.Width(), window.Height(), SWP_NOZORDER);
    m_pMaskDlg->SetTimer(ui::CMenbanDlg::TIMER_MASK_FRAME, 200);
    m_pMaskDlg->ShowWindow(SW_SHOW);
  }
  std::thread(CacheCleanThread, GetSafeHwnd(), ID_CACHE_CLEANED).detach();
}

void CDiduda_VxDlg::OnCacheCleaned() {
  if (!m_pMaskDlg) return;
  m_pMaskDlg->KillTimer(ui::CMenbanDlg::TIMER_MASK_FRAME);
  m_pMaskDlg->ShowWindow(SW_HIDE);
  ReleaseIdleMemory();
}

}  // namespace mainwnd
