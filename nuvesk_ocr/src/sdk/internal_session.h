#pragma once

// The session record behind every handle of the library's interface.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "sdk/nuvesk_inter_types.h"
#include "sdk/ocr_param.h"

namespace nuvesk::ocr {

class OcrEngine;

// The signature of a live session: the bytes "nuvesocr" read as one
// little-endian 64-bit word.
inline constexpr std::uint64_t g_cOCRSessionSignature = [] {
  constexpr char kText[] = "nuvesocr";
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | static_cast<unsigned char>(kText[i]);
  return word;
}();

// Locks are taken in this order, outermost first: the process-wide session
// lock (begin and end), put_lock, processing_lock, then input_lock or
// result_lock. Nothing takes put_lock while it holds a later lock, and the
// worker never takes put_lock.
struct S_INTERNAL_SESSION {
  S_INTERNAL_SESSION() = default;
  S_INTERNAL_SESSION(const S_INTERNAL_SESSION&) = delete;
  S_INTERNAL_SESSION& operator=(const S_INTERNAL_SESSION&) = delete;
  // Stops and joins a worker still running and releases an engine session
  // still open, for records that fail after set-up; session end has done
  // both before.
  ~S_INTERNAL_SESSION();

  // Empties the task: no last input mode, no queued input (waiting for the
  // input being run), no result, no error, default put information (the
  // current put is kept), not busy. Called with put_lock held once the
  // session is live.
  void Reset();

  // g_cOCRSessionSignature while the handle is valid, 0 otherwise.
  std::atomic<std::uint64_t> signature{0};
  // Serialises whole puts, gets and session end.
  std::mutex put_lock;

  std::int32_t ability = kAbilityNone;
  // Code from "hardware".
  std::int32_t hardware_choice = 2;
  std::int32_t hardware_index = -1;
  // Code from "mode"; 0 until begin reads it.
  std::int32_t ocr_mode = 0;
  std::string language;
  // The engine that opened engine_session, which it is released through.
  OcrEngine* engine = nullptr;
  void* engine_session = nullptr;
  std::string resource_dir;
  std::string resource_file_prefix;

  // Guards input_queue.
  std::mutex input_lock;
  // Input mode of the task's last accepted put; guarded by put_lock.
  t_e_nuvesk_in last_input_mode = kInputOnce;
  // Held around every engine run and by Reset, so one engine session never
  // reads twice at once and a reset never empties a task under a run.
  std::mutex processing_lock;
  CNuveskThread worker;
  // Posted once per queued input.
  CNuveskSem wake;
  // Posted once by session end.
  CNuveskSem stop;
  std::list<tag_INPUT_DATA_ITEM> input_queue;

  // Guards results, finished, task_error and the get buffer.
  std::mutex result_lock;
  tag_OUT_DATA results;
  // The task's final input has run, or the task failed.
  bool finished = false;
  // First non-zero code of the task.
  std::int32_t task_error = 0;
  // NUL-terminated copy of the line handed out by the last get.
  std::unique_ptr<char[]> get_buffer;
  std::int32_t get_buffer_length = 0;

  // A task's put or run is under way.
  std::atomic<bool> busy{false};
  OcrParam ocr_param;
};

}  // namespace nuvesk::ocr
