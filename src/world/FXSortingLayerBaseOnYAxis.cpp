/*
 * Sets the draw order of an effect's particle renderers from a height, starting from the orders
 * they were authored with. Initial applies a given height and, if there is an object to follow,
 * starts a routine that reapplies the orders as that object moves up or down. Disabling the
 * component ends the routine.
 */
#include "world/FXSortingLayerBaseOnYAxis.h"

#include <cmath>

namespace dm {

void FXSortingLayerBaseOnYAxis::Collect() {
    std::vector<ParticleSystemRenderer*> found;
    object().GetComponentsInChildren(found, false);
    particleRenders.assign(found.begin(), found.end());
    defaultSortingLayers.clear();
    for (ParticleSystemRenderer* r : found)
        defaultSortingLayers.push_back(r->sortingOrder);
    collected_ = true;
}

// Works from the recorded orders, not the current ones, so repeated calls do not add up.
void FXSortingLayerBaseOnYAxis::SetOrders(float height) {
    for (size_t i = 0; i < particleRenders.size() && i < defaultSortingLayers.size(); ++i)
        if (ParticleSystemRenderer* r = particleRenders[i].get())
            r->sortingOrder = SortingOrderAt(defaultSortingLayers[i], height, offset);
}

void FXSortingLayerBaseOnYAxis::Awake() {
    Collect();
}

void FXSortingLayerBaseOnYAxis::Initial(float yAxis, Ref<SceneObject> follow) {
    // Initial may be called before Awake has run, and the orders must be recorded before SetOrders
    // changes them.
    if (!collected_) Collect();
    SetOrders(yAxis);
    // A pooled effect can be started again while still following; stopping the old routine keeps a
    // single one running.
    if (updateFXRoutine) StopRoutine(updateFXRoutine);
    updateFXRoutine = RoutineId{};
    followTranform = follow;
    SceneObject* target = follow.get();
    if (!target || !isActiveAndEnabled()) return;
    lastPosYAxist = target->position().y;
    updateFXRoutine = StartRoutine(UpdateFX());
}

void FXSortingLayerBaseOnYAxis::OnEnable() {
    if (typeSorting == TypeSorting::OneTime) SetOrders(object().position().y);
}

void FXSortingLayerBaseOnYAxis::OnDisable() {
    if (updateFXRoutine) StopRoutine(updateFXRoutine);
    updateFXRoutine = RoutineId{};
}

Routine FXSortingLayerBaseOnYAxis::UpdateFX() {
    for (;;) {
        co_await NextFrame();
        SceneObject* target = followTranform.get();
        if (!target) break;  // the followed object is gone: the orders stay as they are
        const float y = target->position().y;
        if (std::fabs(y - lastPosYAxist) > 0.01f) SetOrders(y);
        lastPosYAxist = y;
    }
    // The routine ends by itself here, so its id is cleared and nothing later tries to stop it.
    updateFXRoutine = RoutineId{};
}

}  // namespace dm
