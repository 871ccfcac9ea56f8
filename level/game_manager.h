#pragma once
// The level controller: places the player and the enemy, chooses enemy or ghost mode, plays the
// music, and keeps the level's state (tasks done, the item in hand, whether the level is over).

#include <vector>

#include "platform/audio.h"
#include "platform/object_ref.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class PlayerHandler;
class InteractableObjects;
class DoorController;

class GameManager : public Component {
 public:
  static GameManager* instance() { return SingleInstance<GameManager>::Get(); }

  Ref<PlayerHandler> playerHandler;
  Ref<SceneObject> playerSpawnPoint;  // children 0..2: start and revive points
  Ref<SceneObject> enemy;
  Ref<SceneObject> enemySpawnPoints;  // child 0: the enemy's start
  Ref<SceneObject> EndingCutScene;
  Ref<SceneObject> traps;

  Ref<AudioSource> gamePlay_AudioSource;
  Ref<AudioSource> doorOpen_AudioSource;
  Ref<AudioSource> doorClose_AudioSource;
  Ref<AudioSource> doorLocked_AudioSource;
  Ref<AudioSource> trap_AudioSource;
  Ref<AudioSource> planksDrop_AudioSource;
  Ref<AudioSource> pickUp_Drop_AudioSource;
  Ref<AudioSource> hit_AudioSource;
  Ref<AudioSource> player_Detected_AudioSource;
  Ref<AudioSource> taunt_AudioSource;
  Ref<AudioSource> drawerOpen_AudioSource;
  Ref<AudioSource> drawerClose_AudioSource;
  Ref<AudioSource> wireCut_AudioSource;
  Ref<AudioSource> locks_Open_AudioSource;
  Ref<AudioSource> fail_AudioSource;
  Ref<AudioSource> complete_AudioSource;

  std::vector<AudioClipRef> gamePlay_Clip;
  int totalTask = 0;
  Ref<InteractableObjects> currentInteractableObjects;
  Ref<InteractableObjects> secondaryInterctableObject;
  Ref<DoorController> doorController;
  int currentTaskNumber = 0;
  float adTime_GhostMode = 0;
  // What the objective and the tip say in ghost mode, where nothing hunts the player (empty: the
  // scene's own texts stay).
  std::string ghostObjectiveText, ghostTipText;
  bool isGameOver = false;
  // Set once the objective is confirmed: an enemy that starts later sets off on its patrol itself.
  bool isLevelStarted = false;
  bool isTemp = false;
  std::vector<float> gamePlay_clip_Length;

  // The objective dialogue's OK: the level proper begins.
  void ObjectiveOKButton();
  // The pick-up and drop buttons.
  void PickUp_InteractableObjects();
  void Drop_InteractableObjects();
  // The perform-task and door buttons.
  void PerformTask();
  void Open_Close_Door();
  // Every task counts itself here once.
  void IncrementTaskNumberAndSave();
  // The revive offer, shown `time` seconds after a catch; the enemy starts it on itself.
  TimedRoutine WatchVideoAfterSomeSeconds(float time);
  // The watch-video button.
  void WatchVideo();
  // Brings the enemy back after a door-opening task switched it off (enemy mode only).
  void EnableEnemyAfterSomeTask();
  // A door-opening task switches the enemy off until its notice's Continue: a return still
  // pending from an earlier notice's Continue is called off.
  void HoldEnemyForTask();
  // The ghost-mode ad panel's button.
  void ShowGhostModeAd();
  void ShowInterstitial();

 protected:
  void Awake() override;
  void Update() override;

 private:
  bool Singleton();
  void Initialized();
  void StartLevel();
  bool PickUpObjects();  // false: stopped at a missing reference
  bool DropObjects();
  void PerfomDifferentTask();
  TimedRoutine PlayGamePlaySound_Coroutine();
  TimedRoutine Enable_Tips_Panel();
  TimedRoutine WaitBeforeCutScene(float time);
  TimedRoutine LevelWonAfterSomeSeconds(float time);
  void VantorVideoFailToLoad();
  void RetryAgainAfterWatchedVideo();
  TimedRoutine EnableEnemy();
  TimedRoutine AdCoroutine();
  TimedRoutine DisableAdAlertDialogue();
};

}  // namespace lh
