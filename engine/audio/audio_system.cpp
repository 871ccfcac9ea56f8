/*
 * Plays the sounds of scene objects and works out how the listener hears them. A source owns its
 * voices; the system gives each one an id, passes it to the backend if there is one, and ages it
 * by the clock, so sounds start and end the same way without any output. Each frame it also fades
 * the reverb of the room around the listener, probes for walls between listener and source, and
 * renews the captions. Sources and rooms find the system through the services, so it has to be
 * installed before they can use it.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

namespace lh {

// ---- AudioSource ----

void AudioSource::Start() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

// Keeps at most one voice that is not a one-shot: the old one is stopped before the new one
// begins, even when there is no clip to follow it.
void AudioSource::Play() {
  if (!IsActiveAndEnabled()) return;
  // Restarts the clip; one-shots play on.
  const auto it =
      std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.oneShot; });
  if (it != voices_.end()) {
    if (AudioSystem* system = AudioSystem::Of(Engine())) system->Stop(*it);
    voices_.erase(it);
  }
  Begin(clip, 1, false);
}

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) {
  if (!IsActiveAndEnabled()) return;
  Begin(oneShot, volumeScale, true);
}

// Without a clip or an audio system no voice is added, so IsPlaying stays false. The system fills
// in the voice's id and start frame before it is stored.
void AudioSource::Begin(const AudioClipRef& what, float volumeScale, bool oneShot) {
  if (!what) {
    if (!warnedNoClip_) {
      warnedNoClip_ = true;
      Engine().log->Write("AudioSource on \"" + Object().Path() + "\": no clip to play");
    }
    return;
  }
  AudioSystem* system = AudioSystem::Of(Engine());
  if (!system) return;
  Voice v;
  v.clip = what;
  v.volumeScale = volumeScale;
  v.oneShot = oneShot;
  system->Start(*this, v);
  voices_.push_back(std::move(v));
}

// The source stays in the system's sounding_ list until the next FrameStep finds it without
// voices; playing again before then does not list it twice.
void AudioSource::Stop() {
  if (voices_.empty()) return;
  if (AudioSystem* system = AudioSystem::Of(Engine()))
    for (const Voice& v : voices_) system->Stop(v);
  voices_.clear();
}

// One-shots count too, and a paused voice still counts as playing.
bool AudioSource::IsPlaying() const {
  return !voices_.empty();
}

// ---- AudioRoom ----

bool AudioRoom::Holds(const Vec3& point) const {
  // The box is centred on the object and lies along the world axes, whatever the object's
  // rotation. Its faces count as inside: a size of 4 reaches 2 either way.
  const Vec3 d = point - Object().Position();
  return std::fabs(d.x) <= size.x / 2 && std::fabs(d.y) <= size.y / 2 &&
         std::fabs(d.z) <= size.z / 2;
}

void AudioRoom::OnEnable() {
  if (AudioSystem* system = AudioSystem::Of(Engine())) system->AddRoom(*this);
}

void AudioRoom::OnDisable() {
  if (AudioSystem* system = AudioSystem::Of(Engine())) system->RemoveRoom(*this);
}

// ---- AudioSystem ----

AudioSystem* AudioSystem::Of(const Services& services) {
  return dynamic_cast<AudioSystem*>(services.audio);
}

// Brings a new backend to the state held here, since SetPaused and the fade later send changes
// only. Null is allowed and leaves the system running without output.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  if (!backend_) return;
  backend_->SetPaused(paused_);
  backend_->SetSpatialMode(spatial_);
  backend_->SetListener(listener_.position, listener_.forward, listener_.up);
  backend_->SetReverb(reverb_, reverbMix_);
}

void AudioSystem::RemoveRoom(const AudioRoom& room) {
  std::erase_if(rooms_, [&](const Ref<AudioRoom>& r) { return !r || r.get() == &room; });
}

// Of the rooms that hold the listener the smallest wins, so a closet inside a hall has its own
// sound. A change restarts the fade from the values now heard, so turning back halfway makes no
// jump.
void AudioSystem::FollowRoom(double seconds) {
  AudioRoom* in = nullptr;
  for (const Ref<AudioRoom>& r : rooms_) {
    AudioRoom* room = r.get();
    if (!room || !room->Holds(listener_.position)) continue;
    const auto volume = [](const AudioRoom& a) { return a.size.x * a.size.y * a.size.z; };
    if (!in || volume(*room) < volume(*in)) in = room;
  }
  // (A room gone with its scene is left too.)
  if (in != room_.get() || (!in && inRoom_)) {
    room_ = in;
    inRoom_ = in != nullptr;
    // From dry the new room's tail grows in as it is; into no room the last one's fades out.
    fadeFrom_ = in && reverbMix_ <= 0 ? static_cast<const RoomReverb&>(*in) : reverb_;
    mixFrom_ = reverbMix_;
    faded_ = 0;
  }
  if (faded_ >= 1) return;
  faded_ = std::min(1.0, faded_ + seconds / kReverbFadeSeconds);
  const auto t = static_cast<float>(faded_);
  // With no room the reverb keeps its shape and only the mix goes down: left at a mix of 0.5, it
  // is at 0.25 halfway through the fade.
  const RoomReverb& to = in ? static_cast<const RoomReverb&>(*in) : fadeFrom_;
  for (const ReverbField& f : kReverbFields)
    reverb_.*f.member = fadeFrom_.*f.member + (to.*f.member - fadeFrom_.*f.member) * t;
  reverbMix_ = mixFrom_ + ((in ? 1.0f : 0.0f) - mixFrom_) * t;
  if (backend_) backend_->SetReverb(reverb_, reverbMix_);
}

void AudioSystem::SetSpatialSound(SpatialSound mode) {
  spatial_ = mode;
  if (backend_) backend_->SetSpatialMode(mode);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (backend_) backend_->SetPaused(paused);
}

namespace {
// A sound less than this far above or below is on the listener's level (a drawer at the knees).
constexpr float kHeadroom = 3;
}  // namespace

Caption PlaceCaption(const Vec3& at, const Vec3& forward, const Vec3& up, const Vec3& from,
                     float nearDistance) {
  Caption c;
  const Vec3 d = from - at;
  const float distance = d.Length();
  const char* reach = distance <= nearDistance ? "near" : "far";
  if (distance < 1.5f) {  // at the listener's own body
    c.where = reach;
    return c;
  }
  const Vec3 u = up.Normalized();
  // Taking out the part of forward along up keeps the sides level, so looking down at the floor
  // does not change what counts as ahead.
  const Vec3 ahead = (forward - u * Vec3::Dot(forward, u)).Normalized();
  const Vec3 right = Vec3::Cross(u, ahead).Normalized();
  const float rise = Vec3::Dot(d, u);
  const Vec2 flat{Vec3::Dot(d, right), Vec3::Dot(d, ahead)};
  const char* side = nullptr;
  // Above or below needs a rise greater than both the level distance and kHeadroom. A sound 4 up
  // and 2 ahead is "above"; one 2 up and 1 ahead is "ahead". Only level sounds get a pointer.
  if (std::fabs(rise) > std::max(flat.Length(), kHeadroom)) {
    side = rise > 0 ? "above" : "below";
  } else {
    c.pointer = flat * (1.0f / std::max(flat.Length(), 1e-6f));
    const float angle = std::atan2(flat.x, flat.y) * 57.29578f;  // 0 ahead, 90 right
    side = std::fabs(angle) <= 45    ? "ahead"
           : std::fabs(angle) >= 135 ? "behind"
           : angle > 0               ? "right"
                                     : "left";
  }
  c.where = std::string(side) + ", " + reach;
  return c;
}

void AudioSystem::SetCaptionsOn(bool on) {
  captionsOn_ = on;
  if (!on) {
    heard_.clear();
    captions_.clear();
  }
}

// Stores where the source is now; the line keeps that place even if the source moves on.
void AudioSystem::Hear(const AudioSource& source, const AudioClip& clip) {
  if (!captionsOn_ || clip.caption.empty()) return;
  // The same sound again moves its line to the end, from its new place; a source that sounds
  // another clip (steps that break into a run) keeps one line, its newest, rather than pushing an
  // older line of another sound off the three.
  std::string from = source.Object().Path();
  std::erase_if(heard_, [&](const Heard& h) { return h.text == clip.caption || h.source == from; });
  heard_.push_back({clip.caption, std::move(from), source.Object().Position(), source.spatial,
                    clock_.RealTime()});
  if (heard_.size() > 3) heard_.erase(heard_.begin());
  TellCaptions();
}

// Lines are placed anew on each call because the listener moves and turns. Opacity is full until
// the last half second: with 0.25 s left it is 0.5.
void AudioSystem::TellCaptions() {
  const double now = clock_.RealTime();
  std::erase_if(heard_, [&](const Heard& h) { return now - h.at >= kCaptionSeconds; });
  captions_.clear();
  for (const Heard& h : heard_) {
    Caption c = h.placed ? PlaceCaption(listener_.position, listener_.forward, listener_.up, h.from,
                                        kNearDistance)
                         : Caption{};
    c.text = h.text;
    c.opacity = static_cast<float>(std::clamp((kCaptionSeconds - (now - h.at)) / 0.5, 0.0, 1.0));
    captions_.push_back(std::move(c));
  }
}

void AudioSystem::SetMixVolume(AudioMix mix, float volume) {
  (mix == AudioMix::kMusic ? musicVolume_ : effectsVolume_) = std::clamp(volume, 0.0f, 1.0f);
}

// Start, FrameStep and Audible all take their values from here, so they agree. A source volume of
// 0.8, a one-shot scale of 0.5 and a mix of 0.5 give 0.2.
VoiceParams AudioSystem::ParamsOf(const AudioSource& source,
                                  const AudioSource::Voice& voice) const {
  const float mix = MixVolume(source.music ? AudioMix::kMusic : AudioMix::kEffects);
  return {source.Object().Position(),
          std::max(0.0f, source.volume * voice.volumeScale * mix),
          source.pitch,
          source.loop && !voice.oneShot,
          source.spatial,
          source.referenceDistance,
          source.rolloff,
          source.maxDistance,
          source.spatial && source.occluded_};
}

// Full volume up to the reference distance, then falling with distance: reference 2, rolloff 1 and
// distance 6 give 2 / (2 + 4), a third. Past maxDistance the gain stops falling rather than going
// to zero.
float DistanceGain(float distance, float referenceDistance, float rolloff, float maxDistance) {
  const float ref = std::max(referenceDistance, 1e-3f);
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires.
  const float d = std::clamp(distance, ref, std::max(ref, maxDistance));
  return ref / (ref + std::max(0.0f, rolloff) * (d - ref));
}

namespace {
// A hit this close to the source is the thing the source sits on (a door's own leaf, the
// drawer's front, the enemy's body), not a wall between.
constexpr float kSourceReach = 0.75f;
}  // namespace

// Casts at most one ray per source in each probe interval, and the last answer holds in between. A
// starting sound skips the wait if its source has moved more than kSourceReach since the last
// probe.
void AudioSystem::ProbeWalls(AudioSource& source, bool starting) {
  const double now = clock_.RealTime();
  const Vec3 at = source.Object().Position();
  const bool moved = starting && Vec3::Distance(at, source.probedFrom_) > kSourceReach;
  if (now - source.probedAt_ < kOcclusionProbeSeconds && !moved) return;
  source.probedAt_ = now;
  source.probedFrom_ = at;
  source.occluded_ = false;
  if (!wallRay_ || !occluders_ || !source.spatial) return;
  const Vec3 to = at - listener_.position;
  const float distance = to.Length();
  if (distance <= kSourceReach) return;
  RaycastHit hit;
  // The ray ends kSourceReach short of the source: at a distance of 5 it covers 4.25.
  source.occluded_ =
      wallRay_(listener_.position, to / distance, distance - kSourceReach, occluders_, hit);
}

std::vector<AudibleVoice> AudioSystem::Audible() const {
  std::vector<AudibleVoice> heard;
  if (paused_) return heard;
  const Vec3 up = listener_.up.Normalized();
  const Vec3 ahead = (listener_.forward - up * Vec3::Dot(listener_.forward, up)).Normalized();
  const Vec3 right = Vec3::Cross(up, ahead).Normalized();
  for (const Ref<AudioSource>& ref : sounding_) {
    const AudioSource* source = ref.get();
    if (!source) continue;
    for (const AudioSource::Voice& voice : source->voices_) {
      const VoiceParams p = ParamsOf(*source, voice);
      AudibleVoice a;
      a.object = &source->Object();
      a.clip = voice.clip->name;
      a.music = source->music;
      a.oneShot = voice.oneShot;
      a.loudness = p.volume;
      if (p.spatial) {
        const Vec3 d = p.position - listener_.position;
        a.distance = d.Length();
        a.loudness *= DistanceGain(a.distance, p.referenceDistance, p.rolloff, p.maxDistance);
        if (p.occluded) a.loudness *= kOccludedGain;
        a.occluded = p.occluded;
        // The direction is in the listener's own axes (right, up, ahead) and of length 1. At
        // almost no distance it is left at its default, which avoids dividing by zero.
        if (a.distance > 1e-3f && spatial_ != SpatialSound::kOff)
          a.direction =
              Vec3{Vec3::Dot(d, right), Vec3::Dot(d, up), Vec3::Dot(d, ahead)} / a.distance;
      }
      heard.push_back(std::move(a));
    }
  }
  return heard;
}

// The walls are probed before ParamsOf, which reads the result. The listed_ flag keeps a source
// with several voices in sounding_ once.
void AudioSystem::Start(AudioSource& source, AudioSource::Voice& voice) {
  voice.id = nextVoice_++;
  voice.startFrame = clock_.FrameCount();
  voice.played = 0;
  ProbeWalls(source, true);  // a door's sound moved to the door is heard from there at once
  const VoiceParams params = ParamsOf(source, voice);
  if (record_)
    events_.push_back({source.Object().Path(), voice.clip->name, clock_.RealTime(), voice.oneShot,
                       params.pitch, params.position, params.volume});
  if (backend_) backend_->Start(voice.id, *voice.clip, params);
  Hear(source, *voice.clip);
  if (!source.listed_) {
    source.listed_ = true;
    sounding_.emplace_back(&source);
  }
}

void AudioSystem::Stop(const AudioSource::Voice& voice) {
  if (backend_) backend_->Stop(voice.id);
}

// Runs on unscaled time, so sounds play on when the game's time scale is 0; only SetPaused holds
// them. Sources that still sound are moved to the front of the list in order, and the rest is cut
// off at the end.
void AudioSystem::FrameStep() {
  if (!heard_.empty()) TellCaptions();
  if (backend_) backend_->SetListener(listener_.position, listener_.forward, listener_.up);
  const double dt = clock_.UnscaledDeltaTime();
  FollowRoom(dt);
  const std::int64_t frame = clock_.FrameCount();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < sounding_.size(); ++i) {
    AudioSource* source = sounding_[i].get();
    if (!source) continue;
    auto& voices = source->voices_;
    if (!paused_) {
      ProbeWalls(*source, false);
      // A pitch of 0 or below holds the voice where it is.
      const double rate = source->pitch > 0 ? static_cast<double>(source->pitch) : 0.0;
      for (std::size_t v = 0; v < voices.size();) {
        AudioSource::Voice& voice = voices[v];
        // A voice started during this frame has not played yet.
        if (voice.startFrame < frame) voice.played += dt * rate;
        const double length = voice.clip->length;
        // Read anew each frame, so switching loop off lets the clip finish its present pass. The
        // length test keeps fmod from dividing by zero.
        const bool loops = source->loop && !voice.oneShot && length > 0;
        if (loops) voice.played = std::fmod(voice.played, length);
        // Played time grows with pitch, so a 1 s clip at pitch 2 ends after 0.5 s.
        if (!loops && voice.played >= length && voice.startFrame < frame) {
          if (backend_) backend_->Stop(voice.id);
          voices.erase(voices.begin() + static_cast<std::ptrdiff_t>(v));
          continue;
        }
        if (backend_) backend_->Update(voice.id, ParamsOf(*source, voice));
        ++v;
      }
    }
    if (voices.empty()) {
      source->listed_ = false;
      continue;
    }
    if (keep != i) sounding_[keep] = std::move(sounding_[i]);
    ++keep;
  }
  sounding_.erase(sounding_.begin() + static_cast<std::ptrdiff_t>(keep), sounding_.end());
  if (backend_) backend_->EndFrame(dt);
}

void InstallAudio(Runtime& runtime) {
  auto& audio = runtime.AddSystem<AudioSystem>(runtime.GetClock());
  audio.RecordEvents(runtime.Config().recordSounds);
  // AudioSystem::Of reads this pointer; until it is set, sources start no voices and rooms are not
  // added.
  runtime.MutableServices().audio = &audio;
}

}  // namespace lh
