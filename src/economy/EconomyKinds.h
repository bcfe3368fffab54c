#pragma once

namespace dm {
// The kinds of the economy as content files name them.
void RegisterEconomyKinds();
}  // namespace dm
