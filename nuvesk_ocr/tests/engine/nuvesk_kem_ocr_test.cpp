/*
 * Tests the C functions that open a session, read an encoded image and close the session again,
 * judging them by return codes, printed text and the lines handed to a callback. Refusal tests
 * mostly write a small pack to a temporary folder and open it through Engine, while the
 * reading-quality tests share one session on the assembled Chinese pack. An image goes in as PNG
 * bytes from Png, and its lines come back through Collect into a vector of Line. Rendered pages
 * carry the drawn text and ink boxes that the results are compared with.
 */
#include "engine/nuvesk_kem_ocr.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/nuvesk_ocr_session_info.h"
#include "engine/test_packs.h"
#include "support/rendered_page.h"

namespace nuvesk::ocr {
namespace {

using testing::TempFolder;
using Engine = testing::TestEngine;
using testing::TestPack;
using testing::WriteTestPack;

struct Line {
  std::string text;
  float score;
  tag_NUVESK_TEXT_RECT rect;
};

// Has the shape of the callback that kem_ocr_read takes. user_data must point to a
// std::vector<Line>, since the cast is unchecked. Text and rectangle are copied, so a test can
// look at them after the read has returned.
void Collect(void* user_data, const char* text, float score, const tag_NUVESK_TEXT_RECT* rect) {
  static_cast<std::vector<Line>*>(user_data)->push_back({text, score, *rect});
}

// kem_ocr_read takes an encoded file and its length, not pixels. PNG is lossless, so the engine
// gets exactly the pixels that were drawn.
std::vector<uchar> Png(const cv::Mat& image) {
  std::vector<uchar> png;
  cv::imencode(".png", image, png);
  return png;
}

TEST(KemOcrInit, RefusesMissingArguments) {
  TempFolder folder;
  void* handle = nullptr;
  const std::string dir = folder.path().string();
  // Each call spoils one argument and leaves the others good. The folder exists but holds no pack,
  // so a call that got past the argument check would end in another code, KEM_OCR_BAD_MODEL_PACK,
  // as the next test shows.
  EXPECT_EQ(kem_ocr_init_by_dir(nullptr, dir.c_str(), "", 0, 0, -1, &handle), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_init_by_dir("", dir.c_str(), "", 0, 0, -1, &handle), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_init_by_dir("chs", nullptr, "", 0, 0, -1, &handle), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_init_by_dir("chs", "", "", 0, 0, -1, &handle), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_init_by_dir("chs", dir.c_str(), "", 0, 0, -1, nullptr), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(handle, nullptr);

  ::testing::internal::CaptureStdout();
  // The printed text is compared whole, newline included, so a change to the engine's message
  // fails here.
  EXPECT_EQ(kem_ocr_init_by_file("chs", "data", 4, 0, 0, &handle), KEM_OCR_UNSUPPORTED);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "init by file is unsupport\n");
  EXPECT_EQ(handle, nullptr);
}

TEST(KemOcrInit, OpensThePackOfItsPrefixAndLanguage) {
  TempFolder folder;
  const std::string dir = folder.path().string();
  // Writes zh_m.dat. "ch" and "mon", tried below, are each the beginning of a listed language, so
  // a prefix match would wrongly open the pack.
  WriteTestPack(folder.path(), "zh_", TestPack{.params = std::nullopt, .languages = {{"chs", "mon_i"}}});
  void* handle = nullptr;
  // Without the prefix the folder holds no pack.
  EXPECT_EQ(kem_ocr_init_by_dir("chs", dir.c_str(), "", 0, 0, -1, &handle), KEM_OCR_BAD_MODEL_PACK);
  // A null prefix counts the same as an empty one.
  EXPECT_EQ(kem_ocr_init_by_dir("chs", dir.c_str(), nullptr, 0, 0, -1, &handle), KEM_OCR_BAD_MODEL_PACK);
  // Language names match whole.
  EXPECT_EQ(kem_ocr_init_by_dir("mon", dir.c_str(), "zh_", 0, 0, -1, &handle), KEM_OCR_LANGUAGE_NOT_SERVED);
  EXPECT_EQ(kem_ocr_init_by_dir("ch", dir.c_str(), "zh_", 0, 0, -1, &handle), KEM_OCR_LANGUAGE_NOT_SERVED);
  EXPECT_EQ(handle, nullptr);
  ASSERT_EQ(kem_ocr_init_by_dir("chs", dir.c_str(), "zh_", 0, 0, -1, &handle), KEM_OCR_OK);
  ASSERT_NE(handle, nullptr);
  // The opaque handle is a pointer to the session object, which lets the test look at its fields.
  const auto* session = static_cast<NuveskOcrSessionInfo*>(handle);
  EXPECT_EQ(session->language, "chs");
  EXPECT_FALSE(session->multi_language);  // no "params": the single-language engine
  // Closing takes the handle's address so that it can set the handle to null. The second close
  // then sees null and is refused instead of releasing the same session twice.
  EXPECT_EQ(kem_ocr_uninit(&handle), KEM_OCR_OK);
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(kem_ocr_uninit(&handle), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_uninit(nullptr), KEM_OCR_BAD_ARGUMENT);
}

TEST(KemOcrInit, RefusesPacksItCannotUse) {
  struct Case {
    const char* name;
    TestPack pack;
    int code;
    // Compared with the end of the captured output only, so other lines may be printed before it.
    const char* printed;
  };
  // The damaged packs keep their byte sum right, so it is the digest that has to catch them. In
  // the dictionary case the text has three lines but the message counts 5 labels: the engine adds
  // two of its own to those of the file.
  const Case cases[] = {
      {"no language list", TestPack{.real_models = false, .languages = std::nullopt},
       KEM_OCR_LANGUAGE_NOT_SERVED, ""},
      {"params not json", TestPack{.params = "{\"is_multi_lang\": ", .real_models = false},
       KEM_OCR_BAD_MODEL_PACK, "params format invalid\n"},
      {"classifier without digest", TestPack{.classifier_without_digest = true, .real_models = false},
       KEM_OCR_BAD_MODEL_PACK, "get block id failed\n"},
      {"no classifier", TestPack{.classifier = false, .real_models = false}, KEM_OCR_BAD_MODEL_PACK,
       "get block id failed\n"},
      {"empty recogniser", TestPack{.empty_recognizer = true, .real_models = false}, KEM_OCR_BAD_MODEL_PACK,
       "block is empty\n"},
      {"no dictionary", TestPack{.dictionary = false, .real_models = false}, KEM_OCR_BAD_MODEL_PACK,
       "block is empty\n"},
      {"models that do not load", TestPack{.real_models = false}, KEM_OCR_BAD_MODEL_PACK,
       "model initialized failed\n"},
      {"multi-language models that do not load",
       TestPack{.params = R"({"is_multi_lang": true})", .real_models = false}, KEM_OCR_BAD_MODEL_PACK,
       "model initialized failed\n"},
      {"negative crop margin",
       TestPack{.params = R"({"is_multi_lang": true, "expand_h_pixel_for_rec_preprocessing": -1})"},
       KEM_OCR_BAD_MODEL_PACK, "params value invalid\n"},
      {"negative line end margin", TestPack{.params = R"({"line_end_margin": -0.5})"}, KEM_OCR_BAD_MODEL_PACK,
       "params value invalid\n"},
      {"negative classifier sample", TestPack{.params = R"({"cls_sample_lines": -1})"},
       KEM_OCR_BAD_MODEL_PACK, "params value invalid\n"},
      // Damaged or mismatched packs are refused at once, not image by image.
      {"a model damaged after its digest was taken", TestPack{.damaged_entry = "rec_onnx"},
       KEM_OCR_BAD_MODEL_PACK, "model pack entry rec_onnx does not match its digest\n"},
      {"a damaged multi-language pack",
       TestPack{.params = R"({"is_multi_lang": true})", .damaged_entry = "det_onnx"}, KEM_OCR_BAD_MODEL_PACK,
       "model pack entry det_onnx does not match its digest\n"},
      {"a dictionary of another recogniser", TestPack{.dictionary_text = "a\nb\nc\n"}, KEM_OCR_BAD_MODEL_PACK,
       "the recognizer has 6625 classes for 5 labels\n"},
      {"a detector in the recogniser's place", TestPack{.recognizer_file = "ch_PP-OCRv4_det_infer.onnx"},
       KEM_OCR_BAD_MODEL_PACK, "the recognizer model does not give classes per step\n"},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    // The constructor writes and opens the pack, so the engine has to be built while stdout is
    // captured. The result stays available in code() afterwards.
    Engine engine(c.pack);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.code(), c.code);
    EXPECT_EQ(engine.handle(), nullptr);
    EXPECT_TRUE(printed.ends_with(c.printed)) << printed;
  }
}

// The multi-language engine needs the boolean true (see also the model
// database's tests, which build one).
TEST(KemOcrInit, IsMultiLanguageOnlyForTheBooleanTrue) {
  // One value is a number and the other a string. The pack is not refused for them; it opens with
  // the single-language engine.
  for (const char* params : {R"({"is_multi_lang": 1})", R"({"is_multi_lang": "true"})"}) {
    SCOPED_TRACE(params);
    Engine engine(TestPack{.params = params});
    ASSERT_EQ(engine.code(), KEM_OCR_OK);
    EXPECT_FALSE(engine.session()->multi_language);
  }
}

TEST(KemOcrRead, RefusesWhatIsNoImageAndStaysUsable) {
  // A default TestPack holds the real models, so the refusals below come from the arguments and
  // not from a session that failed to open.
  Engine engine(TestPack{});
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  std::vector<Line> lines;
  const std::string garbage = "definitely not an image";
  EXPECT_EQ(kem_ocr_read(nullptr, 0, garbage.data(), 10, 0, 0, Collect, &lines), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_read(engine.handle(), 0, nullptr, 10, 0, 0, Collect, &lines), KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(kem_ocr_read(engine.handle(), 0, garbage.data(), 0, 0, 0, Collect, &lines), KEM_OCR_BAD_ARGUMENT);
  // The length is a signed int, so a negative one has to be refused as well; converted to an
  // unsigned size, -5 would become a huge count.
  EXPECT_EQ(kem_ocr_read(engine.handle(), 0, garbage.data(), -5, 0, 0, Collect, &lines),
            KEM_OCR_BAD_ARGUMENT);
  ::testing::internal::CaptureStdout();
  // Here the arguments are well formed but the bytes decode to no image. The code is the same as
  // for a null pointer, and the message is what names the image as the cause.
  EXPECT_EQ(kem_ocr_read(engine.handle(), 0, garbage.data(), static_cast<int>(garbage.size()), 0, 0, Collect,
                         &lines),
            KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "image is invalid\n");
  EXPECT_TRUE(lines.empty());

  // A blank page has no box: the single-language engine reads the whole
  // page as one line, which has no corners.
  const std::vector<uchar> blank = Png(cv::Mat(64, 200, CV_8UC3, cv::Scalar::all(255)));
  ASSERT_EQ(
      kem_ocr_read(engine.handle(), 0, blank.data(), static_cast<int>(blank.size()), 0, 0, Collect, &lines),
      KEM_OCR_OK);
  ASSERT_EQ(lines.size(), 1u);
  const tag_NUVESK_TEXT_RECT zero{};
  // Compares the whole struct at once: corners and bounding_rect alike are zero for a line without
  // a box.
  EXPECT_EQ(std::memcmp(&lines[0].rect, &zero, sizeof zero), 0);
  // The callback may be left out; the read still succeeds.
  EXPECT_EQ(
      kem_ocr_read(engine.handle(), 0, blank.data(), static_cast<int>(blank.size()), 0, 0, nullptr, nullptr),
      KEM_OCR_OK);
}

TEST(KemOcrRead, AFailingPipelineReportsNoLine) {
  // The multi-language engine reads grey images; these colour models cannot.
  Engine engine(TestPack{.params = R"({"is_multi_lang": true})"});
  // The models themselves load, so opening succeeds and the mismatch shows only once an image is
  // run.
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  const std::vector<uchar> page = Png(cv::Mat(64, 200, CV_8UC3, cv::Scalar::all(255)));
  std::vector<Line> lines;
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  // A failed prediction shares its code with a bad argument. The callback must not have been
  // called, so that no partial result reaches the caller.
  EXPECT_EQ(
      kem_ocr_read(engine.handle(), 0, page.data(), static_cast<int>(page.size()), 0, 0, Collect, &lines),
      KEM_OCR_BAD_ARGUMENT);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Failed to predict.\n");
  EXPECT_TRUE(lines.empty());
}

// A pipeline that runs out of memory on every image.
class ExhaustedPipeline : public fastdeploy::pipeline::PPOCRv4 {
 public:
  // The base class gets no models; the override below throws before any would be used.
  ExhaustedPipeline() : PPOCRv4(nullptr, nullptr, nullptr) {}
  bool BatchPredict(const std::vector<cv::Mat>&, std::vector<fastdeploy::vision::OCRResult>*) override {
    throw std::bad_alloc();
  }
};

TEST(KemOcrRead, ReportsExhaustedMemoryAsSuchNotAsABadImage) {
  // The session lives on the stack and is given its pipeline directly, without a pack. Its address
  // serves as the handle, and it must not go to kem_ocr_uninit, because the test's scope already
  // ends its life.
  NuveskOcrSessionInfo session("chs", false);
  session.single_language_pipeline = std::make_shared<ExhaustedPipeline>();
  const std::vector<uchar> page = Png(cv::Mat(64, 200, CV_8UC3, cv::Scalar::all(255)));
  std::vector<Line> lines;
  ::testing::internal::CaptureStderr();
  // The bad_alloc may not escape through the C function. It becomes a code of its own, so a caller
  // can tell a shortage of memory from an image that cannot be read.
  EXPECT_EQ(kem_ocr_read(&session, 0, page.data(), static_cast<int>(page.size()), 0, 0, Collect, &lines),
            KEM_OCR_MEMORY_EXHAUSTED);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "memory exhausted\n");
  EXPECT_TRUE(lines.empty());
}

TEST(KemOcrRead, RefusesAnImageThatWouldDecodeBeyondTheLimitWithoutDecodingIt) {
  Engine engine(TestPack{});
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  // A small PNG whose header claims 30000 x 30000 pixels.
  std::vector<uchar> png = Png(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(255)));
  // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte signature and
  // the 8 bytes of chunk length and type. Both are big-endian: 30000 is 117 * 256 + 48, so the
  // last two bytes become 117 and 48. The chunk's checksum is left as it was, and the size message
  // is expected all the same.
  for (const std::size_t field : {16u, 20u}) {
    png[field] = 0;
    png[field + 1] = 0;
    png[field + 2] = 30000 >> 8;
    png[field + 3] = 30000 & 0xFF;
  }
  std::vector<Line> lines;
  ::testing::internal::CaptureStdout();
  // At three bytes a pixel the claimed image would take 2.7 GB, so its size has to be judged from
  // the header before any pixels are allocated.
  EXPECT_EQ(kem_ocr_read(engine.handle(), 0, png.data(), static_cast<int>(png.size()), 0, 0, Collect, &lines),
            KEM_OCR_BAD_ARGUMENT);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "image is too large\n");
  EXPECT_TRUE(lines.empty());
}

