#pragma once
// Depth on the slanted street: the lower a thing stands, the nearer it is and the later it is drawn.
// Each renderer keeps its authored order as a base, so that the parts of one character keep their
// order among themselves: order = base - truncate(height * offset).

#include <vector>

#include "platform/content/EnumNames.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Object.h"

namespace dm {

enum class TypeSorting {
    Update = 0,   // follow the object's own height every frame
    OneTime = 1,  // from its own height, once each time it is enabled
    Initial = 2,  // only when told, from a height the caller gives
};
inline EnumNames<TypeSorting> NamesOf(TypeSorting) {
    return {"TypeSorting",
            {{"Update", TypeSorting::Update},
             {"OneTime", TypeSorting::OneTime},
             {"Initial", TypeSorting::Initial}}};
}

// The order rule; the product is taken in float, truncated toward zero, and the result kept in
// the range of a sorting order (a stray height cannot overflow it).
int SortingOrderAt(int baseOrder, float height, int offset);

class SortingLayerBaseOnYAxis : public Behaviour {
    DM_KIND(SortingLayerBaseOnYAxis)
public:
    TypeSorting type = TypeSorting::Initial;
    // A copy collects its own renderers when it is created.
    Runtime<std::vector<Ref<SpriteRenderer>>>
        elementSprites;                              // the object's and its descendants', inactive too
    Runtime<std::vector<int>> defaultSortingLayers;  // the base order of each
    float lastPosYAxist = 0;
    Runtime<RoutineId> updateSpriteRoutine;
    int offset = 10000;

    static void Describe(auto& kind) {
        kind.Field("type", &SortingLayerBaseOnYAxis::type).Field("offset", &SortingLayerBaseOnYAxis::offset);
    }

    void Initial(float yAxis, TypeSorting typeSorting);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Collect();
    void SetOrders(float height);
    void StartUpdate();
    Routine UpdateSprite();

    Runtime<bool> collected_;
};

}  // namespace dm
