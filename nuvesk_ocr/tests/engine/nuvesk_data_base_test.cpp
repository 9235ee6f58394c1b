/*
 * Tests the process-wide store of OCR instances through TestEngine, whose lifetime is that of a
 * session on a TestPack. The session's key leads to its instance, where the tests read back what
 * the pack's params set in the detector, classifier, recognizer and pipeline. When a session ends,
 * its instance goes idle, and a later session with the same pack and settings can take it over
 * until its lifetime runs out. The store is shared by the tests, so counts are compared with a
 * starting value or cleared first.
 */
#include "engine/nuvesk_data_base.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/nuvesk_kem_ocr.h"
#include "engine/nuvesk_ocr_session_info.h"
#include "engine/test_packs.h"

namespace nuvesk::ocr {
namespace {

using testing::TestEngine;
using testing::TestPack;

// The lookup needs the multi-language flag as well as the key. The shared pointer returned keeps
// the instance alive even after its session has ended.
std::shared_ptr<const NuveskOcrInstance> InstanceOf(const TestEngine& engine) {
  return NuveskDataBase::instance().FindInstance(engine.session()->instance_key,
                                                 engine.session()->multi_language);
}

TEST(NuveskDataBase, GivesEverySessionAnInstanceOfItsOwn) {
  NuveskDataBase& database = NuveskDataBase::instance();
  const std::size_t before = database.RegisteredCount(false);
  // Held by pointer so that this session can be ended midway while the second one goes on.
  auto first = std::make_unique<TestEngine>(TestPack{});
  const TestEngine second{TestPack{}};
  ASSERT_EQ(first->code(), KEM_OCR_OK);
  ASSERT_EQ(second.code(), KEM_OCR_OK);
  const std::string first_key = first->session()->instance_key;
  const std::string second_key = second.session()->instance_key;
  EXPECT_NE(first_key, second_key);
  // The counter's value, then the digests of the three models.
  EXPECT_EQ(first_key.size(), second_key.size());
  // Three digests of 32 characters make 96, so the equal tails mean the same models, and the keys
  // differ in the counter in front.
  EXPECT_EQ(first_key.substr(first_key.size() - 96), second_key.substr(second_key.size() - 96));
  EXPECT_EQ(database.RegisteredCount(false), before + 2);

  first.reset();
  EXPECT_EQ(database.RegisteredCount(false), before + 1);
  EXPECT_EQ(database.FindInstance(first_key, false), nullptr);
  EXPECT_NE(InstanceOf(second), nullptr);
  database.Release("", false);
  database.Release("no such key", false);
  EXPECT_EQ(database.RegisteredCount(false), before + 1);
}

TEST(NuveskDataBase, SetsUpTheSingleLanguageEngineFromTheParams) {
  const TestPack pack{.params = R"({"det_db_box_thresh": 1, "det_db_unclip_ratio": 2.0, "max_side_len": 1200,
                                    "cls_thresh": 0.99, "cls_crop_if_large": 1, "det_db_score_mode": "fast",
                                    "use_dilation": 1, "det_text_height": 12.0,
                                    "line_end_margin": 0.2, "cls_sample_lines": 2,
                                    "rec_batch_equal_widths": true})"};
  const TestEngine engine(pack);
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  const auto instance = InstanceOf(engine);
  ASSERT_NE(instance, nullptr);
  // This is the instance's own field, not the shared pointer's count, which the local pointer
  // would raise.
  EXPECT_EQ(instance->use_count, 1);
  EXPECT_NE(instance->single_language_pipeline, nullptr);
  EXPECT_EQ(instance->multi_language_pipeline, nullptr);
  EXPECT_EQ(instance->detector->GetPreprocessor().max_side_len, 1200);
  EXPECT_EQ(instance->detector->GetPreprocessor().text_height, 12.0f);
  const auto& post = instance->detector->GetPostprocessor();
  // The 1 in the params does not get through: the threshold reads 0.6, while the 2.0 for the ratio
  // below is taken as given.
  EXPECT_EQ(post.det_db_box_thresh, 0.6);
  EXPECT_EQ(post.det_db_unclip_ratio, 2.0);
  EXPECT_EQ(post.det_db_score_mode, "fast");
  EXPECT_TRUE(post.use_dilation);
  EXPECT_EQ(instance->classifier->GetPostprocessor().cls_thresh, 0.99f);
  EXPECT_TRUE(instance->classifier->GetPreprocessor().cls_crop_if_large);
  // The params name neither this height nor the batch size below; 48 and 6 are what the engine has
  // without them.
  EXPECT_EQ(instance->recognizer->GetPreprocessor().rec_image_shape[1], 48);
  EXPECT_EQ(engine.session()->single_language_pipeline->GetRecBatchSize(), 6);
  EXPECT_EQ(engine.session()->single_language_pipeline->GetLineEndMargin(), 0.2f);
  EXPECT_EQ(engine.session()->single_language_pipeline->GetClsSampleLines(), 2);
  EXPECT_TRUE(engine.session()->single_language_pipeline->GetRecBatchEqualWidths());