// The Chinese model pack that tools/ocr assembles, on pages drawn with Noto
// Sans CJK: Chinese and English lines, upright and turned.
class ChinesePack : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(kem_ocr_init_by_dir("chs", NUVESK_OCR_CHINESE_PACK_DIR, "", 0, 0, -1, &engine_), KEM_OCR_OK);
  }
  static void TearDownTestSuite() { kem_ocr_uninit(&engine_); }

  // Uses EXPECT_EQ because gtest's ASSERT macros cannot be used in a function that returns a
  // value. After a failed read the test therefore goes on with whatever lines arrived.
  static std::vector<Line> Read(const cv::Mat& image) {
    const std::vector<uchar> png = Png(image);
    std::vector<Line> lines;
    EXPECT_EQ(kem_ocr_read(engine_, 0, png.data(), static_cast<int>(png.size()), 0, 0, Collect, &lines),
              KEM_OCR_OK);
    return lines;
  }

  // Every drawn line comes back, in order, with at least 99% of its
  // characters right (white space aside).
  static void ExpectLines(const testing::RenderedPage& page, const std::vector<Line>& lines) {
    // Guards the loop, which uses one index for both lists. A failure leaves only this helper, and
    // the calling test carries on.
    ASSERT_EQ(lines.size(), page.lines.size());
    std::string drawn;
    std::string read;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The bar for a single line is lower than for the page. One wrong character in a line of
      // twenty is 95% and passes here, while two wrong on a page of a hundred give 98% and fail
      // below.
      EXPECT_GE(testing::CharacterAccuracy(page.lines[i], lines[i].text), 0.9)
          << page.lines[i] << " / " << lines[i].text;
      drawn += page.lines[i];
      read += lines[i].text;
    }
    EXPECT_GE(testing::CharacterAccuracy(drawn, read), 0.99) << read;
  }

  // Opened before the suite's first test and closed after its last. Since the tests share it, one
  // that changes a pipeline setting has to put it back, or later tests would run with the change.
  static void* engine_;
};

