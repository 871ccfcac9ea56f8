#include "characters/player_handler.h"

#include <iterator>
#include <string>

#include "characters/enemy_controller.h"
#include "level/game_manager.h"
#include "level/interactable_objects.h"
#include "platform/audio.h"
#include "platform/text.h"
#include "puzzle/door_controller.h"
#include "puzzle/hidden_trigger.h"
#include "ui/ui_manager.h"

namespace lh {
namespace {

constexpr int kDoorLayer = 9;
constexpr int kPickUpLayer = 12;
constexpr int kTaskLayer = 14;
constexpr int kCrouchLayer = 15;
constexpr float kStandingHeight = 3.5f;
constexpr float kCrouchingHeight = 1.5f;
// A view this far below level (about 3 degrees) is a look down: it never stands the player up.
// Crouch markers lie low, so the posture a look at one brings cannot undo itself.
constexpr float kLookingDown = -0.05f;

// Each carried kind's flag and hand model.
struct Carried {
  ObjectType kind;
  bool PlayerHandler::*flag;
  Ref<SceneObject> PlayerHandler::*model;
};
#define LH_CARRIED_ROW(Item, Kind, ...) \
  {ObjectType::Kind, &PlayerHandler::has_##Item, &PlayerHandler::gb_##Item},
constexpr Carried kCarried[] = {LH_CARRIED_ITEMS(LH_CARRIED_ROW)};
#undef LH_CARRIED_ROW
static_assert(std::size(kCarried) <= 32, "the carry mask has a bit for each carried item");

const Carried* Find(int objectType) {
  for (const Carried& c : kCarried)
    if (static_cast<int>(c.kind) == objectType) return &c;
  return nullptr;
}

}  // namespace

bool* PlayerHandler::CarryFlag(int objectType) {
  const Carried* c = Find(objectType);
  return c ? &(this->*(c->flag)) : nullptr;
}

Ref<SceneObject>* PlayerHandler::HandModel(int objectType) {
  const Carried* c = Find(objectType);
  return c ? &(this->*(c->model)) : nullptr;
}

bool PlayerHandler::AnyCarryFlag() const {
  return CarryMask() != 0;
}

std::uint32_t PlayerHandler::CarryMask() const {
  std::uint32_t mask = 0, bit = 1;
  for (const Carried& c : kCarried) {
    if (this->*(c.flag)) mask |= bit;
    bit <<= 1;
  }
  return mask;
}

void PlayerHandler::Start() {
  if (auto* body = GetComponent<Rigidbody>()) _rigidBody = body;
  SetActiveIfSet(playerHand, false);
}

void PlayerHandler::Update() {
  // The player hears from the camera, as the captions tell it; walls and doors muffle sounds.
  if (Audio* audio = Engine().audio; audio && playerCamera) {
    audio->SetListener(playerCamera->Position(), playerCamera->Forward(), Vec3::Up());
    audio->SetOccluders(LayerBit(0) | LayerBit(kDoorLayer));
  }
  const bool usable = RayCast();
  if (crosshair) crosshair->color.a = usable ? crosshairBright : crosshairDim;
  // The sign tells what the enemy's sight goes by: hidden in a hiding place, and not revived out
  // of it since.
  const bool hidden = hidden_ && Object().CompareTag("Untagged");
  if (hiddenSign && hiddenSign->ActiveSelf() != hidden) hiddenSign->SetActive(hidden);
}

bool PlayerHandler::RayCast() {
  UIManager* ui = UIManager::instance();
  GameManager* game = GameManager::instance();
  Physics* physics = Engine().physics;
  if (!playerCamera || !physics || !ui) return false;
  const bool found = physics->Raycast(playerCamera->Position(), playerCamera->Forward(),
                                      rayCastDistance, detectionLayerMask, hit);
  if (!found || !hit.object) {
    hit = {};
    SetActiveIfSet(ui->pickUpHand_BTN, false);
    SetActiveIfSet(ui->performTask_BTN, false);
    SetActiveIfSet(ui->doorOpenClose_BTN, false);
    interactableObjects = nullptr;
    secondaryItem = nullptr;
    if (ui->hintText) ui->hintText->text = "";
    return false;
  }
  SceneObject& seen = *hit.object;
  const int layer = seen.Layer();
  const bool usable = (layer == kPickUpLayer && !haveItem) || layer == kDoorLayer ||
                      (layer == kTaskLayer && AnyCarryFlag());
  if (layer == kPickUpLayer) {
    if (!haveItem) {
      currentObjectInHand = &seen;
      SetActiveIfSet(ui->pickUpHand_BTN, true);
    }
  } else if (layer == kDoorLayer) {
    // The door in view is the one the button works, even when the view came straight from
    // another door (a quick turn across a corridor, the other leaf of a double door).
    secondaryItem = &seen;
    SetActiveIfSet(ui->doorOpenClose_BTN, true);
  } else if (layer == kTaskLayer) {
    if (AnyCarryFlag()) {
      secondaryItem = &seen;
      if (game) game->secondaryInterctableObject = seen.GetComponent<InteractableObjects>();
      SetActiveIfSet(ui->performTask_BTN, true);
    }
  } else if (layer == kCrouchLayer) {
    Crouch();
  } else {
    SetActiveIfSet(ui->pickUpHand_BTN, false);
    SetActiveIfSet(ui->performTask_BTN, false);
    SetActiveIfSet(ui->doorOpenClose_BTN, false);
    secondaryItem = nullptr;
    if (game) game->secondaryInterctableObject = nullptr;
    if (playerCamera->Forward().y >= kLookingDown) Stand();
  }
  if (layer != kPickUpLayer) SetActiveIfSet(ui->pickUpHand_BTN, false);
  if (auto* marker = seen.GetComponent<InteractableObjects>()) {
    interactableObjects = marker;
    marker->ShowHint();
    return usable;
  }
  interactableObjects = nullptr;
  if (ui->hintText) ui->hintText->text = "";
  return usable;
}

void PlayerHandler::Crouch() {
  if (!playerCapsuleCollider || playerCapsuleCollider->Height() != kStandingHeight) return;
  playerCapsuleCollider->SetHeight(kCrouchingHeight);
  Object().SetPosition(Object().Position() - Vec3{0, (kStandingHeight - kCrouchingHeight) / 2, 0});
  if (!rigidbodyFirstPersonController) return;
  rigidbodyFirstPersonController->forwardSpeed = crouchSpeed;
  rigidbodyFirstPersonController->jumpForce = 0;
  Engine().log->Write("Crouching");
}

void PlayerHandler::Stand() {
  if (!playerCapsuleCollider || playerCapsuleCollider->Height() != kCrouchingHeight) return;
  if (!RoomToStand()) return;
  playerCapsuleCollider->SetHeight(kStandingHeight);
  Object().SetPosition(Object().Position() + Vec3{0, (kStandingHeight - kCrouchingHeight) / 2, 0});
  if (!rigidbodyFirstPersonController) return;
  rigidbodyFirstPersonController->forwardSpeed = standSpeed;
  rigidbodyFirstPersonController->jumpForce = standJumpForce;
  Engine().log->Write("Standing");
}

// Whether the standing body fits above the crouching one: rays up from its middle and around its
// rim to where the standing head would be find nothing solid.
bool PlayerHandler::RoomToStand() const {
  Physics* physics = Engine().physics;
  if (!physics) return true;
  const SceneObject& body = Object();
  const Vec3 middle = body.Position() + body.Rotation() * playerCapsuleCollider->center;
  const float reach = kStandingHeight - kCrouchingHeight / 2 + 0.05f;
  const float rim = playerCapsuleCollider->radius * 0.7f;
  const std::uint32_t solid = ~(1u << static_cast<unsigned>(body.Layer()));
  for (const Vec3& side :
       {Vec3{}, Vec3{rim, 0, 0}, Vec3{-rim, 0, 0}, Vec3{0, 0, rim}, Vec3{0, 0, -rim}}) {
    RaycastHit above;
    if (physics->Raycast(middle + side, Vec3::Up(), reach, solid, above)) return false;
  }
  return true;
}

void PlayerHandler::SetPeekCameraPortraitPosition() {
  if (!playerCamera) return;
  auto* camera = playerCamera->GetComponent<Camera>();
  if (!camera) return;
  const float aspect = camera->Aspect();
  Engine().log->Write(FormatFloat(aspect));
  const Vec3* chosen = nullptr;
  if (aspect >= 1.3f && aspect < 1.5f)
    chosen = &position_1;
  else if (aspect >= 1.5f && aspect < 2.0f)
    chosen = &position_2;
  else if (aspect >= 2.0f)
    chosen = &position_3;
  if (!chosen) return;
  if (SceneObject* peek = playerCamera->Child(0)) peek->SetLocalPosition(*chosen);
}

void PlayerHandler::OnTriggerEnter(SceneObject& other) {
  EnemyController* enemy = EnemyController::instance();
  if (!enemy) return;
  const std::string& tag = other.Tag();
  if (tag.size() != 1 || tag[0] < '1' || tag[0] > '8') return;
  const std::size_t set = static_cast<std::size_t>(tag[0] - '1');
  if (set < enemy->patrolPoints.size()) enemy->currentPatrolPoints = &enemy->patrolPoints[set];
}

void PlayerHandler::OnTriggerStay(SceneObject& other) {
  if (!other.CompareTag("HiddenTrigger")) return;
  auto* hiding = other.GetComponent<HiddenTrigger>();
  if (!hiding || !hiding->doorController) return;
  // Shut in, the player is hidden; a door opened from inside keeps them hidden until they step
  // out of the volume.
  if (hiding->doorController->isOpen) return;
  hidden_ = true;
  Object().SetTag("Untagged");
}

void PlayerHandler::OnTriggerExit(SceneObject& other) {
  if (!other.CompareTag("HiddenTrigger")) return;
  hidden_ = false;
  Object().SetTag("Player");
}

}  // namespace lh
