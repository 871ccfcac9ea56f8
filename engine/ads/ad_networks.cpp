/*
 * Simulates three ad services on the game's clock, so that loads, shows and their callbacks play
 * out with set delays and outcomes. The handles and networks draw the next outcome from
 * SimulatedAdNetworks, then queue their callbacks through Post; FrameStep later takes out what is
 * due and runs it, so no callback runs inside the call that asked for it. Shows also open one
 * shared panel, which FrameStep closes. The settings come from JSON text: ParseAdSettings checks
 * it with Reader and hands over the result only when the whole text is accepted.
 */
#include "engine/ads/ad_networks.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/json_text.h"
#include "engine/core/text_file.h"

namespace lh {
namespace {

using Json = nlohmann::json;

// Calls a copy of the callback: the call may replace or drop the handle that holds it.
template <class F, class... Args>
void Call(const F& callback, Args&&... args) {
  if (!callback) return;
  const F copy = callback;
  copy(std::forward<Args>(args)...);
}

// What every simulated ad handle has: its networks, the object it is attached to (Audience
// Network's handles need one; AdMob's has none), whether an ad is loaded, and the calls it posts,
// which are dropped once the handle (or its object) is gone.
template <class Self>
class SimHandle : public std::enable_shared_from_this<Self> {
 protected:
  SimHandle(SimulatedAdNetworks& sim, bool needsOwner) : sim_(sim), needsOwner_(needsOwner) {}

  // `call` `seconds` from now.
  template <class F>
  void At(double seconds, F call) {
    // shared_from_this needs the handle to be owned by a shared_ptr, which is why the Create
    // methods use make_shared. The pointer is handed over with the event because the queued calls
    // capture a bare `this`. The owner is passed as it stands now, so attaching another object
    // later does not affect calls already queued.
    sim_.Post(seconds, this->shared_from_this(), owner_, needsOwner_, std::move(call));
  }
  // Fills (or fails) a load after its delay: a fill marks the ad loaded (with how its show goes)
  // and then reports `loaded`; a failure reports the error to `failed`.
  template <class Loaded, class Failed>
  void Load(SimulatedAdNetworks::LoadKind kind, Loaded loaded, Failed failed) {
    // The outcome is drawn when the load is asked for, not when it ends, so the order of the
    // LoadAd calls decides which handle gets which outcome.
    const AdBehaviour b = sim_.NextLoad(kind);
    if (b.fill)
      At(b.loadSeconds, [this, loaded, b] {
        // Marked loaded before the report, so the callback can already call Show and find the ad.
        loaded_ = true;
        shown_ = b;
        loaded();
      });
    else
      At(b.loadSeconds, [failed, error = b.error] { failed(error); });
  }
  // Takes the loaded ad and covers the screen with it: how the show goes, or nothing when no ad
  // is loaded.
  std::optional<AdBehaviour> Open(const char* network, const char* kind) {
    if (!loaded_) return std::nullopt;
    // One fill pays for one show: a second Show before another fill finds nothing.
    loaded_ = false;
    sim_.OpenPanel(network, kind, shown_.showSeconds);
    return shown_;
  }
  bool Loaded() const { return loaded_; }

  SimulatedAdNetworks& sim_;
  Ref<SceneObject> owner_;

