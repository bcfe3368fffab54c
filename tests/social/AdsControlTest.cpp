/*
 * Checks how AdsControl prepares its advert SDKs, shows interstitials, replaces closed ones and
 * pays for rewarded videos. The first group installs scripted SDKs and plays their part by hand:
 * it finishes loads, closes adverts and reports video results. They must be installed before
 * Place, because the controller prepares the SDKs as soon as its object becomes active. The second
 * group leaves them out and works the in-game adverts through frames of unscaled time, taps and
 * button events. Cash is kept in the fixture's preference store, which both groups read through
 * GameData.
 */
#include "social/AdsControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/GameData.h"
#include "core/PrefKeys.h"
#include "economy/PurchaseMenu.h"
#include "platform/input/Input.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/scene/World.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Ui.h"
#include "social/ScriptedAdSdk.h"
#include "social/TestAdSdk.h"

namespace dm {
namespace {

class AdsTest : public ::testing::Test {
protected:
    AdsTest() {
        w.SetPrefs(&prefs);
        // The flag is read at each load, not at registration, so a test can switch it on after the
        // fixture is built. The unit id differs from the one the other tests pass to Place.
        w.RegisterScene("Home", [this](World& world) {
            if (placeInHome) Place(world, "later-unit");
            return true;
        });
        w.RegisterScene("GamePlay", [](World&) { return true; });
    }
    static AdsControl* Place(World& world, const char* unit) {
        SceneObject* o = world.CreateObject("AdsControl");
        // The object is inactive while the component is added and its ids are filled in;
        // activating it last lets the controller start with them. Added to an active object, it
        // would start before the ids were set.
        o->SetActive(false);
        auto* ads = o->AddComponent<AdsControl>();
        ads->InterstitialID_Android = unit;
        ads->VideoGameID_Android = "game-7";
        ads->VideoZoneID = "rewardedVideoZone";
        o->SetActive(true);
        return ads;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.StepFixed();
    }

    World w;
    MemoryPrefStore prefs;
    bool placeInHome = false;
};

// ---- with the scripted SDKs ----------------------------------------------------------------------

TEST_F(AdsTest, StartPreparesTheSdksWithTheIdsOfTheSceneData) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    AdsControl* ads = Place(w, "unit-A");
    EXPECT_EQ(AdsControl::Instance(), ads);
    // No frame has been stepped since Place, so all this preparation happens on activation.
    ASSERT_EQ(sdk.interstitials->created.size(), 1u);
    EXPECT_EQ(sdk.interstitials->created[0]->unitId, "unit-A");
    EXPECT_EQ(sdk.interstitials->created[0]->loads, 1);
    EXPECT_EQ(ads->interstitial, sdk.interstitials->created[0]);
    EXPECT_EQ(sdk.videos->initializedWith, std::vector<std::string>{"game-7"});
    ASSERT_EQ(sdk.offerwall->created.size(), 1u);
    EXPECT_EQ(sdk.offerwall->created[0]->name, "offerwall_unit");
    EXPECT_TRUE(ads->options.resultCallback);
}

TEST_F(AdsTest, UnsupportedVideoSdkIsNotInitialized) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    // Has to be changed before Place, since support is looked at when the controller starts.
    sdk.videos->supported = false;
    Place(w, "unit-A");
    EXPECT_TRUE(sdk.videos->initializedWith.empty());
}

TEST_F(AdsTest, ClosingTheShownAdvertLoadsAFreshOne) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    AdsControl* ads = Place(w, "unit-A");
    auto first = sdk.interstitials->created[0];

    // Not loaded yet: asking shows nothing.
    ads->showAds();
    EXPECT_FALSE(first->showing);
    first->FinishLoading();
    ads->showAds();
    ads->showAds();
    // Counts the request made before loading too: the controller passes each request on, and the
    // advert decides whether it can show.
    EXPECT_EQ(first->showRequests, 3);
    EXPECT_TRUE(first->showing);

    // Closing sets off the whole exchange at once: the old advert is destroyed, a new one is
    // created for the same unit and its load is started, with no frame in between.
    first->Close();
    EXPECT_TRUE(first->destroyed);
    ASSERT_EQ(sdk.interstitials->created.size(), 2u);
    auto second = sdk.interstitials->created[1];
    EXPECT_EQ(second->unitId, "unit-A");
    EXPECT_EQ(second->loads, 1);
    EXPECT_EQ(ads->interstitial, second);
    EXPECT_EQ(first->OnAdClosed.count(), 0u) << "the old advert is let go";

    // Requests now reach the replacement; the first advert no longer receives them.
    ads->showAds();
    EXPECT_EQ(second->showRequests, 1);
}

