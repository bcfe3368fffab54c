#pragma once

namespace dm {
// The kinds of the world and its effects as content files name them.
void RegisterWorldKinds();
}  // namespace dm
