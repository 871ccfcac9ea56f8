/*
 * Advances the game in fixed steps and swaps one scene for another. LoadScene and LoadSceneAsync
 * only record a request; FinishFrame carries it out through SwitchTo once updates, systems and
 * routines have run, so a scene is not destroyed under its own running code. StartScene switches
 * at once and therefore belongs between frames.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/input_tap.h"

namespace lh {

Runtime::Runtime(RuntimeConfig config, const ServiceInstaller& install)
    : config_(std::move(config)),
      log_(config_.logEcho, config_.logLines),
      random_(config_.seed),
      app_(log_, config_.headless, config_.packageId),
      scheduler_(*this, log_) {
  services_.clock = this;
  services_.log = &log_;
  services_.random = &random_;
  services_.scenes = this;
  services_.application = &app_;
  services_.drawQuality = &drawQuality_;
  // Runs last, so that what it installs finds the basic services in place.
  if (install) install(*this);
}

Runtime::~Runtime() {
  if (scene_) {
    // Systems hear of the end while the scene still exists, and the scene goes before the systems
    // and the scheduler do.
    for (auto& s : systems_) s->SceneEnding(*scene_);
    scene_.reset();
  }
}

void Runtime::RegisterScene(std::string name, SceneBuilder build) {
  builders_[std::move(name)] = std::move(build);
}

bool Runtime::HasScene(std::string_view name) const {
  return builders_.find(name) != builders_.end();
}

bool Runtime::StartScene(std::string_view name) {
  const InputTapPause pause(services_);
  return SwitchTo(std::string(name));
}

bool Runtime::SwitchTo(const std::string& name, std::string* error) {
  const auto it = builders_.find(name);
  if (it == builders_.end()) {
    log_.Write("Scene \"" + name + "\" does not exist");
    if (error) *error = "there is no scene \"" + name + "\"";
    return false;
  }
  // Build the new scene first: if its content is broken, the old scene stays.
  auto next = std::make_unique<Scene>(name, services_, scheduler_);
  try {
    it->second(*next);
  } catch (const std::exception& e) {
    log_.Write("Scene \"" + name + "\" was not loaded: " + e.what());
    if (error) *error = e.what();
    return false;
  }
  if (scene_) {
    for (auto& s : systems_) s->SceneEnding(*scene_);
    scene_.reset();
  }
  scene_ = std::move(next);
  // A scene has started, so the message about an earlier failed load gives way to the notice it
  // replaced.
  if (loadNotice_) {
    loadNotice_ = false;
    app_.SetNotice(noticeBeforeLoad_);
  }
  for (auto& s : systems_) s->SceneStarting(*scene_);
  scene_->Begin();
  return true;
}

void Runtime::LoadScene(std::string_view name) {
  if (!HasScene(name)) {
    log_.Write("Scene \"" + std::string(name) + "\" does not exist");
    return;
  }
  pendingScene_ = std::string(name);
  // The latest request wins: this drops an asynchronous load in progress, and LoadSceneAsync
  // clears a pending plain one.
  pendingLoad_.reset();
}

SceneLoad Runtime::LoadSceneAsync(std::string_view name) {
  if (!HasScene(name)) {
    log_.Write("Scene \"" + std::string(name) + "\" does not exist");
    return {};
  }
  pendingScene_.clear();
  if (pendingLoad_) pendingLoad_->progress = 0;  // superseded: never finishes
  pendingLoad_ = std::make_shared<SceneLoadState>();
  pendingLoad_->scene = std::string(name);
  loadFramesLeft_ = config_.asyncLoadFrames > 0 ? config_.asyncLoadFrames : 1;
  return SceneLoad(pendingLoad_);
}

void Runtime::Frame() {
  if (services_.inputTap) services_.inputTap->StepBegins();
  const InputTapPause pause(services_);
  ++frame_;
  realDelta_ = config_.frameStep;
  const bool held = std::any_of(systems_.begin(), systems_.end(),
                                [](const auto& s) { return s->HoldsGameTime(); });
  delta_ = held ? 0.0 : config_.frameStep * timeScale_;
  realTime_ += realDelta_;
  time_ += delta_;

  fixedAccumulator_ += delta_;
  const double step = config_.fixedStep;
  // Game time is spent in whole physics steps and the rest carried over: with equal steps, a time
  // scale of 0.5 gives one step every second frame. The tolerance keeps rounding from delaying a
  // step by a frame.
  while (fixedAccumulator_ + 1e-9 >= step) {
    fixedAccumulator_ -= step;
    for (auto& s : systems_) s->FixedStep(step);
  }
  if (scene_) scene_->UpdateComponents();
  for (auto& s : systems_) s->FrameStep();
  scheduler_.Tick();
  FinishFrame();
}

void Runtime::FinishFrame() {
  if (scene_) scene_->EndOfFrame();
  if (pendingLoad_) {
    --loadFramesLeft_;
    const int total = config_.asyncLoadFrames > 0 ? config_.asyncLoadFrames : 1;
    // With three frames this gives 0.3, 0.6 and 0.9; 1 is set only after the switch.
    pendingLoad_->progress = std::fmin(
        0.9f, 0.9f * static_cast<float>(total - loadFramesLeft_) / static_cast<float>(total));
    if (loadFramesLeft_ <= 0) {
      // Moved out first, because the new scene's start may ask for another load, which must
      // survive for later frames.
      auto load = std::move(pendingLoad_);
      pendingLoad_.reset();
      load->failed = !SwitchTo(load->scene, &load->error);
      // The old notice is saved only on the first failure in a row; a second would otherwise save
      // the first one's error text.
      if (load->failed) {
        // The player stays where they were and is told why, until a scene starts.
        if (!loadNotice_) noticeBeforeLoad_ = app_.Notice();
        loadNotice_ = true;
        app_.SetNotice("Could not load \"" + load->scene + "\": " + load->error);
      }
      load->progress = 1;
      // Set on failure too, so that routines waiting for the load go on; failed tells the outcomes
      // apart.
      load->done = true;
      load->doneFrame = frame_;
    }
  }
  if (!pendingScene_.empty()) {
    // Taken out before the switch, so a scene that asks for another while starting has its request
    // kept for the next frame.
    const std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    SwitchTo(name);
  }
}

void Runtime::RunFrames(std::int64_t frames) {
  for (std::int64_t i = 0; i < frames && !QuitRequested(); ++i) Frame();
}

void Runtime::RunSeconds(double realSeconds) {
  // Rounds to the nearest frame, since a quotient such as 5.9999 would otherwise lose one.
  RunFrames(static_cast<std::int64_t>(std::llround(realSeconds / config_.frameStep)));
}

}  // namespace lh
