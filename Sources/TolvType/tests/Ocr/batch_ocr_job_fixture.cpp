/*
 * Writes a session file from short page specs, opens a model on it and later brings that model to
 * rest. The recognizer passed in merely stores completions, so a run stays in flight until settle
 * answers them.
 */
#include "TolvType/tests/Ocr/batch_ocr_job_fixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app::testing {

namespace fs = std::filesystem;

void BatchOcrJobTest::SetUp() {
  picture = freshFolder("chosen") / "small.png";
  writeImage(picture, barPicture(300, 200));
  directory = freshFolder("jobs") / "batch_ocr";
}

std::unique_ptr<BatchOcrModel> BatchOcrJobTest::open(const std::vector<JobPage>& specs, const std::string& language) {
  nlohmann::json pages = nlohmann::json::array();
  int number = 0;
  for (const auto& spec : specs) {
    BatchOcrPage page;
    page.id = BatchOcrPage::newId();
    page.requestId = BatchOcrPage::newId();
    // The pages share one picture, which must exist because reopening a job drops pages whose file
    // is gone.
    page.source = picture;
    page.filename = "page" + std::to_string(++number) + ".png";
    page.fileSha256 = std::string(64, '0');
    page.included = spec.included;
    page.state = spec.state;
    page.text = spec.text;
    pages.push_back(page.toJson());
  }
  fs::create_directories(directory);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // model reads it.
  std::ofstream(directory / "session.json") << nlohmann::json{{"language", language}, {"pages", pages}}.dump();
  // The callbacks capture the fixture, which therefore has to outlive the model.
  return std::make_unique<BatchOcrModel>(
      directory, [this](std::string_view code) { return available.contains(std::string(code)); },
      BatchOcrModel::Clock{},
      [this](std::string, std::string, core::AiTextCompletion completion) {
        recognitions.push_back(std::move(completion));
      },
      &mainQueue);
}

bool BatchOcrJobTest::settle(BatchOcrModel& model) {
  return waitFor([&] {
    mainQueue.runPending();
    for (auto& completion : recognitions) {
      // The slot is emptied before the call, so later polls skip it and no completion is answered
      // twice.
      if (completion) std::exchange(completion, {})(core::AiError{"stopped", 0, std::nullopt});
    }
    return !model.running() && !model.importing();
  });
}

}  // namespace tolv::app::testing
