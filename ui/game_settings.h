#pragma once
// The player's settings: look sensitivity and inverted look, music and effects volumes,
// captions, 3D sound (off, on, headphones) and how finely the house is drawn (fast, balanced,
// fine), each of the last two a slider of three stops. The settings panel's
// sliders and switches change them at once and keep them in the store; every scene that has a
// settings panel reads them when it starts (with the defaults for keys never written, and stored
// values outside their range brought into it) and applies them.

#include <string>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/ui.h"

namespace lh {

struct PlayerSettings {
  int lookSensitivity = 100;  // percent, 25..400
  bool invertLook = false;
  int musicVolume = 80;  // percent, 0..100
  int effectsVolume = 80;
  bool captions = false;
  SpatialSound spatialSound = SpatialSound::kOn;
  int quality = 1;  // 0 fast, 1 balanced, 2 fine

  static constexpr int kMinLook = 25, kMaxLook = 400, kQualities = 3;
  // What a quality draws: the share of the screen's resolution and the flashlight's shadows.
  static DrawQuality Drawing(int quality);
  // From the store: defaults for absent keys, stored values clamped into range.
  static PlayerSettings Read(const PreferenceStore& store);
  void Write(PreferenceStore& store) const;
};

class GameSettings : public Component {
 public:
  Ref<Slider> lookSensitivitySlider;
  Ref<Toggle> invertLookToggle;
  Ref<Slider> musicVolumeSlider;
  Ref<Slider> effectsVolumeSlider;
  Ref<Toggle> captionsToggle;
  Ref<Slider> spatialSoundSlider;
  Ref<Slider> qualitySlider;
  // Each widget's line ("Look sensitivity: 100 %"); the texts before the value are scene data.
  Ref<TextLabel> lookSensitivityText, invertLookText, musicVolumeText, effectsVolumeText,
      captionsText, spatialSoundText, qualityText;
  std::string lookSensitivityLabel = "Look sensitivity", invertLookLabel = "Invert look",
              musicVolumeLabel = "Music", effectsVolumeLabel = "Effects",
              captionsLabel = "Captions", spatialSoundLabel = "3D sound", onText = "On",
              offText = "Off", headphonesText = "Headphones", qualityLabel = "Quality",
              fastText = "Fast", balancedText = "Balanced", fineText = "Fine";
  // The player's movement controller, in a scene that has one: its look sensitivity at 100 % is
  // what the scene gives it.
  Ref<RigidbodyFirstPersonController> player;

  const PlayerSettings& Current() const { return settings_; }

  // The widgets' handlers.
  void LookSensitivityChanged();
  void InvertLookChanged();
  void MusicVolumeChanged();
  void EffectsVolumeChanged();
  void CaptionsChanged();
  // Each move of the slider is a step to the next stop that way (a pad's tap, a drag).
  void SpatialSoundChanged();
  void QualityChanged();

 protected:
  void Start() override;

 private:
  void Changed();  // keeps and applies the settings, and shows them
  void Apply();
  void ShowValues();

  PlayerSettings settings_;
  float baseLook_ = 2;
};

}  // namespace lh
