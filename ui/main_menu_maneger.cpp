/*
 * Answers the main menu's buttons, leaning on the menu controller for the panel switch, the click
 * sound and the more-games link. The handlers look that controller up at each press and do nothing
 * while none is registered.
 */
#include "ui/main_menu_maneger.h"

#include "ui/shared_content_handler.h"

namespace lh {

void MainMenuManeger::Start() {
  SingleInstance<MainMenuManeger>::Register(*this);
}

void MainMenuManeger::Play() {
  if (SharedContentHandler* menu = SharedContentHandler::instance())
    menu->Go_To_LevelSelection_From_MainMenu();
}

void MainMenuManeger::RateUs() {
  SharedContentHandler* menu = SharedContentHandler::instance();
  // The click source is a precondition as well: without it the store page is not opened.
  if (!menu || !menu->buttonAudioSource) return;
  menu->buttonAudioSource->Play();
  Engine().application->OpenURL("https://" + storeHost + "/store/apps/details?id=" +
                                Engine().application->PackageIdentifier());
}

void MainMenuManeger::MoreGamesLink() {
  SharedContentHandler* menu = SharedContentHandler::instance();
  if (!menu || !menu->buttonAudioSource) return;
  menu->buttonAudioSource->Play();
  Engine().application->OpenURL(menu->moreGamesLink);
}

void MainMenuManeger::Exit() {
  SharedContentHandler* menu = SharedContentHandler::instance();
  if (!menu || !menu->buttonAudioSource) return;
  menu->buttonAudioSource->Play();
  Engine().application->Quit();
}

}  // namespace lh
