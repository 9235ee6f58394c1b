// The exported functions on the Chinese model pack that tools/ocr
// assembles, with pages drawn in Noto Sans CJK. One session is begun for
// the whole program (the models load once); the threaded test begins its
// own.

#include "nuvesk_ocr.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>

#include "sdk/log_capture.h"
#include "sdk/session_test_support.h"
#include "support/rendered_page.h"

namespace nuvesk::ocr {
namespace {

using testing::Collector;
using testing::Got;
using Texts = std::vector<std::string>;

// Both the text drawn on the page and the text expected back, so a changed line stays in step on
// both sides. The English sentence holds eight blanks and the Chinese ones none, which gives the
// blank count in the JSON test something to count.
const Texts kLines = {
    "今天天气很好，我们一起去公园散步。",
    "The quick brown fox jumps over the lazy dog.",
    "识别结果按照阅读顺序逐行返回。",
};

const std::string kSessionParams = std::string("res_dir=") + NUVESK_OCR_CHINESE_PACK_DIR + ",language=zho";

// Returns the encoded bytes in a std::string, which keeps embedded zero bytes; whoever passes them
// on must use size() and not look for a terminator. A failed encode is recorded and the caller
// goes on.
std::string Encoded(const cv::Mat& image, const char* extension) {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes));
  return std::string(bytes.begin(), bytes.end());
}

// The page is drawn on the first call and kept for the rest of the program, so the tests can share
// the reference. Initialization of a function static is thread-safe.
const testing::RenderedPage& Page() {
  static const testing::RenderedPage page = [] {
    const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 28, "Noto Sans CJK SC");
    return testing::RenderPage(renderer, kLines, 900, 1.6);
  }();
  return page;
}

// The drawn lines come back in order, each nearly right.
void ExpectTexts(const Texts& read) {
  // The count is asserted first because the loop indexes kLines by the positions of read. A fatal
  // failure leaves only this function; the calling test runs on. The count has to match exactly,
  // while single characters may be misread.
  ASSERT_EQ(read.size(), kLines.size()) << ::testing::PrintToString(read);
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_GE(testing::CharacterAccuracy(kLines[i], read[i]), 0.9) << kLines[i] << " / " << read[i];
  }
}

// The tests of this fixture share one session, so each must leave it ready for a new task.
// session_ is static because the suite set-up runs before a fixture object exists.
class OcrModelSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(NuveskOCRSessionBegin(kSessionParams.c_str(), &session_), 0); }
  static void TearDownTestSuite() { EXPECT_EQ(NuveskOCRSessionEnd(session_), 0); }

  static void* session_;
};

void* OcrModelSession::session_ = nullptr;

TEST_F(OcrModelSession, CallbackPutsOfPngAndJpegDeliverLineJson) {
  for (const char* extension : {".png", ".jpg"}) {
    SCOPED_TRACE(extension);
    Collector collector;
    // A put with a callback delivers its lines before it returns, so the collector can be read
    // straight away without waiting.
    ASSERT_EQ(testing::Put(session_, "input_mode=once", Encoded(Page().image, extension), collector), 0);
    Texts texts;
    for (const std::string& line : collector.Lines()) {
      const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(line);
      ASSERT_TRUE(parsed.is_array());
      // Asserted before parsed[0], since operator[] on a const JSON array does not check its
      // index.
      ASSERT_EQ(parsed.size(), 1u);
      const nlohmann::ordered_json& object = parsed[0];
      // ordered_json keeps the keys in the order of the text, so this comparison covers the order
      // as well as the names. Plain nlohmann::json would sort them and hide a change of order.
      Texts keys;
      for (const auto& [key, value] : object.items()) keys.push_back(key);
      EXPECT_EQ(keys, (Texts{"bottom_left_x", "bottom_left_y", "bottom_right_x", "bottom_right_y", "score",
                             "top_left_x", "top_left_y", "top_right_x", "top_right_y", "txt"}));
      EXPECT_TRUE(object["top_left_x"].is_number_integer());
      EXPECT_GT(object["score"].get<double>(), 0.8);
      EXPECT_LT(object["top_left_x"].get<int>(), object["bottom_right_x"].get<int>());
      const std::string text = object["txt"].get<std::string>();
      // No blank outside the text.
      EXPECT_EQ(std::count(line.begin(), line.end(), ' '), std::count(text.begin(), text.end(), ' ')) << line;
      texts.push_back(text);
    }
    ExpectTexts(texts);
  }
}