void* ChinesePack::engine_ = nullptr;

// Neighbouring lines differ in language, so two lines that changed places would fail the
// line-by-line comparison in ExpectLines.
const std::vector<std::string> kMixedLines = {
    "今天天气很好，我们一起去公园散步。", "The quick brown fox jumps over the lazy dog.",
    "请在设置中打开本地文字识别功能。",   "Version 2.4.1 was released on 17 May with 38 fixes.",
    "识别结果按照阅读顺序逐行返回。",
};

TEST_F(ChinesePack, ReadsChineseAndEnglishLinesInReadingOrder) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 28, "Noto Sans CJK SC");
  const testing::RenderedPage page = testing::RenderPage(renderer, kMixedLines, 900, 1.6);
  const std::vector<Line> lines = Read(page.image);
  ExpectLines(page, lines);
  // Each box covers its line's ink; bounding_rect is x0, y0, x2 - x0, y2 - y0.
  ASSERT_EQ(lines.size(), page.ink.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const tag_NUVESK_TEXT_RECT& r = lines[i].rect;
    const cv::Rect box(r.bounding_rect.x, r.bounding_rect.y, r.bounding_rect.width, r.bounding_rect.height);
    EXPECT_EQ(r.bounding_rect.width, r.bottom_right.x - r.top_left.x);
    // The & gives the overlap of the two rectangles. For ink of 200 x 20, an area of 4000, more
    // than 3600 must lie inside the box. Only ink left out counts; a box larger than the ink
    // passes.
    EXPECT_GT((box & page.ink[i]).area(), 0.9 * page.ink[i].area()) << box << " " << page.ink[i];
    EXPECT_GT(lines[i].score, 0.8f);
  }
}

