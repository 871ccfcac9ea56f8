#pragma once
// The engine's voices heard through OpenAL Soft: on the machine's audio device (the window), or
// mixed into memory by a loopback device with no sound card at all (headless runs and the tests
// that listen to the mix).
//
// Every voice (a source's clip, and each one-shot layered on it) is an OpenAL source; clips are
// buffers read once from their sound files and shared by every voice that plays them. Spatial
// voices fall with distance by the same inverse-distance-clamped figures the audio system reports
// (DistanceGain), a wall between dulls them with an EFX low-pass, they ring with the listener's
// room (an EFX reverb in one auxiliary slot; a device without says so once and plays dry), and
// the listener is the audio system's (the player's camera). The engine's world turns the other way
// round from OpenAL's (its right is up × ahead), so z is mirrored on the way in.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_system.h"

namespace lh::openal {

enum class Output {
  kDevice,    // the default audio device
  kLoopback,  // rendered into memory, one frame's samples at each EndFrame
};

// Where the backend tells of a sound it cannot play (one line each, no newline).
using Warn = std::function<void(std::string_view line)>;

class OpenAlAudio final : public AudioBackend {
 public:
  static constexpr int kRate = 44100;
  // At most this many voices at once; a voice past them is silent (and said once).
  static constexpr std::size_t kMaxVoices = 64;

  // Null, with the reason in `error`, when there is no device or it refuses a context.
  static std::unique_ptr<OpenAlAudio> Open(Output output, Warn warn, std::string& error);
  ~OpenAlAudio() override;
  OpenAlAudio(const OpenAlAudio&) = delete;
  OpenAlAudio& operator=(const OpenAlAudio&) = delete;

  void Start(std::uint64_t voice, const AudioClip& clip, const VoiceParams& params) override;
  void Update(std::uint64_t voice, const VoiceParams& params) override;
  void Stop(std::uint64_t voice) override;
  void SetPaused(bool paused) override;
  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override;
  void SetSpatialMode(SpatialSound mode) override;
  void SetReverb(const RoomReverb& reverb, float mix) override;
  void EndFrame(double realSeconds) override;

  // Voices with an OpenAL source now.
  std::size_t Sounding() const;
  bool HasEfx() const;
  bool HasReverb() const;  // an EFX reverb for the listener's room
  // Loopback only: the stereo samples (left, right, interleaved) rendered since the last call.
  std::vector<float> TakeMix();

  struct State;

 private:
  explicit OpenAlAudio(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// Opens `output` and gives it to `system` to play through; sounds it cannot play are told on
// `err` ("lockhouse: sound: ..."). Without it, says in one line that the game plays without sound.
// The backend (owned by `system`), or null.
OpenAlAudio* PlayThrough(AudioSystem& system, Output output, std::FILE* err);

}  // namespace lh::openal
