/*
 * Places the layer from the camera's whole travel since Start, not step by step, and moves x only.
 */
#include "world/ParallaxLayer.h"

#include "platform/render/Camera.h"
#include "platform/scene/World.h"

namespace dm {

void ParallaxLayer::Start() {
    originX_ = object().position().x;
    const Camera* cam = Camera::main(world());
    cameraOriginX_ = cam ? cam->object().position().x : 0.0f;
}

void ParallaxLayer::LateUpdate() {
    const Camera* cam = Camera::main(world());
    if (!cam) return;
    Vec3 p = object().position();
    // With factor 0.5, 10 units of camera travel shift it 5.
    p.x = originX_ + (cam->object().position().x - cameraOriginX_) * factor;
    object().SetPosition(p);
}

}  // namespace dm
