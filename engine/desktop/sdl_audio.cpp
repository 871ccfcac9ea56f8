/*
 * Plays clips through one SDL output device, asked for as 44100 Hz stereo floats. Two threads meet
 * in the State: the game's calls change the voices, the listener and the pause flag, while the
 * device's callback runs Mix, which reads them and drops the voices that have ended; one mutex
 * guards these. Clips are decoded before that lock is taken, to mono at the device's rate, and
 * voices of the same file share the samples. Gain and pan are worked out anew for each buffer, so
 * a change made between buffers is heard in the next.
 */
#include "engine/desktop/sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace lh::desktop {
namespace {

constexpr int kRate = 44100;

using Samples = std::shared_ptr<const std::vector<float>>;

struct Voice {
  Samples samples;
  // Counted in samples of the clip, with a fraction because pitch can advance it by less or more
  // than one a frame.
  double position = 0;
  VoiceParams params;
};

}  // namespace

// The device's callback holds a raw pointer to this, so it must outlive the device.
struct SdlAudio::State {
  std::filesystem::path content;
  std::FILE* warnings = nullptr;
  SDL_AudioDeviceID device = 0;
  std::mutex mutex;
  std::map<std::uint64_t, Voice> voices;
  // Only Load touches this, without the mutex, so Start must not run on two threads at once. A
  // failed file is kept as null, and is neither read nor warned about again.
  std::map<std::string, Samples, std::less<>> clips;
  Listener listener;
  bool paused = false;

  Samples Load(const AudioClip& clip) {
    if (clip.file.empty()) return nullptr;
    if (auto it = clips.find(clip.file); it != clips.end()) return it->second;
    Samples result;
    SDL_AudioSpec format{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    const std::filesystem::path path = content / clip.file;
    if (SDL_LoadWAV(path.c_str(), &format, &buf, &len)) {
      SDL_AudioCVT cvt;
      if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, 1,
                            kRate) >= 0) {
        // SDL converts in place and the data can grow: 16-bit mono at 22050 Hz ends up as four
        // times the bytes.
        std::vector<Uint8> data(static_cast<std::size_t>(len) *
                                static_cast<std::size_t>(std::max(1, cvt.len_mult)));
        std::copy(buf, buf + len, data.begin());
        cvt.buf = data.data();
        cvt.len = static_cast<int>(len);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
          const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
          auto out =
              std::make_shared<std::vector<float>>(static_cast<std::size_t>(bytes) / sizeof(float));
          std::memcpy(out->data(), data.data(), out->size() * sizeof(float));
          result = out;
        }
      }
      SDL_FreeWAV(buf);
    }
    if (!result && warnings)
      std::fprintf(warnings, "sound: cannot play \"%s\" of the clip \"%s\": %s\n", path.c_str(),
                   clip.name.c_str(), SDL_GetError());
    clips.emplace(clip.file, result);
    return result;
  }

  void Mix(float* out, int frames) {
    // Silence comes first, since a paused mix returns at once and must not leave old data in the
    // buffer. Paused voices keep their positions.
    std::fill(out, out + frames * 2, 0.0f);
    const std::lock_guard lock(mutex);
    if (paused) return;
    for (auto it = voices.begin(); it != voices.end();) {
      Voice& v = it->second;
      float gain = 0, pan = 0;
      Spatialize(v.params, listener, gain, pan);
      // A centred voice has full gain in both ears; panning only lowers the far one. With pan 0.7
      // the left gets 0.3 of the gain and the right all of it.
      const float l = gain * std::min(1.0f, 1 - pan), r = gain * std::min(1.0f, 1 + pan);
      const auto& s = *v.samples;
      // The floor keeps the position moving forward: a pitch of zero would never end, and a
      // negative one would run below the first sample.
      const double step = std::max(0.05f, v.params.pitch);
      bool done = false;
      for (int i = 0; i < frames; ++i) {
        auto at = static_cast<std::size_t>(v.position);
        if (at >= s.size()) {
          // An empty clip ends even when it loops, as there is no first sample to go back to.
          if (!v.params.loop || s.empty()) {
            done = true;
            break;
          }
          v.position = 0;
          at = 0;
        }
        out[2 * i] += s[at] * l;
        out[2 * i + 1] += s[at] * r;
        v.position += step;
      }
      it = done ? voices.erase(it) : std::next(it);
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
};

void Spatialize(const VoiceParams& p, const Listener& listener, float& gain, float& pan) {
  gain = std::max(0.0f, p.volume);
  pan = 0;
  if (!p.spatial) return;
  const Vec3 to = p.position - listener.position;
  const float d = to.Length();
  // The gain is halved at a distance of 6 and down to a fifth at 12.
  gain /= 1 + (d / 6) * (d / 6);
  // Almost on top of the listener there is no usable direction, so the voice stays centred.
  if (d > 1e-3f) pan = std::clamp(Vec3::Dot(to / d, listener.right), -1.0f, 1.0f) * 0.7f;
}

std::unique_ptr<SdlAudio> SdlAudio::Open(std::filesystem::path content, std::FILE* warnings,
                                         std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("sound: ") + SDL_GetError();
    return nullptr;
  }
  auto state = std::make_unique<State>();
  state->content = std::move(content);
  state->warnings = warnings;
  SDL_AudioSpec want{}, have{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.userdata = state.get();
  want.callback = [](void* user, Uint8* stream, int len) {
    static_cast<State*>(user)->Mix(reinterpret_cast<float*>(stream),
                                   len / static_cast<int>(2 * sizeof(float)));
  };
  // With no changes allowed (the last 0), SDL converts for the hardware itself, and Mix can count
  // on the format asked for.
  state->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!state->device) {
    error = std::string("sound: no audio device (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  // SDL opens a device paused; the callback starts only here.
  SDL_PauseAudioDevice(state->device, 0);
  return std::unique_ptr<SdlAudio>(new SdlAudio(std::move(state)));
}

SdlAudio::SdlAudio(std::unique_ptr<State> state) : state_(std::move(state)) {}

SdlAudio::~SdlAudio() {
  // Closing comes before state_ is freed, so that no callback is left to use it.
  SDL_CloseAudioDevice(state_->device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::SetListener(const Listener& listener) {
  const std::lock_guard lock(state_->mutex);
  state_->listener = listener;
}

void SdlAudio::Start(std::uint64_t voice, const AudioClip& clip, const VoiceParams& params) {
  Samples s = state_->Load(clip);  // on the main thread, outside the mixer's lock
  if (!s) return;
  const std::lock_guard lock(state_->mutex);
  // A voice number already in use is replaced and starts from the beginning.
  state_->voices[voice] = Voice{std::move(s), 0, params};
}

void SdlAudio::Update(std::uint64_t voice, const VoiceParams& params) {
  const std::lock_guard lock(state_->mutex);
  // The mixer may have dropped the voice at its end already; then there is nothing to update.
  if (auto it = state_->voices.find(voice); it != state_->voices.end()) it->second.params = params;
}

void SdlAudio::Stop(std::uint64_t voice) {
  const std::lock_guard lock(state_->mutex);
  state_->voices.erase(voice);
}

std::size_t SdlAudio::Sounding() const {
  const std::lock_guard lock(state_->mutex);
  return state_->voices.size();
}

void SdlAudio::SetPaused(bool paused) {
  const std::lock_guard lock(state_->mutex);
  state_->paused = paused;
}

}  // namespace lh::desktop
