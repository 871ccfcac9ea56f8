#pragma once
// A headless run's sound: the engine's voices mixed through OpenAL Soft's loopback device, with
// no sound card, exactly as the window would play them, and told in one line at the end (how long
// was mixed, the loudest sample, each side's level).

#include <cstdio>
#include <memory>

#include "engine/core/runtime.h"

namespace lh::openal {
class OpenAlAudio;
}

namespace lh::app {

// Added to the runtime after the audio (its frame step reads what the frame mixed).
class LoopbackSound final : public System {
 public:
  // Plays the runtime's audio into the mix; says on `err` when it cannot (the run goes on silent).
  LoopbackSound(Runtime& runtime, std::FILE* err);

  void FrameStep() override { Listen(); }
  // "Sound: 12.0 s mixed, loudest 0.412, left 0.0310 rms, right 0.0290 rms"; nothing when no
  // mix could be opened.
  void Tell(std::FILE* out);

 private:
  void Listen();
  openal::OpenAlAudio* audio_ = nullptr;  // owned by the audio system
  double frames_ = 0, left_ = 0, right_ = 0;
  float peak_ = 0;
};

}  // namespace lh::app