TEST_F(ChinesePack, ReadsAnUpsideDownPageInTheSameOrder) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 28, "Noto Sans CJK SC");
  const testing::RenderedPage page = testing::RenderPage(renderer, kMixedLines, 900, 1.6);
  cv::Mat turned;
  // The last line is now on top and upside down, but page still lists the lines as drawn. Passing
  // therefore needs both the letters and the order of the lines turned back.
  cv::rotate(page.image, turned, cv::ROTATE_180);
  ExpectLines(page, Read(turned));
}

TEST_F(ChinesePack, ReadsTwoColumnsOneAfterTheOther) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 24, "Noto Sans CJK SC");
  const testing::RenderedPage left = testing::RenderPage(
      renderer, {"今天天气很好，我们一起去", "公园散步，然后回家吃饭。", "The quick brown fox jumps"}, 420,
      1.5);
  const testing::RenderedPage right = testing::RenderPage(
      renderer, {"请在设置中打开本地文字", "识别功能，结果逐行返回。", "over the lazy sleeping dog."}, 420,
      1.5);
  const testing::RenderedPage page = testing::SideBySide(left, right, 30);
  // Reading straight across the columns would put the right column's first line second and fail
  // the comparison.
  ExpectLines(page, Read(page.image));
}

TEST_F(ChinesePack, ReadsAPageTurnedAQuarterEitherWayFromItsFirstLine) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 28, "Noto Sans CJK SC");
  const testing::RenderedPage page = testing::RenderPage(renderer, kMixedLines, 900, 1.6);
  // The first line ends up at the right edge after the clockwise turn and at the left edge after
  // the other, so position alone cannot tell where reading starts.
  for (const cv::RotateFlags turn : {cv::ROTATE_90_CLOCKWISE, cv::ROTATE_90_COUNTERCLOCKWISE}) {
    SCOPED_TRACE(turn);
    cv::Mat turned;
    cv::rotate(page.image, turned, turn);
    ExpectLines(page, Read(turned));
  }
}

