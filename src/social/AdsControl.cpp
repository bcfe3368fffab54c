/*
 * Runs the adverts through one registered controller. An interstitial is requested at start, shown
 * by showAds, and swapped for a new one when its closing event arrives. Rewarded videos are shown
 * with the stored options, whose callback leads to HandleShowResult; videoShown_ links the two and
 * decides whether an answer still counts.
 */
#include "social/AdsControl.h"

#include "core/GameData.h"
#include "economy/PurchaseMenu.h"
#include "platform/scene/SingleInstance.h"
#include "platform/scene/World.h"

namespace dm {

AdsControl* AdsControl::Instance() {
    AdsControl* a = _instance.get();
    // The registration is static and outlives a world, so a controller from another world counts
    // as none.
    return a && &a->world() == World::Current() ? a : nullptr;
}

void AdsControl::Awake() {
    // A later copy stops here, before it requests an advert or initializes the video SDK.
    if (!KeepFirstInstance(*this, _instance)) return;
    RequestInterstitial();

    AdSdks& sdks = world().Service<AdSdks>();
    if (sdks.videos().isSupported()) sdks.videos().Initialize(VideoGameID_Android);
    Ref<AdsControl> self = this;
    options.resultCallback = [self](ShowResult r) {
        if (AdsControl* a = self.get()) a->HandleShowResult(r);
    };
    if (!offerwallPlacement) offerwallPlacement = sdks.offerwall().CreatePlacement(kOfferwallPlacementName);
}

void AdsControl::OnDestroy() {
    // Does nothing for a copy turned away in Awake, which never requested an advert.
    ReleaseInterstitial();
}

void AdsControl::RequestInterstitial() {
    interstitial = world().Service<AdSdks>().interstitials().CreateInterstitial(InterstitialID_Android);
    if (!interstitial) return;
    interstitial->OnAdClosed.Subscribe(this, &AdsControl::HandleInterstitialClosed);
    interstitial->LoadAd(AdRequest::Default());
}

void AdsControl::ReleaseInterstitial() {
    if (!interstitial) return;
    interstitial->OnAdClosed.Unsubscribe(this, &AdsControl::HandleInterstitialClosed);
    interstitial->Destroy();
    interstitial.reset();
}

void AdsControl::HandleInterstitialClosed() {
    // The next pause gets a fresh advert, already loading.
    ReleaseInterstitial();
    RequestInterstitial();
}

void AdsControl::showAds() {
    if (interstitial) interstitial->Show();
}

void AdsControl::ShowRewardVideo() {
    AdSdks& sdks = world().Service<AdSdks>();
    if (sdks.videos().IsReady()) {
        // Set before Show, so that a result reported from inside that call is still accepted.
        videoShown_ = true;
        sdks.videos().Show(VideoZoneID, options);
    } else if (offerwallPlacement) {
        offerwallPlacement->ContentRequest();
    }
}

void AdsControl::HandleShowResult(ShowResult result) {
    // One answer per video shown: a second "finished" for the same video pays nothing.
    if (!videoShown_) return;
    videoShown_ = false;
    if (result != ShowResult::Finished) return;
    GameData::AddCash(kRewardedVideoCash);
    if (PurchaseMenu* menu = world().FindObjectOfType<PurchaseMenu>()) menu->UpdateCash();
}

}  // namespace dm
