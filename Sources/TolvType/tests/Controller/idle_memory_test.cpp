/*
 * Drives IdleMemory with a clock the test moves by hand and a background queue it empties itself,
 * and reads from one list what was released or restored and in which order. Keys start or prolong
 * a wait, the end of the wait releases memory in two steps, and the next key or focus restores it.
 */
#include "TolvType/Controller/idle_memory.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;

// The background thread, scripted: work waits until the test runs it, and
// what was done is written down in order.
struct Fixture {
  platform::ManualScheduler mainQueue;
  std::deque<std::function<void()>> background;
  std::vector<std::string> done;

  // Stays the last member: environment() hands out the address of mainQueue and captures this, and
  // members are initialized in the order they are declared.
  IdleMemory memory{environment()};

  IdleMemory::Environment environment() {
    IdleMemory::Environment e;
    e.mainQueue = &mainQueue;
    e.runInBackground = [this](std::function<void()> work) { background.push_back(std::move(work)); };
    e.releaseOnMainThread = [this] { done.push_back("release fonts"); };
    e.releaseInBackground = [this] { done.push_back("release files"); };
    e.restore = [this] { done.push_back("restore"); };
    return e;
  }
  // Returns what was noted since the last call, main-thread entries included, and empties the
  // list.
  std::vector<std::string> runBackground() {
    while (!background.empty()) {
      auto work = std::move(background.front());
      background.pop_front();
      work();
    }
    return std::exchange(done, {});
  }
};

TEST(IdleMemory, GivesBackAPauseAfterTheLastKeyAndTakesBackAtTheNextFocus) {
  Fixture f;
  f.memory.typed();
  f.mainQueue.advance(IdleMemory::kIdleDelay - 1ms);
  f.memory.typed();
  f.memory.typed();
  EXPECT_EQ(f.mainQueue.pendingCount(), 1u) << "one wait, however many keys";
  f.mainQueue.advance(IdleMemory::kIdleDelay);
  EXPECT_TRUE(f.runBackground().empty()) << "a key puts the pause off";
  // A full kIdleDelay after the last key nothing has been released; one millisecond more does it.
  f.mainQueue.advance(1ms);
  EXPECT_EQ(f.done, (std::vector<std::string>{"release fonts"})) << "on the main thread, at once";
  EXPECT_EQ(f.runBackground(), (std::vector<std::string>{"release fonts", "release files"}));
  EXPECT_EQ(f.mainQueue.pendingCount(), 0u) << "nothing more until the next key";

  // What was given back comes back once, at a focus or at the first key.
  f.memory.focused();
  f.memory.focused();
  f.memory.typed();
  EXPECT_EQ(f.runBackground(), (std::vector<std::string>{"restore"}));
  f.mainQueue.advance(2 * IdleMemory::kIdleDelay);
  f.memory.typed();
  f.memory.typed();
  // The files' release was still queued when the key came, so the restore is noted ahead of it.
  // The second key adds no second restore.
  EXPECT_EQ(f.runBackground(), (std::vector<std::string>{"release fonts", "restore", "release files"}));
}

TEST(IdleMemory, AFocusBeforeAnyPauseBringsNothingBack) {
  Fixture f;
  f.memory.focused();
  f.memory.typed();
  f.memory.focused();
  EXPECT_TRUE(f.runBackground().empty());
}

}  // namespace
}  // namespace tolv::app
