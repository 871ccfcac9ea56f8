/*
 * Keeps screenshots in order of their times and, at each call, renders and writes those now due,
 * remembering if a write failed.
 */
#include "engine/desktop/screenshot_queue.h"

#include <algorithm>
#include <string>

#include "engine/desktop/png_file.h"

namespace lh::desktop {

ScreenshotQueue::ScreenshotQueue(std::vector<Screenshot> shots)
    : shots_(std::move(shots)), asked_(!shots_.empty()) {
  std::sort(shots_.begin(), shots_.end(),
            [](const Screenshot& a, const Screenshot& b) { return a.at < b.at; });
}

void ScreenshotQueue::TakeDue(double now, FrameDrawing& drawing, std::FILE* err) {
  // The slack lets a clock at 1.9999999999 take a shot set for 2.
  while (!shots_.empty() && now + 1e-9 >= shots_.front().at) {
    drawing.Render(false);
    const Picture pic = drawing.ReadPixels();
    std::string why;
    if (!WritePng(shots_.front().file, pic, why)) {
      std::fprintf(err, "lockhouse: %s\n", why.c_str());
      failed_ = true;
    } else {
      std::fprintf(err, "lockhouse: screenshot %s at %.2f s\n", shots_.front().file.c_str(), now);
    }
    // Dropped even after a failed write, so the loop ends and nothing is retried.
    shots_.erase(shots_.begin());
  }
}

}  // namespace lh::desktop
