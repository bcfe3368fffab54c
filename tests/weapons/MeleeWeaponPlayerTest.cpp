/*
 * Swings the player's blade through groups of colliders and checks who is hurt and how often, then
 * checks the controller that starts such an attack. The hit object is active just for the length
 * of a swing: while on, it damages what its circle overlaps and remembers it in
 * listObjectGetDamage, and switching it off clears that list. The controller test covers the sound
 * and the count spent, without a hit object.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/FrontEndKit.h"
#include "enemies/FightKit.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/World.h"
#include "weapons/MeeleeWeaponPlayer.h"
#include "weapons/MeleeWeaponController.h"

namespace dm {
namespace {

using testkit::DamageTaker;
using testkit::kEnemy;

// A world with one blade, built switched off so that nothing is struck until a test starts a
// swing. The world owns the objects, and the pointers here are plain views of them.
struct BladeScene {
    World w;
    SceneObject* blade;
    MeeleeWeaponPlayer* hit;
    BladeScene() {
        blade = w.CreateObject("BladeHit");
        blade->SetActive(false);
        hit = blade->AddComponent<MeeleeWeaponPlayer>();
        hit->damage = 7;
        hit->radius = 0.5f;
        hit->layerCanDamage = testkit::Bit(kEnemy);
    }
    // A receiver with one box per offset, the boxes on children.
    DamageTaker* Zombie(Vec2 at, std::vector<Vec2> boxes = {{0, 0}}, int layer = kEnemy) {
        SceneObject* z = w.CreateObject("Zombie");
        z->SetPosition(at);
        auto* t = z->AddComponent<DamageTaker>();
        for (Vec2 b : boxes) {
            SceneObject* part = w.CreateObject("Part", z);
            part->layer = layer;
            part->localPosition = b;
            part->AddComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
        }
        return t;
    }
    // One whole swing: on, the given number of frames, off. A test that needs to look or move
    // something in mid-swing sets the blade active itself.
    void Swing(int frames) {
        blade->SetActive(true);
        Step(frames);
        blade->SetActive(false);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            w.StepFixed();
    }
};

TEST(MeeleeWeaponPlayerTest, EachColliderInTheCircleIsHitOncePerSwing) {
    BladeScene s;
    DamageTaker* a = s.Zombie({0.3f, 0});
    DamageTaker* b = s.Zombie({-0.3f, 0.2f});
    // Both boxes reach into the circle. Hits are remembered by collider and not by receiver, so
    // this one takes 7 twice.
    DamageTaker* twoBoxes = s.Zombie({0, -0.3f}, {{-0.1f, 0}, {0.1f, 0}});
    DamageTaker* far = s.Zombie({3, 0});
    DamageTaker* otherLayer = s.Zombie({0, 0.3f}, {{0, 0}}, testkit::kObstacle);
    s.Swing(10);
    EXPECT_EQ(a->hits.size(), 1u) << "hurt once, though it stayed inside";
    EXPECT_EQ(a->total(), 7);
    EXPECT_EQ(b->hits.size(), 1u);
    EXPECT_EQ(twoBoxes->hits.size(), 2u) << "two colliders, two hits";
    EXPECT_EQ(far->hits.size(), 0u);
    EXPECT_EQ(otherLayer->hits.size(), 0u);
    EXPECT_TRUE(s.hit->listObjectGetDamage.empty()) << "forgotten when switched off";

    // One that walks in during a swing is hurt the first frame it overlaps.
    s.blade->SetActive(true);
    s.Step(3);
    EXPECT_EQ(a->hits.size(), 2u) << "a new swing hits again";
    // Moved into the circle while the swing is on. The next step must hurt it, and the five after
    // that must not, as it is then in the list.
    far->object().SetPosition({0.2f, 0});
    s.Step();
    EXPECT_EQ(far->hits.size(), 1u);
    s.Step(5);
    EXPECT_EQ(far->hits.size(), 1u);
    s.blade->SetActive(false);
}

TEST(MeleeWeaponControllerTest, AnAcceptedAttackSoundsTheSwingAndSpendsOne) {
    World w;
    testkit::MakeAudioManager(w);
    auto* blade = w.CreateObject("Blade")->AddComponent<MeleeWeaponController>();
    blade->bulletMax = 2;
    blade->object().SetActive(false);
    blade->object().SetActive(true);
    // There is no World::Batch here, so bulletMax is set after the component was created, and the
    // count is filled in by hand.
    blade->currentBullet = 2;
    w.StepFixed();
    // No Animator stands above this blade, so the attack must also be accepted without one.
    blade->CallAttack();
    EXPECT_EQ(blade->currentBullet, 1);
    const auto events = testkit::EventsOn(w, "characterAttack");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].clip, "melee_swing");
}

}  // namespace
}  // namespace dm
