/*
 * Start launches a routine that waits, then loads the MainMenu scene by name.
 */
#include "ui/splash_manager.h"

namespace lh {

void SplashManager::Start() {
  StartRoutine(LoadMainMenu(), "LoadMainMenu");
}

TimedRoutine SplashManager::LoadMainMenu() {
  co_await WaitForSeconds{4};
  Engine().scenes->LoadScene("MainMenu");
}

}  // namespace lh
