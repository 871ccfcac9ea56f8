#pragma once
// The audio step of the frame and the global pause.
//
// Sources keep their own voices (the clip and the one-shots layered over it); this system moves
// them on by real time every frame, so the time scale never touches sound, and holds them all
// while the global pause is on. Every sound started is written down as a SoundEvent, for tests
// and for the runner's trace. Hearing the sounds is the backend's business: headless runs have
// none, an audible backend plugs in through AudioBackend.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/audio.h"
#include "platform/physics.h"

namespace lh {

// How a voice is to be heard right now.
struct VoiceParams {
  Vec3 position{};
  float volume = 1;  // the source's, the one-shot's and the mix's together
  float pitch = 1;
  bool loop = false;
  bool spatial = true;
  float referenceDistance = 3, rolloff = 1.5f, maxDistance = 60;  // the source's fall
  bool occluded = false;  // a wall or closed door between it and the listener
};

// The fall of a spatial voice's gain at `distance` from the listener (inverse distance, clamped:
// OpenAL's AL_INVERSE_DISTANCE_CLAMPED with the same figures).
float DistanceGain(float distance, float referenceDistance, float rolloff, float maxDistance);
// What a wall or closed door between leaves of a voice: its gain, and of that what stays above
// the low-pass's corner (the backend's EFX filter; the gain alone elsewhere).
constexpr float kOccludedGain = 0.35f;
constexpr float kOccludedHighGain = 0.15f;
// Real seconds between two wall probes of one sounding source.
constexpr double kOcclusionProbeSeconds = 0.25;

// The figures of a room's reverb, by the names scene files give them, with the range each may take
// (EFX's own) and what a value outside it is told.
struct ReverbField {
  const char* name;
  float RoomReverb::*member;
  float least, most;
  const char* rule;
};
inline constexpr std::array<ReverbField, 10> kReverbFields{{
    {"decayTime", &RoomReverb::decayTime, 0.1f, 20, "a decay time is 0.1 to 20 seconds"},
    {"decayHighRatio", &RoomReverb::decayHighRatio, 0.1f, 2, "a ratio from 0.1 to 2"},
    {"density", &RoomReverb::density, 0, 1, "a share from 0 to 1"},
    {"diffusion", &RoomReverb::diffusion, 0, 1, "a share from 0 to 1"},
    {"gain", &RoomReverb::gain, 0, 1, "a gain from 0 to 1"},
    {"gainHigh", &RoomReverb::gainHigh, 0, 1, "a gain from 0 to 1"},
    {"reflectionsGain", &RoomReverb::reflectionsGain, 0, 3.16f, "a gain from 0 to 3.16"},
    {"reflectionsDelay", &RoomReverb::reflectionsDelay, 0, 0.3f, "a delay of 0 to 0.3 seconds"},
    {"lateGain", &RoomReverb::lateGain, 0, 10, "a gain from 0 to 10"},
    {"lateDelay", &RoomReverb::lateDelay, 0, 0.1f, "a delay of 0 to 0.1 seconds"},
}};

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
  // Once a frame, paused or not: where the listener is (the engine's own frame) ...
  virtual void SetListener(const Vec3& /*position*/, const Vec3& /*forward*/, const Vec3& /*up*/) {}
  virtual void SetSpatialMode(SpatialSound /*mode*/) {}
  // The reverb every voice with a place is heard through, and how much of it: 0 dry, 1 the whole
  // room's. Told when it changes (while a fade lasts, every frame).
  virtual void SetReverb(const RoomReverb& /*reverb*/, float /*mix*/) {}
  // ... and the end of a frame of `realSeconds` (a loopback device renders it).
  virtual void EndFrame(double /*realSeconds*/) {}
};

// Where a sound at `from` is, told from a view at `at` heading along `forward` (looking up or down
// changes nothing), `up` the world's up: "above" or "below" when it is more than 45 degrees and
// more than 3 units up or down (another floor, not a drawer at the knees), else "ahead",
// "behind", "left" or "right" (each a quarter of the turn around); then "near" within
// `nearDistance`, else "far". A sound within 1.5 units (the listener's own hands) is only
// "near". The pointer is the direction on screen (x right, y ahead).
Caption PlaceCaption(const Vec3& at, const Vec3& forward, const Vec3& up, const Vec3& from,
                     float nearDistance);

class AudioSystem final : public System, public Audio {
 public:
  explicit AudioSystem(const Clock& clock) : clock_(clock) {}