 private:
  const bool needsOwner_;
  bool loaded_ = false;
  AdBehaviour shown_;
};

class SimAdMobInterstitial final : public AdMobInterstitial,
                                   public SimHandle<SimAdMobInterstitial> {
 public:
  explicit SimAdMobInterstitial(SimulatedAdNetworks& sim) : SimHandle(sim, false) {}

  void LoadAd(const AdRequest& /*request*/) override {
    Load(
        SimulatedAdNetworks::LoadKind::kAdMob, [this] { Call(OnAdLoaded); },
        [this](const std::string& e) { Call(OnAdFailedToLoad, e); });
  }
  bool IsLoaded() const override { return Loaded(); }
  // With nothing loaded, Show does nothing and no callback follows. Otherwise the calls are spread
  // over the show: with showSeconds at 4, opening is due at once, leaving (if set) after 2 seconds
  // and closing after 4.
  void Show() override {
    const auto b = Open("AdMob", "interstitial");
    if (!b) return;
    At(0, [this] { Call(OnAdOpening); });
    if (b->leave) At(b->showSeconds / 2, [this] { Call(OnAdLeavingApplication); });
    At(b->showSeconds, [this] { Call(OnAdClosed); });
  }
};

class SimAudienceInterstitial final : public AudienceInterstitialAd,
                                      public SimHandle<SimAudienceInterstitial> {
 public:
  explicit SimAudienceInterstitial(SimulatedAdNetworks& sim) : SimHandle(sim, true) {}

  // Must come before LoadAd and Show: a call queued without an owner is dropped by FrameStep, so
  // the load would never be marked filled and neither callback would come.
  void AttachTo(SceneObject& owner) override { owner_ = Ref<SceneObject>(owner); }
  void LoadAd() override {
    Load(
        SimulatedAdNetworks::LoadKind::kAudienceInterstitial,
        [this] { Call(InterstitialAdDidLoad); },
        [this](const std::string& e) { Call(InterstitialAdDidFailWithError, e); });
  }
  bool Show() override {
    const auto b = Open("Audience Network", "interstitial");
    if (!b) return false;
    if (b->impression) At(0, [this] { Call(InterstitialAdWillLogImpression); });
    if (b->click) At(b->showSeconds / 2, [this] { Call(InterstitialAdDidClick); });
    At(b->showSeconds, [this] { Call(InterstitialAdDidClose); });
    return true;
  }
};

class SimAudienceRewardedVideo final : public AudienceRewardedVideoAd,
                                       public SimHandle<SimAudienceRewardedVideo> {
 public:
  explicit SimAudienceRewardedVideo(SimulatedAdNetworks& sim) : SimHandle(sim, true) {}

  void AttachTo(SceneObject& owner) override { owner_ = Ref<SceneObject>(owner); }
  void LoadAd() override {
    Load(
        SimulatedAdNetworks::LoadKind::kAudienceRewarded, [this] { Call(RewardedVideoAdDidLoad); },
        [this](const std::string& e) { Call(RewardedVideoAdDidFailWithError, e); });
  }
  bool Show() override {
    const auto b = Open("Audience Network", "rewarded video");
    if (!b) return false;
    if (b->impression) At(0, [this] { Call(RewardedVideoAdWillLogImpression); });
    if (b->click) At(b->showSeconds / 2, [this] { Call(RewardedVideoAdDidClick); });
    // Completion and closing share one event, so completion comes first and no frame passes
    // between them.
    At(b->showSeconds, [this] {
      Call(RewardedVideoAdComplete);
      Call(RewardedVideoAdDidClose);
    });
    return true;
  }
};

class SimAdMob final : public AdMob {
 public:
  explicit SimAdMob(SimulatedAdNetworks& sim) : sim_(sim) {}
  void Initialize(std::function<void()> onComplete) override {
    sim_.CountStart(SimulatedAdNetworks::Network::kAdMob);
    sim_.Post(0, nullptr, {}, false, [onComplete = std::move(onComplete)] { Call(onComplete); });
  }
  std::shared_ptr<AdMobInterstitial> CreateInterstitial(std::string_view /*adUnitId*/) override {
    return std::make_shared<SimAdMobInterstitial>(sim_);
  }

 private:
  SimulatedAdNetworks& sim_;
};

class SimAudience final : public AudienceNetwork {
 public:
  explicit SimAudience(SimulatedAdNetworks& sim) : sim_(sim) {}
  void Initialize() override { sim_.CountStart(SimulatedAdNetworks::Network::kAudience); }
  std::shared_ptr<AudienceInterstitialAd> CreateInterstitial(std::string_view) override {
    return std::make_shared<SimAudienceInterstitial>(sim_);
  }
  std::shared_ptr<AudienceRewardedVideoAd> CreateRewardedVideo(std::string_view,
                                                               std::string_view) override {
    return std::make_shared<SimAudienceRewardedVideo>(sim_);
  }

