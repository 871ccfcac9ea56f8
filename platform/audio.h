#pragma once
// Audio clips and sources. Sound never follows the time scale; the global pause holds every
// source. Play restarts the source's own clip; a one-shot layers over whatever the source plays;
// Stop silences everything the source plays, one-shots included; a disabled source is silent, and
// disabling a source (or its object) stops what it plays. A sound started during the global pause
// waits, held at its start, for the pause to end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

struct AudioClip {
  std::string name;
  float length = 0;     // seconds at pitch 1
  std::string file;     // sound file for audible playback; empty: silence of `length`
  std::string caption;  // what a caption of it says ("A door creaks open"); empty: none
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource final : public Component {
 public:
  AudioClipRef clip;
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool spatial = true;  // heard from the object's position
  bool music = false;   // in the music's mix; else in the effects'
  // How a spatial source fades with distance (units), the same for every backend: full volume
  // within `referenceDistance`, then gain = ref / (ref + rolloff × (d − ref)), held from
  // `maxDistance` on (inverse distance, clamped).
  float referenceDistance = 3;
  float rolloff = 1.5f;
  float maxDistance = 60;

  // Each does nothing on a source that is disabled or whose object is inactive, and logs (once)
  // when there is no clip to play.
  void Play();
  void Stop();
  void PlayOneShot(const AudioClipRef& clip, float volumeScale = 1);
  // Anything of this source is sounding, its clip or a one-shot (held by the global pause counts).
  // Durations are real time: a clip lasts length / pitch seconds, whatever the time scale.
  bool IsPlaying() const;

 protected:
  void Start() override;
  void OnDisable() override;

 private:
  friend class AudioSystem;
  struct Voice {
    AudioClipRef clip;
    std::uint64_t id = 0;
    double played = 0;  // seconds of the clip heard so far
    std::int64_t startFrame = 0;
    float volumeScale = 1;
    bool oneShot = false;
  };
  // Whether a wall or closed door stands between this source and the listener, as last probed.
  bool occluded_ = false;
  double probedAt_ = -1e9;
  Vec3 probedFrom_{};  // where the source stood then
  void Begin(const AudioClipRef& clip, float volumeScale, bool oneShot);
  std::vector<Voice> voices_;  // the clip (at most one voice) and the one-shots, oldest first
  bool listed_ = false;        // in the audio system's list of sounding sources
  bool warnedNoClip_ = false;
};

// How a room rings: the reverb its walls, floor and furnishings give every sound heard in it
// (the figures of OpenAL's EFX reverb). Tiles and bare walls ring long and bright; beds, curtains
// and books soak the tail up and dull its highs.
struct RoomReverb {
  float decayTime = 1.49f;          // seconds for the tail to fall by 60 dB (0.1 to 20)
  float decayHighRatio = 0.83f;     // of that for the highs (0.1 to 2): below 1, soft surfaces
  float density = 1;                // how thick the echoes come (0 to 1)
  float diffusion = 1;              // how smeared they are (0 to 1)
  float gain = 0.32f;               // the reverb's loudness against the sound itself (0 to 1)
  float gainHigh = 0.89f;           // of that for the highs (0 to 1)
  float reflectionsGain = 0.05f;    // the first echoes off the walls (0 to 3.16)
  float reflectionsDelay = 0.007f;  // seconds after the sound (0 to 0.3)
  float lateGain = 1.26f;           // the tail that follows them (0 to 10)
  float lateDelay = 0.011f;         // seconds after the first echoes (0 to 0.1)
};

// A room's sound: a listener inside the box of `size` (full extents, along the world's axes)
// centred on the object hears every sound with a place through the room's reverb (where the
// sound itself is does not matter: one from the next room rings with this one). In boxes that
// overlap, the smallest holds the listener; in none, sounds are dry. Crossing from one room's
// sound into another's fades over kReverbFadeSeconds.
class AudioRoom final : public Component, public RoomReverb {
 public:
  Vec3 size{1, 1, 1};
  bool Holds(const Vec3& point) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};
constexpr double kReverbFadeSeconds = 0.5;

// What the headless backend heard: every sound started.
struct SoundEvent {
  std::string source;  // path of the source's object
  std::string clip;
  double realTime = 0;
  bool oneShot = false;
  float pitch = 1;
  Vec3 position{};
  float volume = 1;  // as heard: the source's, the one-shot's and its mix's volumes together
};

// A caption of a sound that played: what it was, where it came from told from the view in words
// ("behind, near"; empty for a sound with no place, like music), and a pointer towards it on the
// screen (x right, y ahead; zero when it is straight above or below, or here).
struct Caption {
  std::string text;
  std::string where;
  Vec2 pointer{};
  float opacity = 1;  // fades out over its last half second
  std::string Line() const { return where.empty() ? text : text + " (" + where + ")"; }
};

// One voice as the listener hears it now (Audio::Audible).
struct AudibleVoice {
  Ref<SceneObject> object;  // the source's object
  std::string clip;
  bool music = false;
  bool oneShot = false;
  // The gain at the listener: the source's and the one-shot's volumes, the mix's volume, the fall
  // with distance and the drop behind a wall. 1 is the clip at full volume within reach.
  float loudness = 0;
  float distance = 0;     // units to the listener; 0 for a sound with no place
  bool occluded = false;  // a wall or closed door between: quieter and duller
  // Towards the sound in the listener's frame, by its heading (looking up or down changes
  // nothing): x right, y up, z ahead; unit length; zero for a sound with no place, one at the
  // listener, or with 3D sound off.
  Vec3 direction{};
};

// How sounds with a place are heard: in the middle, only quieter with distance (off); placed
// around the listener, left and right (on); or for headphones, through head-related filters that
// tell above, below, ahead and behind apart too.
enum class SpatialSound { kOff, kOn, kHeadphones };

// The two mixes a source plays in; each has a volume from 0 to 1 that the player sets.
enum class AudioMix { kMusic, kEffects };

class Audio {
 public:
  virtual ~Audio() = default;
  virtual void SetPaused(bool paused) = 0;  // the global pause
  virtual bool Paused() const = 0;
  // Takes effect at once on what is sounding. Clamped to 0..1.
  virtual void SetMixVolume(AudioMix mix, float volume) = 0;
  virtual float MixVolume(AudioMix mix) const = 0;
  // Captions of the sounds that start while they are on: at most three, the newest last, each
  // shown for about three seconds. Their directions are told from the listener's view, which the
  // game sets every frame (the player's camera).
  virtual void SetCaptionsOn(bool on) = 0;
  virtual bool CaptionsOn() const = 0;
  // `up` is the world's up: above and below are told by it, the sides by the view's heading.
  virtual void SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) = 0;
  virtual const std::vector<Caption>& Captions() const = 0;
  virtual void SetSpatialSound(SpatialSound mode) = 0;
  virtual SpatialSound GetSpatialSound() const = 0;
  // What blocks sound between a source and the listener: shapes on these layers (walls, doors)
  // muffle it. None until the game sets them.
  virtual void SetOccluders(std::uint32_t layerMask) = 0;
  // Every voice sounding now as the listener hears it, in the order the voices began: what a
  // player's ears have to go by. Empty during the global pause. The same figures whether or not a
  // device plays them (headless runs included): walls are probed by rays through the physics
  // world a few times a second per source, and when a sound starts.
  virtual std::vector<AudibleVoice> Audible() const = 0;
};

}  // namespace lh
