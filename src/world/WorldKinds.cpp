/*
 * Registers six kinds with the content registry in one call; PoolIdentify and SegmentIdentify,
 * which code attaches to objects itself, are not among them.
 */
#include "world/WorldKinds.h"

#include "platform/content/ContentRegistry.h"
#include "world/AnimatorReseter.h"
#include "world/CameraMove.h"
#include "world/FXSortingLayerBaseOnYAxis.h"
#include "world/FX_AutoDeactive.h"
#include "world/FX_FollowDeactive.h"
#include "world/SortingLayerBaseOnYAxis.h"

namespace dm {

void RegisterWorldKinds() {
    RegisterKinds<FX_AutoDeactive, FX_FollowDeactive, AnimatorReseter, SortingLayerBaseOnYAxis,
                  FXSortingLayerBaseOnYAxis, CameraMove>();
}

}  // namespace dm
