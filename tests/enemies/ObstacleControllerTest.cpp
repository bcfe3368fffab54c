/*
 * Destroys obstacles of different types and checks what each one leaves behind, reports to the
 * mission and shows when hit. The fixture builds a template per obstacle whose explosion,
 * splinters, coin and cash are counting templates, so a test learns what was spawned by reading
 * their counts. LoadMissionProgress has to come before the hits, since the mission decides whether
 * a destroyed obstacle counts, drops a coin or ends the game.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "SpawnCounter.h"
#include "core/MissionManager.h"
#include "core/UIInterfaceScript.h"
#include "enemies/ObstacleController.h"
#include "platform/animation/AnimationClip.h"
#include "platform/scene/World.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

using Type = ObstacleController::ObstacleType;
using test::CountedTemplate;
using test::SpawnCounter;

class ObstacleFixture : public ::testing::Test {
protected:
    ObstacleFixture() {
        explosion = CountedTemplate(w, "Explosion");
        splinters = CountedTemplate(w, "Splinters");
        coin = CountedTemplate(w, "Coin");
        cash = CountedTemplate(w, "Cash");
        SceneObject* ui = w.CreateObject("Canvas");
        screens = ui->AddComponent<UIInterfaceScript>();
        // The panel starts hidden, so finding it active later means that the game-over routine
        // ran.
        resultPanel = w.CreateObject("GameOverPanel", ui);
        resultPanel->SetActive(false);
        screens->gameOverPanel = resultPanel;
    }

    // A pooled obstacle of this type with 10 hit points and a one-clip hit animation.
    SceneObject* MakeTemplate(Type type) {
        // The enum's number is part of the name, which lets a test find the template again: the
        // gas box is Obstacle0.
        SceneObject* t = w.CreateTemplate("Obstacle" + std::to_string(static_cast<int>(type)));
        t->AddComponent<HealthController>()->MaxHealth = 10;
        auto clip = std::make_shared<AnimationClip>();
        clip->name = "hit";
        clip->length = 0.2f;
        auto* anim = t->AddComponent<Animation>();
        anim->clip = clip;
        anim->AddClip(clip);
        auto* o = t->AddComponent<ObstacleController>();
        o->_obstacleType = type;
        o->templatesFxExplosion = &explosion->object();
        o->templatesFxGetDamage = &splinters->object();
        o->coinTemplate = &coin->object();
        o->cashTemplate = &cash->object();
        return t;
    }
    // Each call makes a new template and so a new pool. To get an obstacle back from its pool,
    // spawn from the existing template instead, as the respawn test does.
    ObstacleController* Spawn(Type type, Vec3 at = {3, -1, 0}) {
        SceneObject* o = SmartPool::Spawn(MakeTemplate(type), at, Quat::Identity());
        return o->GetComponent<ObstacleController>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            w.StepFixed();
    }

    World w;
    // These four point at the markers on the templates. Copies share the counter through a
    // shared_ptr, so a spawn of any copy shows here.
    SpawnCounter* explosion;
    SpawnCounter* splinters;
    SpawnCounter* coin;
    SpawnCounter* cash;
    UIInterfaceScript* screens;
    SceneObject* resultPanel;
};

struct DestroyCase {
    const char* name;
    Type type;
    int mission;
    int progress;  // the mission's count afterwards
    int coins;
    bool fails;
};
// The same type is tried in different missions: a gas box counts in mission 5 but not in 15, and a
// machine counts in 15 but leaves a coin in 9. A fence fails mission 3 only.
const DestroyCase kDestroyCases[] = {
    {"GasBoxInTheGasBoxMission", Type::GAS_BOX, 5, 1, 0, false},
    {"GasBoxElsewhere", Type::GAS_BOX, 15, 0, 0, false},
    {"MachineInTheMineTowerMission", Type::MACHINE, 15, 1, 0, false},
    {"MachineElsewhereLeavesACoin", Type::MACHINE, 9, 0, 1, false},
    {"RedBoxNeverCounts", Type::RED_BOX, 15, 0, 0, false},
    {"FenceInADefenceMissionFailsIt", Type::FENCE, 3, 0, 0, true},
    {"FenceElsewhereReportsNothing", Type::FENCE, 2, 0, 0, false},
    {"WoodBox", Type::WOOD_BOX, 1, 0, 0, false},
};

class ObstacleDestroyed : public ObstacleFixture, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(ObstacleDestroyed, ReportsDropsExplodesAndGoesBackToItsPool) {
    const DestroyCase& c = GetParam();
    MissionManager::LoadMissionProgress(c.mission);
    ObstacleController* o = Spawn(c.type);
    // 4 of 10 points go first and leave 6, so the second hit destroys it with some to spare. The
    // explosion count of 1 shows that the first hit set none off.
    o->GetDamage(4, {});
    o->GetDamage(10, {});
    EXPECT_EQ(MissionManager::targetProgress, c.progress);
    EXPECT_EQ(*coin->count, c.coins);
    EXPECT_EQ(*explosion->count, 1);
    EXPECT_EQ(*explosion->last, (Vec3{3, -1, 0})) << "at the obstacle";
    EXPECT_FALSE(o->object().activeSelf()) << "back in its pool";
    o->GetDamage(10, {});
    EXPECT_EQ(*explosion->count, 1) << "a destroyed obstacle ignores hits";
    // At 60 frames a second, 61 frames are just over that second.
    Frames(61);  // the game-over routine waits one second
    EXPECT_EQ(resultPanel->activeSelf(), c.fails);
}

INSTANTIATE_TEST_SUITE_P(Obstacle, ObstacleDestroyed, ::testing::ValuesIn(kDestroyCases), dmtest::CaseName{});

TEST_F(ObstacleFixture, CashComesOneTimeInTenAndNeverFromAMachine) {
    MissionManager::LoadMissionProgress(1);
    // The fixed seed makes every run draw the same numbers.
    w.random().Seed(7);
    for (int i = 0; i < 400; ++i)
        Spawn(Type::CONE_PROP)->GetDamage(10, {});
    // One in ten of 400 is 40, with a standard deviation of 6, so the limits of 20 and 60 lie more
    // than three deviations away.
    EXPECT_GT(*cash->count, 20);
    EXPECT_LT(*cash->count, 60);
    const int before = *cash->count;
    for (int i = 0; i < 100; ++i)
        Spawn(Type::MACHINE)->GetDamage(10, {});
    EXPECT_EQ(*cash->count, before);
    // Exactly 100 also shows that the 400 cones left no coins.
    EXPECT_EQ(*coin->count, 100);
}

TEST_F(ObstacleFixture, HitsShowSplintersOnlyOnWoodTntAndFenceAndAlwaysTheHitAnimation) {
    MissionManager::LoadMissionProgress(1);
    struct Case {
        Type type;
        int splinters;
    };
    // The splinter count is shared by all the obstacles in this loop, so it is set back to zero
    // for each case.
    for (Case c : {Case{Type::WOOD_BOX, 1}, Case{Type::TNT_BOX, 1}, Case{Type::FENCE, 1},
                   Case{Type::RED_BOX, 0}, Case{Type::CONE_PROP, 0}, Case{Type::GAS_BOX, 0}}) {
        *splinters->count = 0;
        ObstacleController* o = Spawn(c.type);
        o->GetDamage(3, {});
        EXPECT_EQ(*splinters->count, c.splinters) << static_cast<int>(c.type);
        EXPECT_TRUE(o->animGetHit->isPlaying()) << static_cast<int>(c.type);
        EXPECT_EQ(o->healthController->CurrentHealth(), 7);
        EXPECT_TRUE(o->object().activeSelf());
    }
}

TEST_F(ObstacleFixture, ASpawnedAgainObstacleIsWholeAndStillReports) {
    MissionManager::LoadMissionProgress(5);
    ObstacleController* o = Spawn(Type::GAS_BOX);
    o->GetDamage(10, {});
    ObstacleController* same = SmartPool::Spawn(w.FindTemplate("Obstacle0"), {}, Quat::Identity())
                                   ->GetComponent<ObstacleController>();
    EXPECT_EQ(same, o) << "the pool hands out the same obstacle";
    EXPECT_EQ(same->healthController->CurrentHealth(), 10);
    same->GetDamage(10, {});
    // One report from each life. A flag left over from the first destruction would keep this at 1.
    EXPECT_EQ(MissionManager::targetProgress, 2);
}

}  // namespace
}  // namespace dm
