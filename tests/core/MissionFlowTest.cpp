/*
 * Plays missions through the real components and checks each stage from the first tick to the
 * result panel. Enter stores a mission number and builds the scene, LevelScripts loads that
 * mission into MissionManager, and reported events move its counters. Meeting the goal calls the
 * helicopter, whose next tick takes the hero away and saves the mission; a loss goes through
 * FailMission instead. Both ways lead to the result panel about a second later. MissionManager's
 * state is static and outlives a test's world, so tests rely on a mission load, direct or by the
 * bootstrap, to reset it.
 */
#include "core/MissionFlowTest.h"

#include <climits>
#include <memory>

#include "core/AudioManager.h"
#include "core/UIState.h"
#include "platform/audio/Audio.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

using test::MissionScene;

// An empty marker. Put on the bomb template, it is carried over to the spawned copies, which can
// then be found by type and counted.
class BombMark : public Component {
    DM_KIND(BombMark)
};

// ---- objective events ----------------------------------------------------------------------------

TEST_F(MissionScene, ObjectiveEventsCountAndCompleteOnTheGoalOnly) {
    struct Event {
        const char* key;
        int times;
    };
    // The two counters are separate. A "ZOMBIES" event raises the kills in any mission, while
    // progress rises only when the key equals the mission's target name; in mission 1 one event
    // does both.
    struct Case {
        int mission;
        std::vector<Event> events;
        int kills, progress, helicopterCalls;
    };
    const Case cases[] = {
        // Mission 1 ("ZOMBIES", 20): the 20th death calls the helicopter, the 21st and 22nd in the same
        // tick count on without a second call.
        {1, {{"ZOMBIES", 19}}, 19, 19, 0},
        {1, {{"ZOMBIES", 20}}, 20, 20, 1},
        {1, {{"ZOMBIES", 22}}, 22, 22, 1},
        // Mission 6 ("BOSS", 1): ordinary kills raise the kills only; a boss is not a kill.
        {6, {{"ZOMBIES", 3}}, 3, 0, 0},
        {6, {{"ZOMBIES", 3}, {"BOSS", 1}}, 3, 1, 1},
        // Mission 5 ("GAS_BOXES", 2): keys match exactly.
        {5, {{"gas_boxes", 2}, {"GAS_BOXES", 1}}, 0, 1, 0},
        {5, {{"GAS_BOXES", 2}}, 0, 2, 1},
        // Timed and distance missions never complete through events.
        {2, {{"ZOMBIES", 70}, {"CLOCK", 70}}, 70, 70, 0},
        {4, {{"FLAG", 150}}, 0, 150, 0},
    };
    // No gameplay scene is needed for counting; the helicopter call is seen in the log.
    w.CreateObject("LevelScripts")->AddComponent<LevelScripts>();
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        // Loading zeroes the counters, so the cases do not add up although they share one world.
        MissionManager::LoadMissionProgress(c.mission);
        // The log keeps growing over the cases, so the calls of this case are the difference
        // between two counts.
        const int before = Count("Clear");
        for (const Event& e : c.events)
            Report(e.key, e.times);
        EXPECT_EQ(MissionManager::_zombieKill, c.kills);
        EXPECT_EQ(MissionManager::targetProgress, c.progress);
        EXPECT_EQ(Count("Clear") - before, c.helicopterCalls);
    }
}

TEST_F(MissionScene, NothingCountsOnceTheHeroIsPickedUp) {
    // The goal is met by the 20th event, but the pick-up waits for the next tick. Event 21 falls
    // in that gap and still counts; the five sent after the pick-up are dropped, so both counters
    // stay at 21.
    Enter(1);
    Step();
    Report("ZOMBIES", 21);
    EXPECT_EQ(Count("OK"), 1);
    EXPECT_FALSE(MissionManager::missionData.completed) << "the helicopter starts on the next tick";
    Step();
    ASSERT_TRUE(MissionManager::missionData.completed);
    Report("ZOMBIES", 5);
    EXPECT_EQ(MissionManager::_zombieKill, 21);
    EXPECT_EQ(MissionManager::targetProgress, 21);
    EXPECT_EQ(Count("Clear"), 1);
}

