// The splash, the menu panels, the level list's unlock state and the cash credit.

#include <gtest/gtest.h>

#include <climits>

#include "tests/game_support/counting_ads.h"
#include "tests/support/test_world.h"
#include "ui/level_selection.h"
#include "ui/main_menu_maneger.h"
#include "ui/preference_keys.h"
#include "ui/shared_content_handler.h"
#include "ui/splash_manager.h"

namespace lh::test {
namespace {

// Builds a small MainMenu scene in code, with SharedContentHandler, MainMenuManeger and
// LevelSelection on one object, and drives them by direct calls and button presses. The preference
// store is the state they share: a test fills it first, the menu reads it as it starts, and later
// calls write to it. The constructor runs one frame, so a test begins with a started menu. What is
// checked is the panels' active flags, the stored numbers, the journal of ads asked for and the
// active scene. The last two tests build their own worlds, for a doubled controller and for the
// splash's wait.
struct Menu {
  // Declared before the world and so destroyed after it: the CountingAds in the scene is handed
  // this journal.
  std::vector<std::string> journal;
  TestWorld w;
  SharedContentHandler* menu = nullptr;
  MainMenuManeger* mainMenu = nullptr;
  LevelSelection* levels = nullptr;
  std::vector<Button*> buttons;

  // Builds the menu with `buttonCount` level buttons, after `prepare` has set up the store.
  explicit Menu(int buttonCount = 8, std::function<void(PreferenceStore&)> prepare = {},
                bool deletePreferences = false) {
    // Must come before the scene starts, because the menu's components read the store then. The
    // test for an empty function is needed, since calling one throws.
    if (prepare) prepare(*w.engine().preferences);
    w.runtime.RegisterScene("GamePlay", [](Scene& s) { s.CreateObject("Level"); });
    w.Start("MainMenu", [&](Scene& s) {
      s.CreateObject("Ads").AddComponent<CountingAds>(journal);
      auto& canvas = s.CreateObject("Canvas");
      auto& main = canvas.CreateChild("mainMenu_Panel");
      auto& list = canvas.CreateChild("levelSelection_Panel");
      // The list starts hidden, so a test that presses something inside it has to show it first.
      list.SetActive(false);
      auto& loading = canvas.CreateChild("loadingPanel");
      loading.SetActive(false);
      auto& modes = canvas.CreateChild("modeSelectionPanel");
      modes.SetActive(false);
      auto& cash = main.CreateChild("playerCash").AddComponent<TextLabel>();
      auto& click = s.CreateObject("ButtonSound").AddComponent<AudioSource>();
      click.clip = std::make_shared<AudioClip>(AudioClip{"Click", 0.2f, "", ""});
      auto& controller = s.CreateObject("Menu");
      menu = &controller.AddComponent<SharedContentHandler>();
      menu->mainMenu_Panel = &main;
      menu->levelSelection_Panel = &list;
      menu->loadingPanel = &loading;
      menu->modeSelectionPanel = &modes;
      menu->playerCash = &cash;
      menu->buttonAudioSource = &click;
      menu->rewarded_Video_Cash = 50;
      menu->moreGamesLink = "https://example.org/more";
      menu->deletePreferences = deletePreferences;
      mainMenu = &controller.AddComponent<MainMenuManeger>();
      levels = &controller.AddComponent<LevelSelection>();
      levels->lockedLine = &list.CreateChild("LockedLine").AddComponent<TextLabel>();
      levels->lockedText = "Locked.";
      auto& rattle = s.CreateObject("LockedSound").AddComponent<AudioSource>();
      rattle.clip = std::make_shared<AudioClip>(AudioClip{"Locked", 0.6f, "", ""});
      levels->lockedSound = &rattle;
      for (int i = 0; i < buttonCount; ++i) {
        auto& b = list.CreateChild("LevelButton" + std::to_string(i));
        // The lock must stay the tile's first child: Playable and the tests find it as Child(0).
        // The handler captures this, so a Menu must not be copied or moved once built.
        b.CreateChild("Lock").AddComponent<Button>().onClick = {[this] { levels->LockedLevel(); }};
        buttons.push_back(&b.AddComponent<Button>());
        levels->levels_BTN.emplace_back(buttons.back());
      }
    });
    w.Frames(1);  // the menu's components start
  }
  PreferenceStore& store() { return *w.engine().preferences; }
  // Counts the tiles whose button is enabled and whose lock is hidden. ActiveSelf is the lock's
  // own flag, so the count works while the list panel is hidden.
  int Playable() const {
    int n = 0;
    for (Button* b : buttons) n += b->Enabled() && !b->Object().Child(0)->ActiveSelf() ? 1 : 0;
    return n;
  }
};

TEST(LevelList, FreshStoreUnlocksTheFirstLevelOnce) {
  Menu m;
  EXPECT_EQ(m.store().GetInt(prefs::kTotalUnlockedLevels), 1);
  // The first unlock leaves this mark, and a store that already has it keeps its count, even a
  // count of 0.
  EXPECT_EQ(m.store().GetInt(prefs::kOnce), 1);
  EXPECT_EQ(m.Playable(), 1);
  EXPECT_TRUE(m.w.log().Contains("TotalUnlockedLevels: 1"));
  EXPECT_EQ(m.menu->playerCash->text, "0");
}

TEST(LevelList, UnlockedCountDecidesWhichButtonsPlay) {
  // Pairs of stored count and playable tiles, with eight tiles in the list. 20 is more than there
  // are tiles and gives 8; -4 gives 0, the same as 0 does.
  const std::vector<std::pair<int, int>> cases = {{0, 0}, {3, 3}, {8, 8}, {20, 8}, {-4, 0}};
  for (const auto& [unlocked, playable] : cases) {
    Menu m(8, [u = unlocked](PreferenceStore& s) {
      s.SetInt(prefs::kOnce, 1);
      s.SetInt(prefs::kTotalUnlockedLevels, u);
    });
    EXPECT_EQ(m.Playable(), playable) << unlocked;
    EXPECT_EQ(m.store().GetInt(prefs::kTotalUnlockedLevels), unlocked) << "left alone";
    EXPECT_TRUE(m.w.log().Contains("TotalUnlockedLevels: " + std::to_string(unlocked)));
    // With 3 unlocked, tiles 0 to 2 play and this looks at 3 to 7; with 8 or 20 there is nothing
    // left to look at.
    for (int i = playable; i < 8; ++i) {
      EXPECT_TRUE(m.buttons[static_cast<std::size_t>(i)]->Object().Child(0)->ActiveSelf());
      EXPECT_FALSE(m.buttons[static_cast<std::size_t>(i)]->Press()) << "locked button " << i;
    }
  }
}

TEST(LevelList, ALockedTileAnswersAPressWithALineAndARattle) {
  Menu m(8, [](PreferenceStore& s) {
    s.SetInt(prefs::kOnce, 1);
    s.SetInt(prefs::kTotalUnlockedLevels, 2);
  });
  m.menu->levelSelection_Panel->SetActive(true);
  const auto lock = [&](int i) {
    return m.buttons[static_cast<std::size_t>(i)]->Object().Child(0)->GetComponent<Button>();
  };
  // Two levels are unlocked, so tiles 0 and 1 are open and tile 2 is the first that still shows
  // its lock.
  EXPECT_FALSE(lock(1)->Press()) << "an unlocked tile shows no lock to press";
  EXPECT_EQ(m.levels->lockedLine->text, "");
  EXPECT_TRUE(lock(2)->Press());
  EXPECT_EQ(m.levels->lockedLine->text, "Locked.");
  EXPECT_TRUE(m.levels->lockedSound->IsPlaying());
  // The default is -1 because 0 is a level number too: a default of 0 would look like the first
  // level chosen.
  EXPECT_EQ(m.store().GetInt(prefs::kSelectedLevelNumber, -1), -1) << "no level chosen";
}

TEST(LevelList, ChoosingALevelStoresItAsksTwoInterstitialsAndLoadsTheLevel) {
  Menu m(8, [](PreferenceStore& s) {
    s.SetInt(prefs::kOnce, 1);
    s.SetInt(prefs::kTotalUnlockedLevels, 4);
  });
  // Levels are numbered from 0, so with four unlocked this is the last open one.
  m.levels->Level_Selected(3);
  EXPECT_EQ(m.store().GetInt(prefs::kSelectedLevelNumber), 3);
  EXPECT_EQ(m.journal, (std::vector<std::string>{"interstitial", "interstitial"}));
  // Looked at before any frame runs: the panels change within the call, while the menu scene is
  // still there.
  EXPECT_FALSE(m.menu->levelSelection_Panel->ActiveSelf());
  EXPECT_TRUE(m.menu->loadingPanel->ActiveSelf());
  m.w.Frames(10);
  EXPECT_EQ(m.w.engine().scenes->ActiveSceneName(), "GamePlay");
}

TEST(Menu, PanelsModesAndBack) {
  Menu m;
  m.mainMenu->Play();
  EXPECT_FALSE(m.menu->mainMenu_Panel->ActiveSelf());
  EXPECT_TRUE(m.menu->levelSelection_Panel->ActiveSelf());
  m.levels->Back();
  EXPECT_TRUE(m.menu->mainMenu_Panel->ActiveSelf());
  EXPECT_FALSE(m.menu->levelSelection_Panel->ActiveSelf());
  m.menu->OpenModeSelectionPanelFromMainMenu();
  EXPECT_TRUE(m.menu->modeSelectionPanel->ActiveSelf());
  m.menu->GhostMode();
  EXPECT_EQ(m.store().GetInt(prefs::kGhost), 1);
  EXPECT_TRUE(m.menu->modeSelectionPanel->ActiveSelf()) << "a mode changes no panel";
  m.menu->EnemyMode();
  EXPECT_EQ(m.store().GetInt(prefs::kGhost), 0);
  m.menu->BackToMainMenuFromModeSelection();
  EXPECT_FALSE(m.menu->modeSelectionPanel->ActiveSelf());
}

TEST(Menu, CashCreditOffAndroidAndSurvivesTheStore) {
  Menu m(8, [](PreferenceStore& s) { s.SetInt(prefs::kPlayerCash, 100); });
  EXPECT_EQ(m.menu->playerCash->text, "100");
  m.menu->Rewarded_Video_Show();
  // Both arguments may be null. Each of the two calls credits rewarded_Video_Cash, so 100 + 50 +
  // 50 makes 200.
  m.menu->RewardedVideoCash(nullptr, nullptr);
  EXPECT_EQ(m.store().GetInt(prefs::kPlayerCash), 200);
  EXPECT_EQ(m.menu->playerCash->text, "200");
}

// Cash only grows, and stops at the most an int holds rather than turn negative.
TEST(Menu, CashCreditStopsAtTheTop) {
  Menu m(8, [](PreferenceStore& s) { s.SetInt(prefs::kPlayerCash, INT_MAX - 10); });
  // Only 10 is left below the top and the credit is 50, so a plain addition would overflow. The
  // second call starts at the top itself and must leave it there.
  m.menu->RewardedVideoCash(nullptr, nullptr);
  EXPECT_EQ(m.store().GetInt(prefs::kPlayerCash), INT_MAX);
  m.menu->RewardedVideoCash(nullptr, nullptr);
  EXPECT_EQ(m.store().GetInt(prefs::kPlayerCash), INT_MAX);
  EXPECT_EQ(m.menu->playerCash->text, "2147483647");
}

TEST(Menu, RateUsMoreGamesAndExit) {
  Menu m;
  m.mainMenu->RateUs();
  m.mainMenu->MoreGamesLink();
  const auto& opened = m.w.runtime.App().OpenedAddresses();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0], "https://play.google.com/store/apps/details?id=" +
                           m.w.engine().application->PackageIdentifier());
  EXPECT_EQ(opened[1], "https://example.org/more");
  m.mainMenu->Exit();
  EXPECT_TRUE(m.w.runtime.QuitRequested());
}

