#pragma once
// The last word of a run that meets an error nothing else caught: a clear message on stderr instead of
// a bare abort.

namespace dm {

// Through std::set_terminate: names the exception in flight (one thrown on another thread, or out of a
// destructor), then aborts.
void InstallLastResort();

// Runs run(argc, argv); an exception that escapes it is reported, and the status is then 70.
int RunWithLastResort(int (*run)(int, char**), int argc, char** argv);

}  // namespace dm
