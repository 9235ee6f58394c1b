#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/ocr_engine.h"

namespace nuvesk::ocr::testing {

// An engine without models, installed for the sessions a test begins. An
// image is a text: one recognised line per line of it, each with the score
// 0.5 and a box whose top-left y is 10 times the line's index. A first line
// "!code N" fails the read with engine code N; the image "!throw" makes it
// throw std::runtime_error; a first line "!block" makes the read wait for
// the next Release() before it reports the other lines, so a test can hold a
// run in progress.
class FakeOcrEngine : public OcrEngine {
 public:
  struct InitCall {
    std::string language;
    std::string res_dir;
    std::string prefix;
    int device_index;
    int warm_up;
    int max_side_len;
  };

  FakeOcrEngine();
  ~FakeOcrEngine() override;

  int InitByDir(const char* language, const char* res_dir, const char* prefix, int device_index, int warm_up,
                int max_side_len, void** handle) override;
  int Read(void* handle, int input_mode, const void* data, int size, kem_ocr_line_callback callback,
           void* user_data) override;
  int Uninit(void** handle) override;
  int WorkingThread() override { return 0; }

  // The engine code the next opens return.
  void FailInit(int code);
  // Whether the next opens throw std::runtime_error.
  void ThrowOnInit(bool on);
  // Lets the reads blocked now go on.
  void Release();
  // Waits until a read is blocked.
  void WaitUntilBlocked();

  std::vector<InitCall> init_calls() const;
  // The texts of every image read, in order.
  std::vector<std::string> reads() const;
  int open_sessions() const;
  // Whether a session ever read two images at once.
  bool overlapped() const;

 private:
  struct Session {
    bool reading = false;
  };

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int init_result_ = 0;
  bool init_throws_ = false;
  // Counts the releases.
  int generation_ = 0;
  int blocked_ = 0;
  bool overlapped_ = false;
  std::vector<InitCall> init_calls_;
  std::vector<std::string> reads_;
  std::map<void*, std::unique_ptr<Session>> sessions_;
  ScopedOcrEngine installed_;
};

}  // namespace nuvesk::ocr::testing
