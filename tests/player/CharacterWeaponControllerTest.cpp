/*
 * Checks which weapons a hero carries, and how they are switched, fired, refilled and picked up,
 * on a HeroKit built with chosen guns and equip statuses. The kit stores the statuses before it
 * builds the hero in a batch, so the inventory can be read as soon as the constructor returns. In
 * weaponsUnlocked the blade is entry 0 and the equipped guns follow, so with every gun equipped,
 * guns[i] is entry i + 1. The tests call the inventory and the input directly, then step frames so
 * that the animator and the firing can act on it.
 */
#include <gtest/gtest.h>

#include "player/HeroKit.h"

namespace dm {
namespace {

using testkit::HeroKit;

// The expected value depends on how the weapon came into hand: its own kind on the first tick and
// after the swap, the list index after ChangeWeaponIndex.
int TypeWeaponOf(HeroKit& k) {
    return k.animator->GetInteger("TypeWeapon");
}

TEST(CharacterWeaponControllerTest, TheInventoryIsTheBladeAndTheGunsEquippedExactly) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> equip;  // shop index, status
        std::vector<int> expected;               // indices into the carried list; -1 the blade
    };
    const Case cases[] = {
        {"guns 0 and 3", {{0, 1}, {3, 1}}, {-1, 0, 3}},
        {"a status other than 1 is not equipped", {{0, 2}, {1, 1}, {2, -1}}, {-1, 1}},
        {"nothing equipped", {}, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroKit k({{0}, {1}, {2}, {3}}, c.equip);
        // This must stop the test on a mismatch, because the loop below indexes the list up to the
        // expected size.
        ASSERT_EQ(k.weapons->weaponsUnlocked.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            WeaponController* want = c.expected[i] < 0 ? static_cast<WeaponController*>(k.blade)
                                                       : k.guns[static_cast<size_t>(c.expected[i])];
            EXPECT_EQ(k.weapons->weaponsUnlocked[i].get(), want) << i;
        }
    }
}

TEST(CharacterWeaponControllerTest, TheMissionStartsWithTheFirstGunOrWithTheBladeWhenNoneIsEquipped) {
    // Gun 3 is the second one carried, so it is guns[1] here and entry 2 of the list. The
    // two-handed kind, 2, differs from the first gun's entry, 1, which tells the two apart in the
    // animator check.
    HeroKit k({{0, TypeWeapon::TwoHand}, {3}}, {{0, 1}, {3, 1}});
    k.Step();
    EXPECT_EQ(k.current(), k.guns[0]);
    EXPECT_TRUE(k.guns[0]->object().activeSelf());
    EXPECT_FALSE(k.blade->object().activeSelf());
    EXPECT_FALSE(k.guns[1]->object().activeSelf());
    EXPECT_EQ(TypeWeaponOf(k), 2) << "the gun's own kind on the first tick";
    EXPECT_EQ(k.arms[0]->sprHand->sprite, &HeroKit::twoHands);
    EXPECT_EQ(k.weapons->currentWeaponIndex, 1);

    HeroKit none({{0}}, {});
    none.Step();
    EXPECT_EQ(none.current(), none.blade);
    EXPECT_TRUE(none.blade->object().activeSelf());
    EXPECT_EQ(TypeWeaponOf(none), 0);
    EXPECT_EQ(none.arms[1]->sprHand->sprite, &HeroKit::oneHand);
    // The shoot button's switch to entry 1 has nowhere to go, and does nothing.
    none.weapons->ChangeWeaponIndex(1);
    none.Step();
    EXPECT_EQ(none.current(), none.blade);
    EXPECT_EQ(none.animator->currentStateName(), "Idle") << "no switch without a weapon to switch to";
    // The HUD's swap cycles through the blade alone.
    none.weapons->SwitchWeapon();
    EXPECT_EQ(none.current(), none.blade);
}

TEST(CharacterWeaponControllerTest, SwitchingSetsTheAnimatorAndTheArmsAndIgnoresIndicesOutOfRange) {
    HeroKit k({{0}, {3, TypeWeapon::TwoHand}}, {{0, 1}, {3, 1}});
    k.Step();
    k.weapons->ChangeWeaponIndex(2);
    EXPECT_EQ(k.current(), k.guns[1]);
    EXPECT_FALSE(k.guns[0]->object().activeSelf()) << "one weapon shown at a time";
    EXPECT_EQ(TypeWeaponOf(k), 2) << "the list index";
    EXPECT_TRUE(k.animator->IsTriggerSet("Switch"));
    EXPECT_EQ(k.arms[0]->sprHand->sprite, &HeroKit::twoHands);
    EXPECT_EQ(k.weapons->currentWeaponIndex, 1) << "the buttons leave the swap's place alone";

    // Half a second lets the animator use up the trigger and finish the 0.25 s Switch state.
    // Without it the trigger from the valid switch would still be set, and the checks in the loop
    // would fail. The list has entries 0 to 2, so 3 is the first index past its end.
    k.Step(30);
    for (int bad : {3, -1, 1000}) {
        k.weapons->ChangeWeaponIndex(bad);
        EXPECT_EQ(k.current(), k.guns[1]) << bad;
        EXPECT_FALSE(k.animator->IsTriggerSet("Switch")) << bad;
    }

    // The swap: 1 -> 2 -> 0 (the blade, "TypeWeapon" its kind) -> 1.
    k.weapons->SwitchWeapon();
    // The swap counts from its own place, still 1 after the button's switch, so its first step
    // lands on entry 2, the gun already in hand.
    EXPECT_EQ(k.current(), k.guns[1]);
    k.weapons->SwitchWeapon();
    EXPECT_EQ(k.current(), k.blade);
    EXPECT_EQ(TypeWeaponOf(k), 0);
    EXPECT_EQ(k.arms[1]->sprHand->sprite, &HeroKit::oneHand);
    k.weapons->SwitchWeapon();
    EXPECT_EQ(k.current(), k.guns[0]);
    EXPECT_EQ(TypeWeaponOf(k), 1);
}

TEST(CharacterWeaponControllerTest, AClickWeaponFiresOncePerPressAndAHoldWeaponAtItsRate) {
    HeroKit k({{0, TypeWeapon::OneHand, TypeControlAttack::Click, 0.5f},
               {1, TypeWeapon::TwoHand, TypeControlAttack::Hold, 0.1f, 1000}},
              {{0, 1}, {1, 1}});
    k.Step(31);  // past the click gun's interval
    k.input->GunAttack();
    k.Step(60);
    EXPECT_EQ(k.guns[0]->fired, 1) << "held a second: one shot";
    k.input->ReleaseAttackButton();
    // A full second has passed since the first shot, twice the 0.5 s interval, so this new press
    // fires on the next frame.
    k.input->GunAttack();
    k.Step();
    EXPECT_EQ(k.guns[0]->fired, 2);
    k.input->ReleaseAttackButton();
    k.input->GunAttack();  // within half a second of the shot: turned down, and the press is spent
    k.Step(40);
    EXPECT_EQ(k.guns[0]->fired, 2) << "even held past the interval";
    k.input->ReleaseAttackButton();
    // By now 41 frames, about 0.68 s, have passed since the second shot, so the new press is all
    // that was lacking.
    k.input->GunAttack();
    k.Step();
    EXPECT_EQ(k.guns[0]->fired, 3);
    k.input->ReleaseAttackButton();

    k.weapons->ChangeWeaponIndex(2);
    // The Switch state lasts 15 frames, and the 20 leave room for entering and leaving it.
    k.Step(20);  // the switch animation
    k.input->GunAttack();
    k.Step(60);
    k.input->ReleaseAttackButton();
    // At 0.1 s a shot, 60 frames hold ten; the tolerance of one covers where the first shot falls
    // and rounding in the timer.
    EXPECT_NEAR(k.guns[1]->fired, 10, 1) << "ten a second, while held";
}

TEST(CharacterWeaponControllerTest, NoShotWhileTheSwitchAnimationPlays) {
    // Both guns are of the Hold kind, so a press made during the switch can still fire once it
    // ends.
    HeroKit k({{0, TypeWeapon::OneHand, TypeControlAttack::Hold},
               {1, TypeWeapon::OneHand, TypeControlAttack::Hold}},
              {{0, 1}, {1, 1}});
    k.Step();
    k.weapons->ChangeWeaponIndex(2);
    k.Step();
    ASSERT_EQ(k.animator->currentStateName(), "Switch");
    EXPECT_FALSE(k.input->CanShot);
    k.input->GunAttack();
    k.Step(5);
    EXPECT_EQ(k.guns[1]->fired, 0);
    // With the 6 frames already played this makes 26, well past the 15 of the Switch state. The
    // button has not been released since the press.
    k.Step(20);
    EXPECT_TRUE(k.input->CanShot);
    EXPECT_GT(k.guns[1]->fired, 0) << "the held attack goes on by itself";
}

TEST(CharacterWeaponControllerTest, RefillsByAFractionOfTheLoadUpToFull) {
    HeroKit k({{0}, {1}}, {{0, 1}, {1, 1}});
    k.Step();
    k.guns[0]->object().SetActive(true);  // both created, so that their loads are set
    k.guns[1]->object().SetActive(true);
    // The loads are written after the activation above, since creation would overwrite them.
    k.guns[0]->currentBullet = 3;
    k.guns[1]->currentBullet = 20;
    k.blade->currentBullet = 0;
    // Half of 25 is 12.5 and the fraction is dropped: 3 becomes 15, while 20 would pass the
    // maximum and stops at 25. The blade's maximum is 1000, so it gains 500.
    k.weapons->ReLoadBullet(0.5f);
    EXPECT_EQ(k.guns[0]->currentBullet, 15);
    EXPECT_EQ(k.guns[1]->currentBullet, 25);
    EXPECT_EQ(k.blade->currentBullet, 500) << "the blade counts too";
    k.weapons->ReLoadBullet(1);
    EXPECT_EQ(k.guns[0]->currentBullet, 25);
}

TEST(CharacterWeaponControllerTest, APickUpFindsItsWeaponByNameOrDoesNothing) {
    HeroKit k;
    SceneObject* o = k.w.CreateObject("Rocket", &k.arms[0]->object());
    // Switched off before the gun is added, so its creation waits until the pick-up activates it
    // and finds dataConfig already set.
    o->SetActive(false);
    auto* rocket = o->AddComponent<testkit::TestGun>();
    auto config = std::make_shared<WeaponConfig>(WeaponConfig{"rocket", {}});
    rocket->dataConfig = config;
    k.weapons->weaponsAddtive = {rocket};
    k.Step();
    // The object itself is called "Rocket", so this also shows that the config's name is compared,
    // not the object's.
    k.weapons->PickUpNewWeapon(WeaponConfig{"Rocket", {}});
    EXPECT_EQ(k.current(), k.guns[0]) << "names are matched exactly";
    k.weapons->PickUpNewWeapon(WeaponConfig{"rocket", {}});
    EXPECT_EQ(k.current(), rocket);
    EXPECT_TRUE(o->activeSelf());
    EXPECT_FALSE(k.guns[0]->object().activeSelf());
}

}  // namespace
}  // namespace dm
