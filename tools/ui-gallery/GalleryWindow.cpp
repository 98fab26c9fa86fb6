/*
 * Base test window. The constructor drops the caption and routes each button id to a handler that
 * prints "command N". Open creates and shows the window at m_rect. AddMainWindowButtons lays the
 * image buttons out in one row. OnPaint draws a diagonal gradient and the title, and cancelling
 * ends the message loop.
 */
#include "GalleryWindow.h"

#include <cstdio>

#include "platform/App.h"
#include "ui/TextPainter.h"

namespace gallery {

using namespace platform;

namespace {

// Holds the resource ids of the normal, hover and pressed pictures, the button's size, and its
// tooltip.
struct ButtonFace {
  UINT id;
  std::uint16_t normal, hover, pressed;
  int width, height;
  wchar_t const* tip;
};

// The main window's title-bar buttons with their pictures.
constexpr ButtonFace kButtons[] = {
    {1007, 211, 212, 231, 59, 24, L"选服"},   {1005, 223, 215, 233, 97, 24, L"老板键"},
    {1004, 224, 214, 234, 86, 24, L"全屏"},   {1021, 226, 219, 236, 78, 24, L"刷新"},
    {1030, 252, 253, 261, 78, 24, L"清除缓存"}, {1003, 209, 210, 230, 28, 26, L"最小化"},
    {1008, 220, 213, 228, 28, 26, L"最大化"},  {1002, 221, 217, 229, 28, 26, L"还原"},
    {1001, 207, 208, 227, 28, 26, L"关闭"},
};

}  // namespace

CGalleryWindow::CGalleryWindow(std::wstring title, Rect rect) : CDialog(0), m_title(std::move(title)), m_rect(rect) {
  ModifyStyle(WS_CAPTION, 0);
  for (auto const& face : kButtons)
    OnCommand(face.id, [id = face.id] { std::printf("command %u\n", id); });
}

bool CGalleryWindow::Open() {
  if (!CreateTopLevel(nullptr, m_rect, m_title)) return false;
  ShowWindow(SW_SHOW);
  return true;
}

void CGalleryWindow::AddMainWindowButtons() {
  int x = 12;
  for (std::size_t i = 0; i < std::size(kButtons); ++i) {
    auto const& face = kButtons[i];
    // Centres each button vertically on a 26-pixel row starting at y 40, so a 24-high button gets
    // y 41 and a 26-high one gets y 40.
    int const y = 40 + (26 - face.height) / 2;
    // A button that fails to be created is skipped without advancing x, so the next one takes its
    // place; m_buttons has 9 slots, matching the 9 faces.
    if (!m_buttons[i].Create(this, face.id, {x, y, x + face.width, y + face.height})) continue;
    m_buttons[i].SetImages(face.normal, face.hover, face.pressed);
    m_buttons[i].SetTipText(face.tip, true);
    x += face.width + 8;
  }
}

void CGalleryWindow::OnPaint(cairo_t* cr) {
  Rect const client = GetClientRect();
  // The gradient runs from the client area's top-left corner to its bottom-right corner.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, client.Width(), client.Height());
  cairo_pattern_add_color_stop_rgb(gradient, 0, 0.10, 0.16, 0.28);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.45, 0.30, 0.18);
  cairo_set_source(cr, gradient);
  cairo_paint(cr);
  cairo_pattern_destroy(gradient);
  ui::DrawString(cr, m_title, {"sans-serif", 13, false, 0xFFF0E6D2, false}, {10, 8, client.Width() - 10, 30});
}

// Posting a quit makes RunMessageLoop return, which ends the gallery.
void CGalleryWindow::OnCancel() { PostQuitMessage(0); }

}  // namespace gallery
