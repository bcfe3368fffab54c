/*
 * Applies a hit-point change and then raises the events it causes, judging death by the value the
 * damage handlers leave behind.
 */
#include "player/HealthController.h"

#include <algorithm>

namespace dm {

void HealthController::CurrentHealth(int value) {
    if (currentHealth == 0 || isProtected) return;
    // std::clamp needs ordered bounds, so a negative MaxHealth counts as 0.
    const int clamped = std::clamp(value, 0, std::max(MaxHealth, 0));
    int h;
    if (value < currentHealth && !OnStateDamage.empty()) {
        currentHealth = clamped;
        OnStateDamage.Raise();
        h = currentHealth;  // a handler may have changed it
    } else {
        currentHealth = clamped;
        h = clamped;
    }
    if (h == 0 && !OnStateDead.empty()) OnStateDead.Raise();
}

}  // namespace dm