// Short lines share the recogniser's windows as its pack has them do, and
// read exactly as each alone.
TEST_F(ChinesePack, ReadsShortLinesTogetherAsEachAlone) {
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_CJK_FONT, 28, "Noto Sans CJK SC");
  const testing::RenderedPage page = testing::RenderPage(
      renderer, {"确认", "取消", "Save", "2026年", "设置", "Open file", "返回", "OK"}, 400, 1.6);
  // Goes past the C functions to the pipeline itself, because the batch size has to change on a
  // session that is already open.
  fastdeploy::pipeline::PPOCRv2* pipeline = static_cast<NuveskOcrSessionInfo*>(engine_)->Pipeline();
  ASSERT_NE(pipeline, nullptr);
  // With a batch size of 1, or without equal-width batches, the comparison below would prove
  // nothing about lines sharing a batch.
  ASSERT_TRUE(pipeline->GetRecBatchEqualWidths());
  const int batch_size = pipeline->GetRecBatchSize();
  ASSERT_GT(batch_size, 1);
  const std::vector<Line> together = Read(page.image);
  // A batch of 1 gives the recogniser each line by itself. The old size is restored before the
  // checks that follow, so a failing assertion cannot leave the shared session changed.
  pipeline->SetRecBatchSize(1);
  const std::vector<Line> alone = Read(page.image);
  pipeline->SetRecBatchSize(batch_size);
  ExpectLines(page, together);
  ASSERT_EQ(together.size(), alone.size());
  for (std::size_t i = 0; i < alone.size(); ++i) {
    EXPECT_EQ(together[i].text, alone[i].text);
    // Scores are compared exactly, with no tolerance: an influence from a neighbouring line could
    // show in the score even where the text stays the same.
    EXPECT_EQ(together[i].score, alone[i].score);
  }
}

