#pragma once
// Application services: quitting, opening an address, what platform this is.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services.h"

namespace lh {

class EngineApplication final : public Application {
 public:
  EngineApplication(Log& log, bool headless, std::string packageId);
  ~EngineApplication() override;

  void Quit() override { quitRequested_ = true; }
  void OpenURL(std::string_view address) override;
  bool IsAndroid() const override { return false; }
  std::string PackageIdentifier() const override { return packageId_; }

  bool QuitRequested() const { return quitRequested_; }
  const std::vector<std::string>& OpenedAddresses() const { return opened_; }
  void SetHeadless(bool headless) { headless_ = headless; }
  // A line the front end keeps on screen for the player: something they would count on is not
  // happening (their progress is not being saved). Empty when there is none.
  void SetNotice(std::string text) { notice_ = std::move(text); }
  const std::string& Notice() const { return notice_; }

 private:
  void ReapChildren();

  Log& log_;
  bool headless_;
  std::string packageId_;
  bool quitRequested_ = false;
  std::string notice_;
  std::vector<std::string> opened_;
  std::vector<int> children_;
};

}  // namespace lh
