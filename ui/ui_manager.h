#pragma once
// The gameplay scene's panels, action buttons, labels and overlay, and the handlers for the end
// of a level, pausing and leaving the scene.

#include <string>

#include "platform/animation.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"
#include "platform/ui.h"

namespace lh {

class UIManager : public Component {
 public:
  static UIManager* instance() { return SingleInstance<UIManager>::Get(); }

  Ref<SceneObject> fader;
  Ref<SceneObject> playerControls;
  Ref<SceneObject> objectiveDialogue;
  Ref<SceneObject> timeOverPanel;
  Ref<SceneObject> watchVideoPanel;
  Ref<SceneObject> noAdsAvailablePanel;
  Ref<SceneObject> wonDialogue;
  Ref<SceneObject> failDialogue;
  Ref<SceneObject> pauseDialogue;
  Ref<SceneObject> adPanel;
  Ref<SceneObject> loading;
  Ref<SceneObject> adAlertPanelDescription;
  Ref<SceneObject> taskCompleteAdAlertPanel;
  Ref<TextLabel> taskCompleteDoorText;  // names the door that opened
  Ref<SceneObject> tipsPanel;
  Ref<SceneObject> pickUpHand_BTN;
  Ref<SceneObject> dropHand_BTN;
  Ref<SceneObject> performTask_BTN;
  Ref<SceneObject> doorOpenClose_BTN;
  Ref<Button> nextButton;
  Ref<TextLabel> tipText;
  Ref<TextLabel> objectiveText;
  Ref<TextLabel> timeText;
  Ref<TextLabel> hintText;
  Ref<TextLabel> progressText;
  Ref<Image> bloodImage;
  // The captions of the sounds heard, one a line with where each came from (captions setting).
  Ref<TextLabel> captions;

  void LevelComplete();
  void LevelFail();
  void Pause();
  void Resume();
  void Home();
  void Restart();
  void Next();
  void WatchVideoCancelButton();
  void ShowNoAdsAvailable_Panel();
  void FaderControl();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void CloseTaskNotice();
  TimedRoutine FaderOut(Ref<AnimationController> animator);
  TimedRoutine Wait(std::string name);
};

}  // namespace lh
