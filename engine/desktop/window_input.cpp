/*
 * Turns SDL's mouse, touch and key events into fingers on the touch controls, button presses, and
 * the player's walk and look. Handle takes events as they come; held keys, drags and mouse travel
 * gather until Steer turns them into one move and one look for the player. The left mouse button
 * acts as a finger unless the cursor is locked, when the mouse's travel turns the view instead.
 * FollowCursorLock carries the lock that the InputSystem holds over to the window, and must run
 * after a change to it.
 */
#include "engine/desktop/window_input.h"

#include <algorithm>

#include "engine/desktop/key_buttons.h"
#include "engine/input/input_system.h"

namespace lh::desktop {

// True for the event types handled here, even when the event itself is ignored (another mouse
// button, a key's repeat).
bool WindowInput::Handle(const SDL_Event& e, AdCover& cover) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button != SDL_BUTTON_LEFT || relative_) break;
      if (cover.Covering())
        cover.Eat(kMouseFinger);
      else
        FingerDown(kMouseFinger, screen_.ToScreen(e.button.x, e.button.y));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT || relative_) break;
      if (!cover.Lift(kMouseFinger)) FingerUp(kMouseFinger);
      break;
    case SDL_MOUSEMOTION:
      if (cover.Covering()) break;
      if (relative_)
        mouseLook_ = mouseLook_ +
                     Vec2{static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)};
      else if ((e.motion.state & SDL_BUTTON_LMASK) && !cover.Eaten(kMouseFinger))
        FingerMove(kMouseFinger, screen_.ToScreen(e.motion.x, e.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives touches as 0..1 from the top left; the controls want pixels from the bottom
      // left. On a screen 1080 high, y = 0.25 becomes 810.
      const Vec2 p{e.tfinger.x * static_cast<float>(screen_.Width()),
                   (1 - e.tfinger.y) * static_cast<float>(screen_.Height())};
      // SDL's finger ids are 64-bit, the controls' are ints, so each touch gets the next number
      // until it lifts. A number given to a finger whose landing was not seen does no harm in the
      // controls, which ignore ids they do not know.
      auto [it, fresh] = fingerIds_.try_emplace(e.tfinger.fingerId, nextFinger_);
      if (fresh) ++nextFinger_;
      const int id = it->second;
      if (e.type == SDL_FINGERDOWN && cover.Covering()) cover.Eat(id);
      // What counts is whether the cover took this finger, not whether it is up now.
      const bool eaten = cover.Eaten(id);
      if (e.type == SDL_FINGERUP) {
        if (!eaten) FingerUp(id);
        cover.Lift(id);
        fingerIds_.erase(it);
      } else if (!eaten) {
        if (e.type == SDL_FINGERDOWN) FingerDown(id, p);
        if (e.type == SDL_FINGERMOTION) FingerMove(id, p);
      }
      break;
    }
    case SDL_KEYUP:
      // Done under the cover too, or a key let go there would go on walking the player.
      held_.erase(e.key.keysym.scancode);
      break;
    case SDL_KEYDOWN:
      // Repeats would press buttons again and flip Tab's lock back and forth while the key is
      // held.
      if (e.key.repeat || cover.Covering()) break;
      KeyDown(e.key);
      break;
    default:
      return false;
  }
  return true;
}

void WindowInput::KeyDown(const SDL_KeyboardEvent& key) {
  // Held keys go by their place on the keyboard (scancode), so walking keeps its shape on other
  // layouts; the keys below go by their letter.
  held_.insert(key.keysym.scancode);
  switch (key.keysym.sym) {
    case SDLK_ESCAPE:
      // One press both frees the cursor and goes on to the button bound to Escape.
      if (InputSystem* in = InputSystem::Of(screen_.Game().Engine());
          in && in->CursorLockState() != CursorLock::kNone) {
        in->SetCursorLockState(CursorLock::kNone);
        FollowCursorLock();
      }
      PressWithKey(screen_, SDLK_ESCAPE);
      break;
    case SDLK_e:
    case SDLK_q:
    case SDLK_RETURN:
      PressWithKey(screen_, key.keysym.sym);
      break;
    case SDLK_TAB:
      if (InputSystem* in = InputSystem::Of(screen_.Game().Engine()))
        in->SetCursorLockState(in->CursorLockState() == CursorLock::kLocked ? CursorLock::kNone
                                                                            : CursorLock::kLocked);
      FollowCursorLock();
      break;
    default:
      break;
  }
}

