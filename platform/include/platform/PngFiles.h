#pragma once
// Pictures saved as PNG files without holding up the user-interface thread.
#include <cairo.h>

#include <functional>
#include <string>

#include "platform/Error.h"

namespace platform {

struct SavedPng {
  bool saved = false;
  std::wstring path;  // the file written
  Error error;        // why not, when not saved
  long long encodingMs = 0;  // how long the encoding and the writing took on their thread
};

// Encodes `picture` (an image surface) on a thread of its own and writes it into `folder`, made with its
// parents when missing, as `<name>.png`, or `<name>_2.png`, `<name>_3.png`... when that name is taken: a
// file already there is never replaced, and no half-written file is ever seen under the final name. `done`
// runs on the user-interface thread. The surface gets a reference of this call's own; the caller must not
// draw on it until `done` has run.
void SavePngInBackground(cairo_surface_t* picture, std::wstring folder, std::wstring name,
                         std::function<void(SavedPng)> done);

// The same on the calling thread (the benchmark measures the encoding alone).
SavedPng SavePng(cairo_surface_t* picture, std::wstring const& folder, std::wstring const& name);

}  // namespace platform
