/*
 * Turns each template into a piece kind of one common width, whatever the template's real size,
 * for the base class to lay.
 */
#include "world/BackgroundParallax.h"

namespace dm {

void BackgroundParallax::Awake() {
    BeginStrip();
    elements.clear();
    for (const Ref<SceneObject>& s : segments) {
        auto kind = std::make_unique<SegmentBackground>();
        kind->segment = s;
        kind->halfWidth = segmentLenght * 0.5f;
        elements.push_back(std::move(kind));
    }
}

}  // namespace dm
