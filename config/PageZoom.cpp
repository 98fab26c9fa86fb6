/*
 * Picks the first zoom step strictly past `percent`: 100 steps in to 110 and out to 90, and 105
 * steps in to 110.
 */
#include "config/PageZoom.h"

namespace config {

int ZoomStepIn(int percent) {
  for (int step : kZoomSteps)
    if (step > percent) return step;
  return kZoomSteps.back();
}

int ZoomStepOut(int percent) {
  for (auto step = kZoomSteps.rbegin(); step != kZoomSteps.rend(); ++step)
    if (*step < percent) return *step;
  return kZoomSteps.front();
}

}  // namespace config
