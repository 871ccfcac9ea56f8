/*
 * Adds up a headless run's mix as it is played. The frame step takes the samples into running sums
 * of squares and a peak; Tell takes what is left and turns the sums into levels. When no mix
 * opened, both do nothing.
 */
#include "app/loopback_sound.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/openal/openal_audio.h"

namespace lh::app {

LoopbackSound::LoopbackSound(Runtime& runtime, std::FILE* err) {
  if (AudioSystem* system = AudioSystem::Of(runtime.Engine()))
    audio_ = openal::PlayThrough(*system, openal::Output::kLoopback, err);
}

void LoopbackSound::Listen() {
  if (!audio_) return;
  const std::vector<float> mix = audio_->TakeMix();
  for (std::size_t i = 0; i + 1 < mix.size(); i += 2) {
    left_ += static_cast<double>(mix[i]) * mix[i];
    right_ += static_cast<double>(mix[i + 1]) * mix[i + 1];
    peak_ = std::max({peak_, std::fabs(mix[i]), std::fabs(mix[i + 1])});
  }
  frames_ += static_cast<double>(mix.size() / 2);
}

void LoopbackSound::Tell(std::FILE* out) {
  if (!audio_) return;
  Listen();
  // At least 1, so a run with nothing mixed does not divide by zero.
  const double n = std::max(frames_, 1.0);
  std::fprintf(out, "Sound: %.1f s mixed, loudest %.3f, left %.4f rms, right %.4f rms\n",
               frames_ / openal::OpenAlAudio::kRate, peak_, std::sqrt(left_ / n),
               std::sqrt(right_ / n));
}

}  // namespace lh::app
