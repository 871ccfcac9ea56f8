/*
 * Plays the game's voices through OpenAL, on a real device or on a loopback device that renders
 * into memory. Open sets up the device, the context and, where the device has EFX, a low-pass
 * filter and one reverb slot. Start gets a clip's buffers and a source, and Apply turns the
 * voice's parameters into source settings; Update and SetSpatialMode go through Apply again. Stop
 * puts the source aside for the next voice. In loopback, EndFrame renders the time that has passed
 * and TakeMix hands the samples over.
 */
#include "engine/openal/openal_audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <type_traits>

#include "engine/openal/wav_file.h"

namespace lh::openal {
namespace {

// OpenAL's frame turns the other way: its right is ahead × up.
void Put(ALuint source, ALenum what, const Vec3& v) {
  // Turns (1, 2, 3) into (1, 2, -3). SetListener flips z in the same way, and the two must agree
  // or sounds would come from the wrong side.
  alSource3f(source, what, v.x, v.y, -v.z);
}

// Sends stderr to /dev/null while it lives (main thread, before any mixing thread runs).
class QuietStderr {
 public:
  QuietStderr() {
    // Text written earlier goes out to the real stderr before the switch.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Without a saved copy there would be no way back, so stderr is then left as it is.
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    // Anything still buffered from the quiet time goes to /dev/null before the real stderr
    // returns.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  // A copy would restore and close the same saved descriptor a second time.
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// The EFX entry points, looked up at run time because they belong to an extension. They are all or
// nothing: Load stops at the first one missing, and the caller then treats the device as having no
// EFX.
struct Efx {
  LPALGENFILTERS genFilters = nullptr;
  LPALDELETEFILTERS deleteFilters = nullptr;
  LPALFILTERI filteri = nullptr;
  LPALFILTERF filterf = nullptr;
  LPALGENEFFECTS genEffects = nullptr;
  LPALDELETEEFFECTS deleteEffects = nullptr;
  LPALEFFECTI effecti = nullptr;
  LPALEFFECTF effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF slotf = nullptr;
  bool Load(ALCdevice* device) {
    if (!alcIsExtensionPresent(device, "ALC_EXT_EFX")) return false;
    // OpenAL hands its entry points out as void pointers.
    const auto get = [](auto& f, const char* name) {
      // f is a reference to one of the pointers above, so its plain type is the one to cast to.
      // The lookup needs a current context, which is why Open makes one first.
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(alGetProcAddress(name));
      return f != nullptr;
    };
    return get(genFilters, "alGenFilters") && get(deleteFilters, "alDeleteFilters") &&
           get(filteri, "alFilteri") && get(filterf, "alFilterf") &&
           get(genEffects, "alGenEffects") && get(deleteEffects, "alDeleteEffects") &&
           get(effecti, "alEffecti") && get(effectf, "alEffectf") &&
           get(genSlots, "alGenAuxiliaryEffectSlots") &&
           get(deleteSlots, "alDeleteAuxiliaryEffectSlots") &&
           get(sloti, "alAuxiliaryEffectSloti") && get(slotf, "alAuxiliaryEffectSlotf");
  }
};

// Each figure of a room's reverb as EFX's reverb takes it.
constexpr std::array<std::pair<float RoomReverb::*, ALenum>, kReverbFields.size()> kEfxReverb{{
    {&RoomReverb::decayTime, AL_REVERB_DECAY_TIME},
    {&RoomReverb::decayHighRatio, AL_REVERB_DECAY_HFRATIO},
    {&RoomReverb::density, AL_REVERB_DENSITY},
    {&RoomReverb::diffusion, AL_REVERB_DIFFUSION},
    {&RoomReverb::gain, AL_REVERB_GAIN},
    {&RoomReverb::gainHigh, AL_REVERB_GAINHF},
    {&RoomReverb::reflectionsGain, AL_REVERB_REFLECTIONS_GAIN},
    {&RoomReverb::reflectionsDelay, AL_REVERB_REFLECTIONS_DELAY},
    {&RoomReverb::lateGain, AL_REVERB_LATE_REVERB_GAIN},
    {&RoomReverb::lateDelay, AL_REVERB_LATE_REVERB_DELAY},
}};

// The buffers of one sound file. For a mono file both names are the same buffer, so whoever
// deletes them must do it once.
struct Buffers {
  ALuint native = 0;  // as the file has it (stereo stays stereo: music, menus)
  ALuint mono = 0;    // for a voice with a place: OpenAL places mono sounds only
};

// One voice started and not yet stopped. held and filtered record what was last put on the source,
// so Apply touches playback and filters only when they change.
struct Voice {
  ALuint source = 0;
  VoiceParams params;
  bool held = false;      // a pitch of 0 or below holds it where it is
  bool filtered = false;  // the low-pass of a wall between is on it
};

}  // namespace

struct OpenAlAudio::State {
  Warn warn;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  // Set for loopback only; EndFrame needs it.
  LPALCRENDERSAMPLESSOFT render = nullptr;
  // Null when the device cannot switch headphone sound.
  LPALCRESETDEVICESOFT reset = nullptr;
  Efx efx;
  bool hasEfx = false;
  ALuint wallFilter = 0;
  // The listener's room's reverb: one effect in one auxiliary slot that every voice with a place
  // sends to. None when the device has no EFX reverb: every room is dry.
  ALuint reverb = 0, reverbSlot = 0;
  // The last mix given; above 0 means the effect is in the slot.
  float reverbMix = 0;
  std::map<std::string, Buffers, std::less<>> clips;  // by file; empty buffers: cannot be played
  // Names of the clips already warned about, so each is reported once.
  std::set<std::string, std::less<>> toldTooMany;
  std::map<std::uint64_t, Voice> voices;
  std::vector<ALuint> spare;  // sources of voices gone, to reuse
  bool paused = false;
  SpatialSound mode = SpatialSound::kOn;
  Vec3 listener{};
  double owed = 0;  // loopback: samples of past frames not yet rendered (fractions)
  // Rendered stereo samples, left and right in turn, waiting for TakeMix.
  std::vector<float> mix;

