#pragma once
// The on-screen joystick on the left half of the gameplay screen. While a finger is on it, it
// reports every frame which of eight directions the finger lies in from its centre (no dead zone,
// no magnitude), and NONE once when the finger leaves. It turns its arrow towards the finger.

#include "platform/content/EnumNames.h"
#include "platform/scene/Event.h"
#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"
#include "platform/ui/Ui.h"
#include "player/TouchPosition.h"

namespace dm {

class JoystickController : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler {
    DM_KIND(JoystickController)
public:
    using HandleTouch = Event<TouchPosition>;
    // Camera: the UI is drawn through a camera, so controls have world positions.
    enum class TypeJoystick : int { Camera = 0, Overlay = 1 };

    Runtime<HandleTouch> OnTouchJoystick;
    Ref<SceneObject> imageFocus;  // the arrow, turned about z towards the finger
    Ref<SceneObject> realFocus;   // shown while a finger is on the joystick
    Ref<SceneObject> fakeFocus;   // shown while it is idle
    Runtime<TypeJoystick, TypeJoystick::Overlay> typeJoystick;  // decided when created
    Runtime<bool> isTouch;
    Runtime<float> angleRotate;  // degrees: 0 up, negative towards the right, -180 .. 180
    Vec2 default_Direct{0, 1};
    Runtime<int> touchIndex;  // in the list of current touches, the one that steers

    static void Describe(auto& kind) {
        kind.Field("imageFocus", &JoystickController::imageFocus)
            .Field("realFocus", &JoystickController::realFocus)
            .Field("fakeFocus", &JoystickController::fakeFocus);
    }

    // minValue <= value <= maxValue.
    static bool CheckValueInRange(float value, float minValue, float maxValue);
    // The direction of an angle by the sectors, earlier sectors winning on their shared bounds;
    // NONE for an angle outside -180 .. 180.
    static TouchPosition DirectionOf(float angle);

    void Awake() override;
    void Update() override;
    void OnPointerEnter(const PointerEventData& e) override;
    void OnPointerExit(const PointerEventData& e) override;

private:
    // Aims at the steering touch; false when no touch may steer this frame.
    bool Aim();
};

}  // namespace dm
