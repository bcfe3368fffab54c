/*
 * Turns height into drawing order for an object's sprites. Collect records each renderer's
 * authored order, and SetOrders computes from that base every time, so repeated updates do not add
 * up. Initial sets the mode and applies a height given by the caller; in Update mode StartUpdate
 * then takes over with the object's own height and a routine that follows it.
 */
#include "world/SortingLayerBaseOnYAxis.h"

#include <climits>
#include <cmath>

namespace dm {

int SortingOrderAt(int baseOrder, float height, int offset) {
    const float product = height * static_cast<float>(offset);
    // NaN would pass both range checks below and reach the cast to int, which is undefined for it.
    if (std::isnan(product)) return baseOrder;
    // Base 2 at height -1.5 with offset 10000 gives 2 + 15000 = 15002, in front of the same sprite
    // at height 0.
    const double order = static_cast<double>(baseOrder) - std::trunc(static_cast<double>(product));
    if (order <= static_cast<double>(INT_MIN)) return INT_MIN;
    if (order >= static_cast<double>(INT_MAX)) return INT_MAX;
    return static_cast<int>(order);
}

void SortingLayerBaseOnYAxis::Collect() {
    std::vector<SpriteRenderer*> found;
    object().GetComponentsInChildren(found, true);
    elementSprites.assign(found.begin(), found.end());
    defaultSortingLayers.clear();
    for (SpriteRenderer* r : found)
        defaultSortingLayers.push_back(r->sortingOrder);
    collected_ = true;
}

void SortingLayerBaseOnYAxis::SetOrders(float height) {
    for (size_t i = 0; i < elementSprites.size() && i < defaultSortingLayers.size(); ++i)
        if (SpriteRenderer* r = elementSprites[i].get())
            r->sortingOrder = SortingOrderAt(defaultSortingLayers[i], height, offset);
}

void SortingLayerBaseOnYAxis::Awake() {
    Collect();
}

void SortingLayerBaseOnYAxis::Initial(float yAxis, TypeSorting typeSorting) {
    type = typeSorting;
    // Stopped before a new mode begins, or two routines could run at once.
    if (updateSpriteRoutine) {
        StopRoutine(updateSpriteRoutine);
        updateSpriteRoutine = RoutineId{};
    }
    if (!collected_) Collect();
    SetOrders(yAxis);
    if (type == TypeSorting::Update) StartUpdate();
}

void SortingLayerBaseOnYAxis::OnEnable() {
    if (type == TypeSorting::Update)
        StartUpdate();
    else if (type == TypeSorting::OneTime)
        SetOrders(object().position().y);
}

void SortingLayerBaseOnYAxis::OnDisable() {
    if (updateSpriteRoutine) StopRoutine(updateSpriteRoutine);
    updateSpriteRoutine = RoutineId{};
}

void SortingLayerBaseOnYAxis::StartUpdate() {
    lastPosYAxist = object().position().y;
    SetOrders(lastPosYAxist);
    // A routine can only run while the behaviour is live; Initial on a sleeping object waits for its enable.
    if (isActiveAndEnabled()) updateSpriteRoutine = StartRoutine(UpdateSprite());
}

Routine SortingLayerBaseOnYAxis::UpdateSprite() {
    // Has no end of its own; OnDisable or a new Initial stops it.
    for (;;) {
        co_await NextFrame();
        const float y = object().position().y;
        if (std::fabs(y - lastPosYAxist) > 0.001f) SetOrders(y);
        lastPosYAxist = y;
    }
}

}  // namespace dm
