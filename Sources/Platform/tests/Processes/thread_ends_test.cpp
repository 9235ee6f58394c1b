#include "Platform/Processes/thread_ends.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

bool named(const std::string& name) {
  const auto names = otherThreadNames();
  return std::ranges::find(names, name) != names.end();
}

// A thread of the given name, detached, that runs `body`.
void startDetached(const char* name, std::function<void()> body) {
  std::thread thread(std::move(body));
  pthread_setname_np(thread.native_handle(), name);
  thread.detach();
}

// Each case runs in a process of its own, started afresh (the test process
// has threads of other tests), which ends with status 0 where the case holds.
class ThreadEnds : public testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ThreadEnds, WaitsForADetachedThreadUntilItHasLeftTheProcess) {
  EXPECT_EXIT(
      {
        startDetached("tolv-ending", [] { std::this_thread::sleep_for(milliseconds(300)); });
        const auto start = steady_clock::now();
        const bool seen = named("tolv-ending");
        const auto left = awaitOtherThreadsEnded(milliseconds(10'000));
        const bool waited = steady_clock::now() - start >= milliseconds(250);
        std::_Exit(seen && left.empty() && waited && !named("tolv-ending") ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ThreadEnds, NamesAThreadThatKeepsRunningOnceTheLimitHasPassed) {
  EXPECT_EXIT(
      {
        static std::promise<void> never;
        startDetached("tolv-stays", [] { never.get_future().wait(); });
        const auto left = awaitOtherThreadsEnded(milliseconds(200));
        std::_Exit(left == std::vector<std::string>{"tolv-stays"} ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// GLib keeps a worker of its shared pool idle for 15 seconds after its last
// task (GIO's asynchronous calls run there), and never ends its main-context
// and D-Bus workers: the first is ended at once, the others are left be.
TEST_F(ThreadEnds, EndsGLibsIdleWorkerAndLeavesItsLastingOnes) {
  EXPECT_EXIT(
      {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        GThreadPool* pool = g_thread_pool_new([](gpointer, gpointer) {}, nullptr, 1, FALSE, nullptr);
        g_thread_pool_push(pool, GINT_TO_POINTER(1), nullptr);
        g_thread_pool_free(pool, FALSE, TRUE);
        const bool idleWorker = g_thread_pool_get_num_unused_threads() == 1;
        const auto start = steady_clock::now();
        const auto left = awaitOtherThreadsEnded(milliseconds(10'000));
        const bool atOnce = steady_clock::now() - start < milliseconds(5'000);
        const bool lasting = named("gdbus");
        std::_Exit(bus != nullptr && idleWorker && left.empty() && atOnce && lasting &&
                           g_thread_pool_get_num_unused_threads() == 0
                       ? 0
                       : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tolv::platform
