#pragma once
// The image button of every skinned window: its face is a normal, hover or pressed picture drawn over a
// copy of what the parent shows behind it, with a hand cursor and an optional tooltip. The three state
// faces are composed once, at the first paint; every later paint copies the face of the current state.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Button.h"
#include "platform/ToolTip.h"
#include "ui/Image.h"

namespace ui {

class CTouchButton : public platform::CButton {
 public:
  CTouchButton();
  ~CTouchButton() override;

  [[nodiscard]] bool Create(platform::CWnd* parent, platform::UINT id, platform::Rect const& rect);
  // Pictures in the order normal, hover, pressed; the result of loading the hover picture.
  bool SetImages(std::uint16_t normal, std::uint16_t hover, std::uint16_t pressed);
  void SetTipText(std::wstring const& text, bool activate);
  platform::CToolTipCtrl const* ToolTip() const { return m_pToolTip.get(); }

 protected:
  void OnPaint(cairo_t* cr) override;
  void DrawItem(cairo_t* cr, platform::UINT itemState) override;
  bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  void PrepareStateImages(cairo_t* cr);
  cairo_surface_t* ComposeFace(CGdiPlusBitmapResource const& picture, bool brighten) const;
  void EnsureToolTip();

  std::unique_ptr<CGdiPlusBitmapResource> m_pImgNormal;
  std::unique_ptr<CGdiPlusBitmapResource> m_pImgHover;
  std::unique_ptr<CGdiPlusBitmapResource> m_pImgPressed;
  std::wstring m_strTip;
  std::unique_ptr<platform::CToolTipCtrl> m_pToolTip;
  cairo_surface_t* m_dcBack = nullptr;
  cairo_surface_t* m_dcNormal = nullptr;
  cairo_surface_t* m_dcPressed = nullptr;
  cairo_surface_t* m_dcHover = nullptr;
  cairo_surface_t* m_pCurDC = nullptr;
  bool m_bHover = false;
  bool m_bTracking = false;
  bool m_bPrepared = false;
};

}  // namespace ui
