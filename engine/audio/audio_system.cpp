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

void AudioSource::Stop() {
  if (voices_.empty()) return;
  if (AudioSystem* system = AudioSystem::Of(Engine()))
    for (const Voice& v : voices_) system->Stop(v);
  voices_.clear();
}

bool AudioSource::IsPlaying() const {
  return !voices_.empty();
}

// ---- AudioSystem ----

AudioSystem* AudioSystem::Of(const Services& services) {
  return dynamic_cast<AudioSystem*>(services.audio);
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = std::move(backend);
  if (backend_) backend_->SetPaused(paused_);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (backend_) backend_->SetPaused(paused);
}

VoiceParams AudioSystem::ParamsOf(const AudioSource& source, const AudioSource::Voice& voice) {
  return {source.Object().Position(), source.volume * voice.volumeScale, source.pitch,
          source.loop && !voice.oneShot, source.spatial};
}

void AudioSystem::Start(AudioSource& source, AudioSource::Voice& voice) {
  voice.id = nextVoice_++;
  voice.startFrame = clock_.FrameCount();
  voice.played = 0;
  const VoiceParams params = ParamsOf(source, voice);
  if (record_)
    events_.push_back({source.Object().Path(), voice.clip->name, clock_.RealTime(), voice.oneShot,
                       params.pitch, params.position});
  if (backend_) backend_->Start(voice.id, *voice.clip, params);
  if (!source.listed_) {
    source.listed_ = true;
    sounding_.emplace_back(&source);
  }
}

void AudioSystem::Stop(const AudioSource::Voice& voice) {
  if (backend_) backend_->Stop(voice.id);
}

void AudioSystem::FrameStep() {
  const double dt = clock_.UnscaledDeltaTime();
  const std::int64_t frame = clock_.FrameCount();
  std::size_t keep = 0;
  for (std::size_t i = 0; i < sounding_.size(); ++i) {
    AudioSource* source = sounding_[i].get();
    if (!source) continue;
    auto& voices = source->voices_;
    if (!paused_) {
      // A pitch of 0 or below holds the voice where it is.
      const double rate = source->pitch > 0 ? static_cast<double>(source->pitch) : 0.0;
      for (std::size_t v = 0; v < voices.size();) {
        AudioSource::Voice& voice = voices[v];
        // A voice started during this frame has not played yet.
        if (voice.startFrame < frame) voice.played += dt * rate;
        const double length = voice.clip->length;
        const bool loops = source->loop && !voice.oneShot && length > 0;
        if (loops) voice.played = std::fmod(voice.played, length);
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
}

void InstallAudio(Runtime& runtime) {
  auto& audio = runtime.AddSystem<AudioSystem>(runtime.GetClock());
  audio.RecordEvents(runtime.Config().recordSounds);
  runtime.MutableServices().audio = &audio;
}

}  // namespace lh
