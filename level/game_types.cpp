/*
 * Ties the game's C++ classes to the names a Registry knows them by: types, fields, handlers and
 * enumerators. RegisterGameTypes is the way in and passes one registry through a helper for each
 * area of the game, while the DescribeFields overloads describe structs that are not registered as
 * types of their own. An entry pairs a string with a pointer to member, so the compiler checks the
 * member but not the string. Rows for the carried items come from one macro table,
 * LH_CARRIED_ITEMS, which feeds the object kinds, the puzzle targets and the hand models alike.
 */
#include "level/game_types.h"

#include "ads/ad_network_script.h"
#include "characters/cut_scene_task.h"
#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "characters/scare_player_trigger.h"
#include "characters/starting_cut_scene.h"
#include "characters/trap.h"
#include "input/touch_handler.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "level/level_handler.h"
#include "platform/registry.h"
#include "puzzle/door_controller.h"
#include "puzzle/hidden_trigger.h"
#include "puzzle/perfom_tasks.h"
#include "ui/game_settings.h"
#include "ui/level_selection.h"
#include "ui/main_menu_maneger.h"
#include "ui/shared_content_handler.h"
#include "ui/splash_manager.h"
#include "ui/ui_manager.h"

namespace lh {

// The struct goes through StructFields instead of Registry::Add, so it gets field names but no
// type name and no handlers. The three overloads stay outside the unnamed namespace below: inside
// it they would have internal linkage, and code in other source files could not link to them.
void DescribeFields(StructFields<LevelPatrolPoints>& f) {
  f.Field("patrolPoints", &LevelPatrolPoints::patrolPoints);
}

// Both fields hang off one chain. A new member of RevivePatrol needs its own Field call here, or f
// never hears of it.
void DescribeFields(StructFields<RevivePatrol>& f) {
  f.Field("point", &RevivePatrol::point).Field("patrol", &RevivePatrol::patrol);
}

// Fields called doorGroups are registered for both PerfomTasks and EnemyController, so check a
// change to these strings against the two of them.
void DescribeFields(StructFields<DoorGroup>& f) {
  f.Field("name", &DoorGroup::name)
      .Field("doors", &DoorGroup::doors)
      .Field("locks", &DoorGroup::locks);
}

namespace {

// Each Add opens a chain, and the Field and Handler calls up to the semicolon belong to that
// class. Being public is not enough for a method to be reached by name: it has to be listed as a
// handler as well.
void RegisterMenus(Registry& r) {
  // No fields and no handlers: the entry is there so that the type itself can be named.
  r.Add<SplashManager>("SplashManager");
  // The handler strings repeat the method names letter for letter, but nothing enforces it: a
  // string paired with another method of the same signature still compiles. Take care with near
  // twins such as Go_To_LevelSelection_From_MainMenu and Go_To_MainMenu_From_LevelSelection when
  // copying a line.
  r.Add<SharedContentHandler>("SharedContentHandler")
      .Field("mainMenu_Panel", &SharedContentHandler::mainMenu_Panel)
      .Field("levelSelection_Panel", &SharedContentHandler::levelSelection_Panel)
      .Field("loadingPanel", &SharedContentHandler::loadingPanel)
      .Field("modeSelectionPanel", &SharedContentHandler::modeSelectionPanel)
      .Field("rewarded_Video_Cash", &SharedContentHandler::rewarded_Video_Cash)
      .Field("playerCash", &SharedContentHandler::playerCash)
      .Field("typerAudioSource", &SharedContentHandler::typerAudioSource)
      .Field("buttonAudioSource", &SharedContentHandler::buttonAudioSource)
      .Field("typingClip", &SharedContentHandler::typingClip)
      .Field("moreGamesLink", &SharedContentHandler::moreGamesLink)
      .Field("deletePreferences", &SharedContentHandler::deletePreferences)
      .Handler("Go_To_LevelSelection_From_MainMenu",
               &SharedContentHandler::Go_To_LevelSelection_From_MainMenu)
      .Handler("Go_To_MainMenu_From_LevelSelection",
               &SharedContentHandler::Go_To_MainMenu_From_LevelSelection)
      .Handler("OpenModeSelectionPanelFromMainMenu",
               &SharedContentHandler::OpenModeSelectionPanelFromMainMenu)
      .Handler("BackToMainMenuFromModeSelection",
               &SharedContentHandler::BackToMainMenuFromModeSelection)
      .Handler("GhostMode", &SharedContentHandler::GhostMode)
      .Handler("EnemyMode", &SharedContentHandler::EnemyMode)
      .Handler("Go_To_GamePlay_From_LevelSelection",
               &SharedContentHandler::Go_To_GamePlay_From_LevelSelection)
      .Handler("Rewarded_Video_Show", &SharedContentHandler::Rewarded_Video_Show);
  // The string keeps the spelling of the class. Changing the string alone would cut off any data
  // that uses the registered name, so a rename has to cover both the code and that data.
  r.Add<MainMenuManeger>("MainMenuManeger")
      .Field("storeHost", &MainMenuManeger::storeHost)
      .Handler("Play", &MainMenuManeger::Play)
      .Handler("RateUs", &MainMenuManeger::RateUs)
      .Handler("MoreGamesLink", &MainMenuManeger::MoreGamesLink)
      .Handler("Exit", &MainMenuManeger::Exit);
  // Level_Selected and LockedLevel are separate entries, so which of them a button calls is
  // settled where the button is bound to a name, not in this table.
  r.Add<LevelSelection>("LevelSelection")
      .Field("levels_BTN", &LevelSelection::levels_BTN)
      .Field("lockedLine", &LevelSelection::lockedLine)
      .Field("lockedText", &LevelSelection::lockedText)
      .Field("lockedSound", &LevelSelection::lockedSound)
      .Handler("Level_Selected", &LevelSelection::Level_Selected)
      .Handler("LockedLevel", &LevelSelection::LockedLevel)
      .Handler("Back", &LevelSelection::Back);
  // Seven settings follow one pattern: a slider or toggle, a Text, a Label and a Changed handler.
  // Music volume, for example, has musicVolumeSlider, musicVolumeText, musicVolumeLabel and
  // MusicVolumeChanged, so a new setting of this kind takes four entries. The remaining fields,
  // such as onText, offText and the three quality words, stand outside the pattern.
  r.Add<GameSettings>("GameSettings")
      .Field("lookSensitivitySlider", &GameSettings::lookSensitivitySlider)
      .Field("invertLookToggle", &GameSettings::invertLookToggle)
      .Field("musicVolumeSlider", &GameSettings::musicVolumeSlider)
      .Field("effectsVolumeSlider", &GameSettings::effectsVolumeSlider)
      .Field("captionsToggle", &GameSettings::captionsToggle)
      .Field("spatialSoundSlider", &GameSettings::spatialSoundSlider)
      .Field("qualitySlider", &GameSettings::qualitySlider)
      .Field("lookSensitivityText", &GameSettings::lookSensitivityText)
      .Field("invertLookText", &GameSettings::invertLookText)
      .Field("musicVolumeText", &GameSettings::musicVolumeText)
      .Field("effectsVolumeText", &GameSettings::effectsVolumeText)
      .Field("captionsText", &GameSettings::captionsText)
      .Field("spatialSoundText", &GameSettings::spatialSoundText)
      .Field("qualityText", &GameSettings::qualityText)
      .Field("lookSensitivityLabel", &GameSettings::lookSensitivityLabel)
      .Field("invertLookLabel", &GameSettings::invertLookLabel)
      .Field("musicVolumeLabel", &GameSettings::musicVolumeLabel)
      .Field("effectsVolumeLabel", &GameSettings::effectsVolumeLabel)
      .Field("captionsLabel", &GameSettings::captionsLabel)
      .Field("spatialSoundLabel", &GameSettings::spatialSoundLabel)
      .Field("headphonesText", &GameSettings::headphonesText)
      .Field("qualityLabel", &GameSettings::qualityLabel)
      .Field("fastText", &GameSettings::fastText)
      .Field("balancedText", &GameSettings::balancedText)
      .Field("fineText", &GameSettings::fineText)
      .Field("onText", &GameSettings::onText)
      .Field("offText", &GameSettings::offText)
      .Field("player", &GameSettings::player)
      .Handler("LookSensitivityChanged", &GameSettings::LookSensitivityChanged)
      .Handler("InvertLookChanged", &GameSettings::InvertLookChanged)
      .Handler("MusicVolumeChanged", &GameSettings::MusicVolumeChanged)
      .Handler("EffectsVolumeChanged", &GameSettings::EffectsVolumeChanged)
      .Handler("CaptionsChanged", &GameSettings::CaptionsChanged)
      .Handler("SpatialSoundChanged", &GameSettings::SpatialSoundChanged)
      .Handler("QualityChanged", &GameSettings::QualityChanged);
}

// Kept apart from the menus because UIManager serves the level itself: GameManager reaches it
// through UIManager::instance() for its dialogues, panels and texts.
void RegisterUi(Registry& r) {
  // GameManager tests objectiveDialogue, tipsPanel, adPanel, adAlertPanelDescription,
  // objectiveText and tipText for null before using them, so a scene can leave these unset at the
  // price of the step that needs them. Any new code that reads a field from this list should keep
  // the same habit.
  r.Add<UIManager>("UIManager")
      .Field("fader", &UIManager::fader)
      .Field("playerControls", &UIManager::playerControls)
      .Field("objectiveDialogue", &UIManager::objectiveDialogue)
      .Field("timeOverPanel", &UIManager::timeOverPanel)
      .Field("watchVideoPanel", &UIManager::watchVideoPanel)
      .Field("noAdsAvailablePanel", &UIManager::noAdsAvailablePanel)
      .Field("wonDialogue", &UIManager::wonDialogue)
      .Field("failDialogue", &UIManager::failDialogue)
      .Field("pauseDialogue", &UIManager::pauseDialogue)
      .Field("adPanel", &UIManager::adPanel)
      .Field("loading", &UIManager::loading)
      .Field("adAlertPanelDescription", &UIManager::adAlertPanelDescription)
      .Field("taskCompleteAdAlertPanel", &UIManager::taskCompleteAdAlertPanel)
      .Field("taskCompleteDoorText", &UIManager::taskCompleteDoorText)
      .Field("tipsPanel", &UIManager::tipsPanel)
      .Field("pickUpHand_BTN", &UIManager::pickUpHand_BTN)
      .Field("dropHand_BTN", &UIManager::dropHand_BTN)
      .Field("performTask_BTN", &UIManager::performTask_BTN)
      .Field("doorOpenClose_BTN", &UIManager::doorOpenClose_BTN)
      .Field("nextButton", &UIManager::nextButton)
      .Field("tipText", &UIManager::tipText)
      .Field("objectiveText", &UIManager::objectiveText)
      .Field("timeText", &UIManager::timeText)
      .Field("hintText", &UIManager::hintText)
      .Field("progressText", &UIManager::progressText)
      .Field("bloodImage", &UIManager::bloodImage)
      .Field("captions", &UIManager::captions)
      .Handler("LevelComplete", &UIManager::LevelComplete)
      .Handler("LevelFail", &UIManager::LevelFail)
      .Handler("Pause", &UIManager::Pause)
      .Handler("Resume", &UIManager::Resume)
      .Handler("Home", &UIManager::Home)
      .Handler("Restart", &UIManager::Restart)
      .Handler("Next", &UIManager::Next)
      .Handler("WatchVideoCancelButton", &UIManager::WatchVideoCancelButton)
      .Handler("ShowNoAdsAvailable_Panel", &UIManager::ShowNoAdsAvailable_Panel)
      .Handler("FaderControl", &UIManager::FaderControl);
}

// Covers the level's two enums and the three classes that run it. The enums are given by
// enumerator name, which leaves their numeric values out of the strings.
void RegisterLevel(Registry& r) {
  // This list is written by hand, unlike the one for ObjectType further down. A new TaskType
  // enumerator needs its own row, and the compiler will not complain if the row is forgotten.
  r.Enum<TaskType>({{"OpenMainDoorOfHouse", TaskType::OpenMainDoorOfHouse},
                    {"OpenPlankScrews", TaskType::OpenPlankScrews},
                    {"FindEscapeDoorLockKey", TaskType::FindEscapeDoorLockKey},
                    {"FindEscapeDoorLockKey2", TaskType::FindEscapeDoorLockKey2},
                    {"OpenEscapeLock1", TaskType::OpenEscapeLock1},
                    {"OpenEscapeLock2", TaskType::OpenEscapeLock2},
                    {"OpenSafe", TaskType::OpenSafe},
                    {"CutChainLock", TaskType::CutChainLock}});
  // None of these fields is given a check here, unlike totalTask of GameManager below, so limits
  // on time or cutSceneTime are a matter for the code that reads them.
  r.Add<LevelHandler>("LevelHandler")
      .Field("objectiveText", &LevelHandler::objectiveText)
      .Field("hint", &LevelHandler::hint)
      .Field("time", &LevelHandler::time)
      .Field("taskType", &LevelHandler::taskType)
      .Field("cutScene", &LevelHandler::cutScene)
      .Field("waitAtStartCutScene", &LevelHandler::waitAtStartCutScene)
      .Field("cutSceneTime", &LevelHandler::cutSceneTime);
// Turns one row of the carried-item table into two enum entries, one for the item's kind and one
// for its target. A row with Kind A and Target B becomes {"A", ObjectType::A}, {"B",
// ObjectType::B}, so three rows give six entries. The number columns are not used, and the
// trailing dots swallow the columns after TargetValue, so columns added at the end of the table do
// not disturb this macro.
#define LH_KIND_NAMES(Item, Kind, KindValue, Target, TargetValue, ...) \
  {#Kind, ObjectType::Kind}, {#Target, ObjectType::Target},
// The same for kinds outside the carried-item table, which have no target and so give one entry
// each.
#define LH_OTHER_KIND_NAME(Kind, KindValue) {#Kind, ObjectType::Kind},
  // The two expansions stand side by side without a comma because every entry already ends in one,
  // and a trailing comma is allowed in a braced list. Since the name and the enumerator come from
  // the same token, they cannot drift apart. Both macros are undefined right after, as they have
  // no use beyond this list.
  r.Enum<ObjectType>({LH_CARRIED_ITEMS(LH_KIND_NAMES) LH_OTHER_OBJECT_KINDS(LH_OTHER_KIND_NAME)});
#undef LH_KIND_NAMES
#undef LH_OTHER_KIND_NAME
  // Its doorController field shares a name with one in HiddenTrigger and one in GameManager. The
  // first two are registered, while GameManager's is left out as state of the running level.
  r.Add<InteractableObjects>("InteractableObjects")
      .Field("objectType", &InteractableObjects::objectType)
      .Field("hint", &InteractableObjects::hint)
      .Field("doorController", &InteractableObjects::doorController)
      .Handler("ShowHint", &InteractableObjects::ShowHint);
  // Only what a scene sets up is listed. State that changes during play, such as
  // currentTaskNumber, isGameOver, isLevelStarted and the item in hand, is left out, and so is
  // gamePlay_clip_Length, which Initialized fills from gamePlay_Clip. The entry for totalTask also
  // carries a check and the message that goes with it: 1 passes, 0 and -1 do not. HoldEnemyForTask
  // and WatchVideoAfterSomeSeconds are public but not handlers, so they are reached from C++
  // alone.
  r.Add<GameManager>("GameManager")
      .Field("playerHandler", &GameManager::playerHandler)
      .Field("playerSpawnPoint", &GameManager::playerSpawnPoint)
      .Field("enemy", &GameManager::enemy)
      .Field("enemySpawnPoints", &GameManager::enemySpawnPoints)
      .Field("EndingCutScene", &GameManager::EndingCutScene)
      .Field("traps", &GameManager::traps)
      .Field("gamePlay_AudioSource", &GameManager::gamePlay_AudioSource)
      .Field("doorOpen_AudioSource", &GameManager::doorOpen_AudioSource)
      .Field("doorClose_AudioSource", &GameManager::doorClose_AudioSource)
      .Field("doorLocked_AudioSource", &GameManager::doorLocked_AudioSource)
      .Field("trap_AudioSource", &GameManager::trap_AudioSource)
      .Field("planksDrop_AudioSource", &GameManager::planksDrop_AudioSource)
      .Field("pickUp_Drop_AudioSource", &GameManager::pickUp_Drop_AudioSource)
      .Field("hit_AudioSource", &GameManager::hit_AudioSource)
      .Field("player_Detected_AudioSource", &GameManager::player_Detected_AudioSource)
      .Field("taunt_AudioSource", &GameManager::taunt_AudioSource)
      .Field("drawerOpen_AudioSource", &GameManager::drawerOpen_AudioSource)
      .Field("drawerClose_AudioSource", &GameManager::drawerClose_AudioSource)
      .Field("wireCut_AudioSource", &GameManager::wireCut_AudioSource)
      .Field("locks_Open_AudioSource", &GameManager::locks_Open_AudioSource)
      .Field("fail_AudioSource", &GameManager::fail_AudioSource)
      .Field("complete_AudioSource", &GameManager::complete_AudioSource)
      .Field("gamePlay_Clip", &GameManager::gamePlay_Clip)
      .Field(
          "totalTask", &GameManager::totalTask, [](const int& n) { return n > 0; },
          "a level has at least one task")
      .Field("adTime_GhostMode", &GameManager::adTime_GhostMode)
      .Field("ghostObjectiveText", &GameManager::ghostObjectiveText)
      .Field("ghostTipText", &GameManager::ghostTipText)
      .Field("isTemp", &GameManager::isTemp)
      .Handler("ObjectiveOKButton", &GameManager::ObjectiveOKButton)
      .Handler("PickUp_InteractableObjects", &GameManager::PickUp_InteractableObjects)
      .Handler("Drop_InteractableObjects", &GameManager::Drop_InteractableObjects)
      .Handler("PerformTask", &GameManager::PerformTask)
      .Handler("Open_Close_Door", &GameManager::Open_Close_Door)
      .Handler("IncrementTaskNumberAndSave", &GameManager::IncrementTaskNumberAndSave)
      .Handler("WatchVideo", &GameManager::WatchVideo)
      .Handler("EnableEnemyAfterSomeTask", &GameManager::EnableEnemyAfterSomeTask)
      .Handler("ShowGhostModeAd", &GameManager::ShowGhostModeAd)
      .Handler("ShowInterstitial", &GameManager::ShowInterstitial);
}

// The doors, the hidden triggers and the tasks. The task entry is partly generated, so a new
// carried item changes it without an edit here.
void RegisterPuzzle(Registry& r) {
  // The flags isOpen, isEnemy and isLocked are registered like any other field, so a door's
  // starting state can differ from the defaults in its class.
  r.Add<DoorController>("DoorController")
      .Field("animator", &DoorController::animator)
      .Field("isOpen", &DoorController::isOpen)
      .Field("isEnemy", &DoorController::isEnemy)
      .Field("isLocked", &DoorController::isLocked)
      .Field("openedLine", &DoorController::openedLine)
      .Handler("DoorOpen", &DoorController::DoorOpen)
      .Handler("DoorClose", &DoorController::DoorClose);
  // One field and no handlers, so the whole entry fits on a line.
  r.Add<HiddenTrigger>("HiddenTrigger").Field("doorController", &HiddenTrigger::doorController);
// Gives one Field call per carried item, with the table's sixth column as both the string and the
// member. A column value of foo becomes .Field("foo", &PerfomTasks::foo). It has no semicolon, so
// the calls can sit in the middle of a chain.
#define LH_TARGET_FIELD(Item, Kind, KindValue, Target, TargetValue, targetField, ...) \
  .Field(#targetField, &PerfomTasks::targetField)
  // The generated calls stand between doorGroups and electricWire, which is written by hand
  // because it does not come from the table. PerfomTasks must have a member for the target field
  // of each table row, or the build stops here.
  r.Add<PerfomTasks>("PerfomTasks")
      .Field("doorGroups", &PerfomTasks::doorGroups) LH_CARRIED_ITEMS(LH_TARGET_FIELD)
      .Field("electricWire", &PerfomTasks::electricWire);
#undef LH_TARGET_FIELD
}

// The player, the enemy and the smaller actors around them. Only the player's entry draws on the
// carried-item table.
void RegisterCharacters(Registry& r) {
  // The hand models are generated near the end of the chain. For an item Foo the macro joins "gb_"
  // and "Foo" into the string "gb_Foo" and pastes gb_ and Foo into the member gb_Foo, so a new
  // table row needs a PlayerHandler member of that name. The #define and #undef may stand inside
  // the statement because preprocessor lines are handled before the chain is parsed.
  r.Add<PlayerHandler>("PlayerHandler")
      .Field("playerCamera", &PlayerHandler::playerCamera)
      .Field("dropPosition", &PlayerHandler::dropPosition)
      .Field("rigidbodyFirstPersonController", &PlayerHandler::rigidbodyFirstPersonController)
      .Field("playerCapsuleCollider", &PlayerHandler::playerCapsuleCollider)
      .Field("playerHand", &PlayerHandler::playerHand)
      .Field("position_1", &PlayerHandler::position_1)
      .Field("position_2", &PlayerHandler::position_2)
      .Field("position_3", &PlayerHandler::position_3)
      .Field("rayCastDistance", &PlayerHandler::rayCastDistance)
      .Field("detectionLayerMask", &PlayerHandler::detectionLayerMask)
      .Field("crouchSpeed", &PlayerHandler::crouchSpeed)
      .Field("standSpeed", &PlayerHandler::standSpeed)
      .Field("standJumpForce", &PlayerHandler::standJumpForce)
      .Field("crosshair", &PlayerHandler::crosshair)
      .Field("crosshairDim", &PlayerHandler::crosshairDim)
      .Field("crosshairBright", &PlayerHandler::crosshairBright)
      .Field("hiddenSign", &PlayerHandler::hiddenSign)
#define LH_HAND_MODEL_FIELD(Item, ...) .Field("gb_" #Item, &PlayerHandler::gb_##Item)
          LH_CARRIED_ITEMS(LH_HAND_MODEL_FIELD)
#undef LH_HAND_MODEL_FIELD
      .Handler("SetPeekCameraPortraitPosition", &PlayerHandler::SetPeekCameraPortraitPosition);
  // SetDestinationAtStart has two ways in: by name through this entry, and directly from
  // GameManager::StartLevel once the objective is confirmed. A change to it has to suit both. The
  // ray origins are six separate fields, three of them with Back in the name, so adding or
  // dropping one means editing this list as well as the class.
  r.Add<EnemyController>("EnemyController")
      .Field("agent", &EnemyController::agent)
      .Field("animator", &EnemyController::animator)
      .Field("lookAtTransform", &EnemyController::lookAtTransform)
      .Field("agentSpeed", &EnemyController::agentSpeed)
      .Field("agentRunningSpeed", &EnemyController::agentRunningSpeed)
      .Field("idleTime", &EnemyController::idleTime)
      .Field("rayCastDistance", &EnemyController::rayCastDistance)
      .Field("attackDistance", &EnemyController::attackDistance)
      .Field("strikeRumble", &EnemyController::strikeRumble)
      .Field("strikeRumbleSeconds", &EnemyController::strikeRumbleSeconds)
      .Field("distanceBTWPlayerandEnemy_X_Axis", &EnemyController::distanceBTWPlayerandEnemy_X_Axis)
      .Field("graceAfterRevive", &EnemyController::graceAfterRevive)
      .Field("patrolPoints", &EnemyController::patrolPoints)
      .Field("doorGroups", &EnemyController::doorGroups)
      .Field("doorClearAngle", &EnemyController::doorClearAngle)
      .Field("doorPatience", &EnemyController::doorPatience)
      .Field("stepsAudioSource", &EnemyController::stepsAudioSource)
      .Field("breathAudioSource", &EnemyController::breathAudioSource)
      .Field("chaseMusic", &EnemyController::chaseMusic)
      .Field("walkSteps", &EnemyController::walkSteps)
      .Field("runSteps", &EnemyController::runSteps)
      .Field("idleBreathSeconds", &EnemyController::idleBreathSeconds)
      .Field("revivePatrols", &EnemyController::revivePatrols)
      .Field("revivePatrolSeconds", &EnemyController::revivePatrolSeconds)
      .Field("fallbackPatrols", &EnemyController::fallbackPatrols)
      .Field("rayCastPosition_Right", &EnemyController::rayCastPosition_Right)
      .Field("rayCastPosition_Middle", &EnemyController::rayCastPosition_Middle)
      .Field("rayCastPosition_Left", &EnemyController::rayCastPosition_Left)
      .Field("rayCastPosition_Back_Right", &EnemyController::rayCastPosition_Back_Right)
      .Field("rayCastPosition_Back_Middle", &EnemyController::rayCastPosition_Back_Middle)
      .Field("rayCastPosition_Back_Left", &EnemyController::rayCastPosition_Back_Left)
      .Field("isBackRayCast", &EnemyController::isBackRayCast)
      .Field("detectionLayer", &EnemyController::detectionLayer)
      .Field("runWhileFollow", &EnemyController::runWhileFollow)
      .Handler("SetDestinationAtStart", &EnemyController::SetDestinationAtStart)
      .Handler("GoIdle", &EnemyController::GoIdle)
      .Handler("PlayHitSound", &EnemyController::PlayHitSound);
  // The only value open to a scene is holdTime, and nothing on a trap can be called by name.
  r.Add<Trap>("Trap").Field("holdTime", &Trap::holdTime);
  // Data only: the entry offers no handler, so nothing can set this trigger off by a registered
  // name.
  r.Add<ScarePlayerTrigger>("ScarePlayerTrigger")
      .Field("enemyScary", &ScarePlayerTrigger::enemyScary)
      .Field("audioClips", &ScarePlayerTrigger::audioClips);
  // The reverse case, handlers without data. A search for C++ callers may find none for methods
  // like these, so look for the registered name too before removing one.
  r.Add<CutSceneTask>("CutSceneTask")
      .Handler("MakeEnemySit", &CutSceneTask::MakeEnemySit)
      .Handler("EnemyCrying", &CutSceneTask::EnemyCrying)
      .Handler("EnemyYelling", &CutSceneTask::EnemyYelling)
      .Handler("PlaySitCryingSound", &CutSceneTask::PlaySitCryingSound);
  // The three fields are set from outside and no method is offered by name.
  r.Add<StartingCutScene>("StartingCutScene")
      .Field("camera", &StartingCutScene::camera)
      .Field("blackSheet", &StartingCutScene::blackSheet)
      .Field("hideWhilePlaying", &StartingCutScene::hideWhilePlaying);
}

}  // namespace

// The one function here that registers whole types and is visible to other source files. It keeps
// no state of its own, so everything it does ends up in the registry passed in.
void RegisterGameTypes(Registry& registry) {
  // No helper uses a result of another. A new class goes into the helper for its area, and a new
  // area needs its call added here, or its types stay unknown.
  RegisterMenus(registry);
  RegisterUi(registry);
  RegisterLevel(registry);
  RegisterPuzzle(registry);
  RegisterCharacters(registry);
  // The identifiers come from the ad service's settings, not from the scene.
  registry.Add<AdNetworkScript>("AdNetworkScript")
      .Field("testDevice_ID", &AdNetworkScript::testDevice_ID)
      .Handler("ShowInterstitialFacebook", &AdNetworkScript::ShowInterstitialFacebook)
      .Handler("ShowVantorInterstitial", &AdNetworkScript::ShowVantorInterstitial)
      .Handler("ShowInterstitialAdmob", &AdNetworkScript::ShowInterstitialAdmob)
      .Handler("LoadRewardedVideoFacebook", &AdNetworkScript::LoadRewardedVideoFacebook)
      .Handler("ShowVantorRewaredVideoAD", &AdNetworkScript::ShowVantorRewaredVideoAD)
      .Handler("RewardedVideoSuccess", &AdNetworkScript::RewardedVideoSuccess)
      .Handler("RewardedVideoFailure", &AdNetworkScript::RewardedVideoFailure);
  // Registered by name alone, as SplashManager is, with nothing to set and nothing to call.
  registry.Add<TouchHandler>("TouchHandler");
}

}  // namespace lh
