#pragma once
// Pictures decoded from the program's PNG resources, and the holders the image button keeps them in.
#include <cairo.h>
#include <cstdint>
#include <memory>

namespace ui {

// A decoded picture. One whose decoding failed still exists: it draws as nothing and is 0 × 0.
class Image {
 public:
  explicit Image(cairo_surface_t* surface);  // takes the surface over
  ~Image();
  Image(Image const&) = delete;
  Image& operator=(Image const&) = delete;

  bool IsOk() const;
  int GetWidth() const;
  int GetHeight() const;
  cairo_surface_t* Surface() const { return m_surface; }
  // Draws the picture at its own size with its top-left corner at (x, y), blending by its alpha.
  void Draw(cairo_t* cr, double x, double y) const;
  // Fills (x, y, width, height) with the picture repeated, its first copy's top-left corner at (x, y).
  void FillTiled(cairo_t* cr, int x, int y, int width, int height) const;

 private:
  cairo_surface_t* m_surface;
};

// The PNG resource `id` decoded; none when there is no such resource or it is empty. A damaged PNG gives
// an image in error state.
std::unique_ptr<Image> LoadPngImage(std::uint16_t id);

class CGdiPlusBitmap {
 public:
  virtual ~CGdiPlusBitmap() = default;
  std::unique_ptr<Image> m_pImage;
};

// A holder that loads its picture from a PNG resource. After a failed load it is empty.
class CGdiPlusBitmapResource : public CGdiPlusBitmap {
 public:
  ~CGdiPlusBitmapResource() override { Clear(); }
  bool LoadPng(std::uint16_t id);
  void Clear() { m_pImage.reset(); }
};

}  // namespace ui
