#pragma once
// The main window: caption-less and skinned, with its own 30-pixel title bar (the server's name and nine
// image buttons), a tray icon and two system-wide hotkeys. It first runs the login, then embeds the game
// frame of a second process below its title bar. Only the two exit paths end it.
#include <cstdint>
#include <memory>
#include <string>

#include "mainwnd/GameFrameKeeper.h"
#include "mainwnd/GameSocket.h"
#include "mainwnd/SettingsForm.h"
#include "platform/Dialog.h"
#include "platform/ProgramWindows.h"
#include "platform/Tray.h"
#include "ui/Image.h"
#include "ui/MenbanDlg.h"
#include "ui/StoppedGamePanel.h"
#include "ui/TouchButton.h"

namespace mainwnd {

class CDiduda_VxDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 101;

  static constexpr platform::UINT IDC_BTN_CLOSE = 1001;
  static constexpr platform::UINT IDC_BTN_RESTORE = 1002;
  static constexpr platform::UINT IDC_BTN_MIN = 1003;
  static constexpr platform::UINT IDC_BTN_FULLSCREEN = 1004;
  static constexpr platform::UINT IDC_BTN_BOSSKEY = 1005;
  static constexpr platform::UINT IDC_BTN_SERVER = 1007;
  static constexpr platform::UINT IDC_BTN_MAX = 1008;
  static constexpr platform::UINT IDC_BTN_REFRESH = 1021;
  static constexpr platform::UINT IDC_BTN_CLEARCACHE = 1030;
  static constexpr platform::UINT IDC_GAME_SOCKET = 1100;
  static constexpr platform::UINT IDC_BTN_RELOAD_GAME = 1101;  // the stopped game's 重新加载
  static constexpr platform::UINT IDC_BTN_SERVER_LIST = 1102;  // the stopped game's 选择服务器

  static constexpr platform::UINT ID_TRAY_SHOWHIDE = 32775;
  static constexpr platform::UINT ID_TRAY_CLEARCACHE = 32776;
  static constexpr platform::UINT ID_TRAY_EXIT = 32777;
  static constexpr platform::UINT ID_ACCEL_F5 = 32778;
  static constexpr platform::UINT ID_TRAY_MUTE = 32779;
  static constexpr platform::UINT ID_TRAY_SCREENSHOT = 32780;
  static constexpr platform::UINT ID_TRAY_SETTINGS = 32781;
  static constexpr platform::UINT ID_CACHE_CLEANED = 10002;

  static constexpr platform::UINT WM_TRAYICON = platform::WM_USER + 1;
  static constexpr std::uintptr_t TIMER_REFIT = 102;
  static constexpr std::uintptr_t TIMER_IDLE_MEMORY = 103;
  static constexpr unsigned kIdleMemoryDelayMs = 3000;

  CDiduda_VxDlg();
  ~CDiduda_VxDlg() override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnPaint(cairo_t* cr) override;

 private:
  // A title-bar button: its place measured from the client area's right edge, its pictures, its tooltip.
  struct TitleButton {
    platform::UINT id;
    ui::CTouchButton CDiduda_VxDlg::*member;
    int fromRight;
    int width;
    int height;
    std::uint16_t normal, hover, pressed;
    wchar_t const* tip;  // none when null
  };
  static TitleButton const kTitleButtons[9];