void WindowInput::FingerDown(int id, const Vec2& p) {
  screen_.SetPadPlay(false);  // the touch controls come back with a finger
  controls_.Down(id, p, screen_.Layout(), screen_.Width());
  if (InputSystem* in = InputSystem::Of(screen_.Game().Engine())) in->BeginTouch(id, p);
}

void WindowInput::FingerMove(int id, const Vec2& p) {
  controls_.Move(id, p);
  if (InputSystem* in = InputSystem::Of(screen_.Game().Engine())) in->MoveTouch(id, p);
}

void WindowInput::FingerUp(int id) {
  const UiLayout& layout = screen_.Layout();
  if (InputSystem* in = InputSystem::Of(screen_.Game().Engine())) in->EndTouch(id);
  // The press comes last, when the finger has already left both the controls and the InputSystem.
  if (Button* b = controls_.Up(id, layout)) b->Press();
}

void WindowInput::FollowCursorLock() {
  const InputSystem* in = InputSystem::Of(screen_.Game().Engine());
  const CursorLock lock = in ? in->CursorLockState() : CursorLock::kNone;
  const bool visible = in ? in->CursorVisible() : true;
  // SDL is called only when the wanted state differs from the one last applied.
  if (lock != appliedLock_) {
    relative_ = lock == CursorLock::kLocked;
    SDL_SetRelativeMouseMode(relative_ ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowGrab(screen_.Sdl(), lock == CursorLock::kConfined ? SDL_TRUE : SDL_FALSE);
    appliedLock_ = lock;
    // Travel from before the lock must not turn the view.
    if (relative_) mouseLook_ = {};
  }
  if (visible != cursorShown_) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    cursorShown_ = visible;
  }
}

// Drops the fingers and the gathered look, and returns the dropped fingers' ids. Held keys stay
// held until their own key-up.
std::vector<int> WindowInput::LetGo() {
  std::vector<int> ids = controls_.Release();
  mouseLook_ = {};
  return ids;
}

float WindowInput::JoystickRadius() const {
  const float fit = std::min(static_cast<float>(screen_.Width()) / 1920.0f,
                             static_cast<float>(screen_.Height()) / 1080.0f);
  // 240 pixels at 1920 × 1080 and 120 at half that size, but never under 30.
  return std::max(30.0f, 120.0f * fit / 0.5f);
}

void WindowInput::Steer(bool covered, PadControls& pad) {
  RigidbodyFirstPersonController* player = screen_.Player();
  // Under a dialogue (the pause panel among them) and through a cut scene that takes the
  // controls away, nothing walks or looks: not a thumb, the keys, the mouse or a pad's sticks.
  const bool steers = screen_.Layout().Walks();
  const Vec2 look = steers ? controls_.TakeLook() * kTouchLook + mouseLook_ * kMouseLook : Vec2{};
  // Drained even when nothing steers, so that a drag made under a dialogue does not swing the view
  // once it closes.
  controls_.TakeLook();
  mouseLook_ = {};
  if (!player || covered) {
    // The player is sent one zero move to stop, and nothing more while covered.
    if (player && (lastMove_.x != 0 || lastMove_.y != 0)) {
      player->SetMoveInput({});
      lastMove_ = {};
    }
    return;
  }
  Vec2 move = controls_.Move(JoystickRadius());
  const auto held = [this](SDL_Scancode c) { return held_.count(c) ? 1 : 0; };
  const Vec2 k{static_cast<float>(held(SDL_SCANCODE_D) - held(SDL_SCANCODE_A)),
               static_cast<float>(held(SDL_SCANCODE_W) - held(SDL_SCANCODE_S))};
  // Keys replace the joystick rather than add to it. A and D together cancel out, which leaves the
  // joystick's move standing.
  if (k.x != 0 || k.y != 0) move = k;
  Vec2 padLook{};
  // The pad is called even when nothing steers, and told so; the move is cleared only after it has
  // had its say.
  pad.Steer(move, padLook, !steers);
  if (!steers) move = {};
  // A move is sent on every call while it is not zero, but a zero only once, when the player
  // stops.
  if (move.x != lastMove_.x || move.y != lastMove_.y || move.x != 0 || move.y != 0) {
    player->SetMoveInput(move);
    lastMove_ = move;
  }
  const auto arrows = static_cast<float>(held(SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_LEFT));
  const auto pitch = static_cast<float>(held(SDL_SCANCODE_UP) - held(SDL_SCANCODE_DOWN));
  const Vec2 total = look + padLook + (steers ? Vec2{arrows, pitch} * kArrowLook : Vec2{});
  if (total.x != 0 || total.y != 0) player->AddLookInput(total);
}

}  // namespace lh::desktop
