#include "Platform/Scheduling/serial_queue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>

namespace tolv::platform {

struct SerialQueue::State {
  struct Timer {
    std::chrono::steady_clock::time_point due;
    std::chrono::steady_clock::duration period;
    // Shared so that a handler keeps running when its timer is cancelled.
    std::shared_ptr<Task> handler;
  };

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  std::map<TimerId, Timer> timers;
  TimerId nextTimer = 1;
  bool stopping = false;
};

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)), state_(std::make_shared<State>()) {}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->timers.clear();
  }
  state_->changed.notify_all();
  if (!thread_.joinable()) return;
  if (isCurrent()) {
    thread_.detach();
  } else {
    thread_.join();
  }
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == threadId_.load(); }

void SerialQueue::startThread() {
  if (thread_.joinable()) return;
  thread_ = std::thread(&SerialQueue::run, state_);
  threadId_.store(thread_.get_id());
  const std::string threadName = label_.size() > 15 ? label_.substr(label_.size() - 15) : label_;
  pthread_setname_np(thread_.native_handle(), threadName.c_str());
}

void SerialQueue::async(Task task) {
  {
    std::lock_guard lock(state_->mutex);
    state_->tasks.push_back(std::move(task));
    startThread();
  }
  state_->changed.notify_all();
}

void SerialQueue::sync(Task task) {
  if (isCurrent()) throw std::logic_error("SerialQueue::sync called on its own queue " + label_);
  std::promise<void> done;
  auto finished = done.get_future();
  async([&task, &done] {
    try {
      task();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

SerialQueue::TimerId SerialQueue::startTimer(std::chrono::steady_clock::duration period, Task handler) {
  TimerId id;
  {
    std::lock_guard lock(state_->mutex);
    id = state_->nextTimer++;
    state_->timers.emplace(id, State::Timer{std::chrono::steady_clock::now(), period,
                                            std::make_shared<Task>(std::move(handler))});
    startThread();
  }
  state_->changed.notify_all();
  return id;
}

void SerialQueue::cancelTimer(TimerId id) {
  std::lock_guard lock(state_->mutex);
  state_->timers.erase(id);
}

void SerialQueue::run(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    auto earliest = state->timers.end();
    for (auto it = state->timers.begin(); it != state->timers.end(); ++it) {
      if (earliest == state->timers.end() || it->second.due < earliest->second.due) earliest = it;
    }
    if (earliest != state->timers.end() && earliest->second.due <= now) {
      auto& timer = earliest->second;
      timer.due += timer.period;
      if (timer.due <= now) timer.due = now + timer.period;
      {
        // Released before the lock is taken again: it may hold the last
        // reference to what its handler captured.
        const auto handler = timer.handler;
        lock.unlock();
        (*handler)();
      }
      lock.lock();
      continue;
    }
    if (!state->tasks.empty()) {
      Task task = std::move(state->tasks.front());
      state->tasks.pop_front();
      lock.unlock();
      task();
      // Destroy what the task captured before taking the lock again.
      task = nullptr;
      lock.lock();
      continue;
    }
    if (state->stopping) return;
    if (earliest != state->timers.end()) {
      // A copy: the timer may be cancelled while the lock is released.
      const auto due = earliest->second.due;
      state->changed.wait_until(lock, due);
    } else {
      state->changed.wait(lock);
    }
  }
}

}  // namespace tolv::platform
