#pragma once
// A volume slider of the settings panel: a bar whose fill and knob show the level, set by a tap or
// a drag along it, in steps of 5 %.

#include "platform/scene/Handle.h"
#include "platform/scene/Object.h"
#include "platform/ui/Ui.h"

namespace dm {

class Setting;

class VolumeSlider : public Behaviour, public IPointerDownHandler, public IDragHandler {
    DM_KIND(VolumeSlider)
public:
    static constexpr float kStep = 0.05f;

    Ref<Setting> setting;
    int which = 0;  // 0 music, 1 sound
    Ref<Image> fill;
    Ref<RectTransform> knob;

    // Shows a level from 0 to 1.
    void Show(float level);

    void OnPointerDown(const PointerEventData& e) override { SetFrom(e.position); }
    void OnDrag(const PointerEventData& e) override { SetFrom(e.position); }

    static void Describe(auto& kind) {
        kind.Field("setting", &VolumeSlider::setting)
            .Field("which", &VolumeSlider::which)
            .Field("fill", &VolumeSlider::fill)
            .Field("knob", &VolumeSlider::knob);
    }

private:
    void SetFrom(Vec2 screen);
};

}  // namespace dm
