#pragma once
// A far layer of the scenery drifts after the camera by a share of its travel, so that it seems to
// lie further away than the street. Its generator lays and recycles pieces in the layer's own space.

#include "platform/scene/Object.h"

namespace dm {

class ParallaxLayer : public Behaviour {
    DM_KIND(ParallaxLayer)
public:
    float factor = 0.5f;  // 0 stays with the street, 1 moves with the camera

    static void Describe(auto& kind) { kind.Field("factor", &ParallaxLayer::factor); }

    void Start() override;
    void LateUpdate() override;

private:
    float originX_ = 0;
    float cameraOriginX_ = 0;
};

}  // namespace dm
