/*
 * Lets a test play the advert network and the player. Calls through the interfaces are counted or
 * recorded, and the test then moves things on with FinishLoading, Close and Report, which change
 * the state or run the game's own callbacks. Each advert or placement created is also kept in its
 * SDK's list, where the test can reach it.
 */
#pragma once
// Advert SDKs that do only what a test tells them, and write down what they were asked.

#include <memory>
#include <string>
#include <vector>

#include "social/AdSdk.h"

namespace dm {

class ScriptedInterstitial final : public InterstitialAd {
public:
    explicit ScriptedInterstitial(std::string adUnitId) : unitId(std::move(adUnitId)) {}

    // Loading stays unfinished until the test calls FinishLoading.
    void LoadAd(const AdRequest&) override { ++loads; }
    // Destroy leaves loaded as it was, so both flags count; an answer arriving after Destroy
    // cannot make the advert ready again.
    bool IsLoaded() const override { return loaded && !destroyed; }
    void Show() override {
        // Counted even if nothing appears, so a test can tell a refused request from one never
        // made.
        ++showRequests;
        if (IsLoaded() && !showing) showing = true;
    }
    void Destroy() override {
        destroyed = true;
        // Also makes a later Close return early, so a destroyed advert raises no event.
        showing = false;
    }
    const std::string& adUnitId() const override { return unitId; }

    // The network answered.
    void FinishLoading() {
        if (loads > 0) loaded = true;
    }
    // The player closed the shown advert.
    void Close() {
        if (!showing) return;
        // The state is settled before the event, since a handler may destroy this advert and
        // create the next one. Showing this one again takes another FinishLoading.
        showing = false;
        loaded = false;
        OnAdClosed.Raise();
    }

    std::string unitId;
    int loads = 0;
    int showRequests = 0;
    bool loaded = false;
    bool showing = false;
    bool destroyed = false;
};

class ScriptedInterstitialSdk final : public InterstitialSdk {
public:
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
        // The list holds its own share, which keeps an advert alive while Close raises its event,
        // even if the handler lets go of the game's pointer.
        created.push_back(std::make_shared<ScriptedInterstitial>(adUnitId));
        return created.back();
    }
    std::vector<std::shared_ptr<ScriptedInterstitial>> created;  // oldest first
};

class ScriptedRewardedVideoSdk final : public RewardedVideoSdk {
public:
    bool isSupported() const override { return supported; }
    void Initialize(const std::string& gameId) override { initializedWith.push_back(gameId); }
    bool IsReady() const override { return ready; }
    void Show(const std::string& zoneId, const ShowOptions& options) override {
        // Recorded whatever ready says; checking it first is left to the caller.
        shownInZones.push_back(zoneId);
        pending = options;
    }
    // The video ended with this result.
    void Report(ShowResult result) {
        // The options are kept, so a second Report answers the same video twice, as a test of the
        // once-only payment needs. Before the first Show there is no callback and nothing happens.
        if (pending.resultCallback) pending.resultCallback(result);
    }

    bool supported = true;
    // While this is false, AdsControl::ShowRewardVideo turns to the offerwall.
    bool ready = false;
    std::vector<std::string> initializedWith;
    std::vector<std::string> shownInZones;
    ShowOptions pending;
};

class ScriptedOfferwallPlacement final : public OfferwallPlacement {
public:
    explicit ScriptedOfferwallPlacement(std::string n) : name(std::move(n)) {}
    const std::string& placementName() const override { return name; }
    void ContentRequest() override { ++contentRequests; }
    std::string name;
    int contentRequests = 0;
};

class ScriptedOfferwallSdk final : public OfferwallSdk {
public:
    std::shared_ptr<OfferwallPlacement> CreatePlacement(const std::string& name) override {
        created.push_back(std::make_shared<ScriptedOfferwallPlacement>(name));
        return created.back();
    }
    std::vector<std::shared_ptr<ScriptedOfferwallPlacement>> created;
};

// Installs the three scripted SDKs in a world; the pointers stay valid as long as the world.
struct ScriptedAds {
    ScriptedInterstitialSdk* interstitials = nullptr;
    ScriptedRewardedVideoSdk* videos = nullptr;
    ScriptedOfferwallSdk* offerwall = nullptr;

    static ScriptedAds Install(World& world) {
        ScriptedAds a;
        auto i = std::make_unique<ScriptedInterstitialSdk>();
        auto v = std::make_unique<ScriptedRewardedVideoSdk>();
        auto o = std::make_unique<ScriptedOfferwallSdk>();
        // The plain pointers are taken before the moves below, which leave the unique_ptrs empty.
        a.interstitials = i.get();
        a.videos = v.get();
        a.offerwall = o.get();
        auto& sdks = world.Service<AdSdks>();
        sdks.SetInterstitialSdk(std::move(i));
        sdks.SetRewardedVideoSdk(std::move(v));
        sdks.SetOfferwallSdk(std::move(o));
        return a;
    }
};

}  // namespace dm
