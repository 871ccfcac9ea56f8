#pragma once
// The menu controller: the menu's panels, the cash display, the click sound, the play-mode
// buttons and the load of the gameplay scene.

#include <string>

#include "platform/audio.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace lh {

class SharedContentHandler : public Component {
 public:
  static SharedContentHandler* instance() { return SingleInstance<SharedContentHandler>::Get(); }

  Ref<SceneObject> mainMenu_Panel;
  Ref<SceneObject> levelSelection_Panel;
  Ref<SceneObject> loadingPanel;
  Ref<SceneObject> modeSelectionPanel;
  int rewarded_Video_Cash = 0;
  Ref<TextLabel> playerCash;
  Ref<AudioSource> typerAudioSource;
  Ref<AudioSource> buttonAudioSource;
  AudioClipRef typingClip;
  std::string moreGamesLink;
  bool deletePreferences = false;

  void Go_To_LevelSelection_From_MainMenu();
  void Go_To_MainMenu_From_LevelSelection();
  void OpenModeSelectionPanelFromMainMenu();
  void BackToMainMenuFromModeSelection();
  void GhostMode();
  void EnemyMode();
  void Go_To_GamePlay_From_LevelSelection();
  // The cash button: credits cash at once, except on Android.
  void Rewarded_Video_Show();
  // The same credit in the form of an event handler; both arguments are ignored.
  void RewardedVideoCash(const void* sender, const void* args);

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  TimedRoutine Wait();
  void CreditCash();
  void PlayClick();
};

}  // namespace lh
