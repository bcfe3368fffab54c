#include "player/JoystickController.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"
#include "platform/scene/World.h"

namespace dm {

namespace {
// Unsigned, in degrees; 0 when either is the zero vector.
float AngleBetween(Vec2 a, Vec2 b) {
    const float d = std::sqrt(a.SqrLength() * b.SqrLength());
    if (d < 1e-15f) return 0;
    return std::acos(std::clamp(Vec2::Dot(a, b) / d, -1.0f, 1.0f)) * kRadToDeg;
}
}  // namespace

bool JoystickController::CheckValueInRange(float value, float minValue, float maxValue) {
    return std::clamp(value, minValue, maxValue) == value;
}

TouchPosition JoystickController::DirectionOf(float angle) {
    struct Sector {
        float min, max;
        TouchPosition pos;
    };
    static constexpr Sector kSectors[] = {
        {-22.5f, 22.5f, TouchPosition::UP},         {-67.5f, -22.5f, TouchPosition::RIGHT_UP},
        {-112.5f, -67.5f, TouchPosition::RIGHT},    {-157.5f, -112.5f, TouchPosition::RIGHT_DOWN},
        {-180.0f, -157.5f, TouchPosition::DOWN},    {157.5f, 180.0f, TouchPosition::DOWN},
        {22.5f, 67.5f, TouchPosition::LEFT_UP},     {67.5f, 112.5f, TouchPosition::LEFT},
        {112.5f, 157.5f, TouchPosition::LEFT_DOWN},
    };
    for (const Sector& s : kSectors)
        if (CheckValueInRange(angle, s.min, s.max)) return s.pos;
    return TouchPosition::NONE;
}

void JoystickController::Awake() {
    const Canvas* root = Canvas::RootOf(object());
    typeJoystick =
        root && root->renderMode == RenderMode::Camera ? TypeJoystick::Camera : TypeJoystick::Overlay;
    // The arrow must never take the finger away from the joystick's area.
    if (SceneObject* arrow = imageFocus.get())
        if (auto* image = arrow->GetComponent<Image>()) image->raycastTarget = false;
}

bool JoystickController::Aim() {
    Input& input = world().Service<Input>();
    const float half = static_cast<float>(input.screenWidth() / 2);
    int steering = -1;
    for (int i = 0; i < input.touchCount() && steering < 0; ++i)
        if (input.GetTouch(i).position.x < half) steering = i;
    // With no finger on the left half, the kept index could name the shoot button's finger.
    if (steering < 0) return false;
    touchIndex = steering;

    // Both points through the camera as it is now: the layout placed the joystick before this
    // frame's camera move, and the difference would tilt a finger resting near the centre.
    UiSystem& ui = world().Service<UiSystem>();
    const auto* rt = object().GetComponent<RectTransform>();
    Vec3 centre = object().position();
    if (rt) {
        const Rect& r = rt->screenRect();
        centre = ui.ScreenToWorld({r.x + rt->pivot.x * r.w, r.y + (1 - rt->pivot.y) * r.h});
    }
    const Vec3 w = ui.ScreenToWorld(input.GetTouch(touchIndex).position);
    const Vec2 offset{w.x - centre.x, w.y - centre.y};
    const float sign = offset.x >= 0 ? 1.0f : -1.0f;
    angleRotate = -(AngleBetween(offset, default_Direct) * sign);
    if (SceneObject* arrow = imageFocus.get()) arrow->SetLocalEulerAngles({0, 0, angleRotate});
    return true;
}

void JoystickController::Update() {
    if (!isTouch) return;
    if (typeJoystick == TypeJoystick::Camera && !Aim()) return;
    if (OnTouchJoystick.empty()) return;
    const TouchPosition pos = DirectionOf(angleRotate);
    if (pos != TouchPosition::NONE) OnTouchJoystick.Raise(pos);
}

void JoystickController::OnPointerEnter(const PointerEventData&) {
    if (SceneObject* o = realFocus.get()) o->SetActive(true);
    if (SceneObject* o = fakeFocus.get()) o->SetActive(false);
    isTouch = true;
}

void JoystickController::OnPointerExit(const PointerEventData&) {
    if (SceneObject* o = realFocus.get()) o->SetActive(false);
    if (SceneObject* o = fakeFocus.get()) o->SetActive(true);
    isTouch = false;
    if (!OnTouchJoystick.empty()) OnTouchJoystick.Raise(TouchPosition::NONE);
}

}  // namespace dm
