#pragma once
// Simulated advertising networks: every ad path of the game runs for real without the networks'
// SDKs. How each network behaves is set per run (content/settings/ads.json, then `run --ads FILE`):
// a load fills after a delay or fails with an error text; a shown ad covers the screen for a while
// (the ad panel, which a desktop front end draws) and then closes; the Audience Network ads report
// their impression and, if set, a click; an AdMob ad, if set, takes the player out of the game
// ("leaving the application"); the Vantor service reports its placements ready or not and a show
// result.
//
// Each kind can also be given a list of outcomes, one per request in order ("the first video
// fails, the next fills"): a load request of AdMob or Audience Network takes the next one (for
// the load and the show that follows it), a show of the Vantor service the next result. Once the
// list is used up, the kind's own switches answer.
//
// Delays are real seconds (an ad does not follow the game's time scale). Callbacks are queued and
// delivered during the engine's per-frame step of a later frame than the one that caused them.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "platform/ads.h"
#include "platform/object_ref.h"

namespace lh {

// One kind of ad at one network.
struct AdBehaviour {
  bool fill = true;
  double loadSeconds = 1;
  std::string error = "No fill";
  double showSeconds = 3;
  bool impression = true;  // Audience Network: reports its impression once shown
  bool click = false;      // Audience Network: the player clicks the ad
  bool leave = false;      // AdMob: the player leaves the application from the shown ad
  // One per load request, in order: "fill", "no fill", and for Audience Network "no impression"
  // and "click", for AdMob "leave".
  std::vector<std::string> outcomes;
};

struct VantorBehaviour {
  bool interstitialReady = true;  // placement "init"
  bool rewardedReady = true;      // the default placement
  double readySeconds = 1;        // after start-up, and after each show closes
  int result = static_cast<int>(ShowResult::kFinished);
  double showSeconds = 3;
  std::vector<int> results;  // one per show, in order; then `result`
};

struct AdSettings {
  // Built-in defaults; content/settings/ads.json holds the game's own.
  AdIdentifiers identifiers{"1739542",
                            "ca-app-pub-6148027359184620~4920836157",
                            "ca-app-pub-6148027359184620/7305918264",
                            "ca-app-pub-6148027359184620/2851740396",
                            "602381749156023_602384915720648",
                            "602381749156023_602385177346290"};
  AdBehaviour admob;
  AdBehaviour audienceInterstitial;
  AdBehaviour audienceRewardedVideo;
  VantorBehaviour vantor;
};

// Reads settings from JSON text over `settings`: only the members present change. False, with
// "where: why" in `error`, on bad input (unknown keys, wrong types, identifiers of the wrong form).
bool ParseAdSettings(const std::string& text, const std::string& where, AdSettings& settings,
                     std::string& error);
bool LoadAdSettings(const std::filesystem::path& file, AdSettings& settings, std::string& error);

// What covers the screen while an ad shows.
struct AdPanel {
  bool open = false;
  std::string network;  // "AdMob", "Audience Network", "Vantor"
  std::string kind;     // "interstitial", "rewarded video", or the Vantor placement
  double closesAt = 0;  // real seconds
};

class SimulatedAdNetworks final : public System, public AdNetworks {
 public:
  SimulatedAdNetworks(const Clock& clock, AdSettings settings = {});
  ~SimulatedAdNetworks() override;

  // The runtime's simulation; null when the installed ad service is not one.
  static SimulatedAdNetworks* Of(const Services& services);

  // New settings; each kind's list of outcomes starts again with its first.
  void Configure(AdSettings settings);
  const AdSettings& Settings() const { return settings_; }
  const AdPanel& Panel() const { return panel_; }
  // Starts of each network's SDK so far (a real SDK starts once per process; the count shows
  // how often the game asked).
  int AdMobStarts() const { return adMobStarts_; }
  int AudienceStarts() const { return audienceStarts_; }
  int VantorStarts() const { return vantorStarts_; }
  // Loads asked of each kind of ad so far.
  int AudienceInterstitialLoads() const { return audienceInterstitialLoads_; }
  int AudienceRewardedLoads() const { return audienceRewardedLoads_; }
  int AdMobLoads() const { return adMobLoads_; }

  // AdNetworks
  AdMob& Admob() override;
  AudienceNetwork& Audience() override;
  VantorAds& Vantor() override;
  const AdIdentifiers& Identifiers() const override { return settings_.identifiers; }

  void FrameStep() override;
  // A shown ad covers the game: its clock stands still until the ad closes.
  bool HoldsGameTime() const override { return panel_.open; }

  // Engine-private parts of the simulation.
  struct Impl;
  enum class Network { kAdMob, kAudience, kVantor };
  enum class LoadKind { kAdMob, kAudienceInterstitial, kAudienceRewarded };
  void CountStart(Network n);
  // Counts a load of kind `k` and says how it goes: the kind's behaviour with the next of its
  // outcomes applied.
  AdBehaviour NextLoad(LoadKind k);
  // The result of the next Vantor show.
  int NextVantorResult();
  // Queues `fire` for a later frame, `delay` real seconds from now; with `needsOwner` it is
  // dropped once `owner` is gone. `keep` (the ad handle) stays alive until then.
  void Post(double delay, std::shared_ptr<const void> keep, Ref<SceneObject> owner, bool needsOwner,
            std::function<void()> fire);
  void OpenPanel(std::string network, std::string kind, double seconds);
  double Now() const { return clock_.RealTime(); }

 private:
  struct Event {
    double due = 0;
    std::int64_t postedFrame = 0;
    std::uint64_t order = 0;
    std::shared_ptr<const void> keep;
    Ref<SceneObject> owner;
    bool needsOwner = false;
    std::function<void()> fire;
  };

  const Clock& clock_;
  AdSettings settings_;
  AdPanel panel_;
  std::vector<Event> events_;
  std::uint64_t nextOrder_ = 0;
  std::unique_ptr<Impl> impl_;
  int adMobStarts_ = 0, audienceStarts_ = 0, vantorStarts_ = 0;
  int audienceInterstitialLoads_ = 0, audienceRewardedLoads_ = 0, adMobLoads_ = 0;
  std::size_t outcomeAt_[3] = {};  // the next outcome of each load kind
  std::size_t vantorShows_ = 0;
};

void InstallAdNetworks(Runtime& runtime);

}  // namespace lh
