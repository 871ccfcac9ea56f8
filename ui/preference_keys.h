#pragma once
// Every key of the saved store. All values are 32-bit integers; an absent key reads as 0, except
// the player's settings, which read as their defaults (ui/game_settings.h).

#include <string_view>

namespace lh::prefs {

// The player's cash, a running total of rewarded credits. Only grows.
inline constexpr std::string_view kPlayerCash = "PlayerCash";
// The level number last chosen (0..7; 7 is the last level).
inline constexpr std::string_view kSelectedLevelNumber = "SelectedLevelNumber";
// How many level buttons are unlocked, counted from the first.
inline constexpr std::string_view kTotalUnlockedLevels = "TotalUnlockedLevels";
// 1 once the level list has set up its unlocked count for the first time.
inline constexpr std::string_view kOnce = "Once";
// Play mode: 0 enemy mode, 1 ghost mode.
inline constexpr std::string_view kGhost = "Ghost";
// The gameplay scene's task counter after its latest task.
inline constexpr std::string_view kTaskCompleted = "TaskCompleted";
// Outcome of the latest rewarded video: 1 watched, 0 failed.
inline constexpr std::string_view kPlayerWatchedVideo = "PlayerWatchedVideo";
// 1 once the opening cut scene has played to its end on this installation.
inline constexpr std::string_view kCutSceneStart = "CutSceneStart";
// The player's settings: look sensitivity in percent (25..400, default 100); inverted look (0/1);
// music and effects volumes in percent (0..100, default 80); captions (0/1, default 0).
inline constexpr std::string_view kLookSensitivity = "LookSensitivity";
inline constexpr std::string_view kInvertLook = "InvertLook";
inline constexpr std::string_view kMusicVolume = "MusicVolume";
inline constexpr std::string_view kEffectsVolume = "EffectsVolume";
inline constexpr std::string_view kCaptions = "Captions";
// 3D sound: 0 off, 1 on (default), 2 headphones.
inline constexpr std::string_view kSpatialSound = "SpatialSound";
// How finely the house is drawn: 0 fast, 1 balanced (default), 2 fine (ui/game_settings.h).
inline constexpr std::string_view kDrawQuality = "DrawQuality";

}  // namespace lh::prefs
