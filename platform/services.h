#pragma once
// The table of engine services the game reaches: clocks, the log, randomness, the preference
// store, scene loading and the application. A component gets it from Component::Engine().
// Everything here runs on the main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/routine.h"

namespace lh {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual float TimeScale() const = 0;
  // Negative scales are taken as 0. Takes effect from the next frame's clock advance.
  virtual void SetTimeScale(float scale) = 0;
  virtual float DeltaTime() const = 0;          // game seconds of this frame (step × scale)
  virtual float UnscaledDeltaTime() const = 0;  // real seconds of this frame
  virtual double Time() const = 0;              // game seconds since start
  virtual double RealTime() const = 0;          // real seconds since start
  virtual std::int64_t FrameCount() const = 0;
};

class Log {
 public:
  virtual ~Log() = default;
  virtual void Write(std::string_view line) = 0;
};

class Random {
 public:
  virtual ~Random() = default;
  // A uniform integer in [min, max); min when max <= min.
  virtual int Range(int min, int max) = 0;
  // A uniform float in [min, max].
  virtual float Range(float min, float max) = 0;
};

// The saved key-value store. Every write is on disk before the call returns.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteAll() = 0;
};

struct SceneLoadState {
  std::string scene;
  float progress = 0;
  bool done = false;
  std::int64_t doneFrame = -1;  // frame at whose end the new scene took over
  // Done, but the scene did not build (its file is broken): the old scene plays on, and `error`
  // says which file and which part of it.
  bool failed = false;
  std::string error;
};

// An asynchronous scene load in flight; co_await it in a routine to wait for its end.
class SceneLoad {
 public:
  SceneLoad() = default;
  explicit SceneLoad(std::shared_ptr<SceneLoadState> s) : state_(std::move(s)) {}
  bool IsDone() const { return state_ && state_->done; }
  bool Failed() const { return state_ && state_->failed; }
  std::string Error() const { return state_ ? state_->error : std::string(); }
  float Progress() const { return state_ ? state_->progress : 0.0f; }
  bool IsValid() const { return state_ != nullptr; }

  bool await_ready() const noexcept { return !state_; }
  void await_suspend(TimedRoutine::Handle h) const {
    detail::Suspend(h.promise(), detail::WaitKind::kSceneLoad, 0, &state_);
  }
  void await_resume() const noexcept {}

 private:
  std::shared_ptr<SceneLoadState> state_;
};

class SceneLoader {
 public:
  virtual ~SceneLoader() = default;
  // Replaces the current scene at the end of this frame. Unknown names are logged and ignored.
  virtual void LoadScene(std::string_view name) = 0;
  // Loads over the next frames; the new scene replaces the old one at the end of the frame in
  // which the load completes.
  virtual SceneLoad LoadSceneAsync(std::string_view name) = 0;
  virtual std::string ActiveSceneName() const = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual void Quit() = 0;
  // Hands the address to the desktop's opener as a single argument (never a shell).
  virtual void OpenURL(std::string_view address) = 0;
  virtual bool IsAndroid() const = 0;
  virtual std::string PackageIdentifier() const = 0;
};

// How finely the window draws the house: its share of the screen's resolution each way (the text
// and buttons are always sharp), whether the flashlight casts shadows and whether the picture is
// scaled up smoothly (or in blocks of whole pixels). The game's settings set it; a run without a
// window keeps it and draws nothing.
struct DrawQuality {
  float renderScale = 1.0f / 3;
  bool shadows = false;
  bool smooth = true;
};

class Physics;
class Navigation;
class Audio;
class Input;
class AdNetworks;
class Registry;
class InputTap;

struct Services {
  Clock* clock = nullptr;
  Log* log = nullptr;
  Random* random = nullptr;
  PreferenceStore* preferences = nullptr;
  SceneLoader* scenes = nullptr;
  Application* application = nullptr;
  DrawQuality* drawQuality = nullptr;
  // World services, present once the engine has them.
  Physics* physics = nullptr;
  Navigation* navigation = nullptr;
  Audio* audio = nullptr;
  Input* input = nullptr;
  AdNetworks* ads = nullptr;
  // The component types the scene files and handler bindings know, by name.
  Registry* registry = nullptr;
  // The engine's own: hears a player's inputs while a run is recorded (engine/core/input_tap.h).
  InputTap* inputTap = nullptr;
};

}  // namespace lh