 private:
  SimulatedAdNetworks& sim_;
};

class SimVantor final : public VantorAds {
 public:
  explicit SimVantor(SimulatedAdNetworks& sim) : sim_(sim) {}
  void Initialize(std::string_view /*gameId*/, bool /*testMode*/) override {
    sim_.CountStart(SimulatedAdNetworks::Network::kVantor);
    const VantorBehaviour& b = sim_.Settings().vantor;
    // The delay is taken from the settings now, but the readiness is read when the event fires, so
    // a Configure in between decides it. The bare `this` needs no keeper: this object belongs to
    // the simulation that runs the queue.
    sim_.Post(b.readySeconds, nullptr, {}, false, [this] {
      initReady_ = sim_.Settings().vantor.interstitialReady;
      rewardedReady_ = sim_.Settings().vantor.rewardedReady;
    });
  }
  // Two placements are known, "init" and "rewardedVideo", and a nameless one counts as the second.
  // Another name is never ready, so Show answers it with kFailed.
  bool IsReady(std::string_view placement) const override {
    if (placement == "init") return initReady_;
    if (placement.empty() || placement == "rewardedVideo") return rewardedReady_;
    return false;
  }
  void Show(std::string_view placement, std::function<void(ShowResult)> onResult) override {
    const VantorBehaviour& b = sim_.Settings().vantor;
    // A show that is not ready takes no entry from the results list and opens no panel; it reports
    // kFailed from a later frame.
    if (!IsReady(placement)) {
      sim_.Post(0, nullptr, {}, false, [onResult] { Call(onResult, ShowResult::kFailed); });
      return;
    }
    const bool interstitial = placement == "init";
    (interstitial ? initReady_ : rewardedReady_) = false;
    sim_.OpenPanel("Vantor", placement.empty() ? "rewardedVideo" : std::string(placement),
                   b.showSeconds);
    sim_.Post(b.showSeconds, nullptr, {}, false, [onResult, result = sim_.NextVantorResult()] {
      Call(onResult, static_cast<ShowResult>(result));
    });
    // Ready again only after the show and another wait: with showSeconds 5 and readySeconds 2, the
    // result is due at 5 and the placement can be shown again at 7, provided the settings of that
    // moment still call it ready.
    sim_.Post(b.showSeconds + b.readySeconds, nullptr, {}, false, [this, interstitial] {
      const VantorBehaviour& now = sim_.Settings().vantor;
      (interstitial ? initReady_ : rewardedReady_) =
          interstitial ? now.interstitialReady : now.rewardedReady;
    });
  }

 private:
  SimulatedAdNetworks& sim_;
  bool initReady_ = false;
  bool rewardedReady_ = false;
};

// --- settings -------------------------------------------------------------------------------

// An ad settings file is a page of identifiers and switches.
constexpr std::size_t kMaxAdSettingsBytes = 1 << 20;
constexpr std::size_t kMaxOutcomes = 10000;

// A count of 0 means any length, but at least one digit is wanted in either case.
bool AllDigits(std::string_view s, std::size_t count = 0) {
  if (s.empty() || (count && s.size() != count)) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "[ca-app-pub-]digits<sep>digits"
bool AdMobForm(std::string_view s, char sep) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  if (s.substr(0, kPrefix.size()) == kPrefix) s.remove_prefix(kPrefix.size());
  // Splits at the first separator; a second one lands in the right half and fails the digit test.
  // With '~' as the separator, "12~34" gives "12" and "34", while "12~" fails on its empty right
  // half.
  const auto at = s.find(sep);
  return at != std::string_view::npos && AllDigits(s.substr(0, at)) && AllDigits(s.substr(at + 1));
}

bool AudienceForm(std::string_view s) {
  const auto at = s.find('_');
  return at != std::string_view::npos && AllDigits(s.substr(0, at), 15) &&
         AllDigits(s.substr(at + 1), 15);
}

// Reads parsed JSON into settings. Apart from Result, the methods return false at the first wrong
// value and leave the message in `error`, so calls can be chained with &&. An absent key counts as
// success and leaves its target as it was, which lets a short file change just what it names.
struct Reader {
  const std::string& where;
  std::string& error;

