/*
 * Tracks hover from mouse messages: the first move asks for hover and leave notices, hover sets
 * m_bHover and rebuilds the tooltip, and leave clears both flags. On the first paint after
 * SetImages, PrepareStateImages captures what the parent renders behind the button into m_dcBack.
 * It then composes the normal, pressed and hover faces over it with ComposeFace. DrawItem chooses
 * a face from the item state and m_bHover and copies it. The button owns the surfaces, and the
 * destructor destroys them; m_pCurDC only points at one of them.
 */
#include "ui/TouchButton.h"

#include "ui/ColorMatrix.h"
#include "ui/MyMemDC.h"

namespace ui {

using namespace platform;

CTouchButton::CTouchButton() {
  OnMessage(WM_MOUSEMOVE, [this](WPARAM, LPARAM) {
    // The flag takes TrackMouseEvent's result, so a failed request is tried again on the next
    // move.
    if (!m_bTracking) m_bTracking = TrackMouseEvent(TME_LEAVE | TME_HOVER, 1);
    return Default();
  });
  OnMessage(WM_MOUSEHOVER, [this](WPARAM, LPARAM) -> LRESULT {
    m_bHover = true;
    Invalidate();
    // The tooltip is made afresh on every visit.
    m_pToolTip.reset();
    // With an empty m_strTip, SetTipText returns at once, so after the reset the button has no
    // tooltip at all.
    SetTipText(m_strTip, true);
    if (m_pToolTip) m_pToolTip->Update();
    return 0;
  });
  OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) -> LRESULT {
    // Clearing the flag lets the next move ask for leave and hover notices again.
    m_bTracking = false;
    m_bHover = false;
    Invalidate();
    return 0;
  });
}

CTouchButton::~CTouchButton() {
  // cairo_surface_destroy ignores null, so faces that were never composed are skipped. m_pCurDC
  // aliases one of these surfaces and is not destroyed separately.
  for (cairo_surface_t* surface : {m_dcBack, m_dcNormal, m_dcPressed, m_dcHover}) cairo_surface_destroy(surface);
}

bool CTouchButton::Create(CWnd* parent, UINT id, Rect const& rect) {
  if (!CButton::Create(parent, id, rect)) return false;
  SetCursor(CursorKind::Hand);
  return true;
}

bool CTouchButton::SetImages(std::uint16_t normal, std::uint16_t hover, std::uint16_t pressed) {
  // All three pictures are replaced, but only the hover load is reported. Faces that are already
  // composed stay as they are, because m_bPrepared is not reset.
  m_pImgHover = std::make_unique<CGdiPlusBitmapResource>();
  m_pImgNormal = std::make_unique<CGdiPlusBitmapResource>();
  m_pImgPressed = std::make_unique<CGdiPlusBitmapResource>();
  bool const hoverLoaded = m_pImgHover->LoadPng(hover);
  m_pImgNormal->LoadPng(normal);
  m_pImgPressed->LoadPng(pressed);
  return hoverLoaded;
}

void CTouchButton::SetTipText(std::wstring const& text, bool activate) {
  // Empty text keeps the previous tip.
  if (text.empty()) return;
  EnsureToolTip();
  if (!m_pToolTip) return;
  m_strTip = text;
  // One tool, id 1, covering the client rect, is added once; later calls only change its text.
  if (m_pToolTip->GetToolCount() == 0) m_pToolTip->AddTool(m_strTip, GetClientRect(), 1);
  m_pToolTip->UpdateTipText(m_strTip, 1);
  m_pToolTip->SetAutomaticDelay(2000);
  m_pToolTip->Activate(activate);
}

void CTouchButton::EnsureToolTip() {
  if (m_pToolTip) return;
  auto toolTip = std::make_unique<CToolTipCtrl>();
  // A failed Create leaves m_pToolTip null, so the next SetTipText tries again.
  if (!toolTip->Create(this)) return;
  toolTip->Activate(true);
  m_pToolTip = std::move(toolTip);
}

