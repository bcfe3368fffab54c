// The content's guns against the content's enemies, headless: each gun, held by a hero facing right,
// brings down an enemy that rises a few steps ahead and comes at him, and the mission counts the kill.

#include <gtest/gtest.h>

#include "CaseName.h"
#include "core/MissionManager.h"
#include "enemies/LittleZombieController.h"
#include "integration/GameFixture.h"
#include "platform/physics/Collider2D.h"
#include "weapons/GunWeaponController.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

// One row of the gun table. PrintTo lets gtest name the row in a failure instead of dumping the
// bytes of the struct.
struct GunCase {
    const char* name;
    const char* gun;
    const char* enemy;
    double seconds;  // it falls within this time of firing at every chance
    friend void PrintTo(const GunCase& c, std::ostream* os) { *os << c.name; }
};

class ContentGuns : public testing::GameFixture, public ::testing::WithParamInterface<GunCase> {
protected:
    // The order matters: Home is loaded and stepped once before Street replaces it, and the
    // mission is chosen last, so the kill test can expect both of its counters to stand at exactly
    // 1.
    void SetUp() override {
        GameFixture::SetUp();
        // The builder adds nothing and just reports success, so each test places its own hero,
        // wall and enemies.
        world->RegisterScene("Street", [](World&) { return true; });
        Load("Home");  // where the sounds come from
        Frames(1);
        Load("Street");
        MissionManager::LoadMissionProgress(1);
    }
};

TEST_P(ContentGuns, EachGunBringsDownAnEnemyAndTheMissionCountsIt) {
    const GunCase& c = GetParam();
    SceneObject* hero = world->CreateObject("Hero");
    hero->tag = "Player";
    hero->layer = Layers::NameToLayer("BodyPlayer");
    hero->SetEulerAngles({0, 180, 0});
    hero->SetPosition({-2, -1, 0});
    hero->AddComponent<BoxCollider2D>()->size = {0.6f, 1.6f};
    SceneObject* gunT = world->GetTemplate(c.gun);
    ASSERT_NE(gunT, nullptr);
    SceneObject* gunObject = world->Instantiate(*gunT, hero);
    // The hero's half turn about y flips local x, so the gun sits in front of him: -2 + 0.35 =
    // -1.65, at height -1 + 0.8 = -0.2. A positive x here would put it behind his back.
    gunObject->localPosition = {-0.35f, 0.8f, 0};
    auto* gun = gunObject->GetComponent<GunWeaponController>();
    ASSERT_NE(gun, nullptr);

    SceneObject* enemyT = world->GetTemplate(c.enemy);
    ASSERT_NE(enemyT, nullptr);
    auto* z =
        SmartPool::Spawn(enemyT, {1.5f, -1, 0}, Quat::Identity())->GetComponent<LittleZombieController>();
    Frames(70);  // risen, it comes at the hero
    // A frame is a sixtieth of a second, so 3 seconds allow 180 calls of the trigger.
    const int frames = static_cast<int>(c.seconds * 60);
    // The state is looked at before each call, so firing stops with the kill and a quick gun does
    // not use up its whole time.
    for (int i = 0; i < frames && z->currentState != StateEnemy::DEAD; ++i) {
        gun->CallAttack();
        Frames(1);
    }
    EXPECT_EQ(z->currentState, StateEnemy::DEAD)
        << c.gun << " left it " << z->healthController->CurrentHealth();
    // Exactly one: a death that was counted twice would fail here as surely as one that was
    // missed.
    EXPECT_EQ(MissionManager::_zombieKill, 1);
    EXPECT_EQ(MissionManager::targetProgress, 1);
    EXPECT_LT(gun->currentBullet, gun->bulletMax);
    EXPECT_GT(PlaysOn("CharacterAttack"), 0) << "the shots are heard";
}

// The Ak appears twice, against different enemies, and its second row has a name of its own so
// that a failure tells which fight was lost.
const GunCase kGunCases[] = {
    {"Pistol", "GunPistol", "Zombie", 3},   {"Mp5", "GunMp5", "Zombie", 2},
    {"M3", "GunM3", "Zombie", 2},           {"Ak", "GunAk", "Zombie", 2},
    {"Awp", "GunAwp", "BigZombie", 3},      {"Fire", "GunFire", "Zombie", 2},
    {"Rocket", "GunRocket", "Skeleton", 2}, {"AkOnTheGunZombie", "GunAk", "GunZombie", 2},
};
INSTANTIATE_TEST_SUITE_P(Fight, ContentGuns, ::testing::ValuesIn(kGunCases), dmtest::CaseName{});

// A plain TEST_F on the parameterised fixture: it shares SetUp but has no parameter, so GetParam
// must not be called here.
TEST_F(ContentGuns, EnemiesComeThroughTheWallsThatHoldTheHeroIn) {
    SceneObject* hero = world->CreateObject("Hero");
    hero->tag = "Player";
    hero->SetPosition({0, 0, 0});
    SceneObject* wall = world->CreateObject("Wall");  // the view's edge, and the street's far side
    wall->layer = Layers::NameToLayer("Wall");
    wall->SetPosition({4, 0, 0});
    // The box spans x 3.5 to 4.5, between the enemies at 7 and the hero at 0. Ending below 1.5
    // therefore means an enemy went right through, not merely into the wall's near side.
    wall->AddComponent<BoxCollider2D>()->size = {1, 20};
    std::vector<LittleZombieController*> enemies;
    for (const char* kind : {"Zombie", "Skeleton", "BigZombie", "GunZombie", "Boss"})
        enemies.push_back(SmartPool::Spawn(world->GetTemplate(kind), {7, 0, 0}, Quat::Identity())
                              ->GetComponent<LittleZombieController>());
    Frames(60 * 12);
    for (LittleZombieController* z : enemies)
        EXPECT_LT(z->object().position().x, 1.5f) << z->object().name;
}

}  // namespace
}  // namespace dm
