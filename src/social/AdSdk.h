#pragma once
// The three advert SDKs the game talks to (interstitials, rewarded videos, offerwall), as
// interfaces, and the world service that hands out the installed ones. The game ships with
// in-game stand-ins (TestAdSdk.h); tests install scripted ones (ScriptedAdSdk.h).

#include <functional>
#include <memory>
#include <string>

#include "platform/scene/Event.h"
#include "platform/scene/World.h"

namespace dm {

// What an advert request carries; the stand-ins need nothing from it.
struct AdRequest {
    static AdRequest Default() { return {}; }
};

// A full-screen advert for one advert unit: loaded on request, shown on request, and closed by the
// player, which raises OnAdClosed.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual bool IsLoaded() const = 0;
    // Shows the advert if it has loaded; nothing otherwise.
    virtual void Show() = 0;
    // Lets go of the advert; a destroyed advert never shows and never raises its event again.
    virtual void Destroy() = 0;
    virtual const std::string& adUnitId() const = 0;

    Event<> OnAdClosed;
};

class InterstitialSdk {
public:
    virtual ~InterstitialSdk() = default;
    virtual std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) = 0;
};

// How a rewarded video ended, as the video SDK reports it.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class RewardedVideoSdk {
public:
    virtual ~RewardedVideoSdk() = default;
    virtual bool isSupported() const = 0;
    virtual void Initialize(const std::string& gameId) = 0;
    // A video ready in the default placement.
    virtual bool IsReady() const = 0;
    virtual void Show(const std::string& zoneId, const ShowOptions& options) = 0;
};

class OfferwallPlacement {
public:
    virtual ~OfferwallPlacement() = default;
    virtual const std::string& placementName() const = 0;
    virtual void ContentRequest() = 0;
};

class OfferwallSdk {
public:
    virtual ~OfferwallSdk() = default;
    virtual std::shared_ptr<OfferwallPlacement> CreatePlacement(const std::string& name) = 0;
};

// The world's advert SDKs; the in-game stand-ins until others are installed.
class AdSdks final : public WorldService {
public:
    explicit AdSdks(World& w);
    ~AdSdks() override;

    InterstitialSdk& interstitials() { return *interstitials_; }
    RewardedVideoSdk& videos() { return *videos_; }
    OfferwallSdk& offerwall() { return *offerwall_; }

    // Install before the advertising controller is created; it asks once, when it starts.
    void SetInterstitialSdk(std::unique_ptr<InterstitialSdk> sdk);
    void SetRewardedVideoSdk(std::unique_ptr<RewardedVideoSdk> sdk);
    void SetOfferwallSdk(std::unique_ptr<OfferwallSdk> sdk);

private:
    std::unique_ptr<InterstitialSdk> interstitials_;
    std::unique_ptr<RewardedVideoSdk> videos_;
    std::unique_ptr<OfferwallSdk> offerwall_;
};

}  // namespace dm
