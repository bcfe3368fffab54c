/*
 * Turns an uncaught exception into one line on stderr, by two routes: RunWithLastResort catches
 * what leaves the main function and returns a status, while the terminate handler reports the rest
 * and aborts.
 */
#include "app/LastResort.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/base/Printable.h"

namespace dm {

namespace {

constexpr int kInternalError = 70;  // EX_SOFTWARE

void Report(const std::exception_ptr& error) {
    // Stays as it is when terminate is called with no exception in flight, where the pointer is
    // null.
    std::string what = "no error was given";
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
            what = "an exception of an unknown type";
        }
    }
    std::fprintf(stderr, "dunmarrow: an unexpected error stopped the game: %s\n",
                 PrintableText(what).c_str());
    std::fflush(stderr);
}

[[noreturn]] void OnTerminate() {
    Report(std::current_exception());
    std::abort();
}

}  // namespace

void InstallLastResort() {
    std::set_terminate(OnTerminate);
}

int RunWithLastResort(int (*run)(int, char**), int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (...) {
        Report(std::current_exception());
        return kInternalError;
    }
}

}  // namespace dm
