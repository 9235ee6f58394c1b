/*
 * Builds a translation model whose services are fakes and whose clock is moved by hand. Each
 * service function only stores its arguments and its completion or event handler in the fixture,
 * and nothing is answered until a test calls what was stored. The results reach the model through
 * `queue`, so a test has to run or advance the queue before it looks at them.
 */
#include "TolvType/tests/Translate/translate_model_fixture.h"

#include <utility>

#include "Platform/Files/folders.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app::testing {

void TranslateModelTest::SetUp() {
  core::testing::installEdition("full");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  folder =
      platform::Folders::applicationSupport() / "translate-tests" / test->test_suite_name() / test->name();
  // Comes before the settings, whose defaults file lies in this folder.
  platform::testing::freshFolder(folder);
  historyFile = folder / "translate_history.json";
  settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"),
                                                 true, &center);
  model = makeModel();
}

void TranslateModelTest::TearDown() {
  // The model goes first, so that work it left on the queue runs after its end, as can happen in
  // the application.
  model.reset();
  queue.runPending();
}

std::unique_ptr<TranslateModel> TranslateModelTest::makeModel() {
  // The values are taken at this moment: a test that changes `captureCommand` has to make a new
  // model.
  TranslateModel::Environment environment{
      .mainQueue = &queue,
      .center = &center,
      .settings = settings,
      .historyFile = historyFile,
      .audioSystem = &audio,
      .captureCommand = captureCommand,
      .translate =
          [this](std::string text, std::string from, std::string to, TranslateModel::SourcedCompletion done) {
            translations.push_back({std::move(text), std::move(from), std::move(to), std::move(done)});
          },
      .ocr =
          [this](std::string jpeg, std::string lang, TranslateModel::SourcedCompletion done) {
            // A plain picture has no file key, so `to` stays empty.
            recognitions.push_back({std::move(jpeg), std::move(lang), {}, std::move(done)});
          },
      .documentOcr =
          [this](std::string jpeg, std::string lang, std::string fileKey,
                 TranslateModel::SourcedCompletion done) {
            documentRecognitions.push_back(
                {std::move(jpeg), std::move(lang), std::move(fileKey), std::move(done)});
          },
      .startAsr =
          [this](std::string_view lang, core::AiProvider::AsrEventHandler onEvent) {
            asrLanguages.emplace_back(lang);
            asrHandlers.push_back(std::move(onEvent));
            streams.push_back(std::make_shared<RecordingAsrStream>());
            // The stream is shared with the fixture, so its counters can be read after the model
            // has let it go.
            return streams.back();
          },
  };
  return std::make_unique<TranslateModel>(
      [this] {
        // Reads `account` at each call, so a test can change the account under a living model.
        ++accountReads;
        return account;
      },
      std::move(environment));
}

void TranslateModelTest::typeAndWait(const std::string& text) {
  model->setInput(text);
  queue.advance(TranslateModel::kDebounce);
}

void TranslateModelTest::answer(const std::string& translation, core::AiSource source) {
  // A failed assertion leaves only this helper, not the calling test.
  ASSERT_FALSE(translations.empty());
  translations.back().completion(translation, source);
  queue.runPending();
}

}  // namespace tolv::app::testing
