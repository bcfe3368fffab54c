#include <gtest/gtest.h>

#include <map>

#include "core/FrontEndKit.h"
#include "core/ITakeDamage.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/World.h"
#include "weapons/MeeleeWeaponPlayer.h"
#include "weapons/MeleeWeaponController.h"

namespace dm {
namespace {

// Counts the hits it takes.
class Target : public Behaviour, public ITakeDamage {
    DM_KIND(Target)
public:
    int hits = 0, taken = 0;
    void GetDamage(int damage, Vec3) override {
        ++hits;
        taken += damage;
    }
};

struct BladeScene {
    World w;
    SceneObject* blade;
    MeeleeWeaponPlayer* hit;
    const int enemy = 11;
    BladeScene() {
        blade = w.CreateObject("BladeHit");
        blade->SetActive(false);
        hit = blade->AddComponent<MeeleeWeaponPlayer>();
        hit->damage = 7;
        hit->radius = 0.5f;
        hit->layerCanDamage = LayerMaskBits{1} << enemy;
    }
    // A receiver with one box per offset, the boxes on children.
    Target* Zombie(Vec2 at, std::vector<Vec2> boxes = {{0, 0}}, int layer = 11) {
        SceneObject* z = w.CreateObject("Zombie");
        z->SetPosition(at);
        auto* t = z->AddComponent<Target>();
        for (Vec2 b : boxes) {
            SceneObject* part = w.CreateObject("Part", z);
            part->layer = layer;
            part->localPosition = b;
            part->AddComponent<BoxCollider2D>()->size = {0.4f, 0.4f};
        }
        return t;
    }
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
    Target* a = s.Zombie({0.3f, 0});
    Target* b = s.Zombie({-0.3f, 0.2f});
    Target* twoBoxes = s.Zombie({0, -0.3f}, {{-0.1f, 0}, {0.1f, 0}});
    Target* far = s.Zombie({3, 0});
    Target* otherLayer = s.Zombie({0, 0.3f}, {{0, 0}}, 12);
    s.Swing(10);
    EXPECT_EQ(a->hits, 1) << "hurt once, though it stayed inside";
    EXPECT_EQ(a->taken, 7);
    EXPECT_EQ(b->hits, 1);
    EXPECT_EQ(twoBoxes->hits, 2) << "two colliders, two hits";
    EXPECT_EQ(far->hits, 0);
    EXPECT_EQ(otherLayer->hits, 0);
    EXPECT_TRUE(s.hit->listObjectGetDamage.empty()) << "forgotten when switched off";

    // One that walks in during a swing is hurt the first frame it overlaps.
    s.blade->SetActive(true);
    s.Step(3);
    EXPECT_EQ(a->hits, 2) << "a new swing hits again";
    far->object().SetPosition({0.2f, 0});
    s.Step();
    EXPECT_EQ(far->hits, 1);
    s.Step(5);
    EXPECT_EQ(far->hits, 1);
    s.blade->SetActive(false);
}

TEST(MeleeWeaponControllerTest, AnAcceptedAttackSoundsTheSwingAndSpendsOne) {
    World w;
    testkit::MakeAudioManager(w);
    auto* blade = w.CreateObject("Blade")->AddComponent<MeleeWeaponController>();
    blade->bulletMax = 2;
    blade->object().SetActive(false);
    blade->object().SetActive(true);
    blade->currentBullet = 2;
    w.StepFixed();
    blade->CallAttack();
    EXPECT_EQ(blade->currentBullet, 1);
    const auto events = testkit::EventsOn(w, "characterAttack");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].clip, "melee_swing");
}

}  // namespace
}  // namespace dm
