/*
 * Helpers for session tests: they put images in, collect the lines a callback delivers, and poll
 * for results under a deadline. Collector guards its lines with a mutex, so they can be read while
 * a callback adds more.
 */
#include "sdk/session_test_support.h"

#include <chrono>
#include <thread>

namespace nuvesk::ocr::testing {

void Collector::Collect(void* user_data, const char* line_json) {
  auto* collector = static_cast<Collector*>(user_data);
  const std::lock_guard lock(collector->mutex);
  collector->lines.emplace_back(line_json);
}

std::vector<std::string> Collector::Lines() const {
  const std::lock_guard lock(mutex);
  return lines;
}

Got Get(void* session) {
  void* line = nullptr;
  int length = 0;
  const int code = NuveskOCRGet(session, &line, &length);
  Got got{code, line != nullptr, ""};
  if (line != nullptr) got.line.assign(static_cast<const char*>(line), static_cast<std::size_t>(length));
  return got;
}

std::vector<Got> GetAll(void* session) {
  std::vector<Got> all;
  // After 20 seconds polling gives up; the last entry then still has the code for more results, or
  // the list is empty.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    const Got got = Get(session);
    // The closing code is recorded even without a line, so tests can check how the session
    // finished.
    if (got.has_line || got.code != NUVESK_OCR_MORE_RESULTS) all.push_back(got);
    if (got.code != NUVESK_OCR_MORE_RESULTS) break;
    if (!got.has_line) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return all;
}

int Put(void* session, const char* params, const std::string& image, Collector& collector) {
  return NuveskOCRPut(session, params, image.data(), static_cast<int>(image.size()), Collector::Collect,
                      &collector);
}

int PutAsync(void* session, const char* params, const std::string& image) {
  return NuveskOCRPutAsync(session, params, image.data(), static_cast<int>(image.size()));
}

}  // namespace nuvesk::ocr::testing
