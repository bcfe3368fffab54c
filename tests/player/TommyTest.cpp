/*
 * Puts a hero built by HeroKit through hits, death, refills, protection, removal and return, a
 * bomb shower, and missing parts. Mission adds the screens controller, a hidden result panel and
 * the blood effects' components to the kit. A hit goes in through HitFrom, and its results are
 * read back from health, animator triggers, sounds, input speeds and the objects Blood finds.
 * DeathWitness listens to the health events after the hero does, so its list shows what was
 * already done when the death was announced. Waits are counted in fixed steps of 1/60 s.
 */
#include <gtest/gtest.h>

#include "core/UIInterfaceScript.h"
#include "player/HeroKit.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/FX_AutoDeactive.h"
#include "world/FX_FollowDeactive.h"
#include "world/SmartPool.h"

namespace dm {
namespace {

using testkit::HeroKit;

// What the hero looked like when its death was announced to whoever listens after the avatar.
class DeathWitness : public Behaviour {
    DM_KIND(DeathWitness)
public:
    // Must be set before the first death event, because Dead dereferences it without a check.
    HeroKit* kit = nullptr;
    // Entries are appended in the order things are observed, so comparing the whole list also
    // checks the order of events.
    std::vector<std::string> seen;
    void Damage() { seen.push_back("damage"); }
    void Dead() {
        HeroKit& k = *kit;
        seen.push_back("dead");
        if (k.animator->IsTriggerSet("GetHurt")) seen.push_back("GetHurt set");
        if (k.animator->IsTriggerSet("Dead")) seen.push_back("Dead set");
        if (k.deathFx->activeSelf()) seen.push_back("death effect shown");
        if (!k.input->enabled()) seen.push_back("controls off");
        if (k.motor->Velocity() == Vec2{}) seen.push_back("stopped");
        if (!k.current()->object().activeSelf()) seen.push_back("weapon dropped");
        std::vector<PoolIdentify*> blood;
        k.w.FindObjectsOfType(blood);
        // The count goes into the list as text, so "0 blood" states that no blood had been spawned
        // when the death was announced.
        seen.push_back(std::to_string(blood.size()) + " blood");
        for (const std::string& s : k.Sounds("playerGetHurt"))
            seen.push_back(s);
    }
};

// The hero in a mission with the gameplay screens' controller, so that its death has somewhere to go.
struct Mission : HeroKit {
    UIInterfaceScript* screens = nullptr;
    SceneObject* result = nullptr;
    explicit Mission(int maxHealth = 10) : HeroKit({{0}}, {{0, 1}}, maxHealth) {
        // The components go on before the first hit, so that the blood spawned from these objects
        // carries them; the first test reads one back from a spawned copy.
        for (SceneObject* fx : {bloodBig, bloodSmall})
            fx->AddComponent<FXSortingLayerBaseOnYAxis>();
        bloodBig->AddComponent<FX_FollowDeactive>();
        bloodSmall->AddComponent<FX_AutoDeactive>();
        SceneObject* ui = w.CreateObject("Canvas");
        screens = ui->AddComponent<UIInterfaceScript>();
        result = w.CreateObject("GameOverPanel", ui);
        // Hidden at the start, so that finding it active later proves the game-over routine showed
        // it.
        result->SetActive(false);
        screens->gameOverPanel = result;
        Step();
    }
    // A negative dx puts the hit on the hero's left. The hit lies 0.8 above the hero's position:
    // with the hero at y = -1 it lands at -0.2.
    void HitFrom(float dx, int damage) { tommy->GetDamage(damage, hero->position() + Vec3{dx, 0.8f, 0}); }
    std::vector<SceneObject*> Blood() {
        // Collects whatever carries a PoolIdentify, not blood in particular, so the counts hold
        // only while nothing else from a pool is out.
        std::vector<PoolIdentify*> all;
        w.FindObjectsOfType(all);
        std::vector<SceneObject*> out;
        for (auto* p : all)
            out.push_back(&p->object());
        return out;
    }
};

TEST(TommyTest, AHitHurtsSlowsAndBleedsAwayFromWhereItCameFrom) {
    Mission m;
    EXPECT_EQ(Scripts::_tommy.get(), m.tommy);
    m.hero->SetPosition({2, -1, 0});
    m.HitFrom(-0.5f, 3);
    EXPECT_EQ(m.health->CurrentHealth(), 7);
    EXPECT_TRUE(m.animator->IsTriggerSet("GetHurt"));
    EXPECT_FALSE(m.animator->IsTriggerSet("Dead"));
    EXPECT_EQ(m.Sounds("playerGetHurt"), std::vector<std::string>{"hero_hurt_0"});
    EXPECT_EQ(m.input->CurrentHorizontalSpeed, m.tommy->speedSlowHorizontal);
    EXPECT_EQ(m.input->CurrentVerticalSpeed, m.tommy->speedSlowVertical);

    std::vector<SceneObject*> blood = m.Blood();
    ASSERT_EQ(blood.size(), 2u);
    // The search order is not relied on: the blood with a parent is taken as the big one. If
    // neither had a parent, the check on the hero as parent would fail.
    SceneObject* big = blood[0]->parent() ? blood[0] : blood[1];
    SceneObject* small = big == blood[0] ? blood[1] : blood[0];
    EXPECT_EQ(big->parent(), m.hero) << "the big blood follows the hero";
    EXPECT_EQ(small->parent(), nullptr);
    // The hit came from x = 1.5, but the small blood stands at the hero's own x and takes only its
    // height from the hit.
    EXPECT_NEAR(small->position().x, 2, 1e-4f);
    EXPECT_NEAR(small->position().y, -0.2f, 1e-4f) << "at the hit's height";
    EXPECT_EQ(small->localScale, (Vec3{1, 1, 1})) << "a hit from the left";
    EXPECT_EQ(small->GetComponent<FXSortingLayerBaseOnYAxis>()->followTranform.get(), m.hero);

    // From the right, and exactly at the hero's x (which counts as the right): mirrored.
    for (float dx : {0.5f, 0.0f}) {
        // 40 steps are about 0.67 s. If the earlier pair were still out, the count below would be
        // 4 instead of 2. Both hits take 1 from the 7 points left, so the hero is alive and bleeds
        // each time.
        m.Step(40);  // the blood goes back to its pool
        m.HitFrom(dx, 1);
        std::vector<SceneObject*> fresh = m.Blood();
        ASSERT_EQ(fresh.size(), 2u) << dx;
        for (SceneObject* b : fresh)
            EXPECT_EQ(b->localScale, (Vec3{-1, 1, 1})) << dx;
    }
}

TEST(TommyTest, OnlyTheLastHitsWaitCountsForTheSlowDown) {
    Mission m(100);
    // 0.1 s is 6 steps. The second hit comes at step 3, so its wait ends around step 9. At step 8
    // the first hit's wait is already over, and speed restored there would mean the older wait
    // still counted. At step 10 both speeds must be back at their maximum.
    m.tommy->timeSlow = 0.1f;
    m.HitFrom(-1, 1);
    m.Step(3);  // 0.05 s
    m.HitFrom(-1, 1);
    m.Step(5);
    EXPECT_EQ(m.input->CurrentHorizontalSpeed, m.tommy->speedSlowHorizontal) << "0.083 s after the second";
    m.Step(2);
    EXPECT_EQ(m.input->CurrentHorizontalSpeed, m.input->maxHorizontalSpeed);
    EXPECT_EQ(m.input->CurrentVerticalSpeed, m.input->maxVerticalSpeed);
}

TEST(TommyTest, ALethalHitHurtsThenKillsThenBleeds) {
    Mission m;
    auto* witness = m.hero->AddComponent<DeathWitness>();
    witness->kit = &m;
    m.health->OnStateDamage.Subscribe(witness, &DeathWitness::Damage);
    m.health->OnStateDead.Subscribe(witness, &DeathWitness::Dead);
    // Gives the hero some speed, so that "stopped" in the list is the work of the death and not
    // the resting state.
    m.motor->SetHorizontalForce(2);
    // Selects the sounds ending in _1; the other tests leave it alone and hear those ending in _0.
    m.tommy->isFemale = true;
    // 5 damage against 3 points would give -2; the health is expected to stop at 0.
    m.health->SetHealthDirect(3);
    m.HitFrom(-1, 5);
    EXPECT_EQ(witness->seen,
              (std::vector<std::string>{"damage", "dead", "GetHurt set", "Dead set", "death effect shown",
                                        "controls off", "stopped", "weapon dropped", "0 blood", "hero_hurt_1",
                                        "hero_die_1"}));
    EXPECT_EQ(m.Blood().size(), 2u) << "the blood comes after";
    EXPECT_EQ(m.health->CurrentHealth(), 0);

    // Further hits only sound; the game-over routine shows the result once.
    m.HitFrom(-1, 5);
    // Three sounds in all: hurt and die from the lethal hit, and one more hurt from this one. The
    // blood count stays at 2 because a dead hero no longer bleeds.
    EXPECT_EQ(m.Sounds("playerGetHurt").size(), 3u);
    EXPECT_EQ(m.Blood().size(), 2u);
    // 61 steps are just over one second, after which the panel is up and the game clock stands
    // still.
    m.Step(61);
    EXPECT_TRUE(m.result->activeSelf());
    EXPECT_EQ(m.w.time().timeScale, 0);
}

TEST(TommyTest, FullHealthRefillsTheLivingButNeverRaisesTheDead) {
    Mission m(100);
    m.HitFrom(-1, 60);
    m.tommy->ReLoadHealth();
    EXPECT_EQ(m.health->CurrentHealth(), 100);
    // Exactly the full health, so this covers a death that lands on 0 with nothing left over.
    m.HitFrom(-1, 100);
    ASSERT_EQ(m.health->CurrentHealth(), 0);
    m.tommy->ReLoadHealth();
    EXPECT_EQ(m.health->CurrentHealth(), 0);
    m.HitFrom(-1, 100);
    // Hurt for the first hit, hurt and die for the lethal one, then hurt alone for the hit on the
    // dead hero.
    EXPECT_EQ(m.Sounds("playerGetHurt"),
              (std::vector<std::string>{"hero_hurt_0", "hero_hurt_0", "hero_die_0", "hero_hurt_0"}))
        << "one death";
}

TEST(TommyTest, AProtectedHeroIsSlowedAndBleedsButKeepsItsHealth) {
    Mission m;
    // Protection covers the hit points only; the slow-down and the blood do not depend on health
    // being lost.
    m.health->isProtected = true;
    m.HitFrom(-1, 5);
    EXPECT_EQ(m.health->CurrentHealth(), 10);
    EXPECT_EQ(m.input->CurrentHorizontalSpeed, m.tommy->speedSlowHorizontal);
    EXPECT_EQ(m.Blood().size(), 2u);
}

TEST(TommyTest, LeavingPutsAwayTheDeathAndComingBackClearsTheMagnet) {
    Mission m;
    m.tommy->magnetCoin = true;
    // Switched on by hand, so that its being off afterwards shows that leaving put it away.
    m.deathFx->SetActive(true);
    m.hero->SetActive(false);  // the helicopter takes the hero away
    EXPECT_TRUE(m.health->OnStateDead.empty());
    EXPECT_FALSE(m.deathFx->activeSelf());
    m.hero->SetActive(true);
    EXPECT_FALSE(m.tommy->magnetCoin);
    // Exactly one listener each: the hero subscribes again on its return, and a leftover
    // subscription would make every hit count twice.
    EXPECT_EQ(m.health->OnStateDamage.count(), 1u);
    EXPECT_EQ(m.health->OnStateDead.count(), 1u);
    EXPECT_TRUE(m.input->enabled());
}

TEST(TommyTest, TheBombShowerFallsOnTheHerosRowAndBelow) {
    Mission m;
    SceneObject* bomb = m.w.CreateTemplate("Bomb");
    m.tommy->bomb = bomb;
    m.hero->SetPosition({10, -1, 0});
    m.tommy->GenBomb();
    // The pool is looked up by the template, so finding one shows that the bombs came through
    // SmartPool.
    Pool* pool = SmartPool::Instance()->FindPool(bomb);
    ASSERT_NE(pool, nullptr);
    std::vector<PoolIdentify*> all;
    m.w.FindObjectsOfType(all);
    int bombs = 0;
    for (auto* p : all) {
        const Vec3 at = p->object().position();
        if (p->object().name.find("Bomb") == std::string::npos) continue;
        ++bombs;
        // The hero stands at (10, -1), so bombs may fall up to 8 to either side, x from 2 to 18,
        // and from its own row down to 8 below it, y from -1 to -9.
        EXPECT_GE(at.x, 2);
        EXPECT_LE(at.x, 18);
        EXPECT_LE(at.y, -1);
        EXPECT_GE(at.y, -9);
    }
    EXPECT_EQ(bombs, Tommy::kBombCount);
}

TEST(TommyTest, WhatAHeroLacksIsSkipped) {
    World w;
    // The three calls below have nothing to check afterwards; getting through them without a crash
    // is the result.
    auto* bare = w.CreateObject("Hero")->AddComponent<Tommy>();  // no parts, effects or bombs
    bare->GetDamage(5, {});
    bare->ReLoadHealth();
    bare->GenBomb();

    HealthController* health = nullptr;
    {
        World::Batch batch(w);
        SceneObject* hero = w.CreateObject("Hero with hit points only");
        health = hero->AddComponent<HealthController>();
        // Set before the batch closes, so the hit finds 3 points, and 5 damage is enough to kill.
        health->MaxHealth = 3;
        hero->AddComponent<Tommy>();
    }
    // Goes through the shared reference, which must now point to this second hero and not to the
    // bare one; otherwise its health would stay at 3.
    Scripts::_tommy->GetDamage(5, {});  // a death without controls, motor, animator or screens
    EXPECT_EQ(health->CurrentHealth(), 0);
    // Gives anything the death put off until a later frame a chance to run without the missing
    // parts too.
    w.StepFixed();
}

}  // namespace
}  // namespace dm
