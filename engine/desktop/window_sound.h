#pragma once
// The window's sound: the engine's voices played on the machine's audio device through OpenAL
// Soft, heard from the audio system's listener (the player's camera). The window plays without
// sound, saying so once, when there is no device or it refuses to play.

#include <cstdio>

#include "engine/core/runtime.h"

namespace lh::desktop {

class WindowSound {
 public:
  explicit WindowSound(Runtime& runtime) : runtime_(runtime) {}
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;
  ~WindowSound() { Close(); }

  // Opens the device; sounds it cannot play are told on `err`, a line each.
  void Open(std::FILE* err);
  // The audio system goes back to playing nowhere.
  void Close();

 private:
  Runtime& runtime_;
  bool open_ = false;
};

}  // namespace lh::desktop
