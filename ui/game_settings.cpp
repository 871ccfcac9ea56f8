#include "ui/game_settings.h"

#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/services.h"
#include "ui/preference_keys.h"

namespace lh {
namespace {

constexpr int kMaxVolume = 100;
constexpr int kSpatialOn = static_cast<int>(SpatialSound::kOn);
constexpr int kSpatialLast = static_cast<int>(SpatialSound::kHeadphones);

int Clamped(const PreferenceStore& store, std::string_view key, int fallback, int lo, int hi) {
  return std::clamp(store.GetInt(key, fallback), lo, hi);
}

// A slider's place for a value of lo..hi, and back (to whole numbers).
float Place(int v, int lo, int hi) {
  return static_cast<float>(v - lo) / static_cast<float>(hi - lo);
}
int ValueAt(float place, int lo, int hi) {
  return lo + static_cast<int>(std::lround(std::clamp(place, 0.0f, 1.0f) * (hi - lo)));
}

// A slider of stops 0..last moved from the stop `now`: any move is a step at least to the next
// stop that way (a pad's tap, a short drag); the knob is put back on the stop reached.
int Stepped(Slider& slider, int now, int last) {
  const float value = slider.value, here = Place(now, 0, last);
  int next = ValueAt(value, 0, last);
  if (next == now && std::fabs(value - here) > 1e-4f) next += value > here ? 1 : -1;
  next = std::clamp(next, 0, last);
  slider.value = Place(next, 0, last);
  return next;
}

}  // namespace

PlayerSettings PlayerSettings::Read(const PreferenceStore& store) {
  PlayerSettings s;
  s.lookSensitivity = Clamped(store, prefs::kLookSensitivity, 100, kMinLook, kMaxLook);
  s.invertLook = Clamped(store, prefs::kInvertLook, 0, 0, 1) == 1;
  s.musicVolume = Clamped(store, prefs::kMusicVolume, 80, 0, kMaxVolume);
  s.effectsVolume = Clamped(store, prefs::kEffectsVolume, 80, 0, kMaxVolume);
  s.captions = Clamped(store, prefs::kCaptions, 0, 0, 1) == 1;
  s.spatialSound =
      static_cast<SpatialSound>(Clamped(store, prefs::kSpatialSound, kSpatialOn, 0, kSpatialLast));
  s.quality = Clamped(store, prefs::kDrawQuality, PlayerSettings{}.quality, 0, kQualities - 1);
  return s;
}

void PlayerSettings::Write(PreferenceStore& store) const {
  store.SetInt(prefs::kLookSensitivity, lookSensitivity);
  store.SetInt(prefs::kInvertLook, invertLook ? 1 : 0);
  store.SetInt(prefs::kMusicVolume, musicVolume);
  store.SetInt(prefs::kEffectsVolume, effectsVolume);
  store.SetInt(prefs::kCaptions, captions ? 1 : 0);
  store.SetInt(prefs::kSpatialSound, static_cast<int>(spatialSound));
  store.SetInt(prefs::kDrawQuality, quality);
}

DrawQuality PlayerSettings::Drawing(int quality) {
  // Balanced fits a machine without a graphics card (the drawing done by the processor, on two
  // cores): a third of the screen's resolution each way, scaled up smoothly, and no shadow map
  // (the flashlight is beside the eye, so its shadows hide mostly behind what casts them). Fast
  // draws a quarter of the resolution each way, shown in blocks of whole pixels; Fine half of it,
  // with the flashlight's shadows.
  constexpr DrawQuality kDrawing[kQualities] = {
      {0.25f, false, false}, {1.0f / 3, false, true}, {0.5f, true, true}};
  return kDrawing[std::clamp(quality, 0, kQualities - 1)];
}

void GameSettings::Start() {
  if (player) baseLook_ = player->lookSensitivity;
  settings_ = PlayerSettings::Read(*Engine().preferences);
  // The widgets show the stored settings; setting them here runs no handler.
  if (lookSensitivitySlider)
    lookSensitivitySlider->value =
        Place(settings_.lookSensitivity, PlayerSettings::kMinLook, PlayerSettings::kMaxLook);
  if (invertLookToggle) invertLookToggle->isOn = settings_.invertLook;
  if (musicVolumeSlider) musicVolumeSlider->value = Place(settings_.musicVolume, 0, kMaxVolume);
  if (effectsVolumeSlider)
    effectsVolumeSlider->value = Place(settings_.effectsVolume, 0, kMaxVolume);
  if (captionsToggle) captionsToggle->isOn = settings_.captions;
  if (spatialSoundSlider)
    spatialSoundSlider->value = Place(static_cast<int>(settings_.spatialSound), 0, kSpatialLast);
  if (qualitySlider)
    qualitySlider->value = Place(settings_.quality, 0, PlayerSettings::kQualities - 1);
  Apply();
  ShowValues();
}

void GameSettings::LookSensitivityChanged() {
  if (!lookSensitivitySlider) return;
  settings_.lookSensitivity =
      ValueAt(lookSensitivitySlider->value, PlayerSettings::kMinLook, PlayerSettings::kMaxLook);
  Changed();
}

void GameSettings::InvertLookChanged() {
  if (!invertLookToggle) return;
  settings_.invertLook = invertLookToggle->isOn;
  Changed();
}

void GameSettings::MusicVolumeChanged() {
  if (!musicVolumeSlider) return;
  settings_.musicVolume = ValueAt(musicVolumeSlider->value, 0, kMaxVolume);
  Changed();
}

void GameSettings::EffectsVolumeChanged() {
  if (!effectsVolumeSlider) return;
  settings_.effectsVolume = ValueAt(effectsVolumeSlider->value, 0, kMaxVolume);
  Changed();
}

void GameSettings::CaptionsChanged() {
  if (!captionsToggle) return;
  settings_.captions = captionsToggle->isOn;
  Changed();
}

void GameSettings::SpatialSoundChanged() {
  if (!spatialSoundSlider) return;
  settings_.spatialSound = static_cast<SpatialSound>(
      Stepped(*spatialSoundSlider, static_cast<int>(settings_.spatialSound), kSpatialLast));
  Changed();
}

void GameSettings::QualityChanged() {
  if (!qualitySlider) return;
  settings_.quality = Stepped(*qualitySlider, settings_.quality, PlayerSettings::kQualities - 1);
  Changed();
}

void GameSettings::Changed() {
  settings_.Write(*Engine().preferences);
  Apply();
  ShowValues();
}

void GameSettings::Apply() {
  if (player) {
    player->lookSensitivity = baseLook_ * static_cast<float>(settings_.lookSensitivity) / 100.0f;
    player->invertLook = settings_.invertLook;
  }
  if (Audio* audio = Engine().audio) {
    audio->SetMixVolume(AudioMix::kMusic, static_cast<float>(settings_.musicVolume) / 100.0f);
    audio->SetMixVolume(AudioMix::kEffects, static_cast<float>(settings_.effectsVolume) / 100.0f);
    audio->SetCaptionsOn(settings_.captions);
    audio->SetSpatialSound(settings_.spatialSound);
  }
  if (DrawQuality* drawing = Engine().drawQuality)
    *drawing = PlayerSettings::Drawing(settings_.quality);
}

void GameSettings::ShowValues() {
  const auto percent = [](const std::string& label, int v) {
    return label + ": " + std::to_string(v) + " %";
  };
  const auto onOff = [this](const std::string& label, bool on) {
    return label + ": " + (on ? onText : offText);
  };
  if (lookSensitivityText)
    lookSensitivityText->text = percent(lookSensitivityLabel, settings_.lookSensitivity);
  if (invertLookText) invertLookText->text = onOff(invertLookLabel, settings_.invertLook);
  if (musicVolumeText) musicVolumeText->text = percent(musicVolumeLabel, settings_.musicVolume);
  if (effectsVolumeText)
    effectsVolumeText->text = percent(effectsVolumeLabel, settings_.effectsVolume);
  if (captionsText) captionsText->text = onOff(captionsLabel, settings_.captions);
  if (spatialSoundText) {
    const SpatialSound s = settings_.spatialSound;
    spatialSoundText->text = spatialSoundLabel + ": " +
                             (s == SpatialSound::kOff  ? offText
                              : s == SpatialSound::kOn ? onText
                                                       : headphonesText);
  }
  if (qualityText) {
    const int q = settings_.quality;
    qualityText->text = qualityLabel + ": " +
                        (q == 0   ? fastText
                         : q == 1 ? balancedText
                                  : fineText);
  }
}

}  // namespace lh