TEST_F(MissionScene, LoadingAMissionStartsEveryCounterAfresh) {
    // Mission 7 and the made-up values below leave something behind in every counter, so that a
    // reset that misses one would show.
    MissionManager::LoadMissionProgress(7);
    MissionManager::missionData.completed = true;
    MissionManager::targetProgress = 4;
    MissionManager::_coin = 5;
    MissionManager::_cash = 6;
    MissionManager::_zombieKill = 7;

    MissionManager::LoadMissionProgress(5);
    // This is a reference to the static record, not a copy, so the checks after the second load
    // see the new mission through it.
    const MissionData& m = MissionManager::missionData;
    EXPECT_EQ(m.missionIndex, 5);
    EXPECT_EQ(m.targetName, "GAS_BOXES");
    EXPECT_EQ(m.missionTotalTarget, 2);
    EXPECT_FALSE(m.completed);
    EXPECT_EQ(MissionManager::targetProgress + MissionManager::_coin + MissionManager::_cash +
                  MissionManager::_zombieKill,
              0);

    // Outside the catalogue only the number is set: a timed mission with no goal.
    MissionManager::LoadMissionProgress(0);
    EXPECT_EQ(m.missionIndex, 0);
    EXPECT_EQ(m.currentMissionType, MissionData::MISSION_TYPE::KEEP_TIME);
    EXPECT_EQ(m.missionTotalTarget, 0);
    // Mission 5's target is gone as well. LoadMissionByID alone would have kept it for an unknown
    // number, so LoadMissionProgress must begin from a new record.
    EXPECT_EQ(m.targetName, "");
}

TEST_F(MissionScene, CountersHoldAtTheirLimit) {
    // Mission 2 has "CLOCK" as its target, so the event below touches the kill counter and nothing
    // else.
    MissionManager::LoadMissionProgress(2);
    // One more would overflow a signed int, which is undefined behaviour in C++, so the counter
    // has to stop here.
    MissionManager::_zombieKill = INT_MAX;
    Report("ZOMBIES");
    EXPECT_EQ(MissionManager::_zombieKill, INT_MAX);
}

// ---- bootstrap -----------------------------------------------------------------------------------

TEST_F(MissionScene, TheFirstEquippedHeroIsSpawnedAtTheOrigin) {
    struct Case {
        std::vector<int> equipped;
        const char* hero;  // null: none
    };
    // The lowest number wins, not the order of equipping: {3, 1} gives Jack, who is number 1.
    const Case cases[] = {
        {{0}, "Tommy"},    {{1}, "Jack"},    {{2}, "Daniel"}, {{3}, "Maria"},
        {{0, 3}, "Tommy"}, {{3, 1}, "Jack"}, {{}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hero ? c.hero : "none");
        // A new world and store for each case, so that a hero equipped by an earlier case cannot
        // win this one.
        World fresh;
        MemoryPrefStore store;
        fresh.SetPrefs(&store);
        for (int h : c.equipped)
            GameData::EquipItem("hero", h, 1);
        SceneObject* tpl[4];
        const char* names[] = {"Tommy", "Jack", "Daniel", "Maria"};
        for (int i = 0; i < 4; ++i)
            tpl[i] = fresh.CreateTemplate(names[i]);
        SceneObject* boot = fresh.CreateObject("LevelScripts");
        // The bootstrap spawns the hero as soon as it becomes active. Keeping the object inactive
        // until the four templates are set stops it from starting with empty fields.
        boot->SetActive(false);
        // A half turn differs from the default rotation, so the check below can tell that the hero
        // took it from the bootstrap.
        boot->SetEulerAngles({0, 180, 0});
        auto* l = boot->AddComponent<LevelScripts>();
        l->_Tommy = tpl[0];
        l->_Jack = tpl[1];
        l->_Daniel = tpl[2];
        l->_Maria = tpl[3];
        boot->SetActive(true);

        SceneObject* hero = l->spawnedHero.get();
        if (!c.hero) {
            EXPECT_EQ(hero, nullptr);
            continue;
        }
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->name, c.hero);
        EXPECT_FALSE(hero->isTemplate());
        EXPECT_EQ(hero->parent(), nullptr);
        EXPECT_EQ(hero->position(), (Vec3{0, 0, 0}));
        EXPECT_NEAR(hero->eulerAngles().y, 180, 1e-3) << "the bootstrap's own rotation";
        // Counts root objects with the hero's name, to show that the hero was spawned once and the
        // template itself is not in the scene.
        std::vector<SceneObject*> copies;
        for (SceneObject* r : fresh.roots())
            if (r->name == c.hero) copies.push_back(r);
        EXPECT_EQ(copies.size(), 1u);
    }
}

