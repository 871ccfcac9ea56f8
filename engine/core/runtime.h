#pragma once
// The engine's runtime: owns the services, the current scene and the frame loop.
//
// A frame, in order:
//   1. the clocks advance: real time by the frame step, game time by the step × time scale (not
//      at all while a system holds it);
//   2. the physics steps that are due at the fixed rate (each with its trigger notifications);
//   3. Start for new components, then Update for every live component;
//   4. the engine systems' per-frame work (navigation agents, animation, audio);
//   5. routines whose waits are due, in the order they began waiting;
//   6. end of frame: destructions, then a scene change that was asked for or whose load finished.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"
#include "platform/services.h"

namespace lh {

struct RuntimeConfig {
  double frameStep = 1.0 / 60.0;  // real seconds per frame (fixed, so runs replay exactly)
  double fixedStep = 1.0 / 60.0;  // physics step
  std::uint64_t seed = 1;
  std::filesystem::path storePath;  // empty: an in-memory store that forgets
  bool headless = true;
  std::string packageId = "com.lockhouse.game";
  int asyncLoadFrames = 3;  // frames an asynchronous load takes
  std::FILE* logEcho = nullptr;
  std::size_t logLines = MemoryLog::kKeep;  // the newest lines the log keeps in memory
  int screenWidth = 1920;                   // the screen the cameras and the UI draw to
  int screenHeight = 1080;
  // Keep a record of every sound started (AudioSystem::Events), for tests: it grows with every
  // sound, so a game that plays for hours leaves it off.
  bool recordSounds = false;
};

// An engine subsystem hooked into the frame.
class System {
 public:
  virtual ~System() = default;
  virtual void FixedStep(double /*dt*/) {}
  virtual void FrameStep() {}
  // A new scene has been built and is about to start; the old one is gone.
  virtual void SceneStarting(Scene& /*scene*/) {}
  // The scene is about to be destroyed.
  virtual void SceneEnding(Scene& /*scene*/) {}
  // True while something covers the whole game (a full-screen ad, as a phone's app is paused
  // under one): game time stands still, whatever the time scale, and real time runs on.
  virtual bool HoldsGameTime() const { return false; }
};

class Runtime;

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Builds a scene's content; throws SceneError when it cannot.
using SceneBuilder = std::function<void(Scene&)>;

// Puts the services into a new runtime: the store, the world's systems in the frame's order, the
// registry. The engine's own is InstallEngineServices (engine/engine.h).
using ServiceInstaller = std::function<void(Runtime&)>;

class Runtime final : private Clock, private SceneLoader {
 public:
  Runtime(RuntimeConfig config, const ServiceInstaller& install);
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Services& Engine() { return services_; }
  // Services install themselves here (the store, physics, navigation, ...).
  Services& MutableServices() { return services_; }
  MemoryLog& GetLog() { return log_; }
  RoutineScheduler& Scheduler() { return scheduler_; }
  EngineApplication& App() { return app_; }
  const Clock& GetClock() const { return *this; }
  const RuntimeConfig& Config() const { return config_; }
  // How the window is to draw, as the game's settings last set it.
  const DrawQuality& Quality() const { return drawQuality_; }

  void RegisterScene(std::string name, SceneBuilder build);
  bool HasScene(std::string_view name) const;
  // Replaces the current scene now, outside any frame. False (and logged) when it cannot be built.
  bool StartScene(std::string_view name);
  Scene* ActiveScene() const { return scene_.get(); }

  // Systems run in the order they were added.
  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    systems_.push_back(std::move(s));
    return ref;
  }

  // Hears the player's inputs from outside the frames from now on (null: none).
  void SetInputTap(InputTap* tap) { services_.inputTap = tap; }

  void Frame();
  void RunFrames(std::int64_t frames);
  void RunSeconds(double realSeconds);
  bool QuitRequested() const { return app_.QuitRequested(); }

  // Clock
  float TimeScale() const override { return timeScale_; }
  void SetTimeScale(float scale) override { timeScale_ = scale > 0 ? scale : 0; }
  float DeltaTime() const override { return static_cast<float>(delta_); }
  float UnscaledDeltaTime() const override { return static_cast<float>(realDelta_); }
  double Time() const override { return time_; }
  double RealTime() const override { return realTime_; }
  std::int64_t FrameCount() const override { return frame_; }

 private:
  // SceneLoader
  void LoadScene(std::string_view name) override;
  SceneLoad LoadSceneAsync(std::string_view name) override;
  std::string ActiveSceneName() const override { return scene_ ? scene_->Name() : std::string(); }

  // False, with why in `error`, when the scene does not exist or does not build.
  bool SwitchTo(const std::string& name, std::string* error = nullptr);
  void FinishFrame();

  RuntimeConfig config_;
  MemoryLog log_;
  SeededRandom random_;
  EngineApplication app_;
  RoutineScheduler scheduler_;
  Services services_;
  DrawQuality drawQuality_;
  std::vector<std::unique_ptr<System>> systems_;
  std::map<std::string, SceneBuilder, std::less<>> builders_;
  std::unique_ptr<Scene> scene_;

  std::string pendingScene_;
  std::shared_ptr<SceneLoadState> pendingLoad_;
  bool loadNotice_ = false;       // the notice says that a load failed
  std::string noticeBeforeLoad_;  // and this is what it said before
  int loadFramesLeft_ = 0;

  float timeScale_ = 1;
  double delta_ = 0, realDelta_ = 0, time_ = 0, realTime_ = 0, fixedAccumulator_ = 0;
  std::int64_t frame_ = 0;
};

}  // namespace lh