  ~State() {
    if (context) {
      // Sources in use join the spare ones, so one loop stops them all. Sources go first: OpenAL
      // will not delete a buffer or an effect slot that a source still uses.
      for (auto& [id, v] : voices) spare.push_back(v.source);
      for (ALuint s : spare) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
      }
      if (!spare.empty()) alDeleteSources(static_cast<ALsizei>(spare.size()), spare.data());
      for (auto& [file, b] : clips) {
        if (b.native) alDeleteBuffers(1, &b.native);
        // Skipped for mono files, where the native buffer has just been deleted.
        if (b.mono && b.mono != b.native) alDeleteBuffers(1, &b.mono);
      }
      if (reverbSlot) efx.deleteSlots(1, &reverbSlot);
      if (reverb) efx.deleteEffects(1, &reverb);
      if (wallFilter) efx.deleteFilters(1, &wallFilter);
      // A context must not be current when it is destroyed, and the device can close only once its
      // context is gone.
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  std::vector<ALCint> Attributes() const {
    // Built whole rather than inserted into: GCC 12 at -O3 misreads an insert into an empty
    // vector as an overflow, and warnings are errors.
    const ALCint hrtf = mode == SpatialSound::kHeadphones ? ALC_TRUE : ALC_FALSE;
    // The list is made of pairs of a name and a value, ended by a 0. A loopback device also needs
    // its format spelled out, as there is no hardware to take it from.
    if (loopback)
      return {ALC_FORMAT_CHANNELS_SOFT,
              ALC_STEREO_SOFT,
              ALC_FORMAT_TYPE_SOFT,
              ALC_FLOAT_SOFT,
              ALC_FREQUENCY,
              kRate,
              ALC_HRTF_SOFT,
              hrtf,
              0};
    return {ALC_HRTF_SOFT, hrtf, 0};
  }

  static ALuint Buffer(const std::vector<float>& samples, int channels, int rate) {
    ALuint b = 0;
    // OpenAL keeps an error until it is read, so an old one is cleared here or it would be blamed
    // on this buffer.
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return 0;
    // The size is in bytes: 1000 stereo frames are 2000 floats, or 8000 bytes. A failure gives 0,
    // which callers read as no buffer.
    alBufferData(b, channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32,
                 samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)), rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &b);
      return 0;
    }
    return b;
  }