  // A ray through the world for the walls between a source and the listener (Physics::Raycast's
  // arguments); without one nothing muffles. It must leave the simulation as it is.
  using WallRay = std::function<bool(const Vec3& origin, const Vec3& direction, float maxDistance,
                                     std::uint32_t layerMask, RaycastHit& hit)>;
  void SetWallRay(WallRay ray) { wallRay_ = std::move(ray); }

  // The runtime's audio system; null when the installed audio service is not one.
  static AudioSystem* Of(const Services& services);

  // Audio
  void SetPaused(bool paused) override;
  bool Paused() const override { return paused_; }
  void SetMixVolume(AudioMix mix, float volume) override;
  void SetCaptionsOn(bool on) override;
  bool CaptionsOn() const override { return captionsOn_; }
  void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) override {
    listener_ = {position, forward, up};
  }
  const std::vector<Caption>& Captions() const override { return captions_; }
  void SetOccluders(std::uint32_t layerMask) override { occluders_ = layerMask; }
  void SetSpatialSound(SpatialSound mode) override;
  SpatialSound GetSpatialSound() const override { return spatial_; }
  std::vector<AudibleVoice> Audible() const override;
  static constexpr double kCaptionSeconds = 3;
  static constexpr float kNearDistance = 10;  // units: about five metres
  float MixVolume(AudioMix mix) const override {
    return mix == AudioMix::kMusic ? musicVolume_ : effectsVolume_;
  }

  void FrameStep() override;

  // The room whose sound the listener hears (null: none), and the reverb heard now: a fade's way
  // between two rooms, with its share of the mix (0 dry, 1 the room's whole).
  const AudioRoom* ListenerRoom() const { return room_.get(); }
  const RoomReverb& HeardReverb() const { return reverb_; }
  float ReverbMix() const { return reverbMix_; }

  // Every sound started since the runtime began (or since ClearEvents), in order, while the
  // record is kept (RuntimeConfig::recordSounds).
  const std::vector<SoundEvent>& Events() const { return events_; }
  void RecordEvents(bool on) { record_ = on; }
  void ClearEvents() { events_.clear(); }
  // Null: silent (headless).
  void SetBackend(std::unique_ptr<AudioBackend> backend);

 private:
  friend class AudioSource;
  friend class AudioRoom;
  void AddRoom(AudioRoom& room) { rooms_.emplace_back(&room); }
  void RemoveRoom(const AudioRoom& room);
  // Finds the listener's room and moves the heard reverb on towards it by `seconds` of the fade.
  void FollowRoom(double seconds);
  // Called by sources.
  void Start(AudioSource& source, AudioSource::Voice& voice);
  void Stop(const AudioSource::Voice& voice);
  VoiceParams ParamsOf(const AudioSource& source, const AudioSource::Voice& voice) const;
  // Casts the ray from the listener to the source when its last probe is old enough, or (with
  // `starting`) when the source has been moved since.
  void ProbeWalls(AudioSource& source, bool starting);

  const Clock& clock_;
  WallRay wallRay_;
  std::uint32_t occluders_ = 0;
  SpatialSound spatial_ = SpatialSound::kOn;
  bool paused_ = false;
  float musicVolume_ = 1, effectsVolume_ = 1;
  // Captions: the sounds they tell of, and what they say now.
  struct Heard {
    std::string text;
    std::string source;  // the sounding object's path: one line for each
    Vec3 from{};
    bool placed = true;
    double at = 0;
  };
  struct Listener {
    Vec3 position{}, forward{0, 0, 1}, up{0, 1, 0};
  };
  void Hear(const AudioSource& source, const AudioClip& clip);
  void TellCaptions();
  bool captionsOn_ = false;
  Listener listener_;
  std::vector<Heard> heard_;
  std::vector<Caption> captions_;
  bool record_ = false;
  std::uint64_t nextVoice_ = 1;
  std::vector<SoundEvent> events_;
  std::vector<Ref<AudioSource>> sounding_;  // sources with voices, in the order they began
  std::unique_ptr<AudioBackend> backend_;
  // The rooms' sounds (enabled), the listener's, and the fade between them.
  std::vector<Ref<AudioRoom>> rooms_;
  Ref<AudioRoom> room_;
  bool inRoom_ = false;
  RoomReverb reverb_, fadeFrom_;
  float reverbMix_ = 0, mixFrom_ = 0;
  double faded_ = 1;  // of the fade done
};

void InstallAudio(Runtime& runtime);

class Registry;
// The audio source, by name with its fields (audio_types.cpp).
void RegisterAudioTypes(Registry& registry);

}  // namespace lh