// The parent's paint first composes the faces (once), then the face of the state is copied.
void CTouchButton::OnPaint(cairo_t* cr) {
  PrepareStateImages(cr);
  CButton::OnPaint(cr);
}

cairo_surface_t* CTouchButton::ComposeFace(CGdiPlusBitmapResource const& picture, bool brighten) const {
  Rect const client = GetClientRect();
  // Each face has the client size it has at composing time; a later resize does not compose again.
  cairo_surface_t* face = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.Width(), client.Height());
  cairo_t* cr = cairo_create(face);
  cairo_set_source_surface(cr, m_dcBack, 0, 0);
  cairo_paint(cr);
  if (picture.m_pImage) {
    if (!brighten) {
      picture.m_pImage->Draw(cr, 0, 0);
    } else {
      // The colour matrix applies to the picture, not to the background it is blended over.
      cairo_surface_t* bright = cairo_surface_create_similar_image(picture.m_pImage->Surface(), CAIRO_FORMAT_ARGB32,
                                                                   picture.m_pImage->GetWidth(), picture.m_pImage->GetHeight());
      cairo_t* brush = cairo_create(bright);
      picture.m_pImage->Draw(brush, 0, 0);
      cairo_destroy(brush);
      BrightenForHover(bright);
      cairo_set_source_surface(cr, bright, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(bright);
    }
  }
  cairo_destroy(cr);
  return face;
}

void CTouchButton::PrepareStateImages(cairo_t* cr) {
  // Nothing is composed until all three pictures exist. Until then DrawItem finds no face and
  // draws nothing.
  if (m_bPrepared || !m_pImgNormal || !m_pImgHover || !m_pImgPressed) return;
  Rect const client = GetClientRect();
  // The scratch surface is copied onto cr when it goes out of scope at the end of this method, so
  // the first face shows even though nothing draws on cr directly.
  CMyMemDC scratch(cr, client);
  if (!m_dcBack) {
    // What the parent shows under the button, in the parent's client coordinates.
    m_dcBack = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, client.Width(), client.Height());
    cairo_t* back = cairo_create(m_dcBack);
    if (CWnd* parent = GetParent()) {
      Rect const window = GetWindowRect();
      // For a button window at screen (500,300) and a parent client origin at screen (450,250),
      // the rectangle runs from (50,50) to (50+w,50+h) in the parent's client coordinates.
      Point const origin = parent->ClientToScreen({0, 0});
      parent->RenderClientArea(back, {window.left - origin.x, window.top - origin.y,
                                      window.left - origin.x + client.Width(), window.top - origin.y + client.Height()});
    }
    cairo_destroy(back);
  }
  if (!m_dcNormal) m_dcNormal = ComposeFace(*m_pImgNormal, false);
  if (!m_dcPressed) m_dcPressed = ComposeFace(*m_pImgPressed, false);
  if (!m_dcHover) m_dcHover = ComposeFace(*m_pImgHover, true);
  // The first face shown is the normal one, until DrawItem picks another.
  if (!m_pCurDC) m_pCurDC = m_dcNormal;
  cairo_set_source_surface(scratch, m_pCurDC, 0, 0);
  cairo_paint(scratch);
  m_bPrepared = true;
}

void CTouchButton::DrawItem(cairo_t* cr, UINT itemState) {
  // Pressed wins over hover.
  if (itemState & ODS_SELECTED)
    m_pCurDC = m_dcPressed;
  else if (m_bHover)
    m_pCurDC = m_dcHover;
  else
    m_pCurDC = m_dcNormal;
  if (!m_pCurDC) return;  // never composed: nothing is drawn
  cairo_save(cr);
  // SOURCE replaces the pixels, alpha included, instead of blending the face over what is already
  // there.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, m_pCurDC, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

bool CTouchButton::PreTranslateMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tooltip sees the mouse messages first, since it shows and hides by them.
  if (m_pToolTip) m_pToolTip->RelayEvent(message, wParam, lParam);
  return CButton::PreTranslateMessage(message, wParam, lParam);
}

}  // namespace ui