TEST_F(MissionScene, BootstrapRegistersLoadsTheStoredMissionAndPicksSceneryByParity) {
    struct Case {
        int stored;
        int set;
    };
    // Odd missions use set 1, even ones set 0; a mission entered without the map (0) uses set 0, and a
    // damaged negative number still picks a set.
    const Case cases[] = {{7, 1}, {8, 0}, {1, 1}, {18, 0}, {0, 0}, {-3, 1}};
    // The parity must hold below zero too: in C++ -3 % 2 is -1, which is no index into the sets,
    // yet -3 has to pick set 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        World fresh;
        MemoryPrefStore store;
        fresh.SetPrefs(&store);
        store.SetInt(PrefKeys::CurrentMission, c.stored);
        // A rate other than 60 beforehand, so that the 60 checked below must have been set by the
        // bootstrap.
        fresh.time().targetFrameRate = 30;
        fresh.CreateObject("UIState")->AddComponent<UIState>();
        SceneObject* setsHere[2];
        SceneObject* frontsHere[2];
        LevelScripts* l = nullptr;
        // A leftover from an earlier mission, which the bootstrap's load has to clear.
        MissionManager::targetProgress = 9;
        {
            // The batch holds back start-up until the end of this block. Without it, adding
            // LevelScripts would start it at once, before its scenery lists are filled.
            World::Batch batch(fresh);
            for (int k = 0; k < 2; ++k) {
                setsHere[k] = fresh.CreateObject("bg");
                frontsHere[k] = fresh.CreateObject("fg");
                setsHere[k]->SetActive(false);
                frontsHere[k]->SetActive(false);
            }
            l = fresh.CreateObject("LevelScripts")->AddComponent<LevelScripts>();
            l->_background = {setsHere[0], setsHere[1]};
            l->_foreGround = {frontsHere[0], frontsHere[1]};
        }
        fresh.StepFixed();

        EXPECT_EQ(Scripts::levelScript.get(), l);
        EXPECT_EQ(UIState::Instance()->currenState, UIState::UI_STATE::GAMEPLAY);
        EXPECT_EQ(fresh.time().targetFrameRate, 60);
        EXPECT_EQ(MissionManager::missionData.missionIndex, c.stored);
        EXPECT_EQ(MissionManager::targetProgress, 0);
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(setsHere[k]->activeSelf(), k == c.set);
            EXPECT_EQ(frontsHere[k]->activeSelf(), k == c.set);
        }
    }
}

TEST_F(MissionScene, ScenerySetsMissingFromTheSceneAreSkipped) {
    prefs.SetInt(PrefKeys::CurrentMission, 3);
    // No batch here: start-up runs inside AddComponent, with empty scenery lists and no hero
    // templates. The mission must still load, as the checks follow without a tick.
    auto* l = w.CreateObject("LevelScripts")->AddComponent<LevelScripts>();
    EXPECT_EQ(MissionManager::missionData.missionIndex, 3);
    EXPECT_EQ(l->spawnedHero.get(), nullptr);
}

