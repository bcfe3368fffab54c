// The hero in a real mission, driven the way a player drives it: keys and fingers on the gameplay
// screen's controls; and the hero's death up to the result panel.

#include "integration/GameFixture.h"

#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/PrefKeys.h"
#include "core/Scripts.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/save/PrefStore.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/Tommy.h"
#include "world/CameraMove.h"

namespace dm::testing {
namespace {

// The hero is reached through the Scripts registry, so tommy() is of use only once a mission has
// loaded and run its first frames. The tests check it for null before they call hero(), which
// follows it unchecked.
class Hero : public GameFixture {
protected:
    Tommy* tommy() { return Scripts::_tommy.get(); }
    SceneObject& hero() { return tommy()->object(); }
    float CameraX() { return world->Find("Main Camera")->position().x; }
};

TEST_F(Hero, TheRightArrowRunsTheHeroRightAndTheCameraFollows) {
    EnterMission(2);
    Frames(2);
    ASSERT_NE(tommy(), nullptr);
    const Vec3 start = hero().position();
    const float camStart = CameraX();
    // The key stays down until the matching call with false, so all 180 frames count as one long
    // press. At 2.5 units a second that makes about 7.5 units, and the limit of 6 leaves room for
    // the start.
    world->Service<Input>().OnKey(KeyCode::Right, true);
    Frames(180);
    const Vec3 ran = hero().position();
    EXPECT_GT(ran.x - start.x, 6) << "about 2.5 units a second for 3 s";
    EXPECT_NEAR(ran.y, start.y, 0.01) << "straight right";
    EXPECT_NEAR(hero().eulerAngles().y, 180, 0.01) << "facing right";
    EXPECT_GT(CameraX() - camStart, 3) << "the camera follows";

    world->Service<Input>().OnKey(KeyCode::Right, false);
    // A few frames let the release take effect; after that the position must not change at all.
    Frames(3);
    const float stopped = hero().position().x;
    Frames(60);
    EXPECT_FLOAT_EQ(hero().position().x, stopped) << "releasing the key stops the hero";
    EXPECT_NEAR(stopped - CameraX(), 1.5f, 0.05f) << "the camera settles with the hero on its band's edge";

    // The left arrow turns the hero round, and the camera scrolls back only a little.
    const float furthest = CameraX();
    world->Service<Input>().OnKey(KeyCode::Left, true);
    // 400 frames at the same speed are some 16 units. With the camera going back at most 4, the
    // hero would end about 11 units left of it if no wall held him, well beyond the 9 allowed
    // below.
    Frames(400);
    EXPECT_NEAR(hero().eulerAngles().y, 0, 0.01);
    const float back = world->Find("Main Camera")->GetComponent<CameraMove>()->distanceCameraCanBack;
    EXPECT_NEAR(back, 4, 0.01);
    EXPECT_GE(CameraX(), furthest - back - 1e-4f);
    EXPECT_GT(hero().position().x, CameraX() - 9) << "the left wall keeps the hero in the view";
}

TEST_F(Hero, AFingerOrAStickOnTheJoystickSteersAndTheMeleeButtonTakesUpTheBladeThenSwings) {
    EnterMission(3);
    Frames(2);
    ASSERT_NE(tommy(), nullptr);
    Input& in = world->Service<Input>();
    const Vec2 stick = CentreOf("Controls/Joystick");
    const Vec3 start = hero().position();
    // Screen y grows downwards, so -60 is up. The finger lands off the stick's centre and stays
    // there, which steers without any drag.
    int f = in.FingerDown(stick + Vec2{-60, -60});  // up and to the left on the screen
    Frames(60);
    in.FingerUp(f);
    Frames(2);
    const Vec3 moved = hero().position();
    EXPECT_LT(moved.x, start.x - 1.5f);
    EXPECT_GT(moved.y, start.y - 0.01f) << "up, or held at the street's far edge";
    EXPECT_NEAR(hero().eulerAngles().y, 0, 0.01) << "facing left";

    // A controller's stick presses the same joystick.
    const float beforeStick = hero().position().x;
    // Half a second at full tilt is about 1.25 units, against the 0.8 asked for. The axis keeps
    // its value until it is set back to 0, like a held key.
    in.OnPadAxis(0, PadAxis::LeftX, 1);
    Frames(30);
    in.OnPadAxis(0, PadAxis::LeftX, 0);
    Frames(2);
    EXPECT_GT(hero().position().x, beforeStick + 0.8f);
    EXPECT_NEAR(hero().eulerAngles().y, 180, 0.01) << "facing right";

    CharacterWeaponController* weapons = hero().GetComponent<CharacterWeaponController>();
    ASSERT_NE(weapons, nullptr);
    ASSERT_FALSE(weapons->weaponsUnlocked.empty());
    in.OnKey(KeyCode::K, true);  // the melee button: the first press takes up the blade
    Frames(2);
    in.OnKey(KeyCode::K, false);
    Frames(30);
    // The blade is the first of the carried weapons.
    EXPECT_EQ(weapons->currentWeapon.get(), weapons->weaponsUnlocked[0].get());
    EXPECT_TRUE(weapons->currentWeapon->object().activeInHierarchy());
    // The blade keeps a bullet count too, and a swing takes one from it. Reading it after the
    // first press shows that only the second one attacks, as does the single sound below.
    const int before = weapons->currentWeapon->currentBullet;
    in.OnKey(KeyCode::K, true);  // the second press swings
    Frames(2);
    in.OnKey(KeyCode::K, false);
    Frames(2);
    EXPECT_EQ(weapons->currentWeapon->currentBullet, before - 1);
    EXPECT_EQ(PlaysOn("CharacterAttack"), 1) << "the swing's sound";
}

TEST_F(Hero, HitsKillTheHeroAndTheResultPanelSaysMissionFailAndPaysWhatWasPickedUp) {
    EnterMission(2);
    Frames(2);
    ASSERT_NE(tommy(), nullptr);
    HealthController* health = tommy()->healthController.get();
    ASSERT_NE(health, nullptr);
    // Written once the mission is running, as if picked up on the way, to be found again on the
    // result panel and in the save.
    MissionManager::_coin = 7;
    MissionManager::_cash = 1;
    MissionManager::_zombieKill = 4;
    int hits = 0;
    // The limit of 100 keeps the loop finite should the hits do no harm.
    while (health->CurrentHealth() > 0 && hits < 100) {
        tommy()->GetDamage(15, hero().position() + Vec3{-0.3f, 0.8f, 0});
        ++hits;
        Frames(10);
    }
    ASSERT_EQ(health->CurrentHealth(), 0);
    // The health divided by 15, rounded up: 100 would take 114 / 15 = 7 hits. This holds only if
    // each hit does its full damage, so ten frames between hits must be enough for none to be
    // ignored.
    EXPECT_EQ(hits, (health->MaxHealth + 14) / 15);
    Frames(5);
    EXPECT_EQ(hero().GetComponent<Animator>()->currentStateName(), "Death");
    EXPECT_TRUE(hero().FindChild("DeathFx")->activeSelf());
    EXPECT_FALSE(hero().FindChild("ArmFront")->activeInHierarchy()) << "the fall hides the arms";

    // The controls do nothing now.
    const Vec3 lying = hero().position();
    world->Service<Input>().OnKey(KeyCode::Right, true);
    Frames(30);
    world->Service<Input>().OnKey(KeyCode::Right, false);
    // Compared exactly: even a small drift of the body would fail.
    EXPECT_EQ(hero().position(), lying);

    Frames(60);  // the game-over wait
    EXPECT_EQ(world->time().timeScale, 0.0f);
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Message"), "Mission fail");
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Coins/Value"), "7") << "no bonus for a lost mission";
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Cash/Value"), "1");
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Kills/Value"), "4");
    // What was picked up is kept although the mission was lost, and the save started from 0, so
    // its totals equal the panel's.
    EXPECT_EQ(GameData::GetCoin(), 7);
    EXPECT_EQ(GameData::GetCash(), 1);
    EXPECT_EQ(world->prefs().GetInt(PrefKeys::Zombie), 4);
    // A lost mission is not marked as done.
    EXPECT_EQ(world->prefs().GetInt("Mission2"), 0);
}

TEST_F(Hero, TheGunsEquippedInTheShopAreInTheHerosHands) {
    // The callback runs after Home has handed out the first gun and before the street loads, so
    // the hero is built with both guns.
    EnterMission(2, [] { GameData::EquipItem("gun", 3, 1); });  // beside the fresh install's pistol
    Frames(2);
    ASSERT_NE(tommy(), nullptr);
    auto* weapons = hero().GetComponent<CharacterWeaponController>();
    std::vector<std::string> carried;
    for (auto& w : weapons->weaponsUnlocked)
        carried.push_back(w->object().name);
    // The order is checked as well as the contents: the blade comes first, then the guns by their
    // shop number.
    EXPECT_EQ(carried, (std::vector<std::string>{"Blade", "Pistol", "Ak"}));
    WeaponController* pistol = weapons->currentWeapon.get();
    ASSERT_NE(pistol, nullptr);
    EXPECT_EQ(pistol->object().name, "Pistol");
    EXPECT_TRUE(pistol->object().activeInHierarchy());
    EXPECT_EQ(pistol->object().parent(), hero().FindChild("ArmFront")) << "in the hero's hand";
    // Mp5 is not carried, yet its object still hangs on the arm, so it has to be switched off like
    // the carried weapons that are not in hand.
    for (const char* other : {"ArmFront/Blade", "ArmFront/Ak", "ArmFront/Mp5"})
        EXPECT_FALSE(hero().FindChild(other)->activeSelf()) << other;

    // The shoot button fires it (once the clock has passed its interval).
    Frames(20);
    const int loaded = pistol->currentBullet;
    world->Service<Input>().OnKey(KeyCode::J, true);
    Frames(2);
    world->Service<Input>().OnKey(KeyCode::J, false);
    Frames(2);
    // The button is held for two frames but only one bullet may go.
    EXPECT_EQ(pistol->currentBullet, loaded - 1);
    EXPECT_EQ(PlaysOn("CharacterAttack"), 1) << "the pistol's shot";

    // The HUD's swap takes up the AK, held in both hands.
    weapons->SwitchWeapon();
    Frames(30);
    EXPECT_EQ(weapons->currentWeapon->object().name, "Ak");
    EXPECT_FALSE(pistol->object().activeSelf());
    // Both arms change their pictures, since a gun held in two hands needs a different pose from
    // the pistol.
    EXPECT_EQ(hero().FindChild("ArmFront")->GetComponent<SpriteRenderer>()->sprite->name, "tommy_arm_two");
    EXPECT_EQ(hero().FindChild("ArmBack")->GetComponent<SpriteRenderer>()->sprite->name,
              "tommy_arm_back_two");
}

}  // namespace
}  // namespace dm::testing