TEST_F(AdsTest, ALaterCopyDestroysItselfAndTheFirstStays) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    placeInHome = true;
    ASSERT_TRUE(w.LoadSceneNow("Home"));
    AdsControl* first = AdsControl::Instance();
    ASSERT_NE(first, nullptr);
    // Each return to Home places another controller, so two copies come and go while the first
    // outlives four scene loads.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
        EXPECT_EQ(AdsControl::Instance(), first);
        ASSERT_TRUE(w.LoadSceneNow("Home"));
        // Lets the copy's destruction take effect before the controllers are counted.
        Step();
    }
    std::vector<AdsControl*> all;
    // The second argument includes inactive objects, so a copy that was merely switched off would
    // be counted as well.
    w.FindObjectsOfType(all, true);
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(AdsControl::Instance(), first);
    EXPECT_EQ(sdk.interstitials->created.size(), 1u) << "copies prepare nothing";
    EXPECT_EQ(sdk.offerwall->created.size(), 1u);
}

TEST_F(AdsTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    AdsControl* ads = Place(w, "unit-A");
    prefs.SetInt(PrefKeys::Cash, 5);

    // No video ready: the offerwall is asked for content instead, and nothing is paid.
    ads->ShowRewardVideo();
    EXPECT_EQ(sdk.offerwall->created[0]->contentRequests, 1);
    EXPECT_TRUE(sdk.videos->shownInZones.empty());

    sdk.videos->ready = true;
    struct Case {
        ShowResult result;
        int cash;
    };
    // Only Finished adds cash: 5 + 10000 = 10005. The other two results leave the 5 as it was.
    const Case cases[] = {{ShowResult::Skipped, 5}, {ShowResult::Failed, 5}, {ShowResult::Finished, 10005}};
    for (const Case& c : cases) {
        // Reset in each round, so that one result's payment cannot hide in the next one's sum.
        prefs.SetInt(PrefKeys::Cash, 5);
        ads->ShowRewardVideo();
        EXPECT_EQ(sdk.videos->shownInZones.back(), "rewardedVideoZone");
        sdk.videos->Report(c.result);
        EXPECT_EQ(GameData::GetCash(), c.cash);
    }
    // Still the single request from before a video was ready; with one ready the offerwall is left
    // alone.
    EXPECT_EQ(sdk.offerwall->created[0]->contentRequests, 1);
    // The finished video has been paid, so no reward may be left waiting.
    EXPECT_FALSE(ads->GetRewardAvailable());
}

TEST_F(AdsTest, AFinishedVideoPaysOnceAndTheCashShowsAtOnce) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    AdsControl* ads = Place(w, "unit-A");
    SceneObject* top = w.CreateObject("TopMenu");
    auto* menu = top->AddComponent<PurchaseMenu>();
    // The label must show the new sum right after the report, although no frame is stepped here.
    menu->cashValue = w.CreateObject("Cash", top)->AddComponent<Text>();
    sdk.videos->ready = true;
    ads->ShowRewardVideo();
    sdk.videos->Report(ShowResult::Finished);
    // ShowRewardVideo makes one reward due and the first Finished uses it up, so this second
    // answer finds nothing to pay.
    sdk.videos->Report(ShowResult::Finished);     // the SDK answers twice for one video
    ads->HandleShowResult(ShowResult::Finished);  // or answers with no video shown at all
    EXPECT_EQ(GameData::GetCash(), AdsControl::kRewardedVideoCash);
    EXPECT_EQ(menu->cashValue->text, std::to_string(AdsControl::kRewardedVideoCash));
    // Makes a reward due again, which brings the total to two payments and no more.
    ads->ShowRewardVideo();  // the next video pays again
    sdk.videos->Report(ShowResult::Finished);
    EXPECT_EQ(GameData::GetCash(), 2 * AdsControl::kRewardedVideoCash);
}

TEST_F(AdsTest, ControllerGoneBeforeItsAdvertCloses) {
    ScriptedAds sdk = ScriptedAds::Install(w);
    AdsControl* ads = Place(w, "unit-A");
    auto ad = sdk.interstitials->created[0];
    ad->FinishLoading();
    ads->showAds();
    w.Destroy(&ads->object());
    // The destruction takes effect during this step, and the controller takes its advert down with
    // it.
    Step();
    EXPECT_TRUE(ad->destroyed);
    // If the controller were still subscribed, this would call into a destroyed object or create a
    // second advert.
    ad->Close();  // nobody listens any more
    EXPECT_EQ(sdk.interstitials->created.size(), 1u);
}

// ---- the in-game test advert ---------------------------------------------------------------------

class TestAdvertTest : public AdsTest {
protected:
    TestAdvertTest() {
        // A fixed size makes the tap coordinates below mean the same place on each run. Asking for
        // the other two services brings them into being before the first frame.
        w.Service<UiSystem>().SetScreenSize(1280, 720);
        w.Service<Input>();
        w.Service<EventSystem>();
    }
    TestInterstitial* Current(AdsControl* ads) {
        // Gives null for any other kind of advert. Ask again after a close, because the controller
        // then holds a different advert.
        return dynamic_cast<TestInterstitial*>(ads->interstitial.get());
    }
    // Frames of unscaled time while the game clock stands still, as on the pause panel.
    void StepPaused(double seconds) {
        // Stays at 0 after the call; later plain steps in the same test also run with the game
        // clock stopped.
        w.time().timeScale = 0;
        // Adding 0.5 rounds to the nearest frame: 0.25 s gives 15 frames and 0.3 s gives 18.
        Step(static_cast<int>(seconds * 60 + 0.5));
    }
};

