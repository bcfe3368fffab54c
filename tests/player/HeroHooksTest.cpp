/*
 * Checks two animator state hooks: one that writes an integer parameter on entering a state, and
 * one that needs the blade's hit object from the inventory. The first is called directly on a bare
 * animator, the second is looked up in a full HeroKit.
 */
#include <gtest/gtest.h>

#include <set>

#include "player/HeroKit.h"
#include "player/SetStateSMB.h"

namespace dm {
namespace {

TEST(SetStateSMBTest, WritesADrawFromOneToTheNumberOfVariantsOrTheWeaponSelection) {
    World w;
    Animator* animator = w.CreateObject("Zombie")->AddComponent<Animator>();
    struct Case {
        AnimatorParams::AnimaParam param;
        int variants;
        const char* name;
        std::set<int> values;
    };
    using P = AnimatorParams::AnimaParam;
    const Case cases[] = {
        {P::Random, 3, "Random", {1, 2, 3}},
        {P::Random, 1, "Random", {1}},
        {P::Random, 0, "Random", {1}},
        {P::SelectWeapon, 3, "SelectWeapon", {0}},
    };
    for (const Case& c : cases) {
        SetStateSMB hook;
        hook.animParam = c.param;
        hook.numberAnimationRandom = c.variants;
        std::set<int> seen;
        // With three even variants, the chance that 200 draws miss one is negligible, so the whole
        // set can be compared.
        for (int i = 0; i < 200; ++i) {
            hook.OnStateEnter(*animator, {}, 0);
            seen.insert(animator->GetInteger(c.name));
        }
        EXPECT_EQ(seen, c.values) << c.name << " of " << c.variants;
    }
}

TEST(SMBPlayerAttackTest, TheInventoryHandsOverTheBladesHitObjectWheneverTheHeroIsEnabled) {
    testkit::HeroKit k;
    k.Step();
    auto* hook = k.animator->GetBehaviour<SMBPlayerAttack>();
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->weaponObject.get(), k.bladeHit);
    // Clearing the reference first proves that the enable sets it again, rather than the old value
    // surviving.
    hook->weaponObject = nullptr;
    k.hero->SetActive(false);
    k.hero->SetActive(true);
    EXPECT_EQ(hook->weaponObject.get(), k.bladeHit);
}

}  // namespace
}  // namespace dm
