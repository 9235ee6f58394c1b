// The on-device runtime, its bridge and the batch job on the real OCR
// library with an installed model: the Chinese model pack that tools/ocr
// assembles, serving "chs" and, standing in for the traditional Mongolian
// model "mon_i", "mon". Pages are drawn in Noto Sans CJK.
#include <chrono>
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <QBuffer>
#include <QImageWriter>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Ocr/local_ocr_result.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Offline/tolv_local_bridge.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"
#include "nuvesk_ocr.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using TextResult = core::Result<std::string, core::AiError>;
using namespace std::chrono_literals;

// One line per script, plus a second Chinese one; the tests that need a single line use the
// English one at index 1.
const std::vector<std::string> kLines = {
    "今天天气很好，我们一起去公园散步。",
    "The quick brown fox jumps over the lazy dog.",
    "识别结果按照阅读顺序逐行返回。",
};

// A model folder holding the pack under the name the runtime asks for.
fs::path modelFolder(const std::string& name, const std::string& model) {
  const auto folder = testing::freshFolder(name);
  // The file name must begin with the res_file_prefix that sessionParams builds: for "chs" the
  // prefix is ocr_chs_ and the link ocr_chs_m.dat. Creating the link throws if the name is taken,
  // so the folder has to start out empty, also when a test reuses a folder name.
  fs::create_symlink(TOLV_TEST_OCR_PACK, folder / ("ocr_" + model + "_m.dat"));
  return folder;
}

std::string jpegOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  // A failed write is recorded as a test failure, but the helper still returns whatever bytes it
  // has.
  EXPECT_TRUE(writer.write(image));
  return bytes.toStdString();
}

TextResult recognise(std::string_view image, std::string_view model, const fs::path& folder) {
  // Callers pass temporaries as the image. They live until the calling expression ends, and this
  // function returns only after the completion has delivered its result.
  std::promise<TextResult> answer;
  LocalSdkRuntime::shared()->ocr(image, model, folder,
                                 [&](TextResult result) { answer.set_value(std::move(result)); });
  return answer.get_future().get();
}

// Splits at line feeds and keeps empty pieces, so a stray trailing break changes the count: "a\n"
// gives "a" and "", and an empty text gives one empty line. The loop condition includes start ==
// size() for that last piece.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    result.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return result;
}

void expectLines(const std::string& text, const std::vector<std::string>& expected) {
  const auto read = lines(text);
  // Guards the indexing of expected below. An ASSERT in a helper leaves just the helper, so the
  // calling test carries on after a mismatch.
  ASSERT_EQ(read.size(), expected.size()) << text;
  for (std::size_t i = 0; i < read.size(); ++i)
    EXPECT_GE(testing::characterAccuracy(expected[i], read[i]), 0.9) << expected[i] << " / " << read[i];
}

TEST(TolvLocalBridge, SpeaksToTheLibrary) {
  EXPECT_TRUE(TolvLocalBridge::isCompiledWithSdk());
  const auto version = TolvLocalBridge::sdkVersions();
  EXPECT_TRUE(version.starts_with("ocr ")) << version;
  char buffer[128] = {};
  NuveskOCRVersion(buffer, sizeof buffer);
  EXPECT_EQ(version, std::string("ocr ") + buffer);

  // Starts out non-null to show that a failed begin resets the pointer. The parameters name no
  // resource folder, hence 12003.
  void* session = reinterpret_cast<void*>(1);
  EXPECT_EQ(TolvLocalBridge::ocrBegin("language=chs", &session), 12003);
  EXPECT_EQ(session, nullptr);
  EXPECT_EQ(TolvLocalBridge::ocrEnd(nullptr), 12002);

  const auto folder = modelFolder("bridge-model", "chs");
  const auto params = LocalSdkRuntime::sessionParams("chs", folder);
  ASSERT_EQ(TolvLocalBridge::ocrBegin(params, &session), 0);
  ASSERT_NE(session, nullptr);
  // Filled beforehand to show that put discards old fragments even when it fails.
  std::vector<std::string> fragments{"left over"};
  EXPECT_EQ(TolvLocalBridge::ocrPut(session, "not an image", &fragments), 12001);
  EXPECT_TRUE(fragments.empty());
  // The same session takes a proper image after the refused one, so a failed put does not end it.
  EXPECT_EQ(TolvLocalBridge::ocrPut(session, jpegOf(testing::textPicture({kLines[1]})), &fragments), 0);
  ASSERT_EQ(fragments.size(), 1u);
  // A fragment is a JSON array whose elements carry the text under "txt".
  const auto line = nlohmann::json::parse(fragments[0]);
  EXPECT_GE(testing::characterAccuracy(kLines[1], line[0]["txt"].get<std::string>()), 0.9) << fragments[0];
  EXPECT_EQ(TolvLocalBridge::ocrEnd(session), 0);
  // Ending the same handle twice gives the code that a null session gives.
  EXPECT_EQ(TolvLocalBridge::ocrEnd(session), 12002);
}

