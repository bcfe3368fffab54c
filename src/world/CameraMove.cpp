/*
 * Awake works out the band, the walls and the scroll-back distance from the view's size, and Start
 * binds the hero. Each Update then clamps the camera's position to the band around the hero,
 * smooths towards the result and applies x within limitX. LateUpdate raises the lower limit after
 * a move to the right, which binds the next Update.
 */
#include "world/CameraMove.h"

#include <algorithm>
#include <cmath>

#include "core/Scripts.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/scene/World.h"
#include "player/Tommy.h"

namespace dm {

namespace {
float BoxWidth(const SceneObject& o, const BoxCollider2D& box) {
    return box.size.x * std::fabs(o.lossyScale().x);
}
// Below the minimum gives the minimum, otherwise above the maximum gives the maximum.
float Clamp(float v, float lo, float hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
}  // namespace

// Half the height times the aspect ratio, in world units: a size of 5 at 1920 by 1080 gives about
// 8.89. A height of 0 counts as 1 to avoid dividing by zero, and without a camera the result is 0.
float CameraMove::ViewHalfWidth() const {
    const Camera* cam = object().GetComponent<Camera>();
    if (!cam) return 0;
    return cam->orthographicSize * static_cast<float>(cam->pixelWidth) /
           static_cast<float>(std::max(cam->pixelHeight, 1));
}

void CameraMove::Awake() {
    world().time().targetFrameRate = 60;
    const Vec2 dx = deltaMove.deltaX, dy = deltaMove.deltaY;
    // The band as a middle and a half width: a deltaX of (-1, 3) gives a center of 1 and a
    // deltaCenter of 2.
    center = {(dx.x + dx.y) * 0.5f, (dy.x + dy.y) * 0.5f};
    deltaCenter = {(dx.y - dx.x) * 0.5f, (dy.y - dy.x) * 0.5f};

    const float h = ViewHalfWidth();
    if (SceneObject* w = wallLeft.get())
        if (auto* box = w->GetComponent<BoxCollider2D>())
            w->SetPosition({-0.5f * BoxWidth(*w, *box) - h + kWallInset, 0, 0});
    if (SceneObject* w = wallRight.get())
        if (auto* box = w->GetComponent<BoxCollider2D>())
            w->SetPosition({h + 0.5f * BoxWidth(*w, *box) - kWallInset, 0, 0});

    distanceCameraCanBack = 0;
    if (auto* box = object().GetComponent<BoxCollider2D>())
        distanceCameraCanBack = 0.5f * BoxWidth(object(), *box) - box->offset.x - h;
    // A box narrower than the view would make the ratchet pull the camera to the right.
    distanceCameraCanBack = std::max<float>(distanceCameraCanBack, 0.0f);
}

void CameraMove::Start() {
    lastPosiX = object().position().x;
    // The hero is spawned by the level's creation hook, in no fixed order with this one; by the first
    // tick it has registered.
    Tommy* hero = Scripts::_tommy.get();
    InitalMoveCamera(hero ? &hero->object() : nullptr);
}

// Starts a fresh follow: the limits open up and the old speed is dropped. Taking lastPosiX from
// the present position keeps an earlier jump from counting as forward movement in LateUpdate. A
// null target leaves the camera standing.
void CameraMove::InitalMoveCamera(SceneObject* target) {
    limitX = Vec2{0, kNoRightLimit};
    velocity = Vec3{};
    lastPosiX = object().position().x;
    targetTrans = target;
    cameraActive = true;
    if (SceneObject* w = wallRight.get()) w->SetActive(true);
}

void CameraMove::DeactiveMoveCamera() {
    cameraActive = false;
    object().SetPosition({0, 0, -10});
}

Vec3 CameraMove::SmoothDamp(Vec3 c, Vec3 t, Vec3& v, float s, float dt) {
    s = std::max(0.0001f, s);
    const float omega = 2 / s;
    const float p = omega * dt;
    // A close approximation of exp(-p), which stays between 0 and 1 however long the frame, so the
    // step remains stable.
    const float e = 1 / (1 + p + 0.48f * p * p + 0.235f * p * p * p);
    const Vec3 d = c - t;
    const Vec3 k = (v + d * omega) * dt;
    v = (v - k * omega) * e;
    Vec3 result = t + (d + k) * e;
    // A positive product means the step went past the target, so it lands there exactly and the
    // speed is cleared.
    if (Vec3::Dot(t - c, result - t) > 0) {
        result = t;
        v = {};
    }
    return result;
}

void CameraMove::Update() {
    if (!cameraActive) return;
    const SceneObject* target = targetTrans.get();
    if (!target) return;
    const Vec3 cam = object().position(), hero = target->position();
    // With a center of 1 and a deltaCenter of 2, a hero at 10 allows a camera from 7 to 11. A
    // camera already in that range is its own target.
    const float x = Clamp(cam.x, hero.x - center.x - deltaCenter.x, hero.x - center.x + deltaCenter.x);
    const float y = Clamp(cam.y, hero.y - center.y - deltaCenter.y, hero.y - center.y + deltaCenter.y);
    targetPosition = {x, y, cam.z};
    newPostion = SmoothDamp(cam, targetPosition, velocity, smoothTime, world().time().deltaTime);
    object().SetPosition({Clamp(newPostion.x, limitX.x, limitX.y), cam.y, cam.z});
}

void CameraMove::LateUpdate() {
    if (!cameraActive) return;
    const float x = object().position().x;
    // A camera reaching 20 with 3 to spare raises the minimum to 17; the max keeps a higher
    // minimum gained earlier.
    if (x > lastPosiX) limitX.x = std::max(limitX.x, x - distanceCameraCanBack);
    lastPosiX = x;
}

}  // namespace dm
