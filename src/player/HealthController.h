#pragma once
// The hit-point counter of the hero, the zombies and the breakable obstacles. Changes are clamped to
// 0 .. MaxHealth and ignored while protected or once dead; a loss raises OnStateDamage, reaching 0
// raises OnStateDead, both inside the setter (a lethal hit raises the damage event first).

#include "platform/scene/Event.h"
#include "platform/scene/Object.h"

namespace dm {

class HealthController : public Behaviour {
    DM_KIND(HealthController)
public:
    using DelegateHandleDead = Event<>;

    int MaxHealth = 100;
    bool isProtected = false;  // every change through CurrentHealth is ignored while set
    // A copy is a fresh counter: the original's subscribers are not carried over.
    Runtime<DelegateHandleDead> OnStateDamage;
    Runtime<DelegateHandleDead> OnStateDead;

    static void Describe(auto& kind) {
        kind.Field("MaxHealth", &HealthController::MaxHealth)
            .Field("isProtected", &HealthController::isProtected);
    }

    int CurrentHealth() const { return currentHealth; }
    void CurrentHealth(int value);
    // Straight to full, with no event.
    void ResetHealth() { currentHealth = MaxHealth; }
    // Written as is, with no guard and no event (the full-health item refills this way).
    void SetHealthDirect(int value) { currentHealth = value; }

    void OnEnable() override { currentHealth = MaxHealth; }

private:
    int currentHealth = 0;
};

}  // namespace dm
