#include "level/interactable_objects.h"

#include <iterator>

#include "puzzle/door_controller.h"
#include "ui/ui_manager.h"

namespace lh {
namespace {

// Every kind has a number of its own: a row added to the record with a number already taken
// does not build.
#define LH_ITEM_KINDS(Item, Kind, KindValue, Target, TargetValue, ...) KindValue, TargetValue,
#define LH_OTHER_KIND(Kind, KindValue) KindValue,
constexpr int kKindNumbers[] = {LH_CARRIED_ITEMS(LH_ITEM_KINDS)
                                    LH_OTHER_OBJECT_KINDS(LH_OTHER_KIND)};
#undef LH_ITEM_KINDS
#undef LH_OTHER_KIND

constexpr bool Distinct(const int (&numbers)[std::size(kKindNumbers)]) {
  for (std::size_t i = 0; i < std::size(numbers); ++i)
    for (std::size_t j = i + 1; j < std::size(numbers); ++j)
      if (numbers[i] == numbers[j]) return false;
  return true;
}
static_assert(Distinct(kKindNumbers), "two kinds of object share a number");

}  // namespace

void InteractableObjects::Awake() {
  if (auto* door = GetComponent<DoorController>()) doorController = door;
}

void InteractableObjects::ShowHint() {
  if (hint.empty()) return;
  if (doorController && !doorController->isLocked) return;
  UIManager* ui = UIManager::instance();
  if (ui && ui->hintText) ui->hintText->text = hint;
}

}  // namespace lh
