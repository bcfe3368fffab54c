/*
 * Turns a pointer position into a stepped level and draws it, passing it through the settings
 * panel when one is linked.
 */
#include "core/VolumeSlider.h"

#include <algorithm>
#include <cmath>

#include "core/Setting.h"
#include "platform/scene/World.h"

namespace dm {

void VolumeSlider::Show(float level) {
    level = std::clamp(level, 0.0f, 1.0f);
    if (fill) fill->fillAmount = level;
    if (knob) {
        const auto size = world().Service<UiSystem>().LayoutSizeOf(object());
        knob->anchoredPosition.x = level * (size ? size->x : 0);
    }
}

void VolumeSlider::SetFrom(Vec2 screen) {
    auto rect = world().Service<UiSystem>().ScreenRectOf(object());
    // A bar without width would mean dividing by zero below.
    if (!rect || rect->w <= 0) return;
    const float raw = std::clamp((screen.x - rect->x) / rect->w, 0.0f, 1.0f);
    // Snaps to the nearest step: 0.43 is 8.6 steps, rounds to 9 and gives 0.45.
    const float level = std::round(raw / kStep) * kStep;
    if (Setting* s = setting.get())
        s->SetVolume(which, level);
    else
        Show(level);
}

}  // namespace dm