TEST_F(OcrModelSession, QueuedPutHandsOutTheSameLines) {
  ASSERT_EQ(testing::PutAsync(session_, "", Encoded(Page().image, ".png")), 0);
  Texts texts;
  // Starts at -1 so that a run without a single get cannot pass for success. Later codes overwrite
  // earlier ones, which leaves the code of the last get. Queued lines are plain text and need no
  // JSON parsing here.
  int code = -1;
  for (const Got& got : testing::GetAll(session_)) {
    if (got.has_line) texts.push_back(got.line);
    code = got.code;
  }
  EXPECT_EQ(code, 0);
  ExpectTexts(texts);
}

TEST_F(OcrModelSession, AnUnreadableImageFailsAndTheSessionGoesOn) {
  testing::LogCapture log;
  Collector collector;
  // The engine's own code 2 appears in the log, while the caller gets 12001, the code it is mapped
  // to.
  EXPECT_EQ(testing::Put(session_, "", "GIF89a but not really", collector), 12001);
  EXPECT_TRUE(log.Logged('E', "call ocr engine failed 2 ."));
  EXPECT_TRUE(log.Logged('E', "ability 1 put failed 12001"));
  EXPECT_TRUE(collector.Lines().empty());
  // A blank page has no text: nothing is delivered, and that is success.
  const cv::Mat blank(200, 400, CV_8UC3, cv::Scalar::all(255));
  ASSERT_EQ(testing::Put(session_, "", Encoded(blank, ".png"), collector), 0);
  EXPECT_TRUE(collector.Lines().empty());
}

// Begin refuses resources the real engine cannot use, and leaves nothing.
TEST(OcrModelSessions, RefuseMissingOrUnsuitableResources) {
  const std::string pack_dir = NUVESK_OCR_CHINESE_PACK_DIR;
  struct Case {
    std::string params;
    int engine_code;
    int code;
  };
  // engine_code is what the log line of the engine shows and code what the caller gets: 6 becomes
  // 12009 and 5 becomes 12008.
  const Case cases[] = {
      {"res_dir=" + pack_dir + "/absent", 6, 12009},
      {"res_dir=" + pack_dir + ",res_file_prefix=zz_", 6, 12009},
      {"res_dir=" + pack_dir + ",language=kor", 5, 12008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    testing::LogCapture log;
    void* session = nullptr;
    EXPECT_EQ(NuveskOCRSessionBegin(c.params.c_str(), &session), c.code);
    EXPECT_EQ(session, nullptr);
    EXPECT_TRUE(log.Logged('E', "call engine init falied ret: " + std::to_string(c.engine_code)));
    EXPECT_TRUE(log.Logged('E', "make session failed " + std::to_string(c.code)));
  }
}

// Several sessions begun, used and ended from threads of their own at once;
// the thread sanitizer build checks the locking on the real pipeline.
TEST(OcrModelSessions, ServeThreadsAtOnce) {
  constexpr int kThreads = 3;
  const std::string png = Encoded(Page().image, ".png");
  const std::string jpeg = Encoded(Page().image, ".jpg");
  // Sized before the threads start, so each thread fills only its own element and the vector needs
  // no lock.
  std::vector<Texts> read(kThreads);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before those variables go out of
    // scope.
    threads.emplace_back([&, i] {
      void* session = nullptr;
      if (NuveskOCRSessionBegin(kSessionParams.c_str(), &session) != 0) {
        ++failures;
        return;
      }
      Collector collector;
      // Threads 0 and 2 send the PNG and thread 1 the JPEG, so both formats are decoded side by
      // side.
      if (testing::Put(session, "", i % 2 == 0 ? png : jpeg, collector) != 0) ++failures;
      for (const std::string& line : collector.Lines()) {
        read[i].push_back(nlohmann::json::parse(line)[0]["txt"].get<std::string>());
      }
      if (testing::PutAsync(session, "", png) != 0) ++failures;
      if (testing::GetAll(session).back().code != 0) ++failures;
      if (NuveskOCRSessionEnd(session) != 0) ++failures;
    });
  }
  // The join comes first: only then may this thread look at read without a lock. A thread that
  // could not begin leaves its element empty, which ExpectTexts reports as well.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  for (const Texts& texts : read) ExpectTexts(texts);
}

}  // namespace
}  // namespace nuvesk::ocr
