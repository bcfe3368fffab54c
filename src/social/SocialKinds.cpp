#include "social/SocialKinds.h"

#include "platform/content/ContentRegistry.h"
#include "social/AdsControl.h"

namespace dm {

void RegisterSocialKinds() {
    Kind<AdsControl>()
        .Field("InterstitialID_Android", &AdsControl::InterstitialID_Android)
        .Field("VideoGameID_Android", &AdsControl::VideoGameID_Android)
        .Field("VideoZoneID", &AdsControl::VideoZoneID)
        .Op("showAds", &AdsControl::showAds)
        .Op("ShowBannerAds", &AdsControl::ShowBannerAds)
        .Op("HideBannerAds", &AdsControl::HideBannerAds)
        .Op("ShowRewardVideo", &AdsControl::ShowRewardVideo);
}

}  // namespace dm
