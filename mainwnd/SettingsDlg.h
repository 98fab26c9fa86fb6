#pragma once
// The settings window: a caption-less skinned box, owned by the main window and modal like its questions,
// with the four hotkeys (each changed by pressing the new key), the game's sound and zoom, starting with the
// desktop and the login's two switches. OK (or Enter) ends it with IDOK and the form the player made;
// Cancel, the close button or Escape end it with IDCANCEL and change nothing.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mainwnd/SettingsForm.h"
#include "platform/Dialog.h"
#include "ui/Image.h"
#include "ui/TouchButton.h"

namespace mainwnd {

class CSettingsDlg : public platform::CDialog {
 public:
  static constexpr platform::UINT IDD = 340;
  static constexpr platform::UINT IDC_BTN_CLOSE = 1001;

  // `held` is what this copy holds now, and what the window starts from.
  explicit CSettingsDlg(SettingsForm const& held);
  SettingsForm const& Form() const { return m_form; }

  // A hotkey pressed while this window waits for a new key (a key that this copy or another copy holds
  // reaches the main window as its hotkey, not this window as a key): taken as the new key. False when the
  // window waits for none.
  bool TakeHotkeyPress(platform::UINT modifiers, platform::UINT vk);

 protected:
  bool OnInitDialog() override;
  void OnPaint(cairo_t* cr) override;
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnClick(platform::Point p);
  void Listen(std::optional<std::size_t> index);
  void TakeKey(HotkeyCode code);
  void Say(std::wstring const& line, bool refusal);

  SettingsForm const m_held;
  SettingsForm m_form;
  std::optional<std::size_t> m_listening;  // the hotkey waiting for its new key
  std::wstring m_strLine;
  bool m_bRefusal = false;
  bool m_bKeyboardCaptured = false;
  ui::CTouchButton m_btnOK, m_btnCancel, m_btnClose;
  std::unique_ptr<ui::Image> m_pBackImage;
};

}  // namespace mainwnd
