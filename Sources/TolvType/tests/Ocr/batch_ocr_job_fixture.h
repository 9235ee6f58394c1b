#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvType/Ocr/batch_ocr_page.h"

namespace tolv::app {

class BatchOcrModel;

namespace testing {

// A page of a saved job: whether it is included, its state and its text.
struct JobPage {
  bool included = true;
  BatchOcrPage::State state = BatchOcrPage::State::pending();
  std::string text;
};

// Opens jobs saved with given pages over a fake availability ("mvf" unless
// changed), a recognizer that keeps its completions for the test, and a
// main queue that delivers nothing unless run, so imports and runs stay in
// flight for as long as a test needs.
class BatchOcrJobTest : public ::testing::Test {
 protected:
  void SetUp() override;

  std::unique_ptr<BatchOcrModel> open(const std::vector<JobPage>& pages, const std::string& language = "mvf");
  // Runs the main queue until the job neither runs nor imports, answering
  // every recognition with a failure.
  bool settle(BatchOcrModel& model);

  std::filesystem::path picture;
  std::filesystem::path directory;
  std::set<std::string> available{"mvf"};
  std::vector<core::AiTextCompletion> recognitions;
  platform::ManualScheduler mainQueue;
};

}  // namespace testing
}  // namespace tolv::app
