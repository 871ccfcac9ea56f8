#pragma once
// The game's single point of contact with its advertising networks. Other components ask it for an
// interstitial at the game's natural breaks through ShowInterstitialFacebook and are never told
// whether one was shown; the level controller asks for a rewarded video through
// ShowVantorRewaredVideoAD and hands it two callbacks for the outcome.

#include <functional>

#include "platform/object_ref.h"
#include "platform/scene_object.h"
#include "platform/single_instance.h"

namespace lh {

class AdNetworkScript : public Component {
 public:
  // A callback bound to one component and one of its methods. It does nothing once that
  // component is gone.
  class RewardGiveToPlayerVantor {
   public:
    RewardGiveToPlayerVantor() = default;
    template <class T>
    RewardGiveToPlayerVantor(T& target, void (T::*method)())
        : target_(&target), call_([t = &target, method] { (t->*method)(); }) {}
    explicit operator bool() const { return target_ && call_; }
    void operator()() const {
      if (*this) call_();
    }

   private:
    Ref<Component> target_;
    std::function<void()> call_;
  };

  static AdNetworkScript* instance() { return SingleInstance<AdNetworkScript>::Get(); }

  RewardGiveToPlayerVantor rewardGive_Delegate;
  RewardGiveToPlayerVantor vantorVideo_FailToLoad_Delegate;

  // Shows an interstitial from the first network that has one ready.
  virtual void ShowInterstitialFacebook();
  // Shows a rewarded video; the outcome comes back through the two callbacks.
  virtual void ShowVantorRewaredVideoAD();

 protected:
  void Start() override;
};

}  // namespace lh
