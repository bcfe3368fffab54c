/*
 * Hands AdsControl and FaceBookManager to the kind registry together in one call.
 */
#include "social/SocialKinds.h"

#include "economy/PurchaseMenu.h"
#include "platform/content/ContentRegistry.h"
#include "social/AdsControl.h"
#include "social/FaceBookManager.h"

namespace dm {

void RegisterSocialKinds() {
    RegisterKinds<AdsControl, FaceBookManager>();
}

}  // namespace dm