  // The limit of 736 given with the session prevails over the pack's max_side_len of 1200.
  const TestEngine limited(pack, "chs", 736);
  ASSERT_EQ(limited.code(), KEM_OCR_OK);
  EXPECT_EQ(InstanceOf(limited)->detector->GetPreprocessor().max_side_len, 736);
}

TEST(NuveskDataBase, SetsUpTheMultiLanguageEngineFromTheParams) {
  const TestEngine engine(TestPack{.params = R"({"is_multi_lang": true, "det_max_side_len": 960,
      "det_min_side_len": 5000, "rec_image_h": 32, "cls_crop_if_large": 2, "cls_label_num": 2,
      "rotate_for_rec": true, "recognize_last_nrows_only": 3, "rec_batch_size": 0})"});
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  const auto instance = InstanceOf(engine);
  ASSERT_NE(instance, nullptr);
  const auto& det = instance->detector->GetPreprocessor();
  EXPECT_EQ(det.max_side_len, 960);
  // A minimum side above the maximum is lowered to it: 5000 becomes 960.
  EXPECT_EQ(det.min_side_len, 960);
  EXPECT_EQ(instance->detector->GetPostprocessor().det_db_thresh, 0.3);
  EXPECT_EQ(instance->detector->GetPostprocessor().GetPostprocessorVersion(), 1);
  EXPECT_EQ(instance->recognizer->GetPreprocessor().rec_image_shape, (std::array<int, 3>{1, 32, 160}));
  EXPECT_EQ(instance->classifier->GetPreprocessor().cls_image_shape, (std::array<int, 3>{1, 32, 192}));
  // A 2 does not switch cropping on, though a 1 does in the single-language test.
  EXPECT_FALSE(instance->classifier->GetPreprocessor().cls_crop_if_large);
  EXPECT_EQ(instance->classifier->GetPostprocessor().cls_label_num, 2);
  const auto& pipeline = *instance->multi_language_pipeline;
  EXPECT_TRUE(pipeline.rotate_for_rec);
  EXPECT_EQ(pipeline.recognize_last_nrows_only, 3);
  EXPECT_EQ(pipeline.GetRecBatchSize(), 6);  // 0 was refused: the pipeline's own value stays
  EXPECT_EQ(pipeline.GetClsBatchSize(), 12);

  const TestEngine without_classifier(TestPack{.params = R"({"is_multi_lang": true})", .classifier = false});
  ASSERT_EQ(without_classifier.code(), KEM_OCR_OK);
  EXPECT_EQ(InstanceOf(without_classifier)->classifier, nullptr);
  EXPECT_EQ(InstanceOf(without_classifier)->detector->GetPreprocessor().min_side_len, -1);
}

TEST(NuveskDataBase, TakesThePacksDictionaryAsTextEvenWhenItEndsInTxt) {
  // The real dictionary with its last label replaced by a file name.
  std::string dictionary = testing::RealModel("ppocr_keys_v1.txt");
  while (!dictionary.empty() && dictionary.back() == '\n') dictionary.pop_back();
  // Cuts just after the last line break left, which drops the last label; with no break at all,
  // npos + 1 is 0 and the whole text goes.
  dictionary.resize(dictionary.rfind('\n') + 1);
  dictionary += "/etc/hostname.txt";
  const TestEngine engine(TestPack{.dictionary_text = dictionary});
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  const std::vector<std::string>& labels = InstanceOf(engine)->recognizer->GetPostprocessor().LabelList();
  ASSERT_GE(labels.size(), 3u);
  // The recognizer's list has one more label after the dictionary's own, so the dictionary's last
  // line sits second from the end.
  EXPECT_EQ(labels[labels.size() - 2], "/etc/hostname.txt");
}

TEST(NuveskDataBase, KeepsAnEndedSessionsModelsForTheNextSessionOnTheSamePack) {
  using Clock = std::chrono::steady_clock;
  NuveskDataBase& database = NuveskDataBase::instance();
  // A manual clock; the database's background thread reads it too.
  const auto ticks = std::make_shared<std::atomic<Clock::rep>>(Clock::now().time_since_epoch().count());
  // The clock holds its own reference to the ticks, so the counter stays alive for a thread that
  // calls the clock, whatever happens to this scope.
  database.SetClock([ticks] { return Clock::time_point(Clock::duration(ticks->load())); });
  const auto advance = [&](Clock::duration by) { ticks->fetch_add(by.count()); };
  const auto now = [&] { return Clock::time_point(Clock::duration(ticks->load())); };
  // Asking as of one lifetime ahead clears out what earlier tests left idle, so the counts below
  // are exact.
  database.ReleaseExpired(now() + NuveskDataBase::kIdleLifetime);
  ASSERT_EQ(database.IdleCount(), 0u);

  const TestPack pack{.params = R"({"det_db_box_thresh": 0.55})"};
  std::shared_ptr<const NuveskOcrInstance> first;
  {
    const TestEngine engine(pack);
    ASSERT_EQ(engine.code(), KEM_OCR_OK);
    // Holding this pointer keeps the instance's address from being reused, so the comparisons
    // below show identity.
    first = InstanceOf(engine);
  }
  EXPECT_EQ(database.IdleCount(), 1u);
  {
    // A damaged copy of the pack is refused although its models are kept.
    TestPack damaged = pack;
    damaged.damaged_entry = "det_onnx";
    ::testing::internal::CaptureStdout();
    const TestEngine engine(damaged);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(engine.code(), KEM_OCR_BAD_MODEL_PACK);
    // The refused session neither takes the kept instance nor adds one.
    EXPECT_EQ(database.IdleCount(), 1u);
  }
  {
    // Same pack and settings: the models are taken over, under a new key.
    const TestEngine engine(pack);
    ASSERT_EQ(engine.code(), KEM_OCR_OK);
    EXPECT_EQ(InstanceOf(engine), first);
    // The instance is taken over, not copied: the idle count drops from 1 to 0, leaving nothing
    // for the sessions below to reuse.
    EXPECT_EQ(database.IdleCount(), 0u);
    // Another side limit, another pack: models of their own.
    const TestEngine other_limit(pack, "chs", 640);
    ASSERT_EQ(other_limit.code(), KEM_OCR_OK);
    EXPECT_NE(InstanceOf(other_limit), first);
    const TestEngine other_params(TestPack{.params = R"({"det_db_box_thresh": 0.5})"});
    ASSERT_EQ(other_params.code(), KEM_OCR_OK);
    EXPECT_NE(InstanceOf(other_params), first);
  }
  EXPECT_EQ(database.IdleCount(), 3u);
  // One second short of the lifetime all three stay; at exactly the lifetime they go, so the limit
  // is inclusive. The manual clock stood still while the sessions ended, so they expire together.
  advance(NuveskDataBase::kIdleLifetime - std::chrono::seconds(1));
  database.ReleaseExpired(now());
  EXPECT_EQ(database.IdleCount(), 3u);
  advance(std::chrono::seconds(1));
  database.ReleaseExpired(now());
  EXPECT_EQ(database.IdleCount(), 0u);
  // The database outlives this test, so the real clock is put back for whatever uses it next.
  database.SetClock([] { return Clock::now(); });
}

}  // namespace
}  // namespace nuvesk::ocr