TEST(Menu, DeletePreferencesClearsTheStoreBeforeTheMenuReadsIt) {
  Menu m(
      8,
      [](PreferenceStore& s) {
        s.SetInt(prefs::kPlayerCash, 70);
        s.SetInt(prefs::kOnce, 1);
        s.SetInt(prefs::kTotalUnlockedLevels, 5);
        s.SetInt(prefs::kCutSceneStart, 1);
      },
      true);
  EXPECT_EQ(m.menu->playerCash->text, "0");
  // One and not five: the mark of the first unlock is deleted with the rest, so the menu unlocks
  // the first level afresh.
  EXPECT_EQ(m.Playable(), 1);
  EXPECT_EQ(m.store().GetInt(prefs::kCutSceneStart), 0);
}

TEST(Menu, MenuStartRestoresTimeScaleAndASecondControllerRemovesItself) {
  TestWorld w;
  // Time stands still before the menu starts, so the scale of 1 below is the menu's doing.
  w.engine().clock->SetTimeScale(0);
  SharedContentHandler* second = nullptr;
  w.Start("MainMenu", [&](Scene& s) {
    s.CreateObject("A").AddComponent<SharedContentHandler>();
    second = &s.CreateObject("B").AddComponent<SharedContentHandler>();
  });
  w.Frames(2);
  EXPECT_EQ(w.engine().clock->TimeScale(), 1.0f);
  // The controller created first stays, and the later one is gone within two frames.
  EXPECT_EQ(w.scene().Find("B"), nullptr);
  EXPECT_NE(w.scene().Find("A"), nullptr);
}

TEST(Splash, LoadsTheMenuAfterFourSecondsOfGameTime) {
  TestWorld w;
  w.runtime.RegisterScene("MainMenu", [](Scene&) {});
  w.Start("Splash", [](Scene& s) { s.CreateObject("Splash").AddComponent<SplashManager>(); });
  w.Frames(1);
  w.engine().clock->SetTimeScale(0);
  w.Seconds(10);  // held: game time does not move
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Splash");
  w.engine().clock->SetTimeScale(1);
  // At 60 frames a second the wait is 240 frames. After 238 the splash must still show, and two
  // more bring the menu, which pins the wait to within a few frames.
  w.Frames(4 * 60 - 2);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "Splash");
  w.Frames(2);
  EXPECT_EQ(w.engine().scenes->ActiveSceneName(), "MainMenu");
}

}  // namespace
}  // namespace lh::test
