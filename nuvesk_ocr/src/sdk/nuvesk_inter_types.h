#pragma once

// The small types a session record is made of: abilities, input modes and
// put types, the semaphore and thread owners, the queued inputs and the
// result lines, and the mapping of engine codes to the library's codes.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <thread>

namespace nuvesk::ocr {

// The ability of a session.
enum ENuveskAbilityTypes : std::int32_t {
  kAbilityNone = -1,
  kAbilityLocalOcr = 1,
  // Refused by session set-up.
  kAbilityCloudOcr = 1001,
};

// The input mode of a put, from its "input_mode" key.
enum t_e_nuvesk_in : std::int32_t {
  // A task of one put.
  kInputOnce = 0,
  // The task goes on after this put.
  kInputContinue = 1,
  // The last put of a task.
  kInputEnd = 2,
};

// How the results of a put reach the caller; 0 before a task's first put.
enum class PutType : std::uint8_t {
  kNone = 0,
  // NuveskOCRPutAsync: lines fetched with NuveskOCRGet.
  kQueued = 1,
  // NuveskOCRPut: lines handed to a callback during the put.
  kCallback = 2,
  // NuveskOCRPutSync2, which the put path refuses.
  kSecondSynchronous = 3,
};

// Engine codes 1 to 12 become the library's codes; 0 and any other value
// pass unchanged.
int MapEngineCode(int engine_code);

// Owns one counting semaphore of nuvesk_common, made with count 0.
class CNuveskSem {
 public:
  // Throws std::bad_alloc when the semaphore cannot be made.
  CNuveskSem();
  ~CNuveskSem();
  CNuveskSem(const CNuveskSem&) = delete;
  CNuveskSem& operator=(const CNuveskSem&) = delete;

  void Post();
  // Takes one count if one arrives within `milliseconds` (0: only one that is
  // there now).
  bool TryWait(int milliseconds);

 private:
  void* handle_;
};

// Owns one thread; the destructor joins it when one is set.
class CNuveskThread {
 public:
  CNuveskThread() = default;
  ~CNuveskThread() { Join(); }
  CNuveskThread(const CNuveskThread&) = delete;
  CNuveskThread& operator=(const CNuveskThread&) = delete;

  // Throws std::system_error when the thread cannot be started.
  template <class Body>
  void Start(Body body) {
    thread_ = std::thread(std::move(body));
  }
  bool IsSet() const { return thread_.joinable(); }
  // Waits for the thread to end and clears the handle; nothing when none is
  // set.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};

// One queued image: a copy owned by the queue (null when the put carried no
// data) and the input mode of its put.
struct tag_INPUT_DATA_ITEM {
  std::int32_t length = 0;
  std::unique_ptr<std::uint8_t[]> data;
  t_e_nuvesk_in input_mode = kInputOnce;
};

// The text lines of queued puts, oldest first.
struct tag_OUT_DATA {
  std::list<std::string> lines;
};

}  // namespace nuvesk::ocr