  bool Fail(const std::string& path, const std::string& why) {
    error = where + ": " + path + ": " + why;
    return false;
  }
  // Comes before the other readers of an object: it makes sure `j` is one, and a misspelt key is
  // reported instead of being passed over.
  bool Keys(const Json& j, const std::string& path, std::initializer_list<std::string_view> keys) {
    if (!j.is_object()) return Fail(path, "wants an object");
    for (const auto& [k, v] : j.items())
      if (std::find(keys.begin(), keys.end(), k) == keys.end())
        return Fail(path, "unknown key \"" + k + "\"");
    return true;
  }
  bool Bool(const Json& j, const std::string& path, const char* key, bool& out) {
    // The test comes first because nlohmann's operator[] on a const object needs the key to be
    // there.
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) return Fail(path + "." + key, "wants true or false");
    out = j[key].get<bool>();
    return true;
  }
  bool Seconds(const Json& j, const std::string& path, const char* key, double& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_number() || j[key].get<double>() < 0 || j[key].get<double>() > 3600)
      return Fail(path + "." + key, "wants a number of seconds from 0 to 3600");
    out = j[key].get<double>();
    return true;
  }
  bool Text(const Json& j, const std::string& path, const char* key, std::string& out) {
    if (!j.contains(key)) return true;
    if (!j[key].is_string()) return Fail(path + "." + key, "wants a text");
    out = j[key].get<std::string>();
    return true;
  }
  // A list of at most kMaxOutcomes entries, each one of `words` (`number` also takes a whole
  // number of 32 bits), read into `out`.
  template <class T>
  bool List(const Json& j, const std::string& path, const char* key,
            const std::vector<std::string_view>& words, std::vector<T>& out,
            const std::function<bool(const Json&, T&)>& entry) {
    if (!j.contains(key)) return true;
    const Json& list = j[key];
    std::string wanted;
    for (const std::string_view w : words)
      wanted += (wanted.empty() ? "\"" : ", \"") + std::string(w) + "\"";
    if (!list.is_array() || list.size() > kMaxOutcomes)
      return Fail(path + "." + key,
                  "wants a list of at most " + std::to_string(kMaxOutcomes) + " of " + wanted);
    // Entries gather in a list of their own, so a bad one leaves `out` as it was; a good list
    // replaces the old one rather than adding to it.
    std::vector<T> read;
    for (std::size_t i = 0; i < list.size(); ++i) {
      T value{};
      if (!entry(list[i], value))
        return Fail(path + "." + key + "[" + std::to_string(i) + "]", "wants one of " + wanted);
      read.push_back(value);
    }
    out = std::move(read);
    return true;
  }
  bool Behaviour(const Json& j, const std::string& path, AdBehaviour& b, bool audience) {
    if (audience
            ? !Keys(j, path,
                    {"fill", "loadSeconds", "error", "showSeconds", "impression", "click",
                     "outcomes"})
            : !Keys(j, path, {"fill", "loadSeconds", "error", "showSeconds", "leave", "outcomes"}))
      return false;
    // The words are kept in a vector of their own: a list written inside the condition would be
    // gone by the time the outcomes are read.
    const std::vector<std::string_view> words =
        audience ? std::vector<std::string_view>{"fill", "no fill", "no impression", "click"}
                 : std::vector<std::string_view>{"fill", "no fill", "leave"};
    // Held as a std::function, not a bare lambda, because List deduces T from this argument too
    // and a lambda would not match.
    const std::function<bool(const Json&, std::string&)> word = [words](const Json& e,
                                                                        std::string& out) {
      if (!e.is_string()) return false;
      out = e.get<std::string>();
      return std::find(words.begin(), words.end(), out) != words.end();
    };
    // A key the chosen kind does not allow was refused by Keys above, so one chain serves both
    // kinds: the foreign switches are absent here and keep their values.
    return Bool(j, path, "fill", b.fill) && Seconds(j, path, "loadSeconds", b.loadSeconds) &&
           Text(j, path, "error", b.error) && Seconds(j, path, "showSeconds", b.showSeconds) &&
           Bool(j, path, "impression", b.impression) && Bool(j, path, "click", b.click) &&
           Bool(j, path, "leave", b.leave) && List(j, path, "outcomes", words, b.outcomes, word);
  }
  // "failed", "skipped", "finished", or any whole number of 32 bits (a service may report values
  // the game does not know).
  static bool Result(const Json& r, int& out) {
    if (r.is_number_integer()) {
      // A non-negative number is compared as unsigned: one above the int64 range would otherwise
      // wrap and might seem to fit. 2147483647 passes, 2147483648 does not, and `out` is then left
      // alone.
      const bool fits = r.is_number_unsigned() ? r.get<std::uint64_t>() <= std::uint64_t{INT32_MAX}
                                               : r.get<std::int64_t>() >= INT32_MIN &&
                                                     r.get<std::int64_t>() <= INT32_MAX;
      if (fits) out = r.get<int>();
      return fits;
    }
    const std::string s = r.is_string() ? r.get<std::string>() : std::string();
    if (s == "failed")
      out = static_cast<int>(ShowResult::kFailed);
    else if (s == "skipped")
      out = static_cast<int>(ShowResult::kSkipped);
    else if (s == "finished")
      out = static_cast<int>(ShowResult::kFinished);
    else
      return false;
    return true;
  }
  bool Vantor(const Json& j, const std::string& path, VantorBehaviour& v) {
    if (!Keys(j, path,
              {"interstitialReady", "rewardedReady", "readySeconds", "result", "results",
               "showSeconds"}))
      return false;
    if (!Bool(j, path, "interstitialReady", v.interstitialReady) ||
        !Bool(j, path, "rewardedReady", v.rewardedReady) ||
        !Seconds(j, path, "readySeconds", v.readySeconds) ||
        !Seconds(j, path, "showSeconds", v.showSeconds))
      return false;
    // "a number" is only wording for the message; Result decides what an entry may be.
    if (!List<int>(j, path, "results", {"failed", "skipped", "finished", "a number"}, v.results,
                   Result))
      return false;
    if (!j.contains("result")) return true;
    const Json& r = j["result"];
    if (r.is_number_integer() && !Result(r, v.result))
      return Fail(path + ".result", "wants a number that fits 32 bits");
    if (!Result(r, v.result))
      return Fail(path + ".result", "wants \"failed\", \"skipped\", \"finished\" or a number");
    return true;
  }
  bool Identifiers(const Json& j, AdIdentifiers& ids) {
    const std::string path = "identifiers";
    if (!Keys(j, path,
              {"vantorPlacementID", "appID", "interstitialADMobID", "rewardedVideoADMobID",
               "interstitialFBID", "rewardedVideoFBID"}))
      return false;
    struct Id {
      const char* key;
      std::string* out;
      bool (*ok)(std::string_view);
      const char* form;
    };
    const Id table[] = {
        {"vantorPlacementID", &ids.vantorPlacementID,
         [](std::string_view s) { return AllDigits(s, 7); }, "seven decimal digits"},
        {"appID", &ids.appID, [](std::string_view s) { return AdMobForm(s, '~'); },
         "a publisher number, \"~\" and an application number"},
        {"interstitialADMobID", &ids.interstitialADMobID,
         [](std::string_view s) { return AdMobForm(s, '/'); },
         "a publisher number, \"/\" and a unit number"},
        {"rewardedVideoADMobID", &ids.rewardedVideoADMobID,
         [](std::string_view s) { return AdMobForm(s, '/'); },
         "a publisher number, \"/\" and a unit number"},
        {"interstitialFBID", &ids.interstitialFBID, AudienceForm,
         "fifteen digits, \"_\" and fifteen digits"},
        {"rewardedVideoFBID", &ids.rewardedVideoFBID, AudienceForm,
         "fifteen digits, \"_\" and fifteen digits"},
    };
    for (const Id& id : table) {
      // Starts from the present value, so the form test also covers an identifier the file leaves
      // out: once "identifiers" is present, the values already held must have the right form too.
      std::string value = *id.out;
      if (!Text(j, path, id.key, value)) return false;
      if (!id.ok(value))
        return Fail(path + "." + id.key,
                    std::string("wants ") + id.form + ", not \"" + value + "\"");
      *id.out = value;
    }
    return true;
  }
};

}  // namespace

