#pragma once
// The game's one advertising controller: made with the front end, kept for the whole run, it keeps
// one interstitial loaded or loading at all times and shows it when the game is paused and when a
// mission ends. The advert ids are settings of the build, given in the scene data.

#include <memory>
#include <string>

#include "platform/scene/Object.h"
#include "social/AdSdk.h"

namespace dm {

class AdsControl : public Behaviour {
    DM_KIND(AdsControl)
public:
    static constexpr const char* kOfferwallPlacementName = "offerwall_unit";
    static constexpr int kRewardedVideoCash = 10000;

    // The registered controller of the current world; none before "Home" has made it.
    static AdsControl* Instance();

    // A copy starts with the settings only; it prepares its own adverts when it starts.
    Runtime<ShowOptions> options;
    Runtime<std::shared_ptr<InterstitialAd>> interstitial;
    Runtime<std::shared_ptr<OfferwallPlacement>> offerwallPlacement;
    std::string InterstitialID_Android;
    std::string VideoGameID_Android;
    std::string VideoZoneID;

    void showAds();
    void ShowBannerAds() {}  // the game shows no banners
    void HideBannerAds() {}

    // The free-rewards tab's video: shown when one is ready, else the offerwall is asked for content.
    void ShowRewardVideo();

    static void Describe(auto& kind) {
        kind.Field("InterstitialID_Android", &AdsControl::InterstitialID_Android)
            .Field("VideoGameID_Android", &AdsControl::VideoGameID_Android)
            .Field("VideoZoneID", &AdsControl::VideoZoneID)
            .Op("showAds", &AdsControl::showAds)
            .Op("ShowBannerAds", &AdsControl::ShowBannerAds)
            .Op("HideBannerAds", &AdsControl::HideBannerAds)
            .Op("ShowRewardVideo", &AdsControl::ShowRewardVideo);
    }
    bool GetRewardAvailable() const { return false; }
    // The video SDK's answer: a video watched to the end pays its cash, once, and the cash display
    // shows it at once.
    void HandleShowResult(ShowResult result);

    void Awake() override;
    void OnDestroy() override;

private:
    void RequestInterstitial();
    void HandleInterstitialClosed();
    void ReleaseInterstitial();

    static inline Ref<AdsControl> _instance;
    bool videoShown_ = false;  // a video is up and its answer not yet paid
};

}  // namespace dm
