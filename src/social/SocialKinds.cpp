#include "social/SocialKinds.h"

#include "economy/PurchaseMenu.h"
#include "platform/content/ContentRegistry.h"
#include "social/AdsControl.h"
#include "social/FaceBookManager.h"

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
    Kind<FaceBookManager>()
        .Field("readPermission", &FaceBookManager::readPermission)
        .Field("purchaseMenu", &FaceBookManager::purchaseMenu)
        .Field("androidLinkShare", &FaceBookManager::androidLinkShare)
        .Field("iosLinkShare", &FaceBookManager::iosLinkShare)
        .Field("rateLink", &FaceBookManager::rateLink)
        .Op("InitFB", &FaceBookManager::InitFB)
        .Op("LoginFB", &FaceBookManager::LoginFB)
        .Op("ShareOnFB", &FaceBookManager::ShareOnFB)
        .Op("NativeInviteFriendsFB", &FaceBookManager::NativeInviteFriendsFB)
        .Op("Rate", &FaceBookManager::Rate);
}

}  // namespace dm
