#pragma once

namespace dm {
// The kinds of the weapons as content files name them, and the weapons' settings assets.
void RegisterWeaponKinds();
}  // namespace dm
