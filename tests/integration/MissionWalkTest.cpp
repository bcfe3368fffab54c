// The walk a player takes: the front end on a fresh install, a marker, the briefing, the mission,
// its end with the helicopter and the result, pause, and back home, all through touches on the
// real controls of the real content.

#include "integration/GameFixture.h"

#include "core/AudioManager.h"
#include "core/GameData.h"
#include "core/MisionSprite.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/ShopSprite.h"
#include "core/UIState.h"
#include "platform/save/PrefStore.h"
#include "platform/ui/Ui.h"
#include "social/AdsControl.h"
#include "social/ScriptedAdSdk.h"

namespace dm::testing {
namespace {

// Each test starts on the fixture's fresh install and drives the world by touches and frames, so
// what one tap opens is what the next tap needs.
class MissionWalk : public GameFixture {
protected:
    // Counts the T objects the world finds, so a front-end object made a second time on the way
    // home shows up as 2.
    template <class T>
    size_t CountOf() {
        std::vector<T*> all;
        world->FindObjectsOfType(all);
        return all.size();
    }
    // Needs the home menus open and marker n showing, so EnterHome comes first and n is 1 to 3 on
    // a fresh install. The marker's tap brings up the briefing that holds PlayButton, which fixes
    // the order of the two taps.
    void PlayMission(int n) {
        Tap(CentreOf("Canvas/MapMenu/Map/Mission" + std::to_string(n)));
        Tap(CentreOf("Canvas/MapMenu/Briefing/PlayButton"));
    }
};

TEST_F(MissionWalk, AFreshInstallGetsItsGiftAndTheFirstThreeMissions) {
    Load("Home");
    Frames(1);
    EXPECT_TRUE(Shown("Canvas/LoadingBar"));
    EXPECT_FALSE(Shown("Canvas/MapMenu"));
    // The gift is already stored while the loading bar is still up, one frame after the load.
    for (const char* key : {"gun_0", "equip_gun_0", "hero_0", "equip_hero_0", "StartShop"})
        EXPECT_EQ(Pref(key), 1) << key;
    Seconds(5.1);
    EXPECT_FALSE(Shown("Canvas/LoadingBar"));
    // Checks both sides of the limit: markers 1 to 3 must show and 4 to 18 must stay hidden.
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(Shown("Canvas/MapMenu/Map/Mission" + std::to_string(n)), n <= 3) << "marker " << n;
    EXPECT_EQ(TextOf("Canvas/TopMenu/Coins/Value"), "0");
}

TEST_F(MissionWalk, AMissionFromTheMapToTheResultAndBackHome) {
    EnterHome();
    Tap(CentreOf("Canvas/MapMenu/Map/Mission1"));
    EXPECT_EQ(TextOf("Canvas/MapMenu/Briefing/MissionLabel"), "Mission 1");
    EXPECT_EQ(TextOf("Canvas/MapMenu/Briefing/ShortInfo"), "Kill 20 skeletons");
    Tap(CentreOf("Canvas/MapMenu/Briefing/PlayButton"));
    ASSERT_EQ(world->activeScene(), "GamePlay");
    // The GamePlay scene takes its mission from this stored number, so it has to be there by the
    // time the scene loads.
    EXPECT_EQ(Pref(PrefKeys::CurrentMission), 1);
    Frames(2);
    EXPECT_TRUE(Shown("Canvas/GamePanel"));
    EXPECT_EQ(TextOf("Canvas/GamePanel/Target/Progress"), "0/20");
    EXPECT_TRUE(Shown("Scenery/Back1")) << "odd missions use the second scenery";
    EXPECT_FALSE(Shown("Scenery/Back0"));
    EXPECT_NE(world->Find("Tommy"), nullptr) << "the equipped hero stands in the street";

    // Reports twenty kills directly, with no fight, to take the target from 0/20 to its end. The
    // same twenty come back as 20 kills and 20 coins in the result.
    for (int i = 0; i < 20; ++i)
        MissionManager::ProcessTarget("ZOMBIES");
    Frames(3);
    EXPECT_TRUE(Shown("Helicopter"));
    // Read before the departure has run, so the completion does not depend on the result panel
    // being reached.
    EXPECT_EQ(Pref("Mission1"), 1) << "saved at the pick-up";
    EXPECT_EQ(world->Find("Tommy"), nullptr) << "the hero is aboard";
    Seconds(7.5);  // the departure, the bombs, then the game-over wait
    ASSERT_TRUE(Shown("Canvas/GameOverPanel"));
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Message"), "Mission completed");
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Kills/Value"), "20");
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Coins/Value"), "20");
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Cash/Value"), "2");
    // The rewards in the window are also in the purse, which began empty: 0 + 20 coins and 0 + 2
    // cash.
    EXPECT_EQ(GameData::GetCoin(), 20);
    EXPECT_EQ(GameData::GetCash(), 2);
    EXPECT_EQ(Pref(PrefKeys::Zombie), 20);

    // The interstitial that opened with the result covers everything until it is closed.
    Frames(40);
    ASSERT_TRUE(Shown("AdScreen"));
    EXPECT_FALSE(Shown("AdScreen/Panel/Close")) << "the close button waits for a short countdown";
    // The countdown moves on with the frames although timeScale was read as 0 above.
    Frames(3 * 60);
    ASSERT_TRUE(Shown("AdScreen/Panel/Close"));
    Tap(CentreOf("AdScreen/Panel/Close"));
    EXPECT_FALSE(Shown("AdScreen"));
    Tap(CentreOf("Canvas/GameOverPanel/Window/Quit"));
    ASSERT_EQ(world->activeScene(), "Home");
    EXPECT_EQ(world->time().timeScale, 1.0f);
    Frames(2);
    EXPECT_FALSE(Shown("Canvas/LoadingBar")) << "coming back shows the menus at once";
    EXPECT_TRUE(Shown("Canvas/MapMenu"));
    // A completed mission loses its marker, while the next one keeps its own.
    EXPECT_FALSE(Shown("Canvas/MapMenu/Map/Mission1"));
    EXPECT_TRUE(Shown("Canvas/MapMenu/Map/Mission2"));
    EXPECT_EQ(TextOf("Canvas/TopMenu/Coins/Value"), "20");
    // The lasting objects of the front end are still there once each.
    EXPECT_EQ(CountOf<UIState>(), 1u);
    EXPECT_EQ(CountOf<AudioManager>(), 1u);
    EXPECT_EQ(CountOf<MisionSprite>(), 1u);
    EXPECT_EQ(CountOf<ShopSprite>(), 1u);
    EXPECT_EQ(CountOf<AdsControl>(), 1u);
}

TEST_F(MissionWalk, TheSettingsPanelSwitchesTheMusicOffAndKeepsIt) {
    EnterHome();
    Tap(CentreOf("Canvas/TopMenu/SettingButton"));
    ASSERT_TRUE(Shown("Canvas/SettingPanel"));
    EXPECT_TRUE(Shown("Canvas/SettingPanel/Window/Music/On"));
    Tap(CentreOf("Canvas/SettingPanel/Window/Music/Icon"));
    // The stored 1 means music off, not on, as the Off sign and the muted background confirm.
    EXPECT_EQ(Pref(PrefKeys::Music), 1);
    EXPECT_TRUE(Shown("Canvas/SettingPanel/Window/Music/Off"));
    EXPECT_TRUE(AudioManager::Instance()->background->mute());
    Tap(CentreOf("Canvas/SettingPanel/Window/Close"));
    EXPECT_FALSE(Shown("Canvas/SettingPanel"));
}

TEST_F(MissionWalk, PauseAsksForAnAdvertAndStopsTheClockUntilResumed) {
    // Installed before the front end loads, so that the interstitials created from then on can be
    // looked up in ads.
    ScriptedAds ads = ScriptedAds::Install(*world);
    EnterHome();
    PlayMission(2);
    ASSERT_EQ(world->activeScene(), "GamePlay");
    Frames(2);
    // Calling back() on an empty list is undefined, so the test has to end here if no interstitial
    // was created.
    ASSERT_FALSE(ads.interstitials->created.empty());
    // Earlier steps may have asked for a show already, so the pause is measured as one request
    // more than this count.
    int before = ads.interstitials->created.back()->showRequests;
    Tap(CentreOf("Canvas/GamePanel/Pause"));
    EXPECT_EQ(ads.interstitials->created.back()->showRequests, before + 1);
    EXPECT_TRUE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_EQ(TextOf("Canvas/PausePanel/Window/Mission"), "Clear the forest");
    // With timeScale at 0 a frame adds exactly nothing to the game time, so the two doubles can be
    // compared without a tolerance.
    double clock = world->time().time;
    Seconds(1);
    EXPECT_EQ(world->time().time, clock);
    Tap(CentreOf("Canvas/PausePanel/Window/Resume"));
    EXPECT_FALSE(Shown("Canvas/PausePanel"));
    EXPECT_EQ(world->time().timeScale, 1.0f);

    // Quitting from the pause panel pays nothing.
    Tap(CentreOf("Canvas/GamePanel/Pause"));
    // Leaves while the clock is stopped, so timeScale has to be set back to 1 on the way or the
    // home scene would stand still.
    Tap(CentreOf("Canvas/PausePanel/Window/Quit"));
    EXPECT_EQ(world->activeScene(), "Home");
    EXPECT_EQ(GameData::GetCoin(), 0);
    EXPECT_EQ(world->time().timeScale, 1.0f);
}

}  // namespace
}  // namespace dm::testing
