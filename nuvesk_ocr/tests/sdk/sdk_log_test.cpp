/*
 * Logs one error through the macro and reads the file back to check the level, the calling
 * function, the line number and the message.
 */
#include "sdk/sdk_log.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "nuvesk_sdk_log.h"

namespace {

namespace fs = std::filesystem;

TEST(OcrLog, NamesTheReportingFunctionAndLine) {
  std::string pattern = (fs::temp_directory_path() / "nuvesk-ocr-XXXXXX").string();
  const fs::path folder = mkdtemp(pattern.data());
  ASSERT_TRUE(NuveskLoggerInit(folder.string(), 2, 1, 1, "ocr", false));
  // The logging call must stay directly below, since the expected number is this line plus one.
  // Its braces show that the text is not treated as a format string.
  const int line = __LINE__ + 1;
  NUVESK_OCR_LOG_E("refused {0} {");
  NuveskLoggerUninit();

  std::ifstream file(folder / "ocr.log");
  std::string logged;
  std::getline(file, logged);
  const std::string source = " TestBody:" + std::to_string(line) + "] ";
  EXPECT_EQ(logged.substr(0, 2), "E ");
  EXPECT_NE(logged.find(source + "refused {0} {"), std::string::npos) << logged;
  fs::remove_all(folder);
}

}  // namespace
