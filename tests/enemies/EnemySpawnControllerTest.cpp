/*
 * Runs an enemy spawner inside a small mission scene, steps the world frame by frame and checks
 * what was placed by reading counters on the templates. A test calls Enter to choose the mission
 * and build the scene, then Frames to advance clock and world together, then compares counts,
 * positions and lists. Enter has to come first, because level, fence, barrier and spawner are null
 * until it runs. Two parameterised suites put tables of missions through one body each, and the
 * last test drives a spawn hole with the spawner switched off.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CaseName.h"
#include "SpawnCounter.h"
#include "core/GameData.h"
#include "core/LevelScripts.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "enemies/EnemySpawnController.h"
#include "enemies/HoldSpawnZombie.h"
#include "platform/base/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/save/MemoryPrefStore.h"
#include "platform/save/PrefStore.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"
#include "world/SmartPool.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {
namespace {

using test::CountedTemplate;
using test::SpawnCounter;

// Works out at about 8.89 units, slightly less than the 9 units the spawn box reaches to either
// side of the centre.
constexpr float kHalfWidth = 5.0f * 1280.0f / 720.0f;  // the camera's view at 1280x720
constexpr Vec2 kCentre{20, -1.5f};

// A mission scene with its hero, a camera centred on x 20, and a spawner whose centre sits there.
class SpawnerScene : public ::testing::Test {
protected:
    // The templates are made once per test, so their counts run on when a test calls Enter twice.
    SpawnerScene() {
        w.SetPrefs(&prefs);
        heroTemplate = w.CreateTemplate("Hero");
        heroTemplate->tag = "Player";
        heroTemplate->AddComponent<Tommy>();  // the registry knows the hero by its avatar
        w.clock().Set(637'000'000'000'000'000);
        zombieA = CountedTemplate(w, "ZombieA");
        zombieB = CountedTemplate(w, "ZombieB");
        zombieC = CountedTemplate(w, "ZombieC");
        big = CountedTemplate(w, "Big");
        gun = CountedTemplate(w, "Gun");
        boss = CountedTemplate(w, "Boss");
        crate = CountedTemplate(w, "Crate");
        shrine = CountedTemplate(w, "Shrine");
    }

    // Enters the mission; the spawner takes its settings from setUp before it is created.
    void Enter(int mission, const std::function<void(EnemySpawnController&)>& setUp = {}) {
        prefs.SetInt(PrefKeys::CurrentMission, mission);
        GameData::EquipItem("hero", 0, 1);
        // The batch stays open until Enter returns, so the spawner's fields and the changes from
        // setUp are all written within it, even though the component has already been added.
        World::Batch batch(w);
        SceneObject* cam = w.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->SetPosition({kCentre.x, 1.5f, -10});
        level = w.CreateObject("Level")->AddComponent<LevelScripts>();
        level->_Tommy = heroTemplate;
        fence = w.CreateObject("LongFence");
        // Fence and barrier start inactive, so finding one active later shows that the mission
        // switched it on.
        fence->SetActive(false);
        barrier = w.CreateObject("RightFence");
        barrier->SetActive(false);
        SceneObject* s = w.CreateObject("Spawner");
        s->SetPosition({kCentre.x, 0, 0});
        // As a child of the spawner the centre is carried along when a test moves the spawner.
        SceneObject* centre = w.CreateObject("Centre", s);
        centre->SetPosition({kCentre.x, kCentre.y, 0});
        spawner = s->AddComponent<EnemySpawnController>();
        spawner->centerSpawn = centre;
        spawner->listZombies = {{&zombieA->object(), 1}};
        spawner->listObstacles = {{&crate->object(), 1}};
        spawner->bigZombie = &big->object();
        spawner->gunZombie = &gun->object();
        spawner->bossZombie = &boss->object();
        spawner->gasBox = &shrine->object();
        spawner->longFence = fence;
        spawner->rightFence = barrier;
        // Runs last so that a test can override any of the defaults above.
        if (setUp) setUp(*spawner);
    }
    // Every frame brings a wave; the wall clock moves on with the frames, so waves differ.
    static void EveryFrame(EnemySpawnController& s) { s.limitTimeSpawn = {0, 0}; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the step, so each step in this loop sees a new time. A test
            // that needs an exact time sets the clock and calls StepFixed itself.
            w.clock().Advance(166'667);
            w.StepFixed();
        }
    }
    // Sums the six zombie templates only; crate and shrine are left out, so obstacles never
    // disturb a wave count.
    int Spawned() const {
        int n = 0;
        for (SpawnCounter* c : {zombieA, zombieB, zombieC, big, gun, boss})
            n += *c->count;
        return n;
    }
    // Counts the entries of a spawner list that refer to the template, not the objects spawned
    // from it.
    int Count(const Ref<SceneObject>& tpl, const std::vector<Ref<SceneObject>>& list) const {
        int n = 0;
        for (auto& e : list)
            n += e == tpl ? 1 : 0;
        return n;
    }

    World w;
    MemoryPrefStore prefs;
    SceneObject* heroTemplate;
    SpawnCounter *zombieA, *zombieB, *zombieC, *big, *gun, *boss, *crate, *shrine;
    LevelScripts* level = nullptr;
    SceneObject* fence = nullptr;
    SceneObject* barrier = nullptr;
    EnemySpawnController* spawner = nullptr;
};

TEST_F(SpawnerScene, WeightsSetHowOftenATemplateIsDrawnAndZeroNever) {
    Enter(1, [&](EnemySpawnController& s) {
        EveryFrame(s);
        s.listZombies = {{&zombieA->object(), 3}, {&zombieB->object(), 1}, {&zombieC->object(), 0}};
    });
    Frames(600);
    // Stops the test unless there are enough ZombieB for a steady ratio, which also rules out
    // dividing by zero.
    ASSERT_GT(*zombieB->count, 200);
    const double ratio = static_cast<double>(*zombieA->count) / *zombieB->count;
    // Weights 3 and 1 should give three ZombieA to one ZombieB; 2.6 to 3.4 passes.
    EXPECT_NEAR(ratio, 3.0, 0.4);
    EXPECT_EQ(*zombieC->count, 0);
}

struct WaveCase {
    const char* name;
    int mission;
    // The upper bound is exclusive unless it equals the lower: 1 and 5 give 1 to 4 steps, while 3
    // and 3 give 3.
    int minSpawn, maxSpawn;
    std::set<int> repeats;  // how many spawn steps a wave may have
    bool boxSpawns;
};
// In the defence case the usual 1 to 4 steps become 3 to 6, and nothing is placed in the box.
const WaveCase kWaveCases[] = {
    {"Default", 1, 1, 5, {1, 2, 3, 4}, true},
    {"EqualBounds", 1, 3, 3, {3}, true},
    {"DefenceRaisedByTwoAndRightEdgeOnly", 3, 1, 5, {3, 4, 5, 6}, false},
};

class Waves : public SpawnerScene, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(Waves, RepeatTheirStepsWithinTheBoundsInsideTheBoxAndBeyondTheRightEdge) {
    const WaveCase& c = GetParam();
    Enter(c.mission, [&](EnemySpawnController& s) {
        EveryFrame(s);
        s.MinSpawn = c.minSpawn;
        s.MaxSpawn = c.maxSpawn;
    });
    Frames(1);  // the first tick sets the spawner up
    std::set<int> seen;
    for (int wave = 0; wave < 200; ++wave) {
        const int was = *zombieA->count;
        Frames(1);
        const int spawned = *zombieA->count - was;
        // With box spawns a step places two zombies, so 8 new ones mean 4 steps; without them each
        // zombie is one step.
        seen.insert(c.boxSpawns ? spawned / 2 : spawned);
        // Halving would hide an odd count, so evenness is checked separately. Without box spawns
        // the remainder by 1 is always 0.
        EXPECT_EQ(spawned % (c.boxSpawns ? 2 : 1), 0);
    }
    // Comparing whole sets means that each permitted step count must turn up within the 200 waves,
    // and no other may.
    EXPECT_EQ(seen, c.repeats);

    // Where they come from.
    int box = 0, edge = 0;
    std::vector<SpawnCounter*> zombies;
    w.FindObjectsOfType(zombies);
    for (SpawnCounter* z : zombies) {
        const Vec3 p = z->object().position();
        EXPECT_GE(p.y, kCentre.y - 2);
        EXPECT_LE(p.y, kCentre.y + 2);
        // The match is exact, so a zombie even slightly off the edge position falls into the other
        // branch and must lie between x 11 and 29.
        if (p.x == kCentre.x + kHalfWidth + EnemySpawnController::kWaveBeyondEdge) {
            ++edge;
        } else {
            ++box;
            EXPECT_GE(p.x, kCentre.x - 9);
            EXPECT_LE(p.x, kCentre.x + 9);
        }
    }
    EXPECT_GT(edge, 0);
    // Works both ways: box zombies must exist where the case has them and must be absent where it
    // does not.
    EXPECT_EQ(box > 0, c.boxSpawns);
}

INSTANTIATE_TEST_SUITE_P(Spawner, Waves, ::testing::ValuesIn(kWaveCases), dmtest::CaseName{});

TEST_F(SpawnerScene, TheFirstWaveWaitsItsDrawnTimeAndNoneComeWhileTheHeroIsAway) {
    // Equal limits fix the wait at two seconds, or 120 steps at 60 a second; the checks at 119 and
    // 121 leave one step on either side.
    Enter(1, [](EnemySpawnController& s) { s.limitTimeSpawn = {2, 2}; });
    Frames(119);
    EXPECT_EQ(Spawned(), 0);
    Frames(2);
    EXPECT_GT(Spawned(), 0);
    const int first = Spawned();
    level->spawnedHero->SetActive(false);
    // Ten seconds would be long enough for several more waves if the hero were still active.
    Frames(600);
    EXPECT_EQ(Spawned(), first);
}

TEST_F(SpawnerScene, AnObstacleComesEachTimeTheSpawnerHasMovedStrictlyFurtherThanItsDistance) {
    Enter(2);  // a timed mission adds no entry of its own to the obstacles
    // This step runs with the spawner still at x 20, the position from which the first distance is
    // measured.
    Frames(1);
    SceneObject& s = spawner->object();
    auto moveTo = [&](float x) {
        s.SetPosition({x, 0, 0});
        Frames(1);
    };
    moveTo(kCentre.x + 10);
    EXPECT_EQ(*crate->count, 0) << "exactly the distance is not enough";
    moveTo(kCentre.x + 10.01f);
    ASSERT_EQ(*crate->count, 1);
    // The centre moves with the spawner; the obstacle lands one unit beyond the right edge.
    EXPECT_FLOAT_EQ(crate->last->x, kCentre.x + 10.01f + kHalfWidth + 1);
    EXPECT_GE(crate->last->y, kCentre.y - 2);
    EXPECT_LE(crate->last->y, kCentre.y + 2);
    // x 39.99 is 9.98 past the last obstacle's 30.01, too little; x 40.03 below is 10.02 past it
    // and brings the second.
    moveTo(kCentre.x + 19.99f);
    EXPECT_EQ(*crate->count, 1);
    moveTo(kCentre.x + 20.03f);
    EXPECT_EQ(*crate->count, 2);
}

struct MissionCase {
    const char* name;
    int mission;
    int bigEntries, gunEntries;
    bool fence, barrier, boss;
    int extraObstacleEntries;  // beyond the level's own list
    // Read only when there is an extra entry; false then means that the entry is null.
    bool extraIsShrine;
};
const MissionCase kMissionCases[] = {
    {"Mission4HasNoBigZombies", 4, 0, 0, false, false, false, 0, false},
    {"Mission5TheShrines", 5, 2, 0, false, false, false, 1, true},
    {"Mission3Defence", 3, 0, 0, true, false, false, 0, false},
    {"Mission6Boss", 6, 2, 0, false, true, true, 1, false},
    {"Mission7GunZombies", 7, 2, 2, false, false, false, 1, false},
    {"Mission17Defence", 17, 2, 2, true, false, false, 0, false},
};

class MissionStart : public SpawnerScene, public ::testing::WithParamInterface<MissionCase> {};

TEST_P(MissionStart, FitsTheListsAndTheSceneToTheMission) {
    const MissionCase& c = GetParam();
    Enter(c.mission);
    Frames(1);
    EXPECT_EQ(Count(&big->object(), spawner->validateListZombies), c.bigEntries);
    EXPECT_EQ(Count(&gun->object(), spawner->validateListZombies), c.gunEntries);
    EXPECT_EQ(fence->activeSelf(), c.fence);
    EXPECT_EQ(barrier->activeSelf(), c.barrier);
    EXPECT_EQ(*boss->count, c.boss ? 1 : 0);
    if (c.boss) {
        EXPECT_GE(boss->last->x, kCentre.x - 9);
        EXPECT_LE(boss->last->x, kCentre.x + 9);
    }
    // The 1 is the crate. A wrong size ends the test here, before back() is read.
    ASSERT_EQ(spawner->validateListObstacles.size(), 1u + static_cast<size_t>(c.extraObstacleEntries));
    if (c.extraObstacleEntries) {
        EXPECT_EQ(spawner->validateListObstacles.back().get(), c.extraIsShrine ? &shrine->object() : nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Spawner, MissionStart, ::testing::ValuesIn(kMissionCases), dmtest::CaseName{});

TEST_F(SpawnerScene, EmptyListsUnsetTemplatesAndTheEmptyEntryPlaceNothingAndWarnNot) {
    // Created before Enter so that it is in place for messages logged during set-up too.
    MemoryLogSink log;
    Enter(12, [](EnemySpawnController& s) {
        EveryFrame(s);
        s.listZombies.clear();
        s.listObstacles.clear();
        s.bigZombie.reset();
        s.gunZombie.reset();
        s.bossZombie.reset();
        // At distance 0 each one-unit move below is far enough for an obstacle, so the empty entry
        // gets many chances to be drawn.
        s.distanceSpawnItems = 0;
    });
    for (int i = 0; i < 60; ++i) {
        spawner->object().SetPosition({kCentre.x + static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_EQ(Spawned(), 0);
    EXPECT_TRUE(spawner->validateListZombies.empty()) << "unset zombies take no entries";
    EXPECT_EQ(spawner->validateListObstacles.size(), 1u) << "the one empty entry of a boss mission";
    EXPECT_TRUE(barrier->activeSelf());
    for (auto& e : log.entries)
        EXPECT_EQ(e.message.find("without a template"), std::string::npos) << e.message;
}

TEST_F(SpawnerScene, TheWallClockReseedTakesTicksWhoseLow32BitsReadNegative) {
    std::vector<int> waves;
    for (int run = 0; run < 2; ++run) {
        // The second run builds a new spawner in the same world, which is why the first is
        // deactivated at the end of its run.
        Enter(1, [](EnemySpawnController& s) { s.limitTimeSpawn = {0, 0}; });
        Frames(1);
        // Set after the set-up frame, and followed by a bare StepFixed, because Frames would first
        // advance the clock past this value.
        w.clock().Set(int64_t{0x7'8000'0000});  // low half 0x80000000: the least 32-bit number
        // Taken as a difference because the count still holds the set-up frame's wave and the
        // earlier run.
        const int before = *zombieA->count;
        w.StepFixed();
        waves.push_back(*zombieA->count - before);
        spawner->object().SetActive(false);
    }
    // Mission 1 has at least one step per wave and two zombies per step.
    EXPECT_GE(waves[0], 2);
    EXPECT_EQ(waves[0], waves[1]) << "the same ticks give the same wave";
}

TEST_F(SpawnerScene, ASpawnHoleRaisesItsZombieFacingTheHeroAndGoesAway) {
    // With the spawner inactive, the zombies come from the holes alone.
    Enter(1, [](EnemySpawnController& s) { s.object().SetActive(false); });
    Frames(1);
    level->spawnedHero->SetPosition({5, 0, 0});
    SceneObject* zombieTpl = &zombieA->object();
    zombieTpl->AddComponent<SpriteRenderer>();
    zombieTpl->AddComponent<SortingLayerBaseOnYAxis>();
    SceneObject* holeTpl = w.CreateTemplate("Hole");
    SceneObject* point = w.CreateObject("Point", holeTpl);
    // A hole at y -2 therefore raises its zombie at y -1.75.
    point->localPosition = {0, 0.25f, 0};
    SceneObject* shred = w.CreateObject("Shred", holeTpl);
    shred->SetActive(false);
    auto* h = holeTpl->AddComponent<HoldSpawnZombie>();
    h->zombieTemplate = zombieTpl;
    h->positionSpawn = point;
    h->fx_Shred = shred;

    struct Case {
        float x;
        float scaleX;
    };
    // The hero stands at x 5: a zombie at 2 has him on its right and gets scale -1, one at 9 has
    // him on its left and keeps 1.
    for (Case c : {Case{2, -1}, Case{9, 1}}) {
        SceneObject* hole = SmartPool::Spawn(holeTpl, {c.x, -2, 0}, Quat::Identity());
        auto* raised = hole->GetComponent<HoldSpawnZombie>()->zombie.get();
        ASSERT_NE(raised, nullptr);
        EXPECT_EQ(raised->position(), (Vec3{c.x, -1.75f, 0}));
        EXPECT_EQ(raised->localScale.x, c.scaleX) << "faces the hero at x 5";
        // The order comes from the hole's y of -2, not from the zombie's own -1.75.
        EXPECT_EQ(raised->GetComponent<SpriteRenderer>()->sortingOrder, SortingOrderAt(0, -2, 10000))
            << "drawn at the hole's depth";
        EXPECT_TRUE(hole->FindChild("Shred")->activeSelf());
        // 238 frames end just short of four seconds; the 122 below bring the total to 360, exactly
        // six.
        Frames(4 * 60 - 2);
        EXPECT_TRUE(hole->activeSelf());
        Frames(2 * 60 + 2);
        EXPECT_FALSE(hole->activeSelf()) << "back in its pool within four to six seconds";
        EXPECT_TRUE(raised->activeSelf()) << "the zombie lives on";
    }
}

}  // namespace
}  // namespace dm