  const Buffers& Load(const AudioClip& clip) {
    if (auto it = clips.find(clip.file); it != clips.end()) return it->second;
    Buffers b;
    WavSound sound;
    std::string why;
    if (!ReadWav(clip.file, sound, why)) {
      if (warn)
        warn("sound: cannot play \"" + clip.file + "\" of the clip \"" + clip.name + "\": " + why);
    } else {
      b.native = Buffer(sound.samples, sound.channels, sound.rate);
      b.mono = sound.channels == 1 ? b.native : Buffer(Mono(sound), 1, sound.rate);
      if ((!b.native || !b.mono) && warn)
        warn("sound: OpenAL refused the sound of the clip \"" + clip.name + "\"");
    }
    // Failures are kept too, as empty buffers, so a bad file is read and reported once. The
    // reference stays good because a map does not move its entries when others are added.
    return clips.emplace(clip.file, b).first->second;
  }

  ALuint NewSource(const AudioClip& clip) {
    // Voices that have run out but were not stopped still count towards the limit.
    if (voices.size() >= kMaxVoices) {
      TooMany(clip);
      return 0;
    }
    // Such a source still has the settings of its last voice; Start and Apply put new ones on it.
    if (!spare.empty()) {
      const ALuint s = spare.back();
      spare.pop_back();
      return s;
    }
    ALuint s = 0;
    alGetError();
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR) {
      TooMany(clip);
      return 0;
    }
    return s;
  }

  void TooMany(const AudioClip& clip) {
    // The insert succeeds only the first time a clip's name is seen.
    if (toldTooMany.insert(clip.name).second && warn)
      warn("sound: too many sounds at once (" + std::to_string(voices.size()) + "); the clip \"" +
           clip.name + "\" is silent while they play");
  }

  // A voice with a place rings in the listener's room, as dull through a wall as the sound itself;
  // one with none (the music, the menus) stays dry.
  void Send(ALuint s, bool spatial, bool dull) const {
    // The three values are the slot, the number of the send and the filter on that send. A null
    // slot takes the source off the reverb.
    alSource3i(s, AL_AUXILIARY_SEND_FILTER,
               spatial ? static_cast<ALint>(reverbSlot) : AL_EFFECTSLOT_NULL, 0,
               dull ? static_cast<ALint>(wallFilter) : AL_FILTER_NULL);
  }

