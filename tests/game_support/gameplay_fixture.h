/*
 * Starts a GamePlay scene whose builder makes every object from scratch and stores the new
 * pointers in this struct. The constructor first lets `prepare` write the preferences, then
 * registers a bare MainMenu scene, and only then starts the level, so start-up code finds both in
 * place. The builder captures `this`, so a Gameplay must stay at one address for as long as its
 * world lives. Pointers a test copied out before a reload are stale afterwards; the members here
 * are set anew. Sounds are found again by object path, which ties the source names in the builder
 * to Played and Music.
 */
#pragma once
// A small gameplay scene built in code: the UI manager with its panels, the enemy, the player,
// spawn points, traps, the level controller and its sixteen sound sources.

#include <functional>
#include <string>
#include <vector>

#include "characters/enemy_controller.h"
#include "characters/player_handler.h"
#include "engine/audio/audio_system.h"
#include "level/game_manager.h"
#include "tests/game_support/counting_ads.h"
#include "tests/support/test_world.h"
#include "ui/ui_manager.h"

namespace lh::test {

struct Gameplay {
  // Declared before the world so that it is destroyed after it: the ads component inside the scene
  // is handed this list.
  std::vector<std::string> journal;  // interstitial requests
  TestWorld w;
  UIManager* ui = nullptr;
  GameManager* game = nullptr;
  PlayerHandler* player = nullptr;
  SceneObject* enemy = nullptr;
  SceneObject* traps = nullptr;