TEST(KemOcrRead, ReadsALineTooWideForTheRecogniserInPieces) {
  // Some 4000 pixels of text 20 high, three times what the recogniser takes,
  // found by a detector that works on the whole width.
  void* engine = nullptr;
  // Needs a session of its own, since the side limit is given on opening: 4480 here, enough for
  // the page's width, against -1 for the shared session.
  ASSERT_EQ(kem_ocr_init_by_dir("chs", NUVESK_OCR_CHINESE_PACK_DIR, "", 0, 0, 4480, &engine), KEM_OCR_OK);
  const testing::TextRenderer renderer(NUVESK_OCR_TEST_FONT, 20);
  std::string line;
  // An entry takes 31 characters with a one-digit number and 32 with two digits, so the loop stops
  // after 18 entries at 566 characters. The numbers make the entries differ, so a piece lost or
  // read twice lowers the accuracy.
  for (int i = 0; line.size() < 560; ++i) line += "Line " + std::to_string(i) + " of a long ledger entry, ";
  const testing::RenderedPage page = testing::RenderPage(renderer, {line}, renderer.Advance(line) + 80);
  const std::vector<uchar> png = Png(page.image);
  std::vector<Line> lines;
  EXPECT_EQ(kem_ocr_read(engine, 0, png.data(), static_cast<int>(png.size()), 0, 0, Collect, &lines),
            KEM_OCR_OK);
  // Reached even after a failed read, because the check above is an EXPECT and does not end the
  // test.
  kem_ocr_uninit(&engine);
  std::string read;
  // How many lines come back is not checked; only their joined text has to match.
  for (const Line& l : lines) read += l.text;
  EXPECT_GE(testing::CharacterAccuracy(line, read), 0.97) << read;
}

TEST_F(ChinesePack, GivesUpOnAStripWithoutTextQuickly) {
  // With no box the whole image would be one line 960000 pixels wide at the
  // recogniser's height.
  const std::vector<Line> lines = Read(cv::Mat(1, 20000, CV_8UC3, cv::Scalar::all(255)));
  // The blank page of 64 x 200 in an earlier test gives one line without corners, but this strip
  // gives none, and Read still expects KEM_OCR_OK. The width of 960000 comes from scaling a height
  // of 1 to 48: 20000 * 48.
  EXPECT_TRUE(lines.empty());
}

// Squeezed into the classifier's input, long Latin lines look much the same
// either way up; the pack has the classifier judge their left part at true
// scale and turn a line only when it is all but sure.
TEST_F(ChinesePack, DoesNotTurnLongLatinLines) {
  const std::vector<std::string> long_lines = {
      "This is a rather long English sentence that keeps going to test the angle classifier",
      "A good night of sleep helps you think clearly, and so does a walk in the park.",
      "SUMMARY OF QUARTERLY RESULTS FOR THE NORTHERN REGION OFFICES",
  };
  struct Font {
    const char* path;
    int size;
  };
  for (const Font font : {Font{NUVESK_OCR_TEST_FONT, 20}, Font{NUVESK_OCR_TEST_SERIF_FONT, 32}}) {
    SCOPED_TRACE(std::string(font.path) + " " + std::to_string(font.size));
    const testing::TextRenderer renderer(font.path, font.size);
    // The page is as wide as the first sentence plus 80 pixels, whatever the font. A sentence
    // added to the list has to fit in that width.
    const testing::RenderedPage page =
        testing::RenderPage(renderer, long_lines, renderer.Advance(long_lines[0]) + 80);
    // A line turned by mistake would reach the recogniser upside down and fall below the accuracy
    // that ExpectLines asks for.
    ExpectLines(page, Read(page.image));
  }
}

}  // namespace
}  // namespace nuvesk::ocr