TEST(TolvLocalBridge, TheCallbackKeepsOnlyUtf8Lines) {
  std::vector<std::string> lines;
  TolvOcrCallback(&lines, "第一行");
  // The bytes FF and FE do not occur in UTF-8, so this text is dropped. A null target and a null
  // text are ignored as well, whereas an empty string is valid and stays in the list as a line.
  TolvOcrCallback(&lines, "\xff\xfe broken");
  TolvOcrCallback(nullptr, "nowhere");
  TolvOcrCallback(&lines, nullptr);
  TolvOcrCallback(&lines, "");
  EXPECT_EQ(lines, (std::vector<std::string>{"第一行", ""}));
}

TEST(TolvLocalBridge, EveryCodeHasItsLogText) {
  // The last two codes have no text of their own and fall back to a message that contains the
  // number, negative ones included.
  const std::pair<int, const char*> table[] = {
      {0, "成功"},
      {12001, "参数无效"},
      {12003, "资源路径未设置"},
      {12007, "未找到资源文件"},
      {12008, "资源文件不匹配"},
      {12009, "资源文件被破坏"},
      {12028, "语种无效"},
      {12042, "处理异常"},
      {12045, "输入文本无效"},
      {14003, "还有未回收的会话"},
      {14004, "还有后续结果"},
      {14005, "没有结果"},
      {90001, "内部错误"},
      {-1000, "本次构建未编入离线 SDK"},
      {12002, "未知错误码 12002"},
      {-7, "未知错误码 -7"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(TolvLocalBridge::describeNuveskCode(code), text) << code;
}

class OcrModelRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override { core::Log::useSystemLog(log); }
  void TearDown() override { core::Log::useSystemLog(nullptr); }

  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
};

TEST_F(OcrModelRuntimeTest, RecognisesARenderedChineseAndEnglishPage) {
  const auto folder = modelFolder("runtime-model", "chs");
  const auto json = recognise(jpegOf(testing::textPicture(kLines)), "chs", folder);
  ASSERT_TRUE(json.ok()) << json.error().message;
  // Blocks are counted apart from the text comparison: three drawn lines must come back as three
  // blocks.
  EXPECT_EQ(core::LocalOcrResult::blocks(*json).size(), kLines.size()) << *json;
  expectLines(core::LocalOcrResult::text(*json), kLines);

  // Cuts the lower half, y from 200 to 399, out of a 600 by 400 picture. An image without text is
  // a success with an empty content list, not an error, and logs nothing.
  const auto blank = recognise(jpegOf(testing::barPicture(600, 400).copy(0, 200, 600, 200)), "chs", folder);
  ASSERT_TRUE(blank.ok());
  EXPECT_EQ(*blank, R"({"content":[]})");
  EXPECT_TRUE(log->take().empty());
}

TEST_F(OcrModelRuntimeTest, AMissingOrDamagedModelIsALocalFailure) {
  const auto image = jpegOf(testing::textPicture({kLines[1]}));
  const auto empty = testing::freshFolder("no-model");
  const auto damaged = testing::freshFolder("damaged-model");
  {
    // Keeps just the first 4096 bytes of the pack under the proper file name, so that the file is
    // found but its content is incomplete.
    std::ifstream pack(TOLV_TEST_OCR_PACK, std::ios::binary);
    std::string bytes(4096, '\0');
    pack.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before the runtime opens it.
    std::ofstream(damaged / "ocr_chs_m.dat", std::ios::binary) << bytes;
  }
  // The pack is intact but linked under the name of a language it does not hold, which gives a
  // different code from a damaged file.
  const auto mismatched = modelFolder("other-language", "tib");

  struct Case {
    const char* name;
    fs::path folder;
    std::string model;
    std::string logged;
  };
  // An empty folder and a truncated pack are reported alike, with 12009; the caller gets the same
  // local error in all three cases and the log line tells them apart.
  const Case cases[] = {
      {"no model files", empty, "chs", "[离线SDK] ocr-begin chs 失败:12009 资源文件被破坏"},
      {"a pack cut short", damaged, "chs", "[离线SDK] ocr-begin chs 失败:12009 资源文件被破坏"},
      {"a pack of other languages", mismatched, "tib", "[离线SDK] ocr-begin tib 失败:12008 资源文件不匹配"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = recognise(image, c.model, c.folder);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), core::AiError::keyed("offlineAi.err.local"));
    EXPECT_EQ(result.error().message, core::L10n::t("offlineAi.err.local"));
    const auto messages = log->take();
    // Searches for the line rather than comparing the whole list, so other messages in the log do
    // not fail the test.
    EXPECT_NE(std::find(messages.begin(), messages.end(), c.logged), messages.end())
        << ::testing::PrintToString(messages);
  }

  // With a good model the failure moves on to the put stage. The data opens with the two bytes
  // that start a JPEG but holds no picture, and the log shows 12001.
  const auto folder = modelFolder("runtime-model", "chs");
  const auto unreadable = recognise("\xFF\xD8 not really a JPEG", "chs", folder);
  ASSERT_FALSE(unreadable.ok());
  const auto messages = log->take();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "[离线SDK] ocr-put chs 失败:12001 参数无效"),
            messages.end())
      << ::testing::PrintToString(messages);
}

