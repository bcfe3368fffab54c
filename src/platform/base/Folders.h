#pragma once
// Where the game finds itself on disk.

#include <string>

namespace dm {

// The folder of the running executable, or empty when the system does not say.
std::string ExecutableFolder();

}  // namespace dm
