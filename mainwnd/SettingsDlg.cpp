/*
 * Draws and drives the settings window over an edited copy of the held form. A click on a hotkey
 * field starts a wait for a key, and any other click steps the zoom or flips a switch. While a
 * hotkey waits, PreTranslateMessage and TakeHotkeyPress both hand the pressed combination to
 * TakeKey. TakeKey asks WeighPressedHotkey about it and then either stores the text or shows the
 * refusal and goes on waiting. Listen is the one place that grabs or releases the keyboard and
 * records the waiting hotkey, so OnOK and OnCancel call it before the window ends.
 */
#include "mainwnd/SettingsDlg.h"

#include <cmath>

#include "config/PageZoom.h"
#include "platform/Debug.h"
#include "platform/Hotkey.h"
#include "platform/Keyboard.h"
#include "platform/Text.h"
#include "ui/MyMemDC.h"
#include "ui/TextPainter.h"

namespace mainwnd {

using namespace platform;

namespace {

// The window is its background picture's size; rows are placed from the top, the buttons from the bottom.
constexpr int kWidth = 380;
constexpr int kHeight = 470;
// The top of hotkey field i is 64 + 34·i, so the four 26-pixel fields start at 64, 98, 132 and
// 166.
constexpr int kHotkeyTop = 64, kHotkeyStep = 34;
// The top of switch row r is 228 + 32·r: the zoom row (1) starts at 260 and the last row (4) ends
// at 382, just above kLine.
constexpr int kSwitchTop = 228, kSwitchStep = 32;
constexpr int kRowHeight = 26;
constexpr int kFieldLeft = 140, kFieldRight = 350;
// The status line sits between the last switch row and the buttons, whose top is kHeight - 52 =
// 418.
constexpr Rect kLine{24, 388, 356, 412};

// Colours are ARGB with alpha in the top byte, as SetColour unpacks them.
constexpr std::uint32_t kCream = 0xFFFFF3CD, kGold = 0xFFC9A45C, kGoldLight = 0xFFE9CF8E, kDim = 0xFF8C96A8,
                        kRefused = 0xFFF0876A;
constexpr char kFont[] = "微软雅黑";

// The rows below the hotkeys: four switches and, second, the zoom.
struct Switch {
  wchar_t const* label;
  // The form field that the row flips. It is null only for the zoom row, so every use skips
  // kZoomRow before dereferencing it.
  bool SettingsForm::*value;
};
// Must be the index of the kSwitches entry whose value is null, because OnPaint and OnClick skip
// exactly this index.
constexpr int kZoomRow = 1;
constexpr Switch kSwitches[] = {{L"关闭游戏声音", &SettingsForm::soundOff},
                                {L"游戏缩放", nullptr},
                                {L"随桌面启动", &SettingsForm::autostart},
                                {L"记住账号和密码", &SettingsForm::remember},
                                {L"自动登录", &SettingsForm::autoLogin}};

Rect HotkeyField(std::size_t index) {
  int const top = kHotkeyTop + kHotkeyStep * int(index);
  return {kFieldLeft, top, kFieldRight, top + kRowHeight};
}
// The row spans from the check box across the label to kFieldRight, so a click on the label flips
// the switch too.
Rect SwitchRow(int row) {
  int const top = kSwitchTop + kSwitchStep * row;
  return {28, top, kFieldRight, top + kRowHeight};
}
// Two 26-pixel buttons 100 pixels apart; the percentage is centred in the 74 pixels between them
// (166 to 240).
Rect ZoomOut() { return {kFieldLeft, SwitchRow(kZoomRow).top, kFieldLeft + 26, SwitchRow(kZoomRow).bottom}; }
Rect ZoomIn() { return {kFieldLeft + 100, SwitchRow(kZoomRow).top, kFieldLeft + 126, SwitchRow(kZoomRow).bottom}; }

// Splits ARGB into cairo's 0..1 channels; for example, kGold gives red 201/255 and alpha 1.
void SetColour(cairo_t* cr, std::uint32_t argb) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        (argb >> 24) / 255.0);
}

