#pragma once

namespace dm {
// Parses the command line, runs the game and returns the process's exit status.
int RunApp(int argc, char** argv);
}  // namespace dm
