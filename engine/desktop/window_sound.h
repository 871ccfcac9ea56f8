#pragma once
// The window's sound: the engine's voices played through the desktop's audio output, heard from
// where the camera was drawn last. The window plays without sound when there is no output.

#include <cstdio>
#include <filesystem>

#include "engine/core/runtime.h"

namespace lh::desktop {

class SdlAudio;

class WindowSound {
 public:
  explicit WindowSound(Runtime& runtime) : runtime_(runtime) {}
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;
  ~WindowSound() { Close(); }

  // Opens the output for the clips' sound files under `content` (says on `err` when it cannot).
  void Open(const std::filesystem::path& content, std::FILE* err);
  // The audio system goes back to playing nowhere.
  void Close();
  // Where the listener stands and its right.
  void Hear(const Vec3& position, const Vec3& right);

 private:
  Runtime& runtime_;
  SdlAudio* audio_ = nullptr;  // owned by the audio system
};

}  // namespace lh::desktop