bool ParseAdSettings(const std::string& text, const std::string& where, AdSettings& settings,
                     std::string& error) {
  Json j;
  try {
    j = ParseJsonText(text, where);
  } catch (const JsonError& e) {
    error = e.what();
    return false;
  }
  // Works on a copy of the present settings: absent keys keep their values, and a failure part way
  // leaves `settings` untouched.
  AdSettings s = settings;
  Reader r{where, error};
  if (!r.Keys(j, "settings",
              {"identifiers", "admob", "audienceInterstitial", "audienceRewardedVideo", "vantor"}))
    return false;
  if (j.contains("identifiers") && !r.Identifiers(j["identifiers"], s.identifiers)) return false;
  if (j.contains("admob") && !r.Behaviour(j["admob"], "admob", s.admob, false)) return false;
  if (j.contains("audienceInterstitial") &&
      !r.Behaviour(j["audienceInterstitial"], "audienceInterstitial", s.audienceInterstitial, true))
    return false;
  if (j.contains("audienceRewardedVideo") &&
      !r.Behaviour(j["audienceRewardedVideo"], "audienceRewardedVideo", s.audienceRewardedVideo,
                   true))
    return false;
  if (j.contains("vantor") && !r.Vantor(j["vantor"], "vantor", s.vantor)) return false;
  settings = std::move(s);
  return true;
}

