/*
 * Tests three things that act through colliders or bullets: the turret a gun zombie carries,
 * particles that deal damage, and pickups the hero collects. Turret tests spawn a zombie built
 * with a gun, muzzle and bullet template, then compare the time stepped with the shots fired or
 * the hits the hero recorded. Pickup tests spawn an item from the pool near a hero, let frames
 * pass for the touch to register, and read the counters in MissionManager and the number of coin
 * sounds.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "enemies/CoinItem.h"
#include "enemies/FX_GiveDamage.h"
#include "enemies/FightKit.h"
#include "enemies/ZombieGun.h"
#include "player/Tommy.h"

namespace dm {
namespace {

using testkit::DamageTaker;

class TurretTest : public testkit::FightFixture {
protected:
    // A gun zombie: the turret at its chest, the muzzle on the turret, bullets of 4 damage aimed
    // at the hero's body.
    SceneObject* GunZombieTemplate(float timeToShoot) {
        // The muzzle hangs on the turret and the turret on the zombie, so turning the turret also
        // turns the point bullets leave from. The bullets interact with the kBodyPlayer layer
        // alone.
        SceneObject* t = ZombieTemplate(LittleZombieController::NameZombie::GUN_ATTACK);
        SceneObject* turret = world.CreateObject("Turret", t);
        turret->localPosition = {0, 0.9f, 0};
        auto* gun = turret->AddComponent<ZombieGun>();
        gun->timeToShoot = timeToShoot;
        gun->spawnPoint = world.CreateObject("Muzzle", turret);
        SceneObject* bulletT = world.CreateTemplate("EnemyBullet");
        auto* b = bulletT->AddComponent<BulletController>();
        b->damage = 4;
        b->speed = 8;
        b->layerInteract = testkit::Bit(testkit::kBodyPlayer);
        gun->bulletTemplate = bulletT;
        t->GetComponent<LittleZombieController>()->_gun = gun;
        return t;
    }
    // Reads the number the bullet pool would give its next new copy. It equals the shots fired
    // only while no bullet has gone back to be used again, so keep the time short. Before the
    // first shot there may be no pool, which counts as 0.
    int Shots() {
        Pool* p = SmartPool::Instance()->FindPool(world.FindTemplate("EnemyBullet"));
        return p ? p->nextId : 0;
    }
};

TEST_F(TurretTest, ItShootsTheHeroWithItsOwnDamageUntilItsZombieDiesAndAgainInItsNextLife) {
    DamageTaker* hero = Target({-4, 0.1f, 0});
    LittleZombieController* z = Spawn(GunZombieTemplate(0.5f), {0, 0, 0});
    // With both speeds at zero the zombie stays 4 units away, out of reach of its own attack, so
    // each recorded hit comes from a bullet.
    z->maxHorizontalSpeed = z->maxVerticalSpeed = 0;
    Seconds(0.45);
    EXPECT_TRUE(hero->hits.empty());
    // After 2.05 s shots have left at 0.5, 1, 1.5 and 2 s. A bullet needs about 0.5 s for 4 units
    // at speed 8, so three have landed.
    Seconds(1.6);  // fires while rising too
    ASSERT_GE(hero->hits.size(), 3u);
    EXPECT_EQ(hero->hits[0].damage, 4) << "turret bullets keep their template's damage";

    z->GetDamage(1000, {0, 0, 0});
    const size_t hits = hero->hits.size();
    Seconds(2);
    EXPECT_LE(hero->hits.size(), hits + 1) << "the last bullet may still be on its way";
    const size_t afterDeath = hero->hits.size();
    // Four seconds after its death the zombie has passed the three it lies there, so the next
    // spawn gets the same one back.
    Seconds(2);  // gone back to its pool
    EXPECT_EQ(Spawn(world.FindTemplate("Zombie"), {0, 0, 0}), z);
    Seconds(0.45);
    EXPECT_EQ(hero->hits.size(), afterDeath);
    // 1.05 s into the new life: the first shot leaves at 0.5 s and needs about half a second to
    // arrive. A timer carried over from the last life could have fired earlier and failed the
    // check above.
    Seconds(0.6);
    EXPECT_GT(hero->hits.size(), afterDeath) << "timeToShoot after its new spawn";
}

// An interval of 10 s keeps bullets out of the test. The turret's art faces left at 0 degrees, so
// a hero on the right needs a turn of 180.
TEST_F(TurretTest, ItTurnsToTheHeroOnEitherSide) {
    DamageTaker* hero = Target({4, 0, 0});
    LittleZombieController* z = Spawn(GunZombieTemplate(10), {0, 0, 0});
    Frames(1);
    SceneObject* turret = z->object().FindChild("Turret");
    EXPECT_NEAR(turret->eulerAngles().y, 180, 1e-3f);
    hero->object().SetPosition({-4, 0, 0});
    Frames(1);
    EXPECT_NEAR(turret->eulerAngles().y, 0, 1e-3f);
}

struct RateCase {
    const char* name;
    float timeToShoot;
    friend void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }
};

class TurretRate : public TurretTest, public ::testing::WithParamInterface<RateCase> {};

// A frame lasts about 0.0167 s, so an interval of 0.001 s would be due some 16 times in each;
// firing for every one missed would flood the scene, and with zero it would never end. Ten frames
// must give ten shots, even with no hero present.
TEST_P(TurretRate, ANilIntervalFiresOnceAFrameAtMost) {
    Spawn(GunZombieTemplate(GetParam().timeToShoot), {0, 0, 0});
    Frames(10);
    EXPECT_EQ(Shots(), 10);
}

const RateCase kRateCases[] = {{"Zero", 0}, {"Negative", -1}, {"ShorterThanAFrame", 0.001f}};
INSTANTIATE_TEST_SUITE_P(Turret, TurretRate, ::testing::ValuesIn(kRateCases), dmtest::CaseName{});

TEST_F(TurretTest, ATurretThatFoundNoHeroLooksAgain) {
    LittleZombieController* z = Spawn(GunZombieTemplate(0.25f), {0, 0, 0});
    // The turret's first search finds nothing, so it has to search again to pick up the hero added
    // below.
    Frames(2);
    DamageTaker* hero = Target({4, 0, 0});
    Seconds(1.5);
    EXPECT_EQ(z->_gun->targetTransform.get(), &hero->object());
    EXPECT_FALSE(hero->hits.empty()) << "it turned to the hero that came later";
}

// ---- damaging particles ------------------------------------------------------------------------------

TEST_F(TurretTest, EveryParticleThatStrikesDealsItsDamage) {
    // Two struck objects are set up: one above that takes damage itself, and one below whose
    // collider sits on a child while the DamageTaker is on the parent. The parent's own collider
    // is switched off, so particles can meet only the child.
    DamageTaker* zombie = Target({0, 3, 0}, testkit::kEnemy, "Enemy");
    zombie->object().GetComponent<BoxCollider2D>()->size = {3, 1};
    DamageTaker* parent = Target({0, -3, 0}, testkit::kObstacle, "Obstacle");
    SceneObject* child = world.CreateObject("Part", &parent->object());
    child->layer = testkit::kEnemy;
    child->SetPosition({0, -3, 0});
    child->AddComponent<BoxCollider2D>()->size = {3, 1};
    parent->object().GetComponent<BoxCollider2D>()->SetEnabled(false);

    SceneObject* fx = world.CreateObject("Blast");
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->rateOverTime = 0;
    ps->bursts = {{0, 20}};
    ps->startSpeed = {30, 30};
    ps->direction = 90;
    ps->collision = true;
    ps->collidesWith = testkit::Bit(testkit::kEnemy);
    ps->maxParticles = 40;
    auto* give = fx->AddComponent<FX_GiveDamage>();
    give->damage = 2;
    // The event list starts with room for 16, fewer than the 20 particles of the burst. Unless it
    // grows before it is read, four hits would be lost.
    EXPECT_EQ(give->collisionEvent.size(), 16u);
    Frames(1);
    ps->Play();
    // Ten frames at speed 30 cover about 5 units, enough to reach the target 3 units up.
    Frames(10);
    EXPECT_EQ(zombie->hits.size(), 20u) << "a burst of 20 into one collision report";
    EXPECT_GE(give->collisionEvent.size(), 20u);
    EXPECT_EQ(zombie->total(), 40);

    ps->direction = -90;
    ps->Play();
    Frames(10);
    EXPECT_TRUE(parent->hits.empty()) << "the struck object itself must take damage, not its parent";
}

// ---- pickups ------------------------------------------------------------------------------------------

class PickupTest : public testkit::FightFixture {
protected:
    SceneObject* PickupTemplate(CoinItem::NameCoin type) {
        SceneObject* t = world.CreateTemplate("Pickup");
        t->layer = 9;
        auto* c = t->AddComponent<CircleCollider2D>();
        c->isTrigger = true;
        c->radius = 0.3f;
        t->AddComponent<CoinItem>()->currentCoinType = type;
        return t;
    }
    // The hero's body, with a second collider on a child as heroes have.
    DamageTaker* Hero(Vec3 at) {
        DamageTaker* h = Target(at);
        // The two colliders can touch a pickup in the same step, so an item that did not guard
        // against it would count twice.
        SceneObject* feet = world.CreateObject("Feet", &h->object());
        feet->tag = "Player";
        feet->SetPosition(at);
        feet->AddComponent<BoxCollider2D>()->size = {0.6f, 0.3f};
        return h;
    }
};

struct PickupCase {
    const char* name;
    CoinItem::NameCoin type;
    const char* missionTarget;
    int coins, cash, progress;
    friend void PrintTo(const PickupCase& c, std::ostream* os) { *os << c.name; }
};

class Pickups : public PickupTest, public ::testing::WithParamInterface<PickupCase> {};

// One touch must give one count and one sound. The second spawn returns the same item, which shows
// that its mark of being collected is cleared for the next life.
TEST_P(Pickups, TouchedByTheHeroEachCountsOnce) {
    const PickupCase& c = GetParam();
    MissionManager::missionData.targetName = c.missionTarget;
    MissionManager::missionData.missionTotalTarget = 10;
    SceneObject* t = PickupTemplate(c.type);
    Hero({0, 0, 0});
    SceneObject* p = SmartPool::Spawn(t, {0.2f, 0.1f, 0}, Quat::Identity());
    Frames(2);
    EXPECT_TRUE(InPool(p));
    EXPECT_EQ(MissionManager::_coin, c.coins);
    EXPECT_EQ(MissionManager::_cash, c.cash);
    EXPECT_EQ(MissionManager::targetProgress, c.progress);
    EXPECT_EQ(Plays("coin"), 1);
    // Its next life counts again.
    EXPECT_EQ(SmartPool::Spawn(t, {0, 0, 0}, Quat::Identity()), p);
    Frames(2);
    EXPECT_EQ(Plays("coin"), 2);
}

// A green coin raises the mission's progress only when the mission's target name is GREEN_COINS,
// yet it is picked up with a sound in either case.
const PickupCase kPickupCases[] = {
    {"Gold", CoinItem::NameCoin::GOLD_COIN, "ZOMBIES", 1, 0, 0},
    {"Cash", CoinItem::NameCoin::CASH, "ZOMBIES", 0, 1, 0},
    {"GreenForAGreenCoinMission", CoinItem::NameCoin::GREEN_COIN, "GREEN_COINS", 0, 0, 1},
    {"GreenOtherwiseOnlyTheSound", CoinItem::NameCoin::GREEN_COIN, "ZOMBIES", 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Pickup, Pickups, ::testing::ValuesIn(kPickupCases), dmtest::CaseName{});

// The object on the Enemy layer overlaps the coin for a whole second, so there is ample time for a
// wrong pickup.
TEST_F(PickupTest, OnlyTheHeroCollectsIt) {
    SceneObject* t = PickupTemplate(CoinItem::NameCoin::GOLD_COIN);
    Target({0, 0, 0}, testkit::kEnemy, "Enemy");
    SceneObject* p = SmartPool::Spawn(t, {0, 0, 0}, Quat::Identity());
    Seconds(1);
    EXPECT_TRUE(p->activeSelf()) << "nothing else takes it away";
    EXPECT_EQ(MissionManager::_coin, 0);
}

struct PullCase {
    const char* name;
    MissionData::MISSION_TYPE type;
    bool magnet;
    bool pulled;
    friend void PrintTo(const PullCase& c, std::ostream* os) { *os << c.name; }
};

class PickupPull : public PickupTest, public ::testing::WithParamInterface<PullCase> {};

// The coin starts at (3, 4), 5 units from the hero, so its direction is (0.6, 0.8). Half a second
// at speed 5 moves it 2.5 units, to (1.5, 2).
TEST_P(PickupPull, TheMagnetOrADefenceDrawsCoinsToTheHeroAtFiveUnitsASecond) {
    MissionManager::missionData.currentMissionType = GetParam().type;
    SceneObject* hero = world.CreateObject("Hero");
    hero->tag = "Player";
    hero->AddComponent<BoxCollider2D>()->size = {0.2f, 0.2f};
    auto* tommy = hero->AddComponent<Tommy>();
    Frames(1);
    tommy->magnetCoin = GetParam().magnet;
    SceneObject* p =
        SmartPool::Spawn(PickupTemplate(CoinItem::NameCoin::GOLD_COIN), {3, 4, 0}, Quat::Identity());
    Seconds(0.5);
    if (!GetParam().pulled) {
        EXPECT_EQ(p->position(), (Vec3{3, 4, 0}));
        return;
    }
    EXPECT_NEAR(p->position().x, 3 - 0.6f * 2.5f, 1e-3f);
    EXPECT_NEAR(p->position().y, 4 - 0.8f * 2.5f, 1e-3f);
    // The remaining 2.5 units take another half second, so a full second leaves time for the touch
    // as well.
    Seconds(1);
    EXPECT_TRUE(InPool(p)) << "it lands on the hero and is picked up";
    EXPECT_EQ(MissionManager::_coin, 1);
}

// Either condition is enough by itself: the magnet works outside a defence, and a defence pulls
// without the magnet.
const PullCase kPullCases[] = {
    {"Magnet", MissionData::MISSION_TYPE::DESTROY_TARGET, true, true},
    {"Defence", MissionData::MISSION_TYPE::DEFENSE, false, true},
    {"Neither", MissionData::MISSION_TYPE::DESTROY_TARGET, false, false},
};
INSTANTIATE_TEST_SUITE_P(Pickup, PickupPull, ::testing::ValuesIn(kPullCases), dmtest::CaseName{});

}  // namespace
}  // namespace dm