  void BindHandlers();
  // Commands.
  void EnterFullScreenByButton();
  void HideByButton();
  void RefreshGame();
  void ConfirmExitFromTray();
  void OnF5();
  // Messages.
  platform::LRESULT OnSysCommand(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnTimer(platform::WPARAM id, platform::LPARAM lParam);
  platform::LRESULT OnHotkeyMessage(platform::WPARAM id, platform::LPARAM lParam);
  platform::LRESULT OnSize(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnLButtonDown(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnLButtonDblClk(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnActivate(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnShowWindow(platform::WPARAM shown, platform::LPARAM lParam);
  platform::LRESULT OnTrayIcon(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnGameFrameCreated(platform::WPARAM frame, platform::LPARAM lParam);
  platform::LRESULT OnGameAsksForServers(platform::WPARAM wParam, platform::LPARAM lParam);
  platform::LRESULT OnPageFullScreenMessage(platform::WPARAM fullScreen, platform::LPARAM lParam);
  platform::LRESULT OnGameZoomed(platform::WPARAM percent, platform::LPARAM lParam);
  // Other copies of the program (Copies.cpp): the boss key or the tray of one of them, the copy that holds
  // the hotkeys, the keys it hands on.
  platform::LRESULT OnCopiesVisibility(platform::WPARAM shown, platform::LPARAM lParam);
  platform::LRESULT OnCopiesHotkeyHolder(platform::WPARAM holder, platform::LPARAM lParam);
  platform::LRESULT OnCopiesHotkey(platform::WPARAM id, platform::LPARAM lParam);
  platform::LRESULT OnCopiesFullScreen(platform::WPARAM wParam, platform::LPARAM lParam);
  void ToggleVisibilityForAll();
  void CreateTitleButtons();
  void AddTrayIcon();
  void RemoveTrayIcon();
  // Asks in the skinned message box; the box's result.
  int AskInBox(std::wstring const& title, std::wstring const& text);
  void ConfirmExit();
  void ReselectServer();
  void CloseGameWindow();
  // The game frame's process ended by itself: a new one comes, or the stopped game shows in its place.
  void OnGameFrameEnded(bool startedAgain);
  void StartGameFrameAgain();
  void StartCacheCleaning();
  void OnCacheCleaned();
  ui::CTouchButton& Button(platform::UINT id);

  // Window states: layouts, transitions and their triggers.
  void FitToWorkArea();
  void LayoutTitleButtons();
  void ShowTitleButtons(bool show);
  void ApplyMaxLayout();
  void ApplyNormalLayout();
  void Maximize();
  void Restore();
  void Minimize();
  void EnterFullScreen(bool keepMinimizedByButton);
  void LeaveFullScreen();
  void OnPageFullScreen(bool fullScreen);
  void ToggleVisibility();
  void OnHotkey(int id);
  // The mute and screenshot keys: this copy's or the copy's in front.
  void OnPlayerKey(int id);
  // The player's mute of this copy: the game at once, the settings for the next start, the tray.
  void ToggleMute();
  // A picture of the game page, saved by the frame; none while the window is hidden.
  void TakeScreenshot();
  // The settings window, from the tray; what the player changed there applies at once.
  void OpenSettings();
  void ApplySettings(SettingsForm const& before, SettingsForm const& after);
  // The boss and full-screen keys as the tray menu and the title buttons' tips name them.
  void FollowHotkeyTexts();
  // While a question or the settings window waits for its answer, the exit and the settings are greyed.
  std::vector<platform::MenuItem> TrayMenu(bool exitAllowed = true) const;
  // The tray tip: the title, the copy's slot, and the sound and the zoom when they are not as usual.
  std::wstring TrayTip() const;
  void UpdateTray();
  // Several copies (Copies.cpp): the hotkeys taken or watched for, another copy's boss key followed.
  void TakeHotkeys();
  void WatchHotkeyHolder(platform::HWND holder);
  void FollowOtherCopy(bool shown);
  void ShowInLayout();
  void OnDoubleClick();
  bool IsForeground() const;
  void InvalidateStrip();
  // Places the game's socket for the current layout and tells the game window, when it has reported.
  void NotifyGameResize(bool fullScreen);

  ui::CTouchButton m_btnClose, m_btnMax, m_btnRestore, m_btnMin, m_btnServer, m_btnBossKey, m_btnFullScreen,
      m_btnRefresh, m_btnClearCache;
  bool m_bFullScreen = false;
  bool m_bFullScreenForPage = false;  // full screen was entered because the game page asked for it
  bool m_bMaxMode = false;
  platform::CTrayIcon m_nid;
  bool m_bTrayIcon = false;
  std::unique_ptr<ui::CMenbanDlg> m_pMaskDlg;
  platform::HWND m_hGameWnd = 0;
  std::wstring m_strGameUrl;
  std::wstring m_strServerName;
  std::unique_ptr<ui::Image> m_pTitleLeft, m_pTitleMid, m_pTitleRight;
  int m_bMinimizedByButton = 0;
  platform::ProgramWindowMark m_copyMark;  // how other copies find this main window
  bool m_bHotkeysElsewhere = false;  // another copy of the program holds the hotkeys
  std::uint64_t m_nWatchSerial = 0;  // the generation of watches for the holder's end
  std::shared_ptr<int> m_pAlive = std::make_shared<int>(0);  // watches outlive the window: they ask this
  CGameSocket m_gameSocket;
  GameFrameKeeper m_frameKeeper{[this](bool startedAgain) { OnGameFrameEnded(startedAgain); }};
  bool m_bFrameCameBack = false;  // the next frame to report itself replaces one that ended by itself
  bool m_bPlayerMuted = false;  // this copy's game is silent by the player's choice
  int m_nZoom = 100;  // the game page's zoom in percent, as the frame said
  ui::CStoppedGamePanel m_stoppedGame;
  class CSettingsDlg* m_pSettings = nullptr;  // the settings window while it is open
  std::wstring m_strBossKey, m_strFullScreenKey;
};

}  // namespace mainwnd
