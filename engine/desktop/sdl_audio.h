#pragma once
// The engine's voices heard through SDL2's audio output: clips read from their sound files,
// mixed in the device's thread, softer and panned by distance from the listener.

#include <cstdio>
#include <memory>

#include "engine/audio/audio_system.h"

namespace lh::desktop {

struct Listener {
  Vec3 position{};
  Vec3 right{1, 0, 0};
};

class SdlAudio final : public AudioBackend {
 public:
  // Null (and the reason in `error`) when there is no audio device. Sound files that cannot be
  // read are reported on `warnings` once each, and their clips stay silent.
  static std::unique_ptr<SdlAudio> Open(std::filesystem::path content, std::FILE* warnings,
                                        std::string& error);
  ~SdlAudio() override;

  void SetListener(const Listener& listener);

  void Start(std::uint64_t voice, const AudioClip& clip, const VoiceParams& params) override;
  void Update(std::uint64_t voice, const VoiceParams& params) override;
  void Stop(std::uint64_t voice) override;
  void SetPaused(bool paused) override;
  // Voices being mixed now.
  std::size_t Sounding() const;

  struct State;

 private:
  explicit SdlAudio(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// The gain and the left/right balance (-1..1) of a voice heard from `listener`.
void Spatialize(const VoiceParams& p, const Listener& listener, float& gain, float& pan);

}  // namespace lh::desktop
