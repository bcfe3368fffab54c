#pragma once
// An endless strip of sprite pieces, each as wide as its own picture.

#include <vector>

#include "platform/render/Sprite.h"
#include "world/BackgroundGenerator.h"
#include "world/ElementBackground.h"

namespace dm {

class AutoGenerateBackground : public BackgroundGenerator<ElementBackground, ElementIdentify> {
    DM_KIND(AutoGenerateBackground)
public:
    std::vector<const Sprite*> sprites;  // one piece kind each
    int sortLayerIndex = 0;              // the sorting order of every piece

    static void Describe(auto& kind) {
        DescribeStrip(kind);
        kind.Field("sprites", &AutoGenerateBackground::sprites)
            .Field("sortLayerIndex", &AutoGenerateBackground::sortLayerIndex);
    }

    void Awake() override;
};

}  // namespace dm
