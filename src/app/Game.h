#pragma once
// One run of the game: the save, the content, the world and its back ends, and the frame loop.

#include "app/Options.h"

namespace dm {

class ContentLoader;
class World;

// Loads the settings and libraries of the content and connects the world to it and to its UI and
// sound; false (the errors are in content.errors()) when the content has mistakes.
bool PrepareWorld(World& world, ContentLoader& content);
// Runs until the window closes or the frames run out; returns the exit status.
int RunGame(const Options& options);
// Checks a content folder, prints every mistake; returns the exit status.
int CheckContentFolder(const std::string& dir);
// The content folder to use when none is given.
std::string DefaultContentDir();

}  // namespace dm