  // Makes the reverb effect and its slot; false (with neither) when the device refuses them.
  bool MakeReverb() {
    alGetError();
    efx.genEffects(1, &reverb);
    if (alGetError() == AL_NO_ERROR) {
      efx.effecti(reverb, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
      if (alGetError() == AL_NO_ERROR) {
        efx.genSlots(1, &reverbSlot);
        if (alGetError() == AL_NO_ERROR) {
          // The slot starts silent; SetReverb gives it an effect and a gain later.
          efx.slotf(reverbSlot, AL_EFFECTSLOT_GAIN, 0);
          if (alGetError() == AL_NO_ERROR) return true;
          efx.deleteSlots(1, &reverbSlot);
        }
        // Each failure undoes the steps before it in reverse, so a reverbSlot of 0 can stand for
        // no reverb everywhere else.
        reverbSlot = 0;
      }
      efx.deleteEffects(1, &reverb);
    }
    reverb = 0;
    return false;
  }

  // Puts a voice's place, loudness and filter on its source.
  void Apply(Voice& v) {
    const VoiceParams& p = v.params;
    const ALuint s = v.source;
    float gain = std::max(0.0f, p.volume);
    // With 3D sound off, a voice that has a place is still dulled by walls and quieter with
    // distance, but is heard in the middle.
    const bool placed = p.spatial && mode != SpatialSound::kOff;
    if (placed) {
      alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
      Put(s, AL_POSITION, p.position);
      alSourcef(s, AL_REFERENCE_DISTANCE, std::max(p.referenceDistance, 1e-3f));
      alSourcef(s, AL_ROLLOFF_FACTOR, std::max(0.0f, p.rolloff));
      // The clamped distance model needs a maximum no smaller than the reference: a reference of 2
      // with a maximum of 1 gives 2.
      alSourcef(s, AL_MAX_DISTANCE, std::max(p.referenceDistance, p.maxDistance));
      // Makes the voice's reverb fall off with distance by the same factor as its direct sound.
      if (reverbSlot) alSourcef(s, AL_ROOM_ROLLOFF_FACTOR, std::max(0.0f, p.rolloff));
    } else {
      // No place, or 3D sound off: heard in the middle, only quieter with distance.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0, 0, 0);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0);
      if (reverbSlot) alSourcef(s, AL_ROOM_ROLLOFF_FACTOR, 0);
      // OpenAL now sees the source at the listener and lowers nothing, so the fall with distance
      // is worked out here, from the place last given to SetListener.
      if (p.spatial)
        gain *= DistanceGain(Vec3::Distance(p.position, listener), p.referenceDistance, p.rolloff,
                             p.maxDistance);
    }
    const bool dull = p.spatial && p.occluded;
    // Only without EFX: the wall filter already has this gain in it, and using both would quieten
    // the voice twice.
    if (dull && !hasEfx) gain *= kOccludedGain;
    // Set only on a change, on the direct sound and the reverb send together. This relies on Start
    // having cleared both, as a new Voice begins unfiltered.
    if (hasEfx && dull != v.filtered) {
      alSourcei(s, AL_DIRECT_FILTER, dull ? static_cast<ALint>(wallFilter) : AL_FILTER_NULL);
      if (reverbSlot && p.spatial) Send(s, true, dull);
      v.filtered = dull;
    }
    alSourcef(s, AL_GAIN, gain);
    alSourcei(s, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    const bool hold = p.pitch <= 0;
    // A pitch of 8 plays at 4 and one of 0.001 at 0.01; a pitch of 0 leaves the source's pitch
    // alone and holds the voice below.
    if (!hold) alSourcef(s, AL_PITCH, std::clamp(p.pitch, 0.01f, 4.0f));
    if (hold != v.held) {
      v.held = hold;
      // Playing a paused source goes on from where it stopped. During a pause of the whole game
      // only the mark changes, and SetPaused acts on it later.
      if (!paused) hold ? alSourcePause(s) : alSourcePlay(s);
    }
  }
};

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(Output output, Warn warn, std::string& error) {
  auto state = std::make_unique<State>();
  state->warn = std::move(warn);
  state->loopback = output == Output::kLoopback;
  // Stays empty for loopback. On a real device, leaving early through an error restores stderr as
  // well.
  std::optional<QuietStderr> quiet;
  if (state->loopback) {
    // Asked of no device, because these functions are needed before there is one.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    state->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !state->render) {
      error = "this OpenAL has no loopback device";
      return nullptr;
    }
    state->device = open(nullptr);
  } else {
    // Looking for a device, the sound libraries under OpenAL print their failures (no card, no
    // server) to stderr; the game says in one line of its own what came of it.
    quiet.emplace();
    state->device = alcOpenDevice(nullptr);
  }
  if (!state->device) {
    error = "no audio device";
    return nullptr;
  }
  const std::vector<ALCint> attributes = state->Attributes();
  state->context = alcCreateContext(state->device, attributes.data());
  if (!state->context || !alcMakeContextCurrent(state->context)) {
    error = "the audio device refused to play";
    return nullptr;
  }
  // From here on stderr works again, so the warnings below can be seen.
  quiet.reset();
  if (alcIsExtensionPresent(state->device, "ALC_SOFT_HRTF"))
    state->reset = reinterpret_cast<LPALCRESETDEVICESOFT>(
        alcGetProcAddress(state->device, "alcResetDeviceSOFT"));
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  state->hasEfx = state->efx.Load(state->device);
  if (state->hasEfx) {
    alGetError();
    state->efx.genFilters(1, &state->wallFilter);
    state->efx.filteri(state->wallFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
    state->efx.filterf(state->wallFilter, AL_LOWPASS_GAIN, kOccludedGain);
    state->efx.filterf(state->wallFilter, AL_LOWPASS_GAINHF, kOccludedHighGain);
    // One check covers the three calls above, since the first error stays until it is read.
    // Without the filter EFX counts as missing, and walls fall back to a plain lower gain.
    if (alGetError() != AL_NO_ERROR) {
      if (state->wallFilter) state->efx.deleteFilters(1, &state->wallFilter);
      state->wallFilter = 0;
      state->hasEfx = false;
    }
  }
  // The reverb is tried only when EFX is there, as its functions are null otherwise.
  if (!(state->hasEfx && state->MakeReverb()) && state->warn)
    state->warn("sound: the audio device has no EFX reverb: every room sounds dry");
  return std::unique_ptr<OpenAlAudio>(new OpenAlAudio(std::move(state)));
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<State> state) : state_(std::move(state)) {}
OpenAlAudio::~OpenAlAudio() = default;

void OpenAlAudio::Start(std::uint64_t voice, const AudioClip& clip, const VoiceParams& params) {
  if (clip.file.empty()) return;
  const Buffers& b = state_->Load(clip);
  // A voice with a place needs the mono buffer, since OpenAL does not place stereo sounds.
  const ALuint buffer = params.spatial ? b.mono : b.native;
  if (!buffer) return;
  const ALuint source = state_->NewSource(clip);
  if (!source) return;
  Voice& v = state_->voices[voice];
  v.source = source;
  v.params = params;
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  // A reused source may still have a wall's filter on it, while the new Voice says it has none;
  // Apply would see no change and leave it there.
  alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
  if (state_->reverbSlot) state_->Send(source, params.spatial, false);
  // Takes a reused source from stopped back to its initial state. SetPaused passes over stopped
  // sources as finished, so a voice started during a pause would otherwise stay silent afterwards.
  alSourceRewind(source);
  state_->Apply(v);
  // A voice that is held or started during a pause is left ready; Apply or SetPaused plays it
  // later.
  if (!v.held && !state_->paused) alSourcePlay(source);
}

void OpenAlAudio::Update(std::uint64_t voice, const VoiceParams& params) {
  auto it = state_->voices.find(voice);
  if (it == state_->voices.end()) return;
  it->second.params = params;
  state_->Apply(it->second);
}

void OpenAlAudio::Stop(std::uint64_t voice) {
  auto it = state_->voices.find(voice);
  if (it == state_->voices.end()) return;
  const ALuint s = it->second.source;
  alSourceStop(s);
  // Lets go of the buffer, so a spare source does not keep it in use.
  alSourcei(s, AL_BUFFER, 0);
  state_->spare.push_back(s);
  state_->voices.erase(it);
}

void OpenAlAudio::SetPaused(bool paused) {
  if (state_->paused == paused) return;
  state_->paused = paused;
  for (auto& [id, v] : state_->voices) {
    // A held voice is silent already, and the end of a pause must not set it going; Apply does
    // that when its pitch rises above 0.
    if (v.held) continue;
    ALint now = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &now);
    if (paused && now == AL_PLAYING) alSourcePause(v.source);
    // A voice that ran out meanwhile stays done; one started during the pause begins now.
    if (!paused && (now == AL_PAUSED || now == AL_INITIAL)) alSourcePlay(v.source);
  }
}

void OpenAlAudio::SetListener(const Vec3& position, const Vec3& forward, const Vec3& up) {
  state_->listener = position;
  alListener3f(AL_POSITION, position.x, position.y, -position.z);
  // Ahead first, then up, in one array as OpenAL takes them, both with z flipped like the
  // positions.
  const ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudio::SetSpatialMode(SpatialSound mode) {
  if (state_->mode == mode) return;
  // Only going to or from headphones needs the device reset. Between on and off, applying the
  // voices again is enough.
  const bool hrtfChanged =
      (mode == SpatialSound::kHeadphones) != (state_->mode == SpatialSound::kHeadphones);
  state_->mode = mode;
  if (hrtfChanged && state_->reset) {
    const std::vector<ALCint> attributes = state_->Attributes();
    if (!state_->reset(state_->device, attributes.data()) && state_->warn)
      state_->warn("sound: the audio device would not switch headphone sound");
  }
  // Whether a voice is placed depends on the mode, so every source is set again.
  for (auto& [id, v] : state_->voices) state_->Apply(v);
}

void OpenAlAudio::SetReverb(const RoomReverb& reverb, float mix) {
  State& s = *state_;
  if (!s.reverbSlot) return;
  mix = std::clamp(mix, 0.0f, 1.0f);
  if (mix <= 0) {
    // Dry: the slot goes empty, so the device mixes no reverb at all (it would, at no gain).
    if (s.reverbMix > 0) s.efx.sloti(s.reverbSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
    s.reverbMix = 0;
    return;
  }
  s.reverbMix = mix;
  for (const ReverbField& f : kReverbFields) {
    // Every field in kReverbFields needs its entry in kEfxReverb, because the one found is used
    // directly.
    const auto efx = std::find_if(kEfxReverb.begin(), kEfxReverb.end(),
                                  [&](const auto& e) { return e.first == f.member; });
    // Held to the field's own range, as OpenAL refuses a value outside its limits and would keep
    // the old one.
    s.efx.effectf(s.reverb, efx->second, std::clamp(reverb.*f.member, f.least, f.most));
  }
  // A slot takes an effect's figures as they are when it is put in.
  s.efx.sloti(s.reverbSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(s.reverb));
  s.efx.slotf(s.reverbSlot, AL_EFFECTSLOT_GAIN, mix);
}

bool OpenAlAudio::HasReverb() const {
  return state_->reverbSlot != 0;
}

void OpenAlAudio::EndFrame(double realSeconds) {
  // Written as a negated test so that NaN is turned away along with 0 and negative times.
  if (!state_->loopback || !(realSeconds > 0)) return;
  state_->owed += realSeconds * kRate;
  const auto frames = static_cast<std::size_t>(state_->owed);
  if (frames == 0) return;
  // The fraction is carried over, so short frames lose no sound: 0.6 owed plus 100.5 new gives 101
  // frames now and leaves 0.1.
  state_->owed -= static_cast<double>(frames);
  const std::size_t at = state_->mix.size();
  // Two floats for each frame, left and right, added after what has not been taken yet.
  state_->mix.resize(at + frames * 2);
  state_->render(state_->device, state_->mix.data() + at, static_cast<ALCsizei>(frames));
  // Kept for a reader for a minute at most; older samples go.
  constexpr std::size_t kKeep = static_cast<std::size_t>(kRate) * 2 * 60;
  // The limit counts floats, not frames, and what goes is taken from the front, where the oldest
  // samples are.
  if (state_->mix.size() > kKeep)
    state_->mix.erase(state_->mix.begin(), state_->mix.begin() + static_cast<std::ptrdiff_t>(
                                                                     state_->mix.size() - kKeep));
}

OpenAlAudio* PlayThrough(AudioSystem& system, Output output, std::FILE* err) {
  std::string why;
  // The warning function keeps err for as long as the backend lives, so the stream must stay open
  // that long.
  auto audio = OpenAlAudio::Open(
      output,
      [err](std::string_view line) {
        std::fprintf(err, "lockhouse: %.*s\n", static_cast<int>(line.size()), line.data());
      },
      why);
  if (!audio) {
    std::fprintf(err, "lockhouse: playing without sound: %s\n", why.c_str());
    return nullptr;
  }
  // Taken before the move empties audio. The system owns the backend afterwards, so the pointer
  // returned is good only while the system keeps it.
  OpenAlAudio* backend = audio.get();
  system.SetBackend(std::move(audio));
  return backend;
}

std::size_t OpenAlAudio::Sounding() const {
  // Counts voices started and not stopped, so held, paused and finished ones are among them.
  return state_->voices.size();
}

bool OpenAlAudio::HasEfx() const {
  return state_->hasEfx;
}

std::vector<float> OpenAlAudio::TakeMix() {
  std::vector<float> out;
  // Hands the samples over without copying and leaves the mix empty, so each sample is given out
  // once.
  out.swap(state_->mix);
  return out;
}

}  // namespace lh::openal