  // `tune` may change the level controller's settings before it is created.
  explicit Gameplay(std::function<void(PreferenceStore&)> prepare = {},
                    std::function<void(GameManager&)> tune = {}, std::vector<float> music = {30}) {
    // Must come before Start, or the scene would start with the preferences as they were.
    if (prepare) prepare(*w.engine().preferences);
    w.runtime.RegisterScene("MainMenu", [](Scene& s) { s.CreateObject("Menu"); });
    // The builder runs again on every reload of the scene: it keeps its own copies.
    w.Start("GamePlay", [this, music, tune](Scene& s) {
      s.CreateObject("Ads").AddComponent<CountingAds>(journal);
      auto& canvas = s.CreateObject("Canvas");
      ui = &canvas.AddComponent<UIManager>();
      // Makes a child of the canvas in the given active state. Panels made active below let a test
      // see that the game has hidden them, and inactive ones that it has shown them.
      const auto panel = [&](const char* name, bool active) {
        auto& p = canvas.CreateChild(name);
        p.SetActive(active);
        return Ref<SceneObject>(&p);
      };
      ui->fader = panel("fader", false);
      ui->fader->AddComponent<AnimationController>().parameters = {
          {"Out", AnimationParameter::Kind::kBool, false}};
      ui->playerControls = panel("playerControls", true);
      ui->objectiveDialogue = panel("objectiveDialogue", true);
      ui->timeOverPanel = panel("timeOverPanel", true);
      ui->watchVideoPanel = panel("watchVideoPanel", true);
      ui->noAdsAvailablePanel = panel("noAdsAvailablePanel", false);
      ui->wonDialogue = panel("wonDialogue", false);
      ui->failDialogue = panel("failDialogue", false);
      ui->pauseDialogue = panel("pauseDialogue", false);
      ui->adPanel = panel("adPanel", false);
      ui->loading = panel("loading", false);
      ui->adAlertPanelDescription = panel("adAlertPanelDescription", false);
      ui->taskCompleteAdAlertPanel = panel("taskCompleteAdAlertPanel", false);
      ui->taskCompleteDoorText =
          &ui->taskCompleteAdAlertPanel->CreateChild("DoorText").AddComponent<TextLabel>();
      ui->tipsPanel = panel("tipsPanel", false);
      ui->pickUpHand_BTN = panel("pickUpHand_BTN", false);
      ui->dropHand_BTN = panel("dropHand_BTN", false);
      ui->performTask_BTN = panel("performTask_BTN", false);
      ui->doorOpenClose_BTN = panel("doorOpenClose_BTN", false);
      ui->nextButton = &ui->wonDialogue->CreateChild("NextButton").AddComponent<Button>();
      ui->hintText = &canvas.CreateChild("hintText").AddComponent<TextLabel>();
      ui->progressText = &canvas.CreateChild("progressText").AddComponent<TextLabel>();
      ui->bloodImage = &canvas.CreateChild("bloodImage").AddComponent<Image>();

      enemy = &s.CreateObject("Enemy");
      // Switched off before the controller is added, so the controller joins an object that is
      // already inactive. A fixture that needs a live enemy has to switch it on.
      enemy->SetActive(false);
      enemy->AddComponent<EnemyController>();

      auto& playerObject = s.CreateObject("Player");
      // Far from each spawn point below, so a move to one of them shows in the position.
      playerObject.SetPosition({50, 0, 50});
      playerObject.SetTag("Player");
      player = &playerObject.AddComponent<PlayerHandler>();

      auto& spawns = s.CreateObject("PlayerSpawnPoints");
      // Each point has its own place and yaw, so a test can tell which one was used: index 2 is at
      // (20, 0, 1) with a yaw of 270.
      for (int i = 0; i < 3; ++i) {
        auto& p = spawns.CreateChild("Spawn" + std::to_string(i));
        p.SetPosition({static_cast<float>(i) * 10, 0, 1});
        p.SetRotation(Quat::Euler(0, 90.0f * static_cast<float>(i + 1), 0));
      }
      auto& enemySpawns = s.CreateObject("EnemySpawnPoints");
      enemySpawns.SetPosition({100, 0, 0});  // children's local pose is what counts
      auto& e0 = enemySpawns.CreateChild("Spawn0");
      // With the parent at x = 100 the world place is (103, 0, 4), so code that read the world
      // position instead of the local one would be caught.
      e0.SetLocalPosition({3, 0, 4});
      e0.SetLocalRotation(Quat::Euler(0, 180, 0));
      traps = &s.CreateObject("Traps");

      auto& level = s.CreateObject("GameManager");
      auto& sounds = s.CreateObject("Sounds");
      game = &level.AddComponent<GameManager>();
      game->playerHandler = player;
      game->playerSpawnPoint = &spawns;
      game->enemy = enemy;
      game->enemySpawnPoints = &enemySpawns;
      game->traps = traps;
      // Pairs each child name with the address of the field it fills. The names must equal the
      // field names, because tests ask for a sound by field name.
      const std::pair<const char*, Ref<AudioSource>*> sources[] = {
          {"gamePlay_AudioSource", &game->gamePlay_AudioSource},
          {"doorOpen_AudioSource", &game->doorOpen_AudioSource},
          {"doorClose_AudioSource", &game->doorClose_AudioSource},
          {"doorLocked_AudioSource", &game->doorLocked_AudioSource},
          {"trap_AudioSource", &game->trap_AudioSource},
          {"planksDrop_AudioSource", &game->planksDrop_AudioSource},
          {"pickUp_Drop_AudioSource", &game->pickUp_Drop_AudioSource},
          {"hit_AudioSource", &game->hit_AudioSource},
          {"player_Detected_AudioSource", &game->player_Detected_AudioSource},
          {"taunt_AudioSource", &game->taunt_AudioSource},
          {"drawerOpen_AudioSource", &game->drawerOpen_AudioSource},
          {"drawerClose_AudioSource", &game->drawerClose_AudioSource},
          {"wireCut_AudioSource", &game->wireCut_AudioSource},
          {"locks_Open_AudioSource", &game->locks_Open_AudioSource},
          {"fail_AudioSource", &game->fail_AudioSource},
          {"complete_AudioSource", &game->complete_AudioSource}};
      for (const auto& [name, field] : sources) {
        auto& a = sounds.CreateChild(name).AddComponent<AudioSource>();
        // The clip takes its name from the source, as in "hit_AudioSourceClip", so a logged clip
        // can be traced to its source.
        a.clip = std::make_shared<AudioClip>(AudioClip{std::string(name) + "Clip", 1.0f, "", ""});
        *field = &a;
      }
      // Clips are numbered in list order: the default {30} gives only "Music0", and two entries
      // give "Music0" and "Music1".
      for (std::size_t i = 0; i < music.size(); ++i)
        game->gamePlay_Clip.push_back(
            std::make_shared<AudioClip>(AudioClip{"Music" + std::to_string(i), music[i], "", ""}));
      // The progress text is a share of this number: one finished task of 11 shows as 9%.
      game->totalTask = 11;
      game->adTime_GhostMode = 20;
      // Runs after the defaults above, so its values win over them, and it runs again on each
      // reload.
      if (tune) tune(*game);
    });
  }
  PreferenceStore& store() { return *w.engine().preferences; }
  Clock& clock() { return *w.engine().clock; }
  // How many sounds the named source (a GameManager field name) has started so far.
  int Played(const std::string& source) { return w.Started("Sounds/" + source); }
  // Music pieces started so far (one-shots on the music source).
  std::vector<std::string> Music() {
    // Returns clip names in the order of the events. Sounds on the same source that are not
    // one-shots are left out.
    std::vector<std::string> out;
    for (const SoundEvent& e : AudioSystem::Of(w.runtime.Engine())->Events())
      if (e.source == "Sounds/gamePlay_AudioSource" && e.oneShot) out.push_back(e.clip);
    return out;
  }
};

}  // namespace lh::test
