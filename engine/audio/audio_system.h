#pragma once
// The audio step of the frame and the global pause.
//
// Sources keep their own voices (the clip and the one-shots layered over it); this system moves
// them on by real time every frame, so the time scale never touches sound, and holds them all
// while the global pause is on. Every sound started is written down as a SoundEvent, for tests
// and for the runner's trace. Hearing the sounds is the backend's business: headless runs have
// none, an audible backend plugs in through AudioBackend.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/audio.h"

namespace lh {

// How a voice is to be heard right now.
struct VoiceParams {
  Vec3 position{};
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool spatial = true;
};

// Where sound leaves the engine. Voice ids are unique for the runtime's life.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // A voice starts `clip` from its beginning.
  virtual void Start(std::uint64_t voice, const AudioClip& clip, const VoiceParams& params) = 0;
  // Once a frame for every voice still sounding (not while paused).
  virtual void Update(std::uint64_t voice, const VoiceParams& params) = 0;
  virtual void Stop(std::uint64_t voice) = 0;
  virtual void SetPaused(bool paused) = 0;
};

class AudioSystem final : public System, public Audio {
 public:
  explicit AudioSystem(const Clock& clock) : clock_(clock) {}

  // The runtime's audio system; null when the installed audio service is not one.
  static AudioSystem* Of(const Services& services);

  // Audio
  void SetPaused(bool paused) override;
  bool Paused() const override { return paused_; }

  void FrameStep() override;

  // Every sound started since the runtime began (or since ClearEvents), in order, while the
  // record is kept (RuntimeConfig::recordSounds).
  const std::vector<SoundEvent>& Events() const { return events_; }
  void RecordEvents(bool on) { record_ = on; }
  void ClearEvents() { events_.clear(); }
  // Null: silent (headless).
  void SetBackend(std::unique_ptr<AudioBackend> backend);

 private:
  friend class AudioSource;
  // Called by sources.
  void Start(AudioSource& source, AudioSource::Voice& voice);
  void Stop(const AudioSource::Voice& voice);
  static VoiceParams ParamsOf(const AudioSource& source, const AudioSource::Voice& voice);

  const Clock& clock_;
  bool paused_ = false;
  bool record_ = false;
  std::uint64_t nextVoice_ = 1;
  std::vector<SoundEvent> events_;
  std::vector<Ref<AudioSource>> sounding_;  // sources with voices, in the order they began
  std::unique_ptr<AudioBackend> backend_;
};

void InstallAudio(Runtime& runtime);

class Registry;
// The audio source, by name with its fields (audio_types.cpp).
void RegisterAudioTypes(Registry& registry);

}  // namespace lh