TEST_F(MissionScene, FirstTickShowsTheHudAndStartsTheGameplayMusic) {
    auto front = std::make_shared<AudioClip>(AudioClip{"front", std::vector<float>(100, 0.1f)});
    auto play = std::make_shared<AudioClip>(AudioClip{"play", std::vector<float>(100, 0.2f)});
    SceneObject* sound = w.CreateObject("AudioManager");
    auto* channel = sound->AddComponent<AudioSource>();
    auto* audio = sound->AddComponent<AudioManager>();
    audio->background = channel;
    // Order matters: the gameplay music is the second entry. The check at the end compares clip
    // pointers, so playing the first one would fail.
    audio->mainMusic = {front, play};

    Enter(1);
    // Entering runs the bootstrap but does not show the HUD yet; that happens on the first tick.
    EXPECT_FALSE(hud->activeSelf());
    Step();
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(Scripts::interfaceScript.get(), screens);
    EXPECT_EQ(channel->clip(), play.get());
}

// ---- helicopter ----------------------------------------------------------------------------------

TEST_F(MissionScene, HelicopterAppearsLeftOfTheViewAndHigh) {
    Enter(2);
    Step();
    EXPECT_FALSE(helicopterObj->activeSelf());
    level->HelicopterAppear();
    EXPECT_TRUE(helicopterObj->activeSelf());
    // Measured from the camera, which Enter puts at (12, 0, -10): 3 to its left and 9 above it.
    // The depth is 0 and does not follow the camera's.
    EXPECT_EQ(helicopterObj->position(), (Vec3{9, 9, 0}));
    EXPECT_EQ(Count("Clear"), 1);
}

TEST_F(MissionScene, PickUpTakesTheHeroAndSavesTheMissionAtOnce) {
    Enter(12);
    Step();
    SceneObject* hero = level->spawnedHero.get();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->activeSelf());
    // Mission 12 needs a single "BOSS", so this one event meets the goal. The save is still 0
    // afterwards, because the pick-up that writes it belongs to the next tick.
    MissionManager::ProcessTarget("BOSS");
    EXPECT_EQ(prefs.GetInt("Mission12"), 0);
    Step();

    EXPECT_TRUE(helicopter->hasPickUp);
    EXPECT_TRUE(MissionManager::missionData.completed);
    EXPECT_FALSE(hero->activeSelf());
    EXPECT_EQ(prefs.GetInt("Mission12"), 1) << "saved before any result panel";
    EXPECT_TRUE(animator->GetBool("Leave"));
    EXPECT_FALSE(result->activeSelf());
    // Reading a missing key gives 0, so the stored values are searched directly to show that no
    // entry was written for the neighbouring mission.
    EXPECT_EQ(prefs.values().count("Mission11"), 0u);
}

TEST_F(MissionScene, GenBombSpawnsTheTotalFromThePoolAroundThePickUpPoint) {
    // The mark goes on the template before any bomb is spawned, since the bombs get it by being
    // copied.
    bombTemplate->AddComponent<BombMark>();
    Enter(2);
    Step();
    level->HelicopterAppear();  // at (9, 9); the pick-up point 2 below
    Step();
    helicopter->bombTotal = 6;
    helicopter->GenBomb();
    helicopter->GenBomb();

    ASSERT_NE(SmartPool::Instance()->FindPool(bombTemplate), nullptr);
    std::vector<BombMark*> bombs;
    w.FindObjectsOfType(bombs);
    // Two calls of 6. A second call spawns new bombs and does not take back those of the first.
    ASSERT_EQ(bombs.size(), 12u);
    for (BombMark* b : bombs) {
        Vec3 p = b->object().position();
        // The pick-up point is at (9, 7), so x may lie from 1 to 17 and y from -1 to 7: bombs
        // spread to both sides and downwards, never above the point.
        EXPECT_GE(p.x, 9 - 8);
        EXPECT_LE(p.x, 9 + 8);
        EXPECT_GE(p.y, 7 - 8);
        EXPECT_LE(p.y, 7);
        EXPECT_EQ(p.z, 0);
    }

    // A total of 0 and a missing template both spawn nothing, so the count below is still 12.
    helicopter->bombTotal = 0;
    helicopter->GenBomb();
    helicopter->bomb = nullptr;
    helicopter->bombTotal = 3;
    helicopter->GenBomb();  // no template: nothing
    bombs.clear();
    w.FindObjectsOfType(bombs);
    EXPECT_EQ(bombs.size(), 12u);
}

