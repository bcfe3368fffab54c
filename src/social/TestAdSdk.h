#pragma once
// The advert SDKs the game ships with: no network, each advert is an in-game screen drawn over
// everything (a dark panel with its title and buttons), so that the flows around adverts can be
// played and seen. Adverts take a short while to "load", counted in unscaled time because the game
// clock stands still while the game is paused, which is exactly when an interstitial is shown.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Handle.h"
#include "social/AdSdk.h"

namespace dm {

class SceneObject;

// A full-screen screen of an outside service: a top-sorted canvas, a dark panel that takes every
// touch, a title, a few lines of text and rows of buttons (Enter presses the first, Escape the last,
// unless the buttons say otherwise).
// The screen survives scene loads; whoever made it destroys it.
struct AdScreenButton {
    enum class Key { Unset, None, Default, Back };  // Unset: the first is Default, the last Back
    std::string label;
    std::function<void()> onClick;
    Key key = Key::Unset;
};
SceneObject* BuildAdScreen(World& world, const std::string& title, std::vector<AdScreenButton> buttons,
                           const std::string& body = "");
// Takes a stand-in screen away at once, from view and from the touches, and forgets it.
void DropScreen(World& w, Ref<SceneObject>& screen);
// The test interstitial: a house advert of the game whose close button appears after a countdown.
SceneObject* BuildHouseAd(World& world, double countdownSeconds, std::function<void()> onClose);

class TestInterstitial final : public InterstitialAd, public std::enable_shared_from_this<TestInterstitial> {
public:
    static constexpr double kLoadSeconds = 0.5;     // unscaled
    static constexpr double kCountdownSeconds = 3;  // unscaled, before the close button shows

    TestInterstitial(World& world, std::string adUnitId) : world_(world), unitId_(std::move(adUnitId)) {}

    void LoadAd(const AdRequest& request) override;
    bool IsLoaded() const override;
    void Show() override;
    void Destroy() override;
    const std::string& adUnitId() const override { return unitId_; }

    bool showing() const { return showing_; }
    SceneObject* screen() const;
    // What the close button does.
    void Close();

private:
    void RemoveScreen();
    World& world_;
    std::string unitId_;
    bool loading_ = false;
    double loadStart_ = 0;
    bool showing_ = false;
    bool destroyed_ = false;
    Ref<SceneObject> screen_;
};

class TestInterstitialSdk final : public InterstitialSdk {
public:
    explicit TestInterstitialSdk(World& world) : world_(world) {}
    std::shared_ptr<InterstitialAd> CreateInterstitial(const std::string& adUnitId) override {
        return std::make_shared<TestInterstitial>(world_, adUnitId);
    }

private:
    World& world_;
};

// A video screen with "Watch to the end" and "Skip"; the result goes to the show options.
class TestRewardedVideoSdk final : public RewardedVideoSdk {
public:
    explicit TestRewardedVideoSdk(World& world) : world_(world) {}
    bool isSupported() const override { return true; }
    void Initialize(const std::string& gameId) override {
        gameId_ = gameId;
        initialized_ = true;
    }
    bool IsReady() const override { return initialized_ && !screen_; }
    void Show(const std::string& zoneId, const ShowOptions& options) override;
    const std::string& gameId() const { return gameId_; }

private:
    void Finish(ShowResult result);
    World& world_;
    std::string gameId_;
    bool initialized_ = false;
    ShowOptions pending_;
    Ref<SceneObject> screen_;
};

class TestOfferwallPlacement final : public OfferwallPlacement,
                                     public std::enable_shared_from_this<TestOfferwallPlacement> {
public:
    TestOfferwallPlacement(World& world, std::string name) : world_(world), name_(std::move(name)) {}
    const std::string& placementName() const override { return name_; }
    // Shows an offerwall screen with a close button; a second request while it is up does nothing.
    void ContentRequest() override;

private:
    World& world_;
    std::string name_;
    Ref<SceneObject> screen_;
};

class TestOfferwallSdk final : public OfferwallSdk {
public:
    explicit TestOfferwallSdk(World& world) : world_(world) {}
    std::shared_ptr<OfferwallPlacement> CreatePlacement(const std::string& name) override {
        return std::make_shared<TestOfferwallPlacement>(world_, name);
    }

private:
    World& world_;
};

}  // namespace dm
