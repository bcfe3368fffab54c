#pragma once
// The gameplay camera follows the hero sideways: the hero moves freely inside a band around the
// view's centre, and once it leaves the band the camera glides after it with critically damped
// smoothing. The camera never moves vertically, and may scroll back only a little behind the
// furthest point it has reached. Two walls just inside the view's edges keep the hero in the picture.

#include "platform/scene/Object.h"
#include "platform/scene/Runtime.h"

namespace dm {

struct DeltaMove {
    Vec2 deltaX;  // allowed range of hero x - camera x (min, max)
    Vec2 deltaY;  // the same for y; it shapes the smoothing, only x is applied

    static void Describe(auto& record) {
        record.Field("deltaX", &DeltaMove::deltaX).Field("deltaY", &DeltaMove::deltaY);
    }
};

class CameraMove : public Behaviour {
    DM_KIND(CameraMove)
public:
    static constexpr float kNoRightLimit = 2147483648.0f;
    static constexpr float kWallInset = 0.25f;  // each wall's inner face lies this far inside the view

    float smoothTime = 0.2f;
    Vec2 limitX{0, kNoRightLimit};  // the minimum ratchets forward during play
    DeltaMove deltaMove;
    Ref<SceneObject> wallLeft;
    Ref<SceneObject> wallRight;
    Runtime<Ref<SceneObject>> targetTrans;
    Runtime<Vec3> velocity;
    Runtime<float> lastPosiX;
    Runtime<Vec3> targetPosition;
    Runtime<Vec3> newPostion;
    Runtime<Vec2> center;
    Runtime<Vec2> deltaCenter;
    Runtime<bool> cameraActive;
    Runtime<float> distanceCameraCanBack;

    static void Describe(auto& kind) {
        kind.Field("smoothTime", &CameraMove::smoothTime)
            .Record("deltaMove", &CameraMove::deltaMove)
            .Field("wallLeft", &CameraMove::wallLeft)
            .Field("wallRight", &CameraMove::wallRight)
            .Op("ResetCamera", &CameraMove::ResetCamera)
            .Op("StopCamera", &CameraMove::StopCamera)
            .Op("ResumeStopCamera", &CameraMove::ResumeStopCamera)
            .Op("DeactiveMoveCamera", &CameraMove::DeactiveMoveCamera);
    }

    void InitalMoveCamera(SceneObject* target);
    void ResetCamera() { limitX = Vec2{0, kNoRightLimit}; }
    void StopCamera() { cameraActive = false; }
    void ResumeStopCamera() { cameraActive = true; }
    void DeactiveMoveCamera();

    // One critically damped step from current towards target over dt seconds; velocity is the
    // step's state. Never overshoots.
    static Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    float ViewHalfWidth() const;
};

}  // namespace dm
