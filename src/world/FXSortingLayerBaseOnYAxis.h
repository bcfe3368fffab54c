#pragma once
// Depth for effects: the particle renderers of an effect sorted by a height, and kept following the
// height of another object (the hero or zombie that bleeds) while that object exists.

#include <vector>

#include "platform/particles/Particles.h"
#include "platform/scene/Object.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

class FXSortingLayerBaseOnYAxis : public Behaviour {
    DM_KIND(FXSortingLayerBaseOnYAxis)
public:
    TypeSorting typeSorting = TypeSorting::Initial;  // only OneTime acts on its own, when enabled
    // A copy collects its own renderers when it is created and follows nobody yet.
    Runtime<std::vector<Ref<ParticleSystemRenderer>>>
        particleRenders;  // the effect's and its active descendants'
    Runtime<std::vector<int>> defaultSortingLayers;
    Runtime<Ref<SceneObject>> followTranform;
    Runtime<float> lastPosYAxist;
    Runtime<RoutineId> updateFXRoutine;
    int offset = 10000;

    static void Describe(auto& kind) {
        kind.Field("typeSorting", &FXSortingLayerBaseOnYAxis::typeSorting)
            .Field("offset", &FXSortingLayerBaseOnYAxis::offset);
    }

    void Initial(float yAxis, Ref<SceneObject> follow);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Collect();
    void SetOrders(float height);
    Routine UpdateFX();

    Runtime<bool> collected_;
};

}  // namespace dm