TEST_F(MissionScene, ShowMissionCompleteOpensTheResultPanelAfterASecond) {
    Enter(1);
    Step();
    Report("ZOMBIES", 20);
    Step();
    helicopter->ShowMissionComplete();
    // 50 frames are about 0.83 s, still inside the one-second wait. The next 15 bring it to about
    // 1.08 s.
    Step(50);
    EXPECT_FALSE(result->activeSelf());
    Step(15);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_EQ(w.time().timeScale, 0);
    // The 20 coins are mission 1's bonus, as nothing was picked up on the way.
    EXPECT_EQ(gameOver->coinGotten, 20);
}

TEST_F(MissionScene, FailMissionStartsTheGameOverRoutine) {
    Enter(3);
    Step();
    MissionManager::FailMission();
    // Longer than the one-second wait, so the panel has had time to open.
    Step(65);
    EXPECT_TRUE(result->activeSelf());
    EXPECT_FALSE(MissionManager::missionData.completed);
}

// A loss (the hero's death or the fence's fall) followed within the second by what would have
// won: the clock of a timed mission, or the goal event of a destroy-target mission.
TEST_F(MissionScene, NothingCompletesAMissionOnceItIsLost) {
    struct Case {
        int mission;
        const char* goalEvent;  // reported after the loss; none for a timed mission
        int goal;
    };
    for (Case c : {Case{1, "ZOMBIES", 20}, Case{6, "BOSS", 1}, Case{3, nullptr, 0}}) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        // The store is shared by the three passes, so the coins are compared with their number
        // before this one.
        const int coinsBefore = GameData::GetCoin();
        Enter(c.mission);
        Step();
        // Stops one short of the goal, 19 of 20 for mission 1 and 0 of 1 for mission 6, so that
        // the event after the loss is the one that would have won.
        if (c.goalEvent) Report(c.goalEvent, c.goal - 1);
        MissionManager::FailMission();  // the hero's death starts the same routine
        if (c.goalEvent)
            Report(c.goalEvent, 1);
        else
            level->HelicopterAppear();  // what the HUD's clock calls at 0
        Step(65);
        EXPECT_TRUE(MissionManager::missionLost);
        EXPECT_FALSE(helicopterObj->activeSelf());
        EXPECT_FALSE(MissionManager::missionData.completed);
        EXPECT_EQ(w.prefs().GetInt(PrefKeys::Mission(c.mission)), 0);
        EXPECT_TRUE(result->activeSelf());
        EXPECT_EQ(GameData::GetCoin(), coinsBefore) << "no bonus";
        // An absolute count works here although the log spans the passes, because none of them may
        // call the helicopter.
        EXPECT_EQ(Count("Clear"), 0);
        // The result panel has stopped the time, and the world is used again, so both the time
        // scale and the scene are reset before the next pass.
        w.time().timeScale = 1;
        w.LoadSceneNow("Home");
    }
}

TEST_F(MissionScene, AHelicopterCalledJustBeforeTheLossPicksNobodyUp) {
    Enter(2);
    Step();
    // The reverse order of the test above: the helicopter is already active when the loss comes,
    // before the tick in which it would take the hero.
    level->HelicopterAppear();
    MissionManager::FailMission();
    Step(65);
    EXPECT_FALSE(MissionManager::missionData.completed);
    EXPECT_EQ(w.prefs().GetInt(PrefKeys::Mission(2)), 0);
}

TEST_F(MissionScene, AGameOverAfterThePickUpIsNoLoss) {
    Enter(1);
    Step();
    Report("ZOMBIES", 20);
    Step();
    // The mission is already completed at this point, so the call must not mark it as lost. The 65
    // frames give a late effect of the routine time to show.
    MissionManager::FailMission();  // the fence falls after the hero is away
    Step(65);
    EXPECT_FALSE(MissionManager::missionLost);
    EXPECT_TRUE(MissionManager::missionData.completed);
}

}  // namespace
}  // namespace dm
