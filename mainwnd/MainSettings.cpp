// The main window's settings: the settings window opened from the tray, and what the player changed there
// applied at once (hotkeys grabbed again, the game's sound and zoom, starting with the desktop).
#include "config/Settings.h"
#include "gameframe/FrameMessages.h"
#include "install/Autostart.h"
#include "mainwnd/Diduda_VxDlg.h"
#include "mainwnd/SettingsDlg.h"
#include "platform/Debug.h"
#include "platform/Messages.h"
#include "platform/Text.h"

namespace mainwnd {

using namespace platform;

// The window starts from what this copy runs with: its own mute and zoom, which may differ from another
// copy's and so from the file, and the rest from the file.
void CDiduda_VxDlg::OpenSettings() {
  if (m_pSettings || !IsWindowEnabled()) return;
  SettingsForm held = ReadSettingsForm();
  held.soundOff = m_bPlayerMuted;
  held.zoom = m_nZoom;
  CSettingsDlg settings(held);
  m_pSettings = &settings;
  if (m_bTrayIcon) m_nid.SetMenu(TrayMenu(false));
  int const answer = settings.DoModal();
  m_pSettings = nullptr;
  if (m_bTrayIcon) m_nid.SetMenu(TrayMenu());
  if (answer == IDOK) ApplySettings(held, settings.Form());
}

// Written first, in one go: the hotkeys are grabbed again from the file, and a copy started later reads the
// same. A file that cannot be written changes nothing, and the player is told.
void CDiduda_VxDlg::ApplySettings(SettingsForm const& before, SettingsForm const& after) {
  std::vector<IniEntry> const changed = ChangedEntries(before, after);
  if (changed.empty()) return;
  if (!config::WriteSettings(changed)) {
    OutputDebugString(L"settings: the settings file was not written: " + config::GetSettingsPath());
    (void)AskInBox(L"设置", L"设置未能保存：无法写入设置文件");
    return;
  }
  std::wstring keys;
  for (IniEntry const& entry : changed) keys += L" " + entry.key + L"=" + entry.value;
  OutputDebugString(L"settings: saved" + keys);
  if (before.hotkeys != after.hotkeys) TakeHotkeys();
  if (before.soundOff != after.soundOff) {
    m_bPlayerMuted = after.soundOff;
    if (m_hGameWnd) platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_MUTED, m_bPlayerMuted ? 1 : 0);
  }
  if (before.zoom != after.zoom && m_hGameWnd)
    platform::PostMessage(m_hGameWnd, gameframe::WM_GAMEWND_ZOOM, WPARAM(after.zoom));
  if (before.autostart != after.autostart) install::ApplyAutostart();
  FollowHotkeyTexts();
}

void CDiduda_VxDlg::FollowHotkeyTexts() {
  SettingsForm const form = ReadSettingsForm();
  m_strBossKey = HotkeyTextOf(form, HOTKEY_ID_BOSSKEY);
  m_strFullScreenKey = HotkeyTextOf(form, HOTKEY_ID_FULLSCREEN);
  auto const tip = [](wchar_t const* what, std::wstring const& key) {
    return key.empty() ? std::wstring(what) : FormatText(L"%ls（快捷键%ls）", what, key.c_str());
  };
  m_btnFullScreen.SetTipText(tip(L"全屏/取消全屏", m_strFullScreenKey), true);
  m_btnBossKey.SetTipText(tip(L"老板键", m_strBossKey), true);
  UpdateTray();
}

}  // namespace mainwnd
