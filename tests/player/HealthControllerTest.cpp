/*
 * Checks the hit point counter by setting up its state directly, making one change through
 * CurrentHealth and reading the events it raised. A Listener on the same object logs each event
 * with the health at that moment, so the log shows both the order and the value the handlers see.
 * MaxHealth has to be set before the enable that fills the counter, and the starting health
 * written after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/World.h"
#include "player/HealthController.h"

namespace dm {
namespace {

// Records the order of the events it hears.
class Listener : public Behaviour {
    DM_KIND(Listener)
public:
    std::vector<std::string> heard;
    HealthController* health = nullptr;
    int setOnDamage = -1;  // >= 0: the damage handler writes this health back
    void Damage() {
        heard.push_back("damage " + std::to_string(health->CurrentHealth()));
        // This write raises no damage event of its own; otherwise the handler would call itself
        // again.
        if (setOnDamage >= 0) health->SetHealthDirect(setOnDamage);
    }
    void Dead() { heard.push_back("dead " + std::to_string(health->CurrentHealth())); }
};

struct HealthCase {
    const char* name;
    int max;
    int start;  // written directly after enabling
    bool isProtected;
    bool subscribed;
    int value;
    int expected;
    std::vector<std::string> heard;
};

TEST(HealthControllerTest, ChangesAreClampedGuardedAndRaiseDamageThenDeath) {
    // In the lethal case -2 is stored as 0 before either event, so both handlers read 0. A rise,
    // as from 50 to 150, raises no event.
    const std::vector<HealthCase> cases = {
        {"a hit", 10, 10, false, true, 7, 7, {"damage 7"}},
        {"a lethal hit raises damage, then death", 10, 3, false, true, -2, 0, {"damage 0", "dead 0"}},
        {"above the maximum is stored as the maximum", 100, 50, false, true, 150, 100, {}},
        {"nothing raises a dead counter", 100, 0, false, true, 50, 0, {}},
        {"protected", 100, 100, true, true, 10, 100, {}},
        {"without subscribers it still counts", 10, 5, false, false, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        SceneObject* o = w.CreateObject("Zombie");
        auto* h = o->AddComponent<HealthController>();
        auto* l = o->AddComponent<Listener>();
        l->health = h;
        h->MaxHealth = c.max;
        h->isProtected = c.isProtected;
        // Called by hand because MaxHealth is written after AddComponent, with no batch to hold
        // the creation hooks back.
        h->OnEnable();  // the enable fills it
        EXPECT_EQ(h->CurrentHealth(), c.max);
        h->SetHealthDirect(c.start);
        if (c.subscribed) {
            h->OnStateDamage.Subscribe(l, &Listener::Damage);
            h->OnStateDead.Subscribe(l, &Listener::Dead);
        }
        h->CurrentHealth(c.value);
        EXPECT_EQ(h->CurrentHealth(), c.expected);
        EXPECT_EQ(l->heard, c.heard);
    }
}

TEST(HealthControllerTest, DeathIsJudgedOnTheHealthLeftAfterTheDamageHandlers) {
    World w;
    SceneObject* o = w.CreateObject("Hero");
    auto* h = o->AddComponent<HealthController>();
    auto* l = o->AddComponent<Listener>();
    l->health = h;
    h->MaxHealth = 10;
    h->OnEnable();
    h->OnStateDamage.Subscribe(l, &Listener::Damage);
    h->OnStateDead.Subscribe(l, &Listener::Dead);
    l->setOnDamage = 4;  // a handler that heals in time
    // The counter drops to 0 and the damage handler logs that, then writes 4. The death check
    // comes after the handler and sees 4, so no death is raised.
    h->CurrentHealth(0);
    EXPECT_EQ(h->CurrentHealth(), 4);
    EXPECT_EQ(l->heard, (std::vector<std::string>{"damage 0"}));
}

}  // namespace
}  // namespace dm