bool LoadAdSettings(const std::filesystem::path& file, AdSettings& settings, std::string& error) {
  std::string text, why;
  if (!ReadTextFile(file, kMaxAdSettingsBytes, text, why)) {
    error = "cannot read the ad settings \"" + file.string() + "\": " + why;
    return false;
  }
  return ParseAdSettings(text, file.string(), settings, error);
}

// --- the simulation -------------------------------------------------------------------------

struct SimulatedAdNetworks::Impl {
  explicit Impl(SimulatedAdNetworks& sim) : admob(sim), audience(sim), vantor(sim) {}
  SimAdMob admob;
  SimAudience audience;
  SimVantor vantor;
};

SimulatedAdNetworks::SimulatedAdNetworks(const Clock& clock, AdSettings settings)
    : clock_(clock), settings_(std::move(settings)), impl_(std::make_unique<Impl>(*this)) {}

// Defined here, where Impl is complete, since the unique_ptr has to delete it.
SimulatedAdNetworks::~SimulatedAdNetworks() = default;

// Rewinds the scripted outcomes to their first entry but nothing else: the start and load counts
// go on, queued events and an open panel stay, and an ad already loaded keeps the behaviour it was
// loaded with.
void SimulatedAdNetworks::Configure(AdSettings settings) {
  settings_ = std::move(settings);
  for (std::size_t& at : outcomeAt_) at = 0;
  vantorShows_ = 0;
}

// Null when the services hold no ads or another kind of ad networks, so callers must test it.
SimulatedAdNetworks* SimulatedAdNetworks::Of(const Services& services) {
  return dynamic_cast<SimulatedAdNetworks*>(services.ads);
}

AdMob& SimulatedAdNetworks::Admob() {
  return impl_->admob;
}
AudienceNetwork& SimulatedAdNetworks::Audience() {
  return impl_->audience;
}
VantorAds& SimulatedAdNetworks::Vantor() {
  return impl_->vantor;
}

void SimulatedAdNetworks::CountStart(Network n) {
  ++(n == Network::kAdMob      ? adMobStarts_
     : n == Network::kAudience ? audienceStarts_
                               : vantorStarts_);
}

