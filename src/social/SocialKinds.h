#pragma once

namespace dm {
// The kinds of sharing and advertising as content files name them.
void RegisterSocialKinds();
}  // namespace dm
