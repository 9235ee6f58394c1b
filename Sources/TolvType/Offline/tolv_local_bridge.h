#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolv::app {

// The application's side of the OCR library's C interface: opening a
// session, putting one encoded image into it synchronously and ending it,
// with the texts the log gives the library's result codes. The library is
// loaded with the first call (not with the program). Stateless; any thread,
// as the library allows.
class TolvLocalBridge {
 public:
  TolvLocalBridge() = delete;

  // Results the library never gives: this build has no OCR library; the
  // library could not be loaded.
  static constexpr int kNotCompiled = -1000;
  static constexpr int kNotLoaded = -1001;

  // Whether the OCR library is part of the build: always, here.
  static bool isCompiledWithSdk();
  // "ocr " and the library's version text.
  static std::string sdkVersions();

  // Begins a session with the comma-separated `key=value` text. `session`,
  // when given, receives what the library stored (null when it stored
  // nothing), whatever the code. The library's code, 0 on success.
  static int ocrBegin(const std::string& params, void** session);
  // Recognises one encoded image on the calling thread with the put text
  // "input_mode=once". `fragments`, when given, receives the JSON text of
  // every line the library delivered, in its order, also when the put then
  // failed; a line that is not valid UTF-8 is dropped. The library's code.
  static int ocrPut(void* session, std::string_view image, std::vector<std::string>* fragments);
  // Ends a session; the library's code.
  static int ocrEnd(void* session);

  // The short Chinese text of a result code for the log.
  static std::string describeNuveskCode(int code);
};

// The library's result callback: appends the line to the
// std::vector<std::string> that `userData` points to. Ignores a null
// argument and a line that is not valid UTF-8.
extern "C" void TolvOcrCallback(void* userData, const char* text);

}  // namespace tolv::app