// Counts the load and gives its behaviour: the scripted outcome while the list lasts, then the
// plain settings. With outcomes "no fill", "fill" and the fill setting true, the first load fails,
// and the second and those after it fill.
AdBehaviour SimulatedAdNetworks::NextLoad(LoadKind k) {
  int& loads = k == LoadKind::kAdMob                  ? adMobLoads_
               : k == LoadKind::kAudienceInterstitial ? audienceInterstitialLoads_
                                                      : audienceRewardedLoads_;
  AdBehaviour b = k == LoadKind::kAdMob                  ? settings_.admob
                  : k == LoadKind::kAudienceInterstitial ? settings_.audienceInterstitial
                                                         : settings_.audienceRewardedVideo;
  ++loads;
  const std::size_t n = outcomeAt_[static_cast<int>(k)]++;
  if (n < b.outcomes.size()) {
    const std::string& o = b.outcomes[n];
    // One word sets all four switches, whatever the settings say: "click" gives a filled ad with
    // an impression, a click and no leaving.
    b.fill = o != "no fill";
    b.impression = o != "no impression";
    b.click = o == "click";
    b.leave = o == "leave";
  }
  b.outcomes.clear();
  return b;
}

// With results 1 and 2 and result 0, shows report 1, 2, 0, 0 and so on. A show refused because it
// was not ready does not count.
int SimulatedAdNetworks::NextVantorResult() {
  const std::size_t n = vantorShows_++;
  const VantorBehaviour& v = settings_.vantor;
  return n < v.results.size() ? v.results[n] : v.result;
}

void SimulatedAdNetworks::Post(double delay, std::shared_ptr<const void> keep,
                               Ref<SceneObject> owner, bool needsOwner,
                               std::function<void()> fire) {
  events_.push_back({Now() + delay, clock_.FrameCount(), nextOrder_++, std::move(keep),
                     std::move(owner), needsOwner, std::move(fire)});
}

// A panel already open never closes sooner for a new show: one due to close at 10 stays until 10
// if another opens at 8 for 1 second, though network and kind now name the newcomer.
void SimulatedAdNetworks::OpenPanel(std::string network, std::string kind, double seconds) {
  const double closes = Now() + seconds;
  panel_.closesAt = panel_.open ? std::max(panel_.closesAt, closes) : closes;
  panel_.open = true;
  panel_.network = std::move(network);
  panel_.kind = std::move(kind);
}

void SimulatedAdNetworks::FrameStep() {
  // The small margin lets an event through when rounding in the sums puts its time a hair past the
  // clock.
  const double now = Now() + 1e-9;
  const std::int64_t frame = clock_.FrameCount();
  // Closed before the callbacks run, so one that opens the next ad gets a fresh panel that is not
  // wiped here.
  if (panel_.open && now >= panel_.closesAt) panel_ = {};
  // Take out what is due first: callbacks queue more, and those wait for a later frame.
  std::vector<Event> due;
  auto keep = std::stable_partition(events_.begin(), events_.end(), [&](const Event& e) {
    return !(e.due <= now && e.postedFrame < frame);
  });
  std::move(keep, events_.end(), std::back_inserter(due));
  events_.erase(keep, events_.end());
  // A long frame can make several events due together: they run by time, and by posting order at
  // equal times, so an opening still comes before its closing.
  std::stable_sort(due.begin(), due.end(), [](const Event& a, const Event& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (Event& e : due) {
    // Tested just before each call, because an earlier callback in this loop may have destroyed
    // the owner. A skipped event is lost, not queued again.
    if (e.needsOwner && (!e.owner || e.owner->IsDestroyPending())) continue;  // gone, or going
    e.fire();
  }
}

// Publishes the simulation as the ad service, which is where Of looks for it.
void InstallAdNetworks(Runtime& runtime) {
  auto& ads = runtime.AddSystem<SimulatedAdNetworks>(runtime.GetClock());
  runtime.MutableServices().ads = &ads;
}

}  // namespace lh
