/*
 * Fires guns of different kinds and follows each shot through its sound, muzzle flash, bullet and
 * ammunition count. The Gun helper builds a hero, arm, gun and muzzle with a bullet template, and
 * CallAttack then runs the shot. Bullets come from SmartPool, so several tests look at the pool to
 * see whether one was spawned or reused. With the default rate of 0 a gun accepts one attack a
 * frame, so a second shot needs a frame in between.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "enemies/FightKit.h"
#include "weapons/FrameBulletController.h"
#include "weapons/GunWeaponController.h"

namespace dm {
namespace {

using testkit::DamageTaker;
using Name = WeaponController::NameWeapon;

// A hero facing left (or right) with a gun on its arm, the muzzle 0.5 ahead of it, and a bullet
// template that carries a damage of its own.
class GunTest : public testkit::FightFixture {
protected:
    // Builds the gun inside a World::Batch, which holds the creation hooks back until the helper
    // returns. The gun therefore loads its ammunition from the bulletMax of 10 set here.
    GunWeaponController* Gun(Name kind, bool facingRight = false) {
        World::Batch batch(world);
        hero = world.CreateObject("Hero");
        hero->AddComponent<Animator>();
        // Turning the hero about y also carries the muzzle round, from 0.5 on the left to 0.5 on
        // the right.
        if (facingRight) hero->SetEulerAngles({0, 180, 0});
        SceneObject* arm = world.CreateObject("Arm", hero);
        SceneObject* gunObject = world.CreateObject("Gun", arm);
        auto* gun = gunObject->AddComponent<GunWeaponController>();
        gun->nameWp = kind;
        gun->bulletMax = 10;
        // Differs from the 7 on the bullet template, so a recorded hit tells which of the two
        // damages was used.
        gun->defaultConfig.damage = 25;
        SceneObject* muzzle = world.CreateObject("Muzzle", gunObject);
        muzzle->localPosition = {-0.5f, 0, 0};
        gun->spawnPoint = muzzle;
        SceneObject* fx = world.CreateObject("Flash", muzzle);
        gun->fx_Shot = fx->AddComponent<ParticleSystem>();
        if (kind == Name::FIRE) {
            // The flame sits on the same object as fx_Shot, so the particle system the gun knows
            // is the one the flame lights.
            auto* flame = fx->AddComponent<FrameBulletController>();
            flame->fireDelay = 1;
            flame->damage = 2;
            flame->layerInteract = testkit::Bit(testkit::kEnemy);
        }
        bulletT = world.CreateTemplate("Bullet");
        auto* b = bulletT->AddComponent<BulletController>();
        b->damage = 7;
        b->speed = 10;
        b->layerInteract = testkit::Bit(testkit::kEnemy);
        bulletT->AddComponent<SortingLayerBaseOnYAxis>();
        bulletT->AddComponent<SpriteRenderer>()->sortingOrder = 3;
        gun->bulletTemplate = bulletT;
        return gun;
    }
    // Finds the bullets now in flight. A bullet back in its pool does not turn up here, which lets
    // an empty result mean that it was returned.
    std::vector<BulletController*> Flying() {
        std::vector<BulletController*> b;
        world.FindObjectsOfType(b);
        return b;
    }

    SceneObject* hero = nullptr;
    SceneObject* bulletT = nullptr;
};

struct SoundCase {
    const char* name;
    Name kind;
    const char* clip;  // "" for none
    friend void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }
};

class GunSounds : public GunTest, public ::testing::WithParamInterface<SoundCase> {};

// Melee2 and Melee3 make no sound on the attack channel but still go from 10 to 9, so spending
// does not depend on a clip.
TEST_P(GunSounds, EachKindPlaysItsOwnShot) {
    GunWeaponController* gun = Gun(GetParam().kind);
    Frames(1);
    gun->CallAttack();
    std::vector<AudioEvent> shots = testkit::EventsOn(world, "characterAttack");
    if (*GetParam().clip == 0) {
        EXPECT_TRUE(shots.empty());
    } else {
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].clip, GetParam().clip);
    }
    EXPECT_EQ(gun->currentBullet, 9) << "every accepted attack spends one";
}

const SoundCase kSoundCases[] = {
    {"Melee1", Name::MELEE1, "melee_swing"},
    {"Melee2", Name::MELEE2, ""},
    {"Melee3", Name::MELEE3, ""},
    {"Pistol", Name::PISTOL, "gun_pistol"},
    {"Mp5", Name::MP5, "gun_mp5"},
    {"M3", Name::M3, "gun_m3"},
    {"Ak", Name::AK, "gun_ak"},
    {"Awp", Name::AWP, "gun_awp"},
    {"Fire", Name::FIRE, "gun_fire"},
    {"Rocket", Name::ROCKET, "gun_rocket"},
};
INSTANTIATE_TEST_SUITE_P(Gun, GunSounds, ::testing::ValuesIn(kSoundCases), dmtest::CaseName{});

// The target overlaps the muzzle, so the bullet hits during its own spawn, before CallAttack
// returns. The shot's damage must have reached the bullet by then: set after the spawn, it would
// come too late and the hit would show 7.
TEST_F(GunTest, APointBlankHitTakesTheDamageOfTheShotThatFiredIt) {
    GunWeaponController* gun = Gun(Name::AK);
    DamageTaker* zombie = Target({-0.6f, 0, 0}, testkit::kEnemy, "Enemy");  // over the muzzle
    Frames(1);
    gun->CallAttack();
    ASSERT_EQ(zombie->hits.size(), 1u) << "hit inside the spawn";
    EXPECT_EQ(zombie->hits[0].damage, 25) << "not the template's 7";
    EXPECT_TRUE(Flying().empty()) << "back in its pool";

    gun->defaultConfig.damage = 40;
    // Without this frame the second attack would fall in the same frame as the first and be
    // dropped.
    Frames(1);
    gun->CallAttack();
    ASSERT_EQ(zombie->hits.size(), 2u);
    EXPECT_EQ(zombie->hits[1].damage, 40)
        << "the reused bullet carries this shot's damage, not the last one's";
    ASSERT_NE(SmartPool::Instance()->FindPool(bulletT), nullptr);
    // nextId counts the bullets the pool has created, so 1 after two shots proves the reuse.
    EXPECT_EQ(SmartPool::Instance()->FindPool(bulletT)->nextId, 1) << "one bullet, used twice";
}

struct FacingCase {
    const char* name;
    bool facingRight;
    float flashScale;
    float travel;  // x direction of the bullet
    friend void PrintTo(const FacingCase& c, std::ostream* os) { *os << c.name; }
};

class GunFacing : public GunTest, public ::testing::WithParamInterface<FacingCase> {};

// The flash is mirrored by its x scale while the bullet takes its direction from the turned
// muzzle. Both must agree with the way the hero faces.
TEST_P(GunFacing, TheFlashTurnsWithTheHeroAndTheBulletFollowsTheMuzzle) {
    GunWeaponController* gun = Gun(Name::PISTOL, GetParam().facingRight);
    hero->SetPosition({0, -1.25f, 0});
    Frames(1);
    gun->CallAttack();
    ParticleSystem* flash = gun->fx_Shot.get();
    EXPECT_FALSE(flash->isPlaying()) << "the flash comes 0.02 s after the shot";
    // One frame is about 0.017 s, short of the 0.02 s delay, and two are about 0.033 s.
    Frames(2);
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_EQ(flash->object().localScale.x, GetParam().flashScale);

    ASSERT_EQ(Flying().size(), 1u);
    SceneObject& b = Flying()[0]->object();
    const float x0 = b.position().x;
    Frames(6);
    // Six frames at 10 units a second cover 1 unit. Multiplying by travel makes the distance
    // positive for either direction, so one limit serves both cases.
    EXPECT_GT((b.position().x - x0) * GetParam().travel, 0.9f);
    // The order is worked out from the template's sortingOrder of 3 and the hero's y of -1.25, not
    // from the 3 alone.
    EXPECT_EQ(b.GetComponent<SpriteRenderer>()->sortingOrder, SortingOrderAt(3, -1.25f, 10000))
        << "drawn at the hero's depth";
}

const FacingCase kFacingCases[] = {
    {"Left", false, 1, -1},
    {"Right", true, -1, 1},
};
INSTANTIATE_TEST_SUITE_P(Gun, GunFacing, ::testing::ValuesIn(kFacingCases), dmtest::CaseName{});

TEST_F(GunTest, TheFlameThrowerLightsItsFlameAndShootsNoBullet) {
    GunWeaponController* gun = Gun(Name::FIRE);
    Frames(1);
    gun->CallAttack();
    EXPECT_TRUE(gun->fx_Shot->isPlaying());
    EXPECT_EQ(gun->currentBullet, 9);
    // No pool exists for the template, so no bullet was spawned from it at any time in this test.
    EXPECT_EQ(SmartPool::Instance()->FindPool(bulletT), nullptr);
}

// Sound and ammunition must not depend on the muzzle, the flash or the bullet template. The first
// attack runs without a muzzle and takes 10 to 9. The two calls after the template is cleared
// share a frame, so they count as one and leave 8.
TEST_F(GunTest, AGunMissingItsPartsStillFiresWhatItHas) {
    GunWeaponController* gun = Gun(Name::MP5);
    world.Destroy(gun->spawnPoint.get());  // the flash goes with it
    Frames(1);
    gun->CallAttack();
    Frames(3);
    EXPECT_EQ(Plays("gun_mp5"), 1);
    EXPECT_EQ(gun->currentBullet, 9);
    gun->bulletTemplate = nullptr;
    gun->CallAttack();
    gun->CallAttack();
    EXPECT_EQ(Plays("gun_mp5"), 2) << "a rate of 0 fires once a frame";
    EXPECT_EQ(gun->currentBullet, 8);
}

}  // namespace
}  // namespace dm