TEST_F(TestAdvertTest, LoadsInUnscaledTimeAndShowsOverEverythingUntilClosed) {
    AdsControl* ads = Place(w, "unit-A");
    TestInterstitial* ad = Current(ads);
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->adUnitId(), "unit-A");

    StepPaused(0.25);
    EXPECT_FALSE(ad->IsLoaded());
    ads->showAds();
    EXPECT_EQ(ad->screen(), nullptr) << "not loaded yet: nothing is shown";
    // 15 + 18 = 33 frames, or 0.55 s in all, so the load must end between 0.25 s and 0.55 s of
    // real time.
    StepPaused(0.3);
    ASSERT_TRUE(ad->IsLoaded()) << "the stopped game clock does not hold the load";

    ads->showAds();
    ads->showAds();
    // Held as a Ref, which turns empty when the object is destroyed; the checks after each tap
    // rely on that.
    Ref<SceneObject> screen = ad->screen();
    ASSERT_TRUE(screen);
    std::vector<Canvas*> canvases;
    w.FindObjectsOfType(canvases);
    ASSERT_EQ(canvases.size(), 1u) << "one advert screen, however often it is asked for";
    EXPECT_GE(canvases[0]->sortingOrder, 30000);
    SceneObject* close = screen->FindChild("Panel/Close");
    SceneObject* countdown = screen->FindChild("Panel/Countdown");
    ASSERT_TRUE(close && countdown);
    Step();
    EXPECT_FALSE(close->activeSelf()) << "the house advert counts down before it can be closed";
    EXPECT_EQ(countdown->GetComponent<Text>()->text, "3");
    // Scripted for the coming frame. Three steps leave time for the press, the release and
    // whatever they trigger.
    w.Service<Input>().script().Tap(w.time().frameCount + 1, 1220, 60);
    Step(3);
    EXPECT_TRUE(screen) << "nothing to close yet";
    // Waits the full countdown again on top of the frames already spent, so it is surely over.
    StepPaused(TestInterstitial::kCountdownSeconds);
    EXPECT_TRUE(close->activeSelf());
    EXPECT_FALSE(countdown->activeSelf());

    // A tap on the close button, through the touch path.
    const Rect r = *w.Service<UiSystem>().ScreenRectOf(*close);
    w.Service<Input>().script().Tap(w.time().frameCount + 1, r.center().x, r.center().y);
    Step(3);
    EXPECT_FALSE(screen) << "closed and destroyed";
    TestInterstitial* next = Current(ads);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, ad);
    // The replacement starts its own load from the beginning. The 36 frames stepped next are more
    // than the 33 that were enough for the first advert.
    EXPECT_FALSE(next->IsLoaded());
    StepPaused(0.6);
    EXPECT_TRUE(next->IsLoaded());
    canvases.clear();
    // Inactive canvases are included here, to show that the closed screen is gone and not just
    // hidden.
    w.FindObjectsOfType(canvases, true);
    EXPECT_TRUE(canvases.empty());
}

TEST_F(TestAdvertTest, AdvertScreenSurvivesASceneLoadAndStillCloses) {
    AdsControl* ads = Place(w, "unit-A");
    StepPaused(0.6);
    ads->showAds();
    SceneObject* screen = Current(ads)->screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(w.LoadSceneNow("GamePlay"));
    // The same object as before the load, not a new screen built for the new scene.
    ASSERT_EQ(Current(ads)->screen(), screen);
    Current(ads)->Close();
    // No frame has run since Close, so the object can still be asked, and it must already be
    // switched off.
    EXPECT_FALSE(screen->activeSelf());
}

TEST_F(TestAdvertTest, VideoAndOfferwallStandIns) {
    AdsControl* ads = Place(w, "unit-A");
    prefs.SetInt(PrefKeys::Cash, 0);
    ads->ShowRewardVideo();  // the stand-in always has a video once initialised
    std::vector<Button*> buttons;
    w.FindObjectsOfType(buttons);
    ASSERT_EQ(buttons.size(), 2u);
    // The two buttons may come in either order, so the right one is picked by name.
    Button* watch = buttons[0]->object().name == "Watch to the end" ? buttons[0] : buttons[1];
    watch->onClick.Invoke();
    EXPECT_EQ(GameData::GetCash(), AdsControl::kRewardedVideoCash);
    // No frame has run yet, so the button can still be invoked, but its video has already been
    // answered.
    watch->onClick.Invoke();  // the screen is gone: no second payment
    EXPECT_EQ(GameData::GetCash(), AdsControl::kRewardedVideoCash);

    // Clears the video screen away, so that the next search finds the offerwall's button alone.
    Step();
    ads->offerwallPlacement->ContentRequest();
    // A second request while the offerwall is open must not stack another screen, hence the single
    // button below.
    ads->offerwallPlacement->ContentRequest();
    buttons.clear();
    w.FindObjectsOfType(buttons);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0]->object().name, "Close");
    buttons[0]->onClick.Invoke();
    EXPECT_FALSE(buttons[0]->object().activeInHierarchy());
}

}  // namespace
}  // namespace dm