// A rounded box with a one-pixel frame, as the fields of the skin are drawn.
void DrawBox(cairo_t* cr, Rect const& r, std::uint32_t fill, std::uint32_t frame) {
  // The half-pixel offset puts the one-pixel stroke on whole pixels, and the minus one keeps the
  // frame inside r.
  double const x = r.left + 0.5, y = r.top + 0.5, w = r.Width() - 1, h = r.Height() - 1, radius = 3;
  // Four quarter arcs, clockwise from the top-right corner, make the rounded outline; the new
  // sub-path keeps it from joining any earlier point.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  SetColour(cr, fill);
  // fill_preserve keeps the path, so the frame strokes the same outline that was filled.
  cairo_fill_preserve(cr);
  SetColour(cr, frame);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

void DrawLabel(cairo_t* cr, std::wstring const& text, Rect const& row, std::uint32_t argb, bool centred = false,
               double size = 14) {
  // The text starts 4 pixels below the row's top, within the row's left and right edges.
  ui::DrawString(cr, text, ui::TextStyle{kFont, size, false, argb, centred},
                 {row.left, row.top + 4, row.right, row.bottom});
}

void DrawCheck(cairo_t* cr, Rect const& row, bool on) {
  // A 16-pixel box, inset 4 from the left and 5 from the top, sits centred in the 26-pixel row.
  Rect const box{row.left + 4, row.top + 5, row.left + 20, row.top + 21};
  DrawBox(cr, box, 0xFF0C1320, kGold);
  if (!on) return;
  // The check mark is two strokes inside the box, drawn only when the switch is on.
  cairo_move_to(cr, box.left + 3.5, box.top + 8.5);
  cairo_line_to(cr, box.left + 6.5, box.top + 11.5);
  cairo_line_to(cr, box.left + 12.5, box.top + 4.5);
  SetColour(cr, kGoldLight);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

}  // namespace

// m_held keeps the form the window started from, for WeighPressedHotkey; m_form is what clicks and
// keys change and what Form() returns.
CSettingsDlg::CSettingsDlg(SettingsForm const& held) : CDialog(IDD), m_held(held), m_form(held) {
  SetInitialSize(kWidth, kHeight);
  // The title strip moves the window; the rest of it is clicked.
  OnMessage(WM_NCHITTEST, [this](WPARAM, LPARAM lParam) {
    // Only client hits in the top 31 pixels become caption hits; every other result, such as a
    // border, stays as the default handling gave it.
    LRESULT const hit = Default();
    Point const p = PointFromParam(lParam);
    bool const strip = p.y - GetWindowRect().top < 31;
    return hit == HTCLIENT && strip ? HTCAPTION : hit;
  });
  OnMessage(WM_LBUTTONDOWN, [this](WPARAM, LPARAM lParam) -> LRESULT {
    OnClick(PointFromParam(lParam));
    return 0;
  });
  OnCommand(IDC_BTN_CLOSE, [this] { OnCancel(); });
}

bool CSettingsDlg::OnInitDialog() {
  // Sets the window to the background's size and keeps its position.
  SetWindowPos(0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  ModifyStyle(WS_CAPTION, WS_SYSMENU | WS_MINIMIZEBOX);
  SetWindowText(L"设置");
  if (m_btnClose.Create(this, IDC_BTN_CLOSE, {kWidth - 23, 10, kWidth, 36})) m_btnClose.SetImages(316, 316, 316);
  // OK and Cancel are 82 by 34 and sit 52 pixels above the bottom, from 418 to 452.
  int const buttonsTop = kHeight - 52;
  if (m_btnOK.Create(this, IDOK, {98, buttonsTop, 98 + 82, buttonsTop + 34})) m_btnOK.SetImages(314, 313, 313);
  if (m_btnCancel.Create(this, IDCANCEL, {200, buttonsTop, 200 + 82, buttonsTop + 34}))
    m_btnCancel.SetImages(312, 311, 311);
  // OnPaint draws the background only when this load returned an image.
  m_pBackImage = ui::LoadPngImage(340);
  CenterWindow();
  return true;
}

void CSettingsDlg::OnPaint(cairo_t* cr) {
  ui::CMyMemDC memory(cr, GetClientRect());
  cairo_t* dc = memory;
  if (m_pBackImage) m_pBackImage->Draw(dc, 0, 0);
  ui::DrawString(dc, L"设置", ui::TextStyle{kFont, 15, true, 0xFFDAC29D, true}, {140, 7, 240, 32});
  DrawLabel(dc, L"快捷键（点一下，再按下新的按键）", {28, 38, kFieldRight, 60}, kGold, false, 12);
  for (std::size_t i = 0; i < kHotkeySettings.size(); ++i) {
    Rect const field = HotkeyField(i);
    DrawLabel(dc, kHotkeySettings[i].label, {32, field.top, kFieldLeft - 8, field.bottom}, kCream);
    // An empty m_listening compares unequal to every index, so no field looks waiting.
    bool const listening = m_listening == i;
    DrawBox(dc, field, listening ? 0xFF16213A : 0xFF0C1320, listening ? kGoldLight : 0xFF3A4F73);
    std::wstring const& text = m_form.hotkeys[i];
    Rect const inside{field.left + 8, field.top, field.right - 8, field.bottom};
    if (listening)
      DrawLabel(dc, L"请按下新的按键，Esc 放弃", inside, kGoldLight);
    else
      DrawLabel(dc, text.empty() ? L"无" : text, inside, text.empty() ? kDim : kCream);
  }
  DrawLabel(dc, L"游戏与登录", {28, 202, kFieldRight, 224}, kGold, false, 12);
  for (int row = 0; row < int(std::size(kSwitches)); ++row) {
    Rect const r = SwitchRow(row);
    if (row == kZoomRow) {
      DrawLabel(dc, kSwitches[row].label, {32, r.top, kFieldLeft - 8, r.bottom}, kCream);
      DrawBox(dc, ZoomOut(), 0xFF0C1320, kGold);
      DrawBox(dc, ZoomIn(), 0xFF0C1320, kGold);
      DrawLabel(dc, L"－", ZoomOut(), kGoldLight, true);
      DrawLabel(dc, L"＋", ZoomIn(), kGoldLight, true);
      DrawLabel(dc, FormatText(L"%d%%", m_form.zoom), {ZoomOut().right, r.top, ZoomIn().left, r.bottom}, kCream,
                true);
      continue;
    }
    // Reads, through the row's member pointer, the form field that the row names.
    DrawCheck(dc, r, m_form.*kSwitches[row].value);
    DrawLabel(dc, kSwitches[row].label, {r.left + 30, r.top, r.right, r.bottom}, kCream);
  }
  // The line shows only after Say gave it text; refusals take their own colour.
  if (!m_strLine.empty())
    ui::DrawString(dc, m_strLine, ui::TextStyle{kFont, 12, false, m_bRefusal ? kRefused : kDim, true}, kLine);
}

// While a hotkey waits for its new key, every key is that key: Enter and Escape do not end the window then
// (Escape alone gives the wait up), and Ctrl, Alt and Shift wait for the key they are held with.
bool CSettingsDlg::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // With no wait, or for anything but a key press, the base handling applies, where Enter gives
  // IDOK and Escape gives IDCANCEL.
  if (!m_listening || (message != WM_KEYDOWN && message != WM_SYSKEYDOWN))
    return CDialog::PreTranslateMessage(message, wParam, lParam);
  UINT const vk = UINT(wParam);
  // A modifier on its own is swallowed, so pressing Ctrl before the key does not end the wait.
  if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return true;
  // The modifier bits are Alt 1, Ctrl 2 and Shift 4; for example, Ctrl+Shift+A gives 6 with the
  // key 'A'.
  UINT const modifiers = (GetAsyncKeyState(VK_MENU) ? 1u : 0u) | (GetAsyncKeyState(VK_CONTROL) ? 2u : 0u) |
                         (GetAsyncKeyState(VK_SHIFT) ? 4u : 0u);
  // Only Escape without modifiers gives the wait up; Ctrl+Escape goes on to TakeKey like any other
  // key.
  if (vk == VK_ESCAPE && !modifiers) {
    Listen(std::nullopt);
    Say({}, false);
    return true;
  }
  // Every other key, Enter included, becomes the candidate, and returning true keeps the base
  // handling from ending the window.
  TakeKey({modifiers, vk});
  return true;
}

bool CSettingsDlg::TakeHotkeyPress(UINT modifiers, UINT vk) {
  if (!m_listening) return false;
  // The mask keeps only the three modifier bits that this window uses.
  TakeKey({modifiers & 7u, vk});
  return true;
}

// Hotkey fields are tested first; a click on another field while one waits just moves the wait to
// it.
void CSettingsDlg::OnClick(Point p) {
  for (std::size_t i = 0; i < kHotkeySettings.size(); ++i)
    if (HotkeyField(i).Contains(p)) {
      Listen(i);
      Say(FormatText(L"为“%ls”按下新的按键", kHotkeySettings[i].label), false);
      return;
    }
  // Any other click ends a wait and keeps that hotkey's old text, then applies whichever zoom
  // button or switch row was hit.
  Listen(std::nullopt);
  // The step limits are those of config::ZoomStepOut and ZoomStepIn.
  if (ZoomOut().Contains(p)) m_form.zoom = config::ZoomStepOut(m_form.zoom);
  if (ZoomIn().Contains(p)) m_form.zoom = config::ZoomStepIn(m_form.zoom);
  for (int row = 0; row < int(std::size(kSwitches)); ++row)
    if (row != kZoomRow && SwitchRow(row).Contains(p)) m_form.*kSwitches[row].value = !(m_form.*kSwitches[row].value);
  Invalidate();
}

// While a hotkey waits for its key, the window holds the whole keyboard: a combination that another
// program holds as its hotkey comes here too, and is refused as taken instead of setting that program off.
void CSettingsDlg::Listen(std::optional<std::size_t> index) {
  // The keyboard is grabbed only when a wait begins from none, so moving between fields keeps one
  // grab. It is released only if the grab succeeded.
  if (index && !m_listening) {
    Error error;
    m_bKeyboardCaptured = CaptureKeyboard(this, &error);
    // A failed grab is only logged: the wait goes on, and keys still arrive through
    // PreTranslateMessage and TakeHotkeyPress.
    if (!m_bKeyboardCaptured) OutputDebugString(L"settings: the keyboard is not this window's: " + FromUtf8(error.message));
  } else if (!index && m_bKeyboardCaptured) {
    ReleaseKeyboard();
    m_bKeyboardCaptured = false;
  }
  if (index) OutputDebugString(FormatText(L"settings: waiting for a key for %ls", kHotkeySettings[*index].key));
  // Set after the grab logic, which reads the old value to see whether a wait is starting or
  // ending.
  m_listening = index;
  Invalidate();
}

void CSettingsDlg::OnOK() {
  // The keyboard is released before the base class ends the window, so the grab never outlives it.
  Listen(std::nullopt);
  CDialog::OnOK();
}

void CSettingsDlg::OnCancel() {
  Listen(std::nullopt);
  CDialog::OnCancel();
}

void CSettingsDlg::TakeKey(HotkeyCode code) {
  // Both callers check m_listening first, so it holds a value here.
  std::size_t const index = *m_listening;
  // Keys in m_held count as this copy's own, and any other key is asked of IsHotKeyFree through
  // the lambda, which logs a refusal.
  PressedHotkey const weighed = WeighPressedHotkey(m_form, m_held, index, code, [this](HotkeyCode asked) {
    Error error;
    bool const free = IsHotKeyFree(this, asked.modifiers, asked.key, &error);
    if (!free) OutputDebugString(L"settings: the key cannot be grabbed: " + FromUtf8(error.message));
    return free;
  });
  // On refusal, the wait and the keyboard grab both stay.
  if (!weighed.refusal.empty()) {
    OutputDebugString(FormatText(L"settings: %ls refused: %ls", kHotkeySettings[index].key, weighed.refusal.c_str()));
    Say(weighed.refusal, true);
    return;  // the window goes on waiting for a key
  }
  // On acceptance, the text is stored, the wait ends and the status line clears.
  m_form.hotkeys[index] = weighed.text;
  OutputDebugString(FormatText(L"settings: %ls is %ls", kHotkeySettings[index].key, weighed.text.c_str()));
  Listen(std::nullopt);
  Say({}, false);
}

void CSettingsDlg::Say(std::wstring const& line, bool refusal) {
  m_strLine = line;
  m_bRefusal = refusal;
  Invalidate();
}

}  // namespace mainwnd
