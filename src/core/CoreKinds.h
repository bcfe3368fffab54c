#pragma once

namespace dm {
// The kinds of the game core as content files name them.
void RegisterCoreKinds();
}  // namespace dm
