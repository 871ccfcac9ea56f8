#pragma once
// The main menu's buttons: Play, Rate us, More games, Exit.

#include <string>

#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class MainMenuManeger : public Component {
 public:
  static MainMenuManeger* instance() { return SingleInstance<MainMenuManeger>::Get(); }

  // Host of the store whose app-details page Rate us opens.
  std::string storeHost = "play.google.com";

  void Play();
  void RateUs();
  void MoreGamesLink();
  void Exit();

 protected:
  void Start() override;
};

}  // namespace lh
