#pragma once
// The window's screen as its parts share it: the drawable's size in pixels, the scene's UI laid
// out on it, where SDL's window points land on it, and the player's controller in the scene.

#include <SDL.h>

#include <vector>

#include "engine/core/runtime.h"
#include "engine/desktop/components_watch.h"
#include "engine/desktop/ui_layout.h"
#include "platform/input.h"

namespace lh::desktop {

class WindowScreen {
 public:
  explicit WindowScreen(Runtime& runtime) : runtime_(runtime) {}

  void Attach(SDL_Window* window) { window_ = window; }
  SDL_Window* Sdl() const { return window_; }
  Runtime& Game() const { return runtime_; }

  // The drawable's size again (the window was resized), told to the input system too unless the
  // window only watches (a replay's screen is the recorded one).
  void Resized();
  void Watch() { watch_ = true; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The UI laid out again for the active scene, as it is now.
  const UiLayout& Layout();
  // As it was laid out last.
  const UiLayout& Laid() const { return layout_; }
  // A game controller plays (the touch controls go until a finger comes), or a finger again.
  void SetPadPlay(bool padPlay) { layout_.SetPadPlay(padPlay); }

  // A point of SDL's window (origin top left, window units) in screen pixels.
  Vec2 ToScreen(int x, int y) const;

  // The player's controller in the active scene, if one is active.
  RigidbodyFirstPersonController* Player();

 private:
  Runtime& runtime_;
  SDL_Window* window_ = nullptr;
  UiLayout layout_;
  int width_ = 1, height_ = 1;
  bool watch_ = false;
  // The scene's players, found again when its components change.
  ComponentsWatch players_;
  std::vector<Ref<RigidbodyFirstPersonController>> found_;
};

}  // namespace lh::desktop
