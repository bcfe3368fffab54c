#include "world/WorldKinds.h"

#include "platform/content/ContentRegistry.h"
#include "world/AnimatorReseter.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/FX_AutoDeactive.h"
#include "world/FX_FollowDeactive.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void RegisterWorldKinds() {
    Kind<FX_AutoDeactive>()
        .Field("timeAlive", &FX_AutoDeactive::timeAlive)
        .Field("explosionSound", &FX_AutoDeactive::explosionSound);
    Kind<FX_FollowDeactive>().Field("timeAlive", &FX_FollowDeactive::timeAlive);
    Kind<AnimatorReseter>();
    RegisterEnum<TypeSorting>("TypeSorting", {{"Update", TypeSorting::Update},
                                              {"OneTime", TypeSorting::OneTime},
                                              {"Initial", TypeSorting::Initial}});
    Kind<SortingLayerBaseOnYAxis>()
        .Field("type", &SortingLayerBaseOnYAxis::type)
        .Field("offset", &SortingLayerBaseOnYAxis::offset);
    Kind<FXSortingLayerBaseOnYAxis>()
        .Field("typeSorting", &FXSortingLayerBaseOnYAxis::typeSorting)
        .Field("offset", &FXSortingLayerBaseOnYAxis::offset);
}

}  // namespace dm
