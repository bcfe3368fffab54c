#pragma once
// An endless strip of template pieces, all segmentLenght wide.

#include <vector>

#include "world/BackgroundGenerator.h"
#include "world/SegmentBackground.h"

namespace dm {

class BackgroundParallax : public BackgroundGenerator<SegmentBackground, SegmentIdentify> {
    DM_KIND(BackgroundParallax)
public:
    std::vector<Ref<SceneObject>> segments;  // templates, one piece kind each
    float segmentLenght = 1;

    static void Describe(auto& kind) {
        DescribeStrip(kind);
        kind.Templates("segments", &BackgroundParallax::segments)
            .Field("segmentLenght", &BackgroundParallax::segmentLenght);
    }

    void Awake() override;
};

}  // namespace dm
