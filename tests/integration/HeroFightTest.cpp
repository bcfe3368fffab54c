// The hero against the content's zombies in a real mission, driven by the keys: with each gun the
// shop can equip, and with the blade, he brings down a zombie and the mission's counter rises; a
// zombie left alone beats him and the mission is lost.

#include "integration/GameFixture.h"

#include "CaseName.h"
#include "core/GameData.h"
#include "core/MissionManager.h"
#include "core/Scripts.h"
#include "enemies/LittleZombieController.h"
#include "player/CharacterWeaponController.h"
#include "player/HealthController.h"
#include "player/Tommy.h"
#include "weapons/WeaponController.h"
#include "world/SmartPool.h"

namespace dm::testing {
namespace {

class HeroFight : public GameFixture {
protected:
    // The mission, with only this gun equipped in the shop (none: the fresh install's own).
    void EnterMission(int n, int gun = -1) {
        GameFixture::EnterMission(n, [gun] {
            if (gun >= 0)
                for (int i = 0; i < 7; ++i)
                    GameData::EquipItem("gun", i, i == gun ? 1 : 0);
        });
        Frames(2);
    }
    SceneObject& hero() { return Scripts::_tommy->object(); }
    bool FacingRight() { return hero().eulerAngles().y > 1; }
    // An enemy rising this far ahead of the hero, on his row.
    LittleZombieController* ZombieAhead(float distance, const char* kind = "Zombie") {
        const Vec3 h = hero().position();
        SceneObject* z =
            SmartPool::Spawn(world->GetTemplate(kind), {h.x + (FacingRight() ? distance : -distance), h.y, 0},
                             Quat::Identity());
        return z ? z->GetComponent<LittleZombieController>() : nullptr;
    }
    void Press(KeyCode key) {
        Input& in = world->Service<Input>();
        in.OnKey(key, true);
        Frames(2);
        in.OnKey(key, false);
        Frames(4);
    }
};

struct WeaponCase {
    const char* name;
    int gun;  // the shop's gun number; -1: the blade
    WeaponController::NameWeapon kind;
    friend void PrintTo(const WeaponCase& c, std::ostream* os) { *os << c.name; }
};

class HeroWeapons : public HeroFight, public ::testing::WithParamInterface<WeaponCase> {};

TEST_P(HeroWeapons, TheHeroBringsDownAZombieAndTheMissionCountsIt) {
    const WeaponCase& c = GetParam();
    EnterMission(1, c.gun < 0 ? 0 : c.gun);
    ASSERT_TRUE(Scripts::_tommy);
    auto* weapons = hero().GetComponent<CharacterWeaponController>();
    if (c.gun < 0) Press(KeyCode::K);  // the first press of the melee button takes up the blade
    Frames(30);                        // the switch of arms
    ASSERT_TRUE(weapons->currentWeapon);
    EXPECT_EQ(weapons->currentWeapon->nameWp, c.kind) << "in hand";
    LittleZombieController* z = ZombieAhead(c.gun < 0 ? 1.2f : 3.0f);
    ASSERT_NE(z, nullptr);
    const KeyCode button = c.gun < 0 ? KeyCode::K : KeyCode::J;
    for (int i = 0; i < 150 && z->currentState != StateEnemy::DEAD; ++i)
        Press(button);
    EXPECT_EQ(z->currentState, StateEnemy::DEAD);
    EXPECT_EQ(MissionManager::targetProgress, 1);
    Frames(1);  // a bullet's hit comes at the end of a frame; the HUD shows it in the next
    EXPECT_EQ(TextOf("Canvas/GamePanel/Target/Progress"), "1/20");
    EXPECT_GT(Scripts::_tommy->healthController->CurrentHealth(), 0);
}

using Name = WeaponController::NameWeapon;
const WeaponCase kWeaponCases[] = {
    {"Blade", -1, Name::MELEE1}, {"Pistol", 0, Name::PISTOL}, {"Mp5", 1, Name::MP5},
    {"M3", 2, Name::M3},         {"Ak", 3, Name::AK},         {"Awp", 4, Name::AWP},
    {"Fire", 5, Name::FIRE},     {"Rocket", 6, Name::ROCKET},
};
INSTANTIATE_TEST_SUITE_P(Fight, HeroWeapons, ::testing::ValuesIn(kWeaponCases), dmtest::CaseName{});

TEST_F(HeroFight, AZombieLeftAloneBeatsTheHeroAndTheMissionIsLost) {
    EnterMission(1);
    ASSERT_TRUE(Scripts::_tommy);
    ZombieAhead(4, "BigZombie");
    HealthController* health = Scripts::_tommy->healthController.get();
    int frames = 0;
    for (; frames < 60 * 60 && health->CurrentHealth() > 0; ++frames)
        Frames(1);
    EXPECT_EQ(health->CurrentHealth(), 0) << "after " << frames / 60 << " s";
    Frames(120);
    EXPECT_EQ(TextOf("Canvas/GameOverPanel/Window/Message"), "Mission fail");
}

TEST_F(HeroFight, ThePracticeStreetSendsEveryKindOfEnemyAtTheHero) {
    Load("Arena");
    Frames(1);
    ASSERT_TRUE(Scripts::_tommy);
    std::vector<LittleZombieController*> enemies;
    world->FindObjectsOfType(enemies);
    ASSERT_EQ(enemies.size(), 5u);
    std::vector<float> gap;
    for (LittleZombieController* z : enemies)
        gap.push_back(std::fabs(z->object().position().x - hero().position().x));
    Frames(180);
    for (size_t i = 0; i < enemies.size(); ++i)
        EXPECT_LT(std::fabs(enemies[i]->object().position().x - hero().position().x), gap[i] - 1)
            << enemies[i]->object().name;
}

}  // namespace
}  // namespace dm::testing
