/*
 * Stands in for the OCR engine by treating image bytes as a script of commands and text lines.
 * InitByDir creates a session whose address is the handle, Read looks it up and reports lines
 * through the callback, and Uninit destroys it. One mutex guards the shared records and settings,
 * and one condition variable serves both the blocked reads and the test waiting for them.
 */
#include "sdk/fake_ocr_engine.h"

#include <sstream>
#include <stdexcept>

namespace nuvesk::ocr::testing {

FakeOcrEngine::FakeOcrEngine() : installed_(*this) {}

FakeOcrEngine::~FakeOcrEngine() = default;

int FakeOcrEngine::InitByDir(const char* language, const char* res_dir, const char* prefix, int device_index,
                             int warm_up, int max_side_len, void** handle) {
  const std::lock_guard lock(mutex_);
  // Recorded before the failure settings are looked at, so refused opens show up in init_calls()
  // too.
  init_calls_.push_back({language, res_dir, prefix, device_index, warm_up, max_side_len});
  if (init_throws_) throw std::runtime_error("engine cannot open");
  if (init_result_ != 0) return init_result_;
  auto session = std::make_unique<Session>();
  *handle = session.get();
  sessions_.emplace(*handle, std::move(session));
  return 0;
}

int FakeOcrEngine::Read(void* handle, int /*input_mode*/, const void* data, int size,
                        kem_ocr_line_callback callback, void* user_data) {
  const std::string image =
      data != nullptr && size > 0 ? std::string(static_cast<const char*>(data), size) : "";
  Session* session = nullptr;
  {
    std::unique_lock lock(mutex_);
    const auto found = sessions_.find(handle);
    if (found == sessions_.end() || image.empty()) return 2;
    reads_.push_back(image);
    // Thrown after the read is recorded but before the session is marked as reading, so the next
    // read is not counted as an overlap.
    if (image == "!throw") throw std::runtime_error("engine failure");
    session = found->second.get();
    if (session->reading) overlapped_ = true;
    session->reading = true;
    if (image.starts_with("!block")) {
      // Remembering the generation ties the wait to the next Release(): a read that blocks at
      // generation 3 leaves at 4, and earlier releases do not let it through.
      const int generation = generation_;
      ++blocked_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return generation_ != generation; });
      --blocked_;
    }
  }
  int code = 0;
  if (image.starts_with("!code ")) {
    code = std::stoi(image.substr(6));
  } else {
    std::istringstream lines(image);
    // Skips the command line, so the first text after it gets index 0.
    if (image.starts_with("!block")) lines.ignore(image.size(), '\n');
    int index = 0;
    for (std::string text; std::getline(lines, text); ++index) {
      tag_NUVESK_TEXT_RECT rect{};
      rect.top_left = {0, 10 * index};
      rect.top_right = {100, 10 * index};
      rect.bottom_right = {100, 10 * index + 8};
      rect.bottom_left = {0, 10 * index + 8};
      if (callback != nullptr) callback(user_data, text.c_str(), 0.5f, &rect);
    }
  }
  const std::lock_guard lock(mutex_);
  session->reading = false;
  return code;
}

int FakeOcrEngine::Uninit(void** handle) {
  const std::lock_guard lock(mutex_);
  // A second call with the same variable finds the null left by the first and returns 2.
  if (handle == nullptr || sessions_.erase(*handle) == 0) return 2;
  *handle = nullptr;
  return 0;
}

void FakeOcrEngine::FailInit(int code) {
  const std::lock_guard lock(mutex_);
  init_result_ = code;
}

void FakeOcrEngine::ThrowOnInit(bool on) {
  const std::lock_guard lock(mutex_);
  init_throws_ = on;
}

void FakeOcrEngine::Release() {
  const std::lock_guard lock(mutex_);
  ++generation_;
  changed_.notify_all();
}

void FakeOcrEngine::WaitUntilBlocked() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return blocked_ > 0; });
}

std::vector<FakeOcrEngine::InitCall> FakeOcrEngine::init_calls() const {
  const std::lock_guard lock(mutex_);
  return init_calls_;
}

std::vector<std::string> FakeOcrEngine::reads() const {
  const std::lock_guard lock(mutex_);
  return reads_;
}

int FakeOcrEngine::open_sessions() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(sessions_.size());
}

bool FakeOcrEngine::overlapped() const {
  const std::lock_guard lock(mutex_);
  return overlapped_;
}

}  // namespace nuvesk::ocr::testing
