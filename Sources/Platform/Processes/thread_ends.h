#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tolv::platform {

// The names of the process's threads other than the calling one, as the
// system lists them.
std::vector<std::string> otherThreadNames();

// Ends the idle workers of GLib's shared thread pool (each would otherwise
// end on its own some seconds after its last task, whenever that falls),
// then waits until every thread of the process has left it but the calling
// one and the GLib workers that last as long as the process, or until
// `limit` has passed. A thread that Qt ends by waiting for it, or that
// ends detached, still unwinds for a moment after that wait: this waits
// until it is gone. Returns the names of the threads still there.
std::vector<std::string> awaitOtherThreadsEnded(std::chrono::milliseconds limit);

// From the call on, the process's end (a return from main, or exit) first
// waits as above, once the static objects made since have been destroyed
// (and the threads they ended with them). A sanitizer build's leak checker
// stops every thread to scan it right after, and crashes on a thread that
// is ending meanwhile. The names of threads still running after two
// seconds go to the standard error. Call first thing in main.
void awaitThreadsEndedAtExit();

}  // namespace tolv::platform
