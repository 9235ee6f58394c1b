#include "engine/nuvesk_data_base.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/nuvesk_kem_ocr.h"
#include "engine/nuvesk_ocr_session_info.h"
#include "engine/test_packs.h"

namespace nuvesk::ocr {
namespace {

using testing::TestEngine;
using testing::TestPack;

std::shared_ptr<const NuveskOcrInstance> InstanceOf(const TestEngine& engine) {
  return NuveskDataBase::instance().FindInstance(engine.session()->instance_key,
                                                 engine.session()->multi_language);
}

TEST(NuveskDataBase, GivesEverySessionAnInstanceOfItsOwn) {
  NuveskDataBase& database = NuveskDataBase::instance();
  const std::size_t before = database.RegisteredCount(false);
  auto first = std::make_unique<TestEngine>(TestPack{});
  const TestEngine second{TestPack{}};
  ASSERT_EQ(first->code(), KEM_OCR_OK);
  ASSERT_EQ(second.code(), KEM_OCR_OK);
  const std::string first_key = first->session()->instance_key;
  const std::string second_key = second.session()->instance_key;
  EXPECT_NE(first_key, second_key);
  // The counter's value, then the digests of the three models.
  EXPECT_EQ(first_key.size(), second_key.size());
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
                                    "use_dilation": 1})"};
  const TestEngine engine(pack);
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  const auto instance = InstanceOf(engine);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->use_count, 1);
  EXPECT_NE(instance->single_language_pipeline, nullptr);
  EXPECT_EQ(instance->multi_language_pipeline, nullptr);
  EXPECT_EQ(instance->detector->GetPreprocessor().max_side_len, 1200);
  const auto& post = instance->detector->GetPostprocessor();
  EXPECT_EQ(post.det_db_box_thresh, 0.6);
  EXPECT_EQ(post.det_db_unclip_ratio, 2.0);
  EXPECT_EQ(post.det_db_score_mode, "fast");
  EXPECT_TRUE(post.use_dilation);
  EXPECT_EQ(instance->classifier->GetPostprocessor().cls_thresh, 0.99f);
  EXPECT_TRUE(instance->classifier->GetPreprocessor().cls_crop_if_large);
  EXPECT_EQ(instance->recognizer->GetPreprocessor().rec_image_shape[1], 48);
  EXPECT_EQ(engine.session()->single_language_pipeline->GetRecBatchSize(), 6);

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
  EXPECT_EQ(det.min_side_len, 960);
  EXPECT_EQ(instance->detector->GetPostprocessor().det_db_thresh, 0.3);
  EXPECT_EQ(instance->detector->GetPostprocessor().GetPostprocessorVersion(), 1);
  EXPECT_EQ(instance->recognizer->GetPreprocessor().rec_image_shape, (std::array<int, 3>{1, 32, 160}));
  EXPECT_EQ(instance->classifier->GetPreprocessor().cls_image_shape, (std::array<int, 3>{1, 32, 192}));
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
  const TestEngine engine(TestPack{.dictionary_text = "a\nb\n/etc/hostname.txt"});
  ASSERT_EQ(engine.code(), KEM_OCR_OK);
  EXPECT_EQ(InstanceOf(engine)->recognizer->GetPostprocessor().LabelList(),
            (std::vector<std::string>{"#", "a", "b", "/etc/hostname.txt", " "}));
}

}  // namespace
}  // namespace nuvesk::ocr