TEST_F(OcrModelRuntimeTest, ABatchJobRecognisesEveryPageOfAPdfWithTheInstalledModel) {
  // Pages differ in text and in number of lines, so a swapped or repeated page would fail the
  // comparison at the end.
  const std::vector<std::vector<std::string>> pages = {
      {kLines[0], kLines[1]}, {kLines[2]}, {"Batch recognition reads every page."}};
  const auto chosen = testing::freshFolder("chosen-pdf");
  testing::writeTextPdf(chosen / "scan.pdf", pages);

  BatchOcrModel model(BatchOcrModel::defaultDirectory());
  // Asked before the model is installed and again afterwards on the same object, so availability
  // must follow the folder's current content and not a value kept from construction.
  EXPECT_FALSE(model.available("mvf"));
  // The input language "mvf" is served by the model "mon_i", so the pack goes into that model's
  // folder under that model's file name.
  const auto store =
      core::OfflinePaths::defaultPaths().plainModelDir(core::OfflineFeature::ocr, "mon_i").value();
  fs::create_directories(store);
  fs::create_symlink(TOLV_TEST_OCR_PACK, store / "ocr_mon_i_m.dat");
  EXPECT_TRUE(model.available("mvf"));
  // Installing one model does not make other languages available, even though the pack itself is
  // Chinese.
  EXPECT_FALSE(model.available("zh"));

  model.add({chosen / "scan.pdf"});
  // Adding a file returns before its pages are ready; the page list is complete once importing()
  // turns false.
  ASSERT_TRUE(testing::waitFor([&] { return !model.importing(); }, 120s));
  ASSERT_EQ(model.pages().size(), 3u);
  model.start();
  ASSERT_TRUE(testing::waitFor([&] { return !model.running(); }, 120s));
  EXPECT_EQ(model.error(), "");
  // Stops here unless all three pages are done, since the loop reads their completion times and
  // texts.
  ASSERT_EQ(model.completed(), 3);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(model.pages()[i].completedAt.has_value());
    expectLines(model.pages()[i].text, pages[i]);
  }
  // The combined text opens with a heading of file name, middle dot and page number, counted from
  // 1.
  EXPECT_TRUE(model.resultText().starts_with("scan.pdf \u00B7 1\n"));
}

}  // namespace
}  // namespace tolv::app
