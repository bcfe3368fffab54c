/*
 * Checks the mission map: which markers are visible, what a tap on one shows, how Play hands the
 * mission over, and how the side panels exclude each other. The fixture wires a MapMenu to 18
 * markers and its labels, and mission completion is read from the world's prefs. A tap goes
 * through LoadMissionInfo, which sets the current mission, and Play then saves that number and
 * loads "GamePlay". Click sounds are counted to tell accepted actions from ignored ones.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FrontEndKit.h"
#include "core/MapMenu.h"
#include "core/PrefKeys.h"
#include "platform/base/Log.h"
#include "platform/render/Sprite.h"
#include "platform/save/PrefStore.h"
#include "platform/ui/Ui.h"

namespace dm {
namespace {

using testkit::EventsOn;

class MapMenuTest : public ::testing::Test {
protected:
    MapMenuTest() {
        World::Batch batch(world);
        SceneObject* canvas = world.CreateObject("Canvas");
        // The menu's first tick comes with a later step, so tests can still change prefs and
        // markers before the markers are worked out.
        map = canvas->AddComponent<MapMenu>();
        for (Ref<SceneObject>* p :
             {&map->shopPanel, &map->achievementPanel, &map->purchasePanel, &map->settingPanel}) {
            *p = world.CreateObject("Panel", canvas);
            (*p)->SetActive(false);
        }
        map->playButton = world.CreateObject("Play", canvas);
        map->playButton->SetActive(false);
        for (int n = 1; n <= 18; ++n)
            map->missionElement.push_back(world.CreateObject("Marker" + std::to_string(n), canvas));
        map->missionLabel = world.CreateObject("Label", canvas)->AddComponent<Text>();
        map->missionShortInfo = world.CreateObject("Short", canvas)->AddComponent<Text>();
        map->missionLongInfo = world.CreateObject("Long", canvas)->AddComponent<Text>();
        world.RegisterScene("GamePlay", [](World& w) {
            w.CreateObject("Level");
            return true;
        });
    }
    // Returns mission numbers from 1 to 18, hence the shift by one into the marker list.
    std::set<int> Shown() const {
        std::set<int> out;
        for (int n = 1; n <= 18; ++n)
            if (map->missionElement[static_cast<size_t>(n - 1)]->activeSelf()) out.insert(n);
        return out;
    }
    // The count covers the whole life of the world, so the expected values in a test add up.
    size_t Clicks() { return EventsOn(world, "uiClick").size(); }

    World world;
    // Member initialisers run before the constructor body, so the audio manager exists by the time
    // the map is built.
    AudioManager* audio = testkit::MakeAudioManager(world);
    MapMenu* map = nullptr;
};

// Both ends are included, and the set is empty when from is greater than to.
std::set<int> Range(int from, int to) {
    std::set<int> s;
    for (int n = from; n <= to; ++n)
        s.insert(n);
    return s;
}

struct UnlockCase {
    const char* name;
    std::set<int> completed;
    // Markers of a locked group are left untouched, so their earlier state shows through in the
    // result.
    bool markersStartShown;  // the scene's own state for groups not yet playable
    std::set<int> shown;
};

// A group opens when the three missions before it are all done, and inside an open group the
// finished markers are hidden. With 1, 2, 4, 5 and 6 done, 3 stays visible, 4 to 6 are locked and
// keep their state, and 7 to 9 open although 3 is missing.
TEST_F(MapMenuTest, MarkersFollowTheUnlockRulesInGroupsOfThree) {
    // Holds 3 to 18: mission 3 is still to be played, and the later groups keep the visible state
    // they began with.
    std::set<int> oneTwoThenFourToEighteen = Range(3, 18);
    std::set<int> sevenToNine = Range(7, 9);
    const std::vector<UnlockCase> cases = {
        {"fresh install", {}, false, {1, 2, 3}},
        {"1 and 2 done, later groups left as the scene has them", {1, 2}, true, oneTwoThenFourToEighteen},
        {"1 and 2 done", {1, 2}, false, {3}},
        {"1 to 3 done", {1, 2, 3}, false, {4, 5, 6}},
        {"each group looks only at the one before", {1, 2, 4, 5, 6}, false, {3, 7, 8, 9}},
        {"1 to 17 done", Range(1, 17), false, {18}},
        {"all eighteen done", Range(1, 18), true, {}},
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= 18; ++n) {
            // Writes the zeros too, because completions from the previous case are still in the
            // prefs.
            world.prefs().SetInt(PrefKeys::Mission(n), c.completed.count(n) ? 1 : 0);
            map->missionElement[static_cast<size_t>(n - 1)]->SetActive(c.markersStartShown);
        }
        map->LoadMissionActive();
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(MapMenuTest, TheMapStartsWithTheMarkersWorkedOutAndMissionOne) {
    world.prefs().SetInt(PrefKeys::Mission(1), 1);
    world.StepFixed();
    EXPECT_EQ(Shown(), Range(2, 18));  // 4 to 18 keep the scene's state (shown here)
    EXPECT_FALSE(map->missionElement[0]->activeSelf());
    // The starting choice is mission 1 even though it is already completed and its marker hidden.
    EXPECT_EQ(map->_currentMission.missionIndex, 1);
}

TEST_F(MapMenuTest, TappingMissionNineShowsItsBriefingAndPlayStartsIt) {
    world.StepFixed();
    map->LoadMissionInfo(9);
    EXPECT_TRUE(map->playButton->activeSelf());
    EXPECT_EQ(map->missionLabel->text, "Mission 9");
    EXPECT_EQ(map->missionShortInfo->text, "Destroy 3 towers and collect the green coin");
    // The expected long text is loaded from the mission data, so a change of wording there doesn't
    // break this test.
    MissionData nine;
    nine.LoadMissionByID(9);
    EXPECT_EQ(map->missionLongInfo->text, nine.longDescriptsion);
    EXPECT_EQ(Clicks(), 1u);

    map->Play();
    EXPECT_EQ(world.prefs().GetInt(PrefKeys::CurrentMission), 9);
    EXPECT_EQ(Clicks(), 2u);
    // Play saves the mission number at once, while the scene changes on the next step.
    world.StepFixed();
    EXPECT_EQ(world.activeScene(), "GamePlay");
}

// Choosing a marker must also reset the one chosen before, so marker 2 is checked again after the
// tap on 3.
TEST_F(MapMenuTest, OnlyTheTappedMarkerShines) {
    Sprite open, chosen;
    map->openMarker = &open;
    map->chosenMarker = &chosen;
    for (auto& m : map->missionElement)
        m->AddComponent<Image>()->sprite = &open;
    world.StepFixed();
    auto look = [&](int n) {
        return map->missionElement[static_cast<size_t>(n - 1)]->GetComponent<Image>()->sprite;
    };
    map->LoadMissionInfo(2);
    EXPECT_EQ(look(2), &chosen);
    map->LoadMissionInfo(3);
    EXPECT_EQ(look(3), &chosen);
    EXPECT_EQ(look(2), &open);
    map->LoadMissionInfo(40);  // ignored: the choice stays
    EXPECT_EQ(look(3), &chosen);
}

// 0 and 19 lie just outside the valid range of 1 to 18. A refused number keeps the previous
// choice, plays no click and is logged.
TEST_F(MapMenuTest, NumbersOutsideTheCatalogueAreIgnored) {
    MemoryLogSink log;
    world.StepFixed();
    map->LoadMissionInfo(4);
    for (int bad : {0, -3, 19})
        map->LoadMissionInfo(bad);
    EXPECT_EQ(map->missionLabel->text, "Mission 4");
    EXPECT_EQ(Clicks(), 1u);
    EXPECT_TRUE(log.Contains("no mission 19"));
    // Shows that the refused numbers left the stored choice alone and not just the label.
    map->Play();
    EXPECT_EQ(world.prefs().GetInt(PrefKeys::CurrentMission), 4);
}

// Play relies on the choice made in the first tick, so it works without a tap and never saves an
// empty mission number.
TEST_F(MapMenuTest, PlayBeforeAnyTapStartsMissionOne) {
    world.StepFixed();
    map->Play();
    EXPECT_EQ(world.prefs().GetInt(PrefKeys::CurrentMission), 1);
}

TEST_F(MapMenuTest, EachPanelOpensAloneWithAClick) {
    struct PanelCase {
        const char* op;
        std::function<void()> open;
        Ref<SceneObject> panel;
    };
    const std::vector<PanelCase> cases = {
        {"OpenShop", [this] { map->OpenShop(); }, map->shopPanel},
        {"OpenAchievement", [this] { map->OpenAchievement(); }, map->achievementPanel},
        {"OpenPurchase", [this] { map->OpenPurchase(); }, map->purchasePanel},
        {"OpenSetting", [this] { map->OpenSetting(); }, map->settingPanel},
    };
    // Start with every panel open, as a scene might leave them.
    for (const auto& c : cases)
        c.panel->SetActive(true);
    // All four panels are open before the first round, so OpenShop has to close three; each later
    // call has to close the one before it.
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].op);
        cases[i].open();
        for (const auto& other : cases)
            EXPECT_EQ(other.panel->activeSelf(), other.panel == cases[i].panel);
        EXPECT_EQ(Clicks(), i + 1);
    }
    map->HidenAllPanel();
    for (const auto& c : cases)
        EXPECT_FALSE(c.panel->activeSelf());
    // HidenAllPanel makes no sound itself, so the count stays at the four clicks of the open
    // calls.
    EXPECT_EQ(Clicks(), cases.size());
}

}  // namespace
}  // namespace dm
