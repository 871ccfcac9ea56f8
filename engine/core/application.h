#pragma once
// Application services: quitting, opening an address, what platform this is.

#include <deque>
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
  // The last addresses opened, oldest first: at most kKeptAddresses of them (a long run opens many,
  // and only the latest are of use to anyone), and how many were opened in all.
  static constexpr std::size_t kKeptAddresses = 16;
  std::vector<std::string> OpenedAddresses() const { return {opened_.begin(), opened_.end()}; }
  std::size_t OpenedCount() const { return openedCount_; }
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
  std::deque<std::string> opened_;
  std::size_t openedCount_ = 0;
  std::vector<int> children_;
};

}  // namespace lh
