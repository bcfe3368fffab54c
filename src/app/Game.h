#pragma once
// One run of the game: the save, the content, the world and its back ends, and the frame loop.

#include "app/Options.h"

namespace dm {

class ContentLoader;
class World;

// Loads the settings and libraries of the content and connects the world to it and to its UI and
// sound; false (the errors are in content.errors()) when the content has mistakes.
bool PrepareWorld(World& world, ContentLoader& content);
// A seeded run: the shared generator seeded, and a wall clock of the run's own, started at the
// seed's own instant and moved on by each frame (StepRun), so that everything reseeded from the
// clock (the enemy waves) comes out the same when the run is made again.
void SeedRun(World& world, unsigned seed);
// One frame of dt seconds.
void StepRun(World& world, float dt);
// Runs until the window closes or the frames run out; returns the exit status.
int RunGame(const Options& options);
// Checks a content folder, prints every mistake; returns the exit status.
int CheckContentFolder(const std::string& dir);
// The content folder to use when none is given.
std::string DefaultContentDir();

}  // namespace dm
