#include "social/SocialKinds.h"

#include "platform/content/ContentRegistry.h"
#include "social/AdsControl.h"

namespace dm {

void RegisterSocialKinds() {
    RegisterKinds<AdsControl>();
}

}  // namespace dm
