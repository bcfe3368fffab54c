/*
 * Places zombies and targets in a simulated world, steps it frame by frame and checks how a zombie
 * chases, strikes, takes hits, bleeds, dies and returns from the pool. The fixture makes a zombie
 * template before each test, and a test brings copies in with Spawn, still rising, or with Risen,
 * when the rise should be over. Results are read from the zombie's own fields, the hits its target
 * recorded, the played sounds and the static counters of MissionManager. Mission settings are
 * static too, so a test that depends on them writes them before its zombie spawns.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "enemies/FightKit.h"
#include "enemies/SMBAttack.h"
#include "platform/audio/Audio.h"

namespace dm {
namespace {

using testkit::DamageTaker;
using Zombie = LittleZombieController;

// The template is made anew for each test, so a test may change it, as the coin tests do with
// coinTemplate, without affecting the next one.
class ZombieTest : public testkit::FightFixture {
protected:
    void SetUp() override {
        FightFixture::SetUp();
        zombieT = ZombieTemplate();
    }
    // Counts both blood effects together, told apart by their component: FX_AutoDeactive on the
    // small one, FX_FollowDeactive on the big one. A first hit that bleeds therefore gives 2, one
    // of each kind.
    int Blood() {
        std::vector<FX_AutoDeactive*> small;
        std::vector<FX_FollowDeactive*> big;
        world.FindObjectsOfType(small);
        world.FindObjectsOfType(big);
        return static_cast<int>(small.size() + big.size());
    }
    SceneObject* zombieT = nullptr;
};

// ---- chase and attack -----------------------------------------------------------------------------

struct ReachCase {
    const char* name;
    Vec2 fromTarget;  // the zombie's place relative to the target's
    bool attacks;
    float facing;  // x scale after one chase frame, from a start facing left (+1)
    friend void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }
};

class ZombieReach : public ZombieTest, public ::testing::WithParamInterface<ReachCase> {};

// The state is set to CHASE by hand, so the very first frame makes the choice between walking and
// attacking.
TEST_P(ZombieReach, WalksUntilInReachThenAttacksEveryOtherFrame) {
    const ReachCase& c = GetParam();
    DamageTaker* hero = Target({0, 0, 0});
    hero->object().GetComponent<BoxCollider2D>()->SetEnabled(false);  // nothing blocks the walk
    Zombie* z = Spawn(zombieT, {c.fromTarget.x, c.fromTarget.y, 0});
    z->currentState = StateEnemy::CHASE;  // as if risen
    Frames(1);
    Vec2 v = z->controller->Velocity();
    EXPECT_EQ(z->currentState, c.attacks ? StateEnemy::ATTACK : StateEnemy::CHASE);
    // A zombie in reach has a velocity of exactly zero in the frame that enters ATTACK, while one
    // out of reach is already moving.
    EXPECT_EQ(v == Vec2{}, c.attacks);
    EXPECT_EQ(z->object().localScale.x, c.facing);
    // One frame later the swing belongs to the animator, either as a trigger still waiting or as
    // the running state, and the controller is already back in CHASE. That return is what makes it
    // attack every other frame.
    if (c.attacks) {
        Frames(1);
        EXPECT_TRUE(z->animator->IsTriggerSet("Attack") || z->animator->currentStateName() == "Attack");
        EXPECT_EQ(z->currentState, StateEnemy::CHASE);
    }
}

// The cases pin both limits. Sideways the limit is 1 inclusive: 1 attacks and 1.01 walks on.
// Vertically it lies between 0.1 and 0.25, since 0.25 below is too far even when only 0.5 to the
// side. A zombie left of its target flips to -1; one on the right keeps +1.
const ReachCase kReachCases[] = {
    {"ExactlyOneLeftAndALittleBelow", {-1, -0.1f}, true, -1},
    {"JustBeyondReach", {-1.01f, 0}, false, -1},
    {"TooFarBelow", {0.5f, -0.25f}, false, 1},
    {"CloseOnTheRightTurnsNotLeft", {0.25f, 0}, true, 1},
    {"OnTheRightFacesLeft", {3, 0}, false, 1},
};
INSTANTIATE_TEST_SUITE_P(Zombie, ZombieReach, ::testing::ValuesIn(kReachCases), dmtest::CaseName{});

TEST_F(ZombieTest, ALoneZombieRisesChasesAndHitsTheHeroOncePerSwing) {
    DamageTaker* hero = Target({-4, 0, 0});
    Zombie* z = Spawn(zombieT, {0, 0, 0});
    Seconds(0.5);
    EXPECT_EQ(z->currentState, StateEnemy::CREEP_UP);
    EXPECT_EQ(z->object().position(), (Vec3{0, 0, 0})) << "it stands still while it rises";
    // By now 4.5 s have passed. Starting 4 units away with a reach of 1, the zombie has to be past
    // -2.5 and must have had time to strike.
    Seconds(4);
    EXPECT_LT(z->object().position().x, -2.5f);
    EXPECT_FALSE(hero->hits.empty());
    EXPECT_LE(hero->hits.size(), 4u) << "at most one blow per attack of a second";
    for (auto& h : hero->hits)
        EXPECT_EQ(h.damage, 10);
    // The sum accepts whichever of the three attack sounds was played.
    EXPECT_GT(Plays("zombie_attack_0") + Plays("zombie_attack_1") + Plays("zombie_attack_2"), 0);
}

TEST_F(ZombieTest, ItWalksToTheHeroFromEitherSide) {
    // Both rounds share one world, so each must clear up after itself. The zombie starts half a
    // unit off the hero's row, which is out of vertical reach, so it has to close in on both axes.
    for (float side : {-1.0f, 1.0f}) {
        DamageTaker* hero = Target({0, 0, 0});
        hero->object().GetComponent<BoxCollider2D>()->SetEnabled(false);
        Zombie* z = Risen(zombieT, {4 * side, 0.5f, 0});
        Seconds(1);
        EXPECT_LT(std::fabs(z->object().position().x), 2.5f) << "from the " << (side < 0 ? "left" : "right");
        EXPECT_NEAR(z->object().position().y, 0, 0.21f) << "on the hero's row, within reach";
        EXPECT_EQ(z->object().localScale.x, side) << "facing the hero: the art faces left at +1";
        // Frees the zombie for reuse and switches the old hero off, so that the second round is
        // played against its own hero.
        SmartPool::Despawn(&z->object());
        hero->object().SetActive(false);
    }
}

// IsHurting is set by hand, without a hit, so the attack animation still plays. Only the blow
// itself must be held back.
TEST_F(ZombieTest, AFlinchingZombieLandsNoBlow) {
    DamageTaker* hero = Target({-0.9f, 0, 0});
    Zombie* z = Risen(zombieT, {0, 0, 0});
    auto* attack = z->animator->GetBehaviour<SMBAttack>();
    ASSERT_NE(attack, nullptr);
    // The attack state switches the same object that the controller calls weaponCollider, so the
    // last check looks at the weapon that would have struck.
    EXPECT_EQ(attack->weaponObject.get(), z->weaponCollider.get());
    z->IsHurting = true;
    // The zombie stood within reach while it was being brought in, so blows from that time are
    // dropped before counting.
    hero->hits.clear();
    Seconds(0.6);
    EXPECT_EQ(z->animator->currentStateName(), "Attack");
    EXPECT_TRUE(hero->hits.empty());
    EXPECT_FALSE(z->weaponCollider->activeSelf());
}

TEST_F(ZombieTest, ADespawnInTheMiddleOfAFlinchLeavesNoFlinchBehind) {
    DamageTaker* hero = Target({-0.9f, 0, 0});
    Zombie* z = Risen(zombieT, {0, 0, 0});
    z->GetDamage(1, {0, 0.5f, 0});
    Frames(2);
    ASSERT_EQ(z->animator->currentStateName(), "Hurt");
    ASSERT_TRUE(z->IsHurting);
    SmartPool::Despawn(&z->object());  // the hurt state is dropped without its exit
    hero->hits.clear();
    // The pool hands back the very same zombie, so an IsHurting flag left over from its last life
    // would still be set here and would silence its attacks.
    EXPECT_EQ(Risen(zombieT, {0, 0, 0}), z);
    Seconds(1);
    EXPECT_FALSE(hero->hits.empty()) << "its next life strikes again";
}

struct NoTargetCase {
    const char* name;
    MissionData::MISSION_TYPE type;
    const char* presentTag;  // what the scene has instead
    friend void PrintTo(const NoTargetCase& c, std::ostream* os) { *os << c.name; }
};

class ZombieWithoutTarget : public ZombieTest, public ::testing::WithParamInterface<NoTargetCase> {};

// The mission type decides which tag is hunted: DefenceFence in a defence, Player otherwise. The
// first object stands 0.5 away, well within reach, so nothing but its tag keeps it from being
// attacked.
TEST_P(ZombieWithoutTarget, NeitherChasesNorAttacksUntilOneComes) {
    MissionManager::missionData.currentMissionType = GetParam().type;
    Target({-0.5f, 0, 0}, testkit::kBodyPlayer, GetParam().presentTag);
    Zombie* z = Risen(zombieT, {0, 0, 0});
    Seconds(1);
    EXPECT_EQ(z->object().position(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(z->animator->currentStateName() == "Attack");

    const char* wanted = GetParam().type == MissionData::MISSION_TYPE::DEFENSE ? "DefenceFence" : "Player";
    // This target appears long after the zombie spawned, so looking for one only at spawn would
    // fail here.
    Target({-3, 0, 0}, testkit::kObstacle, wanted);
    Seconds(0.5);
    EXPECT_LT(z->object().position().x, -0.5f) << "the target that came later is found";
}

const NoTargetCase kNoTargetCases[] = {
    {"NoHero", MissionData::MISSION_TYPE::DESTROY_TARGET, "Untagged"},
    {"NoFenceInADefence", MissionData::MISSION_TYPE::DEFENSE, "Player"},
};
INSTANTIATE_TEST_SUITE_P(Zombie, ZombieWithoutTarget, ::testing::ValuesIn(kNoTargetCases),
                         dmtest::CaseName{});

// The hero is 3 units away and each fence 6, so a zombie that went for the nearest target would
// choose wrongly.
TEST_F(ZombieTest, DefenceZombiesGoForOneOfTheFences) {
    MissionManager::missionData.currentMissionType = MissionData::MISSION_TYPE::DEFENSE;
    Target({0, 3, 0}, testkit::kBodyPlayer, "Player");
    DamageTaker* a = Target({-6, 0, 0}, testkit::kObstacle, "DefenceFence");
    DamageTaker* b = Target({6, 0, 0}, testkit::kObstacle, "DefenceFence");
    std::vector<Zombie*> zombies;
    for (int i = 0; i < 12; ++i) {
        World::Batch batch(world);
        zombies.push_back(&world.Instantiate(*zombieT)->GetComponent<Zombie>()[0]);
    }
    int toA = 0, toB = 0;
    for (Zombie* z : zombies) {
        toA += z->targetTranform.get() == &a->object();
        toB += z->targetTranform.get() == &b->object();
    }
    // A sum of 12 proves that no zombie took the hero or stayed without a target. If each fence
    // were equally likely, all twelve would choose the same one only once in 2048 runs.
    EXPECT_EQ(toA + toB, 12);
    EXPECT_GT(toA, 0);
    EXPECT_GT(toB, 0);
}

// ---- hits -------------------------------------------------------------------------------------------

TEST_F(ZombieTest, AKillingHitRunsInOrderAndTheNextHitIsIgnored) {
    Zombie* z = Risen(zombieT, {0, 0, 0});
    HealthController* h = z->healthController.get();
    std::vector<std::string> seen;
    // Notes which effects are already in place at the moment of the call. Taken inside the health
    // events and again after GetDamage, the notes show the order of the steps within a single hit.
    auto snapshot = [&](const char* when) {
        std::string s = when;
        s += z->animator->IsTriggerSet("GetHurt") ? " hurt" : "";
        s += Plays("zombie_die") ? " dieSound" : "";
        s += MissionManager::_zombieKill ? " counted" : "";
        s += z->animator->IsTriggerSet("Dead") ? " dead" : "";
        s += z->lifeBar->activeSelf() ? " bar" : "";
        s += Blood() ? " blood" : "";
        seen.push_back(s);
    };
    struct Probe {
        std::function<void()> damage, dead;
        void OnDamage() { damage(); }
        void OnDead() { dead(); }
    } probe{[&] { snapshot("damage:"); }, [&] { snapshot("dead:"); }};
    // The probe is expected to run after the controller's own reaction to the same event, so each
    // note already includes what that reaction did.
    h->OnStateDamage.Subscribe(&probe, &Probe::OnDamage);
    h->OnStateDead.Subscribe(&probe, &Probe::OnDead);

    // 150 is more than the zombie's 100 health, so this one hit raises both events. The flinch
    // trigger comes first, then the death sound, the kill count and the Dead trigger, and only
    // after both events the life bar and the blood.
    z->GetDamage(150, {1, 0.5f, 0});
    snapshot("after:");
    EXPECT_EQ(seen, (std::vector<std::string>{"damage: hurt", "dead: hurt dieSound counted dead",
                                              "after: hurt dieSound counted dead bar blood"}));
    EXPECT_EQ(z->currentState, StateEnemy::DEAD);
    // The raw share left would be (100 - 150) / 100 = -0.5, so the bar has to stop at 0 or it
    // would be drawn mirrored.
    EXPECT_EQ(z->lifeFull->localScale.x, 0);
    EXPECT_FALSE(z->healthCollider->enabled()) << "bullets and blades pass through the corpse";
    EXPECT_EQ(MissionManager::targetProgress, 1);
    // The probe is a local object subscribed by its address, so it has to be taken off before it
    // goes out of scope.
    h->OnStateDamage.Unsubscribe(&probe, &Probe::OnDamage);
    h->OnStateDead.Unsubscribe(&probe, &Probe::OnDead);

    // The bar is hidden by hand and the blood counted first, so that anything a hit on the corpse
    // still sets off would show.
    z->lifeBar->SetActive(false);
    const int blood = Blood();
    z->GetDamage(10, {1, 0.5f, 0});
    EXPECT_EQ(Blood(), blood);
    EXPECT_FALSE(z->lifeBar->activeSelf());
    EXPECT_EQ(MissionManager::_zombieKill, 1);
    EXPECT_EQ(Plays("zombie_die"), 1);
}

TEST_F(ZombieTest, TheLifeBarShowsTheShareOfHealthLeftWhicheverWayTheZombieFaces) {
    Target({5, 0, 0});
    Zombie* z = Risen(zombieT, {0, 0, 0});
    EXPECT_FALSE(z->lifeBar->activeSelf()) << "hidden until the first hit";
    z->GetDamage(25, {0, 0.5f, 0});
    EXPECT_TRUE(z->lifeBar->activeSelf());
    EXPECT_FLOAT_EQ(z->lifeFull->localScale.x, 0.75f);
    Frames(1);
    EXPECT_EQ(z->object().localScale.x, -1) << "it faces the hero on its right";
    // The bar inherits the zombie's flip, and -1 times -1 gives +1 on screen.
    EXPECT_EQ(z->lifeBar->localScale.x, -1) << "so the bar reads the same way";
}

struct BloodCase {
    const char* name;
    float hitX;  // relative to the zombie
    float mirror;
    friend void PrintTo(const BloodCase& c, std::ostream* os) { *os << c.name; }
};

class ZombieBlood : public ZombieTest, public ::testing::WithParamInterface<BloodCase> {};

// The zombie stands at x 2, so a hit at -0.3 lands at 1.7 in the world. The big effect is a child
// of the zombie and moves with it; the small one has no parent and stays where the hit fell. A hit
// from the right mirrors both.
TEST_P(ZombieBlood, SpillsAtTheHitSideTheBigOneFollows) {
    Zombie* z = Risen(zombieT, {2, 1, 0});
    z->GetDamage(10, {2 + GetParam().hitX, 1.7f, 0});
    std::vector<FX_FollowDeactive*> big;
    std::vector<FX_AutoDeactive*> small;
    world.FindObjectsOfType(big);
    world.FindObjectsOfType(small);
    ASSERT_EQ(big.size(), 1u);
    ASSERT_EQ(small.size(), 1u);
    EXPECT_EQ(big[0]->object().parent(), &z->object());
    EXPECT_EQ(small[0]->object().parent(), nullptr);
    EXPECT_EQ(small[0]->object().position(), (Vec3{2 + GetParam().hitX, 1.7f, 0}));
    EXPECT_EQ(big[0]->object().localScale.x, GetParam().mirror);
    EXPECT_EQ(small[0]->object().localScale.x, GetParam().mirror);
}

const BloodCase kBloodCases[] = {
    {"FromTheLeft", -0.3f, 1},
    {"FromTheRight", 0.3f, -1},
};
INSTANTIATE_TEST_SUITE_P(Zombie, ZombieBlood, ::testing::ValuesIn(kBloodCases), dmtest::CaseName{});

struct KindCase {
    const char* name;
    Zombie::NameZombie type;
    const char* reports;
    bool flinchesAndSlows;
    friend void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
};

class ZombieKinds : public ZombieTest, public ::testing::WithParamInterface<KindCase> {};

// The mission's target name is set to the one this kind reports, so both kinds raise
// targetProgress by 1. The separate kill counter leaves the boss out.
TEST_P(ZombieKinds, TheBossTakesItsHitsWithoutFlinchingOrSlowing) {
    const KindCase& c = GetParam();
    MissionManager::missionData.targetName = c.reports;
    SceneObject* t = ZombieTemplate(c.type);
    Zombie* z = Risen(t, {0, 0, 0});
    z->speedSlowHorizontal = 0.5f;
    z->GetDamage(1, {0, 0.5f, 0});
    EXPECT_EQ(z->CurrentHorizontalSpeed, c.flinchesAndSlows ? 0.5f : z->maxHorizontalSpeed);
    EXPECT_EQ(z->animator->IsTriggerSet("GetHurt"), c.flinchesAndSlows);
    Seconds(0.2);
    EXPECT_EQ(z->CurrentHorizontalSpeed, z->maxHorizontalSpeed) << "the slow-down lasts timeSlow";
    z->GetDamage(100000, {0, 0.5f, 0});
    EXPECT_EQ(MissionManager::targetProgress, 1);
    EXPECT_EQ(MissionManager::_zombieKill, c.type == Zombie::NameZombie::BOSS ? 0 : 1);
}

const KindCase kKindCases[] = {
    {"Ordinary", Zombie::NameZombie::HAND_ATTACK, "ZOMBIES", true},
    {"Boss", Zombie::NameZombie::BOSS, "BOSS", false},
};
INSTANTIATE_TEST_SUITE_P(Zombie, ZombieKinds, ::testing::ValuesIn(kKindCases), dmtest::CaseName{});

TEST_F(ZombieTest, ABossIsToughenedByTheMissionNumberEveryTimeItComes) {
    MissionManager::LoadMissionProgress(6);
    SceneObject* t = ZombieTemplate(Zombie::NameZombie::BOSS);
    Zombie* z = Spawn(t, {0, 0, 0});
    // Health is 100 plus 5 for each mission number: 130 in mission 6 and 160 in mission 12. Adding
    // to the health of the previous life would give 190 the second time.
    EXPECT_EQ(z->healthController->MaxHealth, 100 + 5 * 6);
    EXPECT_EQ(z->healthController->CurrentHealth(), 130);
    SmartPool::Despawn(&z->object());
    MissionManager::LoadMissionProgress(12);
    EXPECT_EQ(Spawn(t, {0, 0, 0}), z);
    EXPECT_EQ(z->healthController->MaxHealth, 160) << "from its own number, not the last mission's";
}

// ---- death and the pool ------------------------------------------------------------------------------

TEST_F(ZombieTest, TheDeadGoBackToThePoolThreeSecondsLaterAndLeaveOneCoin) {
    SceneObject* coinT = world.CreateTemplate("Coin");
    coinT->AddComponent<SpriteRenderer>();
    // Set on the template before the spawn, so that the copy carries it.
    zombieT->GetComponent<Zombie>()->coinTemplate = coinT;
    Zombie* z = Risen(zombieT, {1, 2, 0});
    z->GetDamage(1000, {1, 2, 0});
    Frames(1);
    ASSERT_EQ(z->animator->currentStateName(), "Dead");
    EXPECT_TRUE(z->fx_Dead[0]->activeSelf());
    const double entered = world.time().time;

    // With timeScale at 0 the frames go on but game time stands still, so the three seconds must
    // be counted in game time.
    world.time().timeScale = 0;
    Seconds(5);
    EXPECT_FALSE(InPool(&z->object())) << "a paused game keeps it";
    world.time().timeScale = 1;
    while (world.time().time <= entered + 3) {
        EXPECT_FALSE(InPool(&z->object()));
        Frames(1);
    }
    Frames(1);
    EXPECT_TRUE(InPool(&z->object())) << "in the first frame more than 3 s on";
    EXPECT_FALSE(z->fx_Dead[0]->activeSelf());
    // Sprites are counted to find the coin. The zombie and its Body sprite are switched off in the
    // pool by now, so one sprite means exactly one coin.
    std::vector<SpriteRenderer*> coins;
    world.FindObjectsOfType(coins);
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]->object().name, "Coin_00");
    EXPECT_EQ(coins[0]->object().position(), (Vec3{1, 2, 0}));

    // Its next life waits the full three seconds again, fresh.
    EXPECT_EQ(Risen(zombieT, {0, 0, 0}), z);
    EXPECT_FALSE(z->IsHurting);
    EXPECT_FALSE(z->followTarget);
    EXPECT_TRUE(z->healthCollider->enabled());
    z->GetDamage(1000, {0, 0, 0});
    // 2.5 s is too short and 3.5 s is enough. A timer kept from the first death would have sent it
    // back at once.
    Seconds(2.5);
    EXPECT_FALSE(InPool(&z->object()));
    Seconds(1);
    EXPECT_TRUE(InPool(&z->object()));
}

// Both zombies are alive when the scene goes, so their removal must not be taken for a death that
// drops a coin.
TEST_F(ZombieTest, NoCoinIsDroppedWhileTheSceneIsTornDown) {
    world.RegisterScene("Empty", [](World&) { return true; });
    SceneObject* coinT = world.CreateTemplate("Coin");
    zombieT->GetComponent<Zombie>()->coinTemplate = coinT;
    Risen(zombieT, {0, 0, 0});
    Risen(zombieT, {1, 0, 0});
    world.LoadScene("Empty");
    Frames(1);
    EXPECT_EQ(world.FindObjectOfType<PoolIdentify>(true), nullptr) << "no coin came into the new scene";
}

TEST_F(ZombieTest, FlameBurnsTheDeadBlackAndRespawnWashesItOff) {
    Zombie* z = Risen(zombieT, {0, 0, 0});
    SpriteRenderer* body = z->object().FindChild("Body")->GetComponent<SpriteRenderer>();
    z->GetDamageByFrame(10, {0, 0.5f, 0});
    EXPECT_EQ(body->color, Color::White()) << "alive, it only bleeds";
    z->GetDamage(1000, {0, 0.5f, 0});
    z->GetDamageByFrame(10, {0, 0.5f, 0});
    EXPECT_EQ(body->color, (Color{0, 0, 0, 1})) << "killed by bullets, then touched by the flame";
    SmartPool::Despawn(&z->object());
    // The body pointer from the first life is still the right one, because the pool reuses the
    // same zombie.
    Spawn(zombieT, {0, 0, 0});
    EXPECT_EQ(body->color, Color::White());
}

}  // namespace
}  // namespace dm
