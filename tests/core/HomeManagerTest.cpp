/*
 * Runs the home screen through its first visit and a return from a mission, checking the loading
 * bar, the starting gift and the objects that outlive a scene. The fixture registers two scene
 * builders, and each load of "Home" creates new menus plus a second UIState and AudioManager,
 * whose extra copies must give way to the first ones. On the first visit the bar fills in game
 * time and then the menus appear; on a return the menus are there after the first tick. Saved
 * values go through the fixture's in-memory store, apart from the gift test, which builds a world
 * and store per case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "core/GameData.h"
#include "core/HomeManager.h"
#include "core/PrefKeys.h"
#include "core/UIState.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

// "Home" and "GamePlay" as small scenes built in code; the front end's objects are placed in "Home"
// on every visit, as the scene file does.
class HomeManagerTest : public ::testing::Test {
protected:
    HomeManagerTest() {
        world.SetPrefs(&prefs);
        // The builder captures the fixture to refresh its home pointer on each load, so tests must
        // read home again after a visit and not keep an older copy.
        world.RegisterScene("Home", [this](World& w) {
            World::Batch batch(w);
            w.CreateObject("UIState")->AddComponent<UIState>();
            testkit::MakeAudioManager(w);
            SceneObject* canvas = w.CreateObject("Canvas");
            home = canvas->AddComponent<HomeManager>();
            SceneObject* bar = w.CreateObject("LoadingBar", canvas);
            bar->SetActive(false);
            home->loadingBar = bar;
            home->fullBar = w.CreateObject("Fill", bar)->AddComponent<Image>();
            home->fullBar->fillAmount = 0;
            home->topMenu = w.CreateObject("TopMenu", canvas);
            home->mapMenu = w.CreateObject("MapMenu", canvas);
            // Both menus start hidden, so finding them active proves that HomeManager showed them.
            home->topMenu->SetActive(false);
            home->mapMenu->SetActive(false);
            return true;
        });
        world.RegisterScene("GamePlay", [](World& w) {
            // Neither object is created in this scene: both must have survived from "Home", so
            // "GamePlay" can be loaded only after a visit there.
            UIState::Instance()->currenState = UIState::UI_STATE::GAMEPLAY;
            AudioManager::Instance()->PlayMainMusic(1);
            w.CreateObject("Level");
            return true;
        });
    }
    // The single step matters, since loading alone doesn't run the first ticks in which
    // HomeManager chooses between bar and menus.
    void EnterHome() {
        ASSERT_TRUE(world.LoadSceneNow("Home"));
        world.StepFixed();  // first ticks
    }
    bool MenusShown() const { return home->topMenu->activeSelf() && home->mapMenu->activeSelf(); }

    MemoryPrefStore prefs;
    World world;
    HomeManager* home = nullptr;
};

TEST_F(HomeManagerTest, FirstVisitFillsTheBarInFiftyEvenStepsOverFiveSecondsThenShowsTheMenus) {
    EnterHome();
    EXPECT_TRUE(home->loadingBar->activeSelf());
    EXPECT_FALSE(MenusShown());
    EXPECT_EQ(world.time().targetFrameRate, 60);

    std::vector<float> fills;
    std::vector<double> times;
    // Runs a second past the expected end, so a surplus step would be recorded and break the count
    // of 50.
    while (world.time().time < 6) {
        world.StepFixed();
        // Notes a fill when it differs from the last one recorded, or from 0 while none is
        // recorded. Exact comparison is right here because the question is whether the value was
        // written anew.
        if (fills.empty() ? home->fullBar->fillAmount != 0 : home->fullBar->fillAmount != fills.back()) {
            fills.push_back(home->fullBar->fillAmount);
            times.push_back(world.time().time);
            // Checked at each recorded step, so the menus may appear neither before the fiftieth
            // fill nor after it.
            EXPECT_EQ(MenusShown(), fills.size() == 50) << "step " << fills.size();
        }
    }
    ASSERT_EQ(fills.size(), 50u);
    for (size_t i = 0; i < fills.size(); ++i) {
        EXPECT_FLOAT_EQ(fills[i], 0.02f * static_cast<float>(i + 1));
        // A wait ends on a frame boundary, so each step may be off by one frame of 1/60 s. The
        // tenth fill, for example, is 0.2 at about 1.0 s.
        EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i + 1), 1.0 / 60 + 1e-6);
    }
    EXPECT_FALSE(home->loadingBar->activeSelf());
    EXPECT_EQ(UIState::Instance()->currenState, UIState::UI_STATE::HOME);
}

// With the time scale at 0, even 600 steps, about ten seconds at 60 a second, must not move a bar
// that normally needs five.
TEST_F(HomeManagerTest, TheBarWaitsInGameTime) {
    EnterHome();
    world.time().timeScale = 0;
    for (int i = 0; i < 600; ++i)
        world.StepFixed();
    EXPECT_FLOAT_EQ(home->fullBar->fillAmount, 0);
    EXPECT_FALSE(MenusShown());
}

// startShop is the marker stored before the start, and gifted says whether the first gun and hero
// should be handed out.
struct GiftCase {
    const char* name;
    int startShop;
    bool gifted;
};

TEST_F(HomeManagerTest, TheStartingGiftIsGivenOncePerInstall) {
    for (const GiftCase& c : {GiftCase{"fresh install", 0, true}, GiftCase{"second start", 1, false}}) {
        SCOPED_TRACE(c.name);
        MemoryPrefStore store;
        store.SetInt(PrefKeys::StartShop, c.startShop);
        // A separate world with nothing but the loading bar wired up; one step is enough for the
        // gift, long before the menus are needed.
        World w;
        w.SetPrefs(&store);
        HomeManager* h = w.CreateObject("Home")->AddComponent<HomeManager>();
        h->loadingBar = w.CreateObject("LoadingBar");
        h->loadingBar->SetActive(false);
        w.StepFixed();
        EXPECT_TRUE(h->loadingBar->activeSelf());  // every run starts with the bar
        const int want = c.gifted ? 1 : 0;
        EXPECT_EQ(GameData::GetItemStatus(PrefKeys::Gun, 0), want);
        EXPECT_EQ(GameData::GetEquipItemStatus(PrefKeys::Gun, 0), want);
        EXPECT_EQ(GameData::GetItemStatus(PrefKeys::Hero, 0), want);
        EXPECT_EQ(GameData::GetEquipItemStatus(PrefKeys::Hero, 0), want);
        EXPECT_EQ(store.GetInt(PrefKeys::StartShop), 1);
        // A gift writes five keys: owned and equipped for the gun, the same two for the hero, and
        // the StartShop marker. Otherwise the marker set above is the sole entry.
        EXPECT_EQ(store.values().size(), c.gifted ? 5u : 1u);  // nothing else written
    }
}

// Follows one session from the first visit through a mission and back, with the sound choice, the
// sold gun and the music history as evidence that nothing starts over.
TEST_F(HomeManagerTest, ComingBackFromAMissionShowsTheMenusAtOnceWithOneAudioManager) {
    EnterHome();
    AudioManager* audio = AudioManager::Instance();
    audio->SetSoundState(false);  // a choice made in the settings stays made
    // The first visit has to finish its bar, otherwise the menus shown on the return would prove
    // nothing.
    while (!MenusShown())
        world.StepFixed();
    prefs.SetInt(PrefKeys::Owned(PrefKeys::Gun, 0), 0);  // sold: the gift must not come back

    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    world.StepFixed();
    EnterHome();
    EXPECT_TRUE(MenusShown());
    EXPECT_FALSE(home->loadingBar->activeSelf());
    // The new bar was never filled, so the menus did not come from a quick run of the loading
    // routine.
    EXPECT_FLOAT_EQ(home->fullBar->fillAmount, 0);
    EXPECT_EQ(UIState::Instance()->currenState, UIState::UI_STATE::HOME);
    EXPECT_EQ(GameData::GetItemStatus(PrefKeys::Gun, 0), 0);

    // Until this step the duplicate AudioManager may still be found, and the count below would be
    // too high.
    world.StepFixed();  // the copies go at the end of the frame
    std::vector<AudioManager*> managers;
    world.FindObjectsOfType(managers, true);
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], audio);
    EXPECT_EQ(AudioManager::Instance(), audio);
    // The mute set before the mission is still in force on the surviving manager.
    EXPECT_TRUE(audio->uiClick->mute());

    // Track 0, then 1 for the mission, then 0 again; nothing from the copy.
    std::vector<std::string> music;
    for (const AudioEvent& e : world.Service<AudioService>().events())
        if (e.kind == AudioEvent::Kind::Play) {
            // A Play event on another channel would mean that the duplicate had started its own
            // music before it was removed.
            EXPECT_EQ(e.channel, audio->background->channel());
            music.push_back(e.clip);
        }
    EXPECT_EQ(music, (std::vector<std::string>{"music_home", "music_gameplay", "music_home"}));
}

}  // namespace
}  // namespace dm
