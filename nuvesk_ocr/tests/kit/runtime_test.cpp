/*
 * Loads ONNX models from bytes in memory, runs them, and checks what the runtime refuses.
 * TestModel starts the runtime in its constructor; Run then fills one reused input tensor and
 * leaves the result in the reused outputs. Further tests cover clones, whose outputs must be
 * separate, and the shared arena, whose user count must follow the sessions. Errors are printed to
 * standard output, so the refusal tests capture it around the failing calls.
 */
#include "kit/runtime.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/fastdeploy_model.h"
#include "kit/shared_arena.h"

namespace {

using namespace nuvesk::ocr::fastdeploy;

std::string read_model(const std::string& file) {
  std::ifstream in(std::string(NUVESK_OCR_MODELS_DIR) + "/" + file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A model of the pipeline's shape: built from bytes, it runs its reused
// tensors through the runtime.
class TestModel : public FastDeployModel {
 public:
  explicit TestModel(const RuntimeOption& option,
                     std::vector<Backend> cpu_backends = {Backend::ORT, Backend::OPENVINO}) {
    valid_cpu_backends = std::move(cpu_backends);
    runtime_option = option;
    // Comes last because the start depends on both fields set above: an option asking for ORT is
    // refused when the backend list does not hold it.
    initialized = InitRuntime();
  }
  std::string ModelName() const override { return "test/model"; }

  // Runs one float input of `shape` filled with `value`.
  bool Run(const std::vector<int64_t>& shape, float value) {
    reused_input_tensors_.resize(1);
    FDTensor& input = reused_input_tensors_[0];
    // Inputs are matched by name, so the tensor takes the name the model itself reports. This is
    // also called on models that failed to start, where Run has to end in false.
    input.Resize(shape, FDDataType::FP32, InputInfoOfRuntime(0).name);
    std::fill_n(static_cast<float*>(input.MutableData()), input.Numel(), value);
    return Infer();
  }
  std::vector<FDTensor>& outputs() { return reused_output_tensors_; }
};

// A valid CPU setup with ONNX Runtime; the refusal cases copy it and then spoil one field each.
RuntimeOption option_for(const std::string& model_bytes) {
  RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(2);
  option.SetModelBuffer(model_bytes, "", ModelFormat::ONNX);
  return option;
}

struct RealModelCase {
  const char* name;
  const char* file;
  // Both shapes start with the batch size. In the recogniser case six images 320 wide give 40
  // steps each, one for every 8 columns, with a score for each of the 6625 classes.
  std::vector<int64_t> input_shape;
  std::vector<int64_t> output_shape;
};

class RealModel : public ::testing::TestWithParam<RealModelCase> {};

TEST_P(RealModel, LoadsFromMemoryAndRuns) {
  const RealModelCase& c = GetParam();
  const std::string bytes = read_model(c.file);
  ASSERT_FALSE(bytes.empty()) << c.file;
  TestModel model(option_for(bytes));
  ASSERT_TRUE(model.Initialized());
  EXPECT_EQ(model.NumInputsOfRuntime(), 1);
  EXPECT_EQ(model.InputInfoOfRuntime(0).name, "x");
  ASSERT_TRUE(model.Run(c.input_shape, 0.25f));
  ASSERT_EQ(model.outputs().size(), 1u);
  const FDTensor& out = model.outputs()[0];
  EXPECT_EQ(out.shape, c.output_shape);
  EXPECT_EQ(out.dtype, FDDataType::FP32);
  EXPECT_EQ(out.name, model.OutputInfoOfRuntime(0).name);
  // Every model ends in a sigmoid or softmax.
  const float* values = static_cast<const float*>(out.Data());
  for (int64_t i = 0; i < out.Numel(); ++i) {
    ASSERT_GE(values[i], 0.0f);
    ASSERT_LE(values[i], 1.0f);
  }
}

// 6625 classes: the dictionary's lines plus the blank and the space.
INSTANTIATE_TEST_SUITE_P(
    PaddleOcrModels, RealModel,
    ::testing::Values(
        RealModelCase{"detector", "ch_PP-OCRv4_det_infer.onnx", {1, 3, 640, 640}, {1, 1, 640, 640}},
        RealModelCase{"classifier", "ch_ppocr_mobile_v2.0_cls_infer.onnx", {6, 3, 48, 192}, {6, 2}},
        RealModelCase{"recogniser", "ch_PP-OCRv4_rec_infer.onnx", {6, 3, 48, 320}, {6, 40, 6625}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RealModelFiles, RecogniserClassesAreTheDictionaryPlusTwo) {
  std::ifstream keys(std::string(NUVESK_OCR_MODELS_DIR) + "/ppocr_keys_v1.txt");
  int lines = 0;
  // getline also counts a last line without a line break, so the file must hold 6623 entries
  // however it ends.
  for (std::string line; std::getline(keys, line);) ++lines;
  EXPECT_EQ(lines + 2, 6625);
}

TEST(KitRuntime, ClonedRuntimeRunsOnItsOwn) {
  TestModel model(option_for(read_model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  ASSERT_TRUE(model.Initialized());
  std::shared_ptr<Runtime> clone = model.CloneRuntime();
  ASSERT_NE(clone, nullptr);
  TestModel copy = model;
  // The copied model gets the clone before either one runs, so each has a runtime of its own.
  ASSERT_TRUE(copy.SetRuntime(clone));
  ASSERT_TRUE(model.Run({2, 3, 48, 192}, 0.5f));
  ASSERT_TRUE(copy.Run({2, 3, 48, 192}, 0.5f));
  const auto* a = static_cast<const float*>(model.outputs()[0].Data());
  const auto* b = static_cast<const float*>(copy.outputs()[0].Data());
  // Different addresses show that the second run did not reuse the first one's output memory; if
  // it did, the comparison below would compare a buffer with itself.
  EXPECT_NE(a, b);
  // Two images with two classes each make four values, and the same input must give them bit for
  // bit.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]);
}

// Working memory comes from one arena for all sessions; it is let go of with
// the last session and made again for the next, which must run as before.
TEST(KitRuntime, SharedWorkingMemoryEndsWithTheLastSession) {
  // Counts are compared with this starting value and not with zero, so users that exist before the
  // test do not matter.
  const int before = SharedArenaUsers();
  const std::string cls = read_model("ch_ppocr_mobile_v2.0_cls_infer.onnx");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      TestModel model(option_for(cls));
      ASSERT_TRUE(model.Initialized());
      TestModel copy = model;
      ASSERT_TRUE(copy.SetRuntime(model.CloneRuntime()));
      // The model and its clone count once each; copying the model object adds no third user.
      EXPECT_EQ(SharedArenaUsers(), before + 2);
      ASSERT_TRUE(model.Run({2, 3, 48, 192}, 0.5f));
      ASSERT_TRUE(copy.Run({2, 3, 48, 192}, 0.5f));
    }
    EXPECT_EQ(SharedArenaUsers(), before);
  }
  testing::internal::CaptureStdout();
  TestModel garbage(option_for("not an onnx model"));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(garbage.Initialized());
  // A session that failed to load must not stay counted, or the arena would outlive the last real
  // session.
  EXPECT_EQ(SharedArenaUsers(), before);
}

TEST(KitRuntime, RefusesWhatItCannotRun) {
  struct Case {
    const char* name;
    RuntimeOption option;
    std::vector<Backend> backends;
    const char* message;
  };
  const std::string cls = read_model("ch_ppocr_mobile_v2.0_cls_infer.onnx");
  RuntimeOption garbage = option_for("not an onnx model");
  RuntimeOption by_path = option_for(cls);
  // The bytes are still in the option; clearing the flag alone must make the runtime treat them as
  // a path and refuse.
  by_path.model_from_memory_ = false;
  RuntimeOption paddle = option_for(cls);
  paddle.model_format = ModelFormat::PADDLE;
  RuntimeOption gpu = option_for(cls);
  gpu.UseGpu();
  RuntimeOption trt = option_for(cls);
  trt.backend = Backend::TRT;
  RuntimeOption any = option_for(cls);
  // With no backend named, the runtime has to pick one from the model's list. That list holds only
  // OPENVINO in this case, and the search must end in an error.
  any.backend = Backend::UNKNOWN;
  const Case cases[] = {
      {"garbage bytes", garbage, {Backend::ORT}, "Failed to load the model into ONNX Runtime"},
      {"model path", by_path, {Backend::ORT}, "SetModelBuffer"},
      {"paddle format", paddle, {Backend::ORT}, "ONNX format"},
      {"gpu", gpu, {Backend::ORT}, "GPU"},
      {"trt", trt, {Backend::ORT, Backend::TRT}, "Backend::TRT"},
      {"ort not accepted", option_for(cls), {Backend::OPENVINO}, "cannot run with Backend::ORT"},
      {"no available backend", any, {Backend::OPENVINO}, "available backend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStdout();
    // The constructor starts the runtime, so the capture has to surround it for the error line to
    // be seen.
    TestModel model(c.option, c.backends);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(model.Initialized());
    EXPECT_TRUE(printed.starts_with("[ERROR] ")) << printed;
    EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
    // A refused model must stay harmless to use: Run still asks for the input name and resizes the
    // tensor before inference reports failure.
    EXPECT_FALSE(model.Run({1, 3, 48, 192}, 0.0f));
  }
}

TEST(KitRuntime, InferRefusesMismatchedInputs) {
  TestModel model(option_for(read_model("ch_ppocr_mobile_v2.0_cls_infer.onnx")));
  ASSERT_TRUE(model.Initialized());
  std::vector<FDTensor> outputs;
  std::vector<FDTensor> none;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(model.Infer(none, &outputs));
  std::vector<FDTensor> wrong_name(1);
  // The shape and type are right here, so the name is the one thing that can cause the refusal.
  wrong_name[0].Resize({1, 3, 48, 192}, FDDataType::FP32, "y");
  EXPECT_FALSE(model.Infer(wrong_name, &outputs));
  std::vector<FDTensor> wrong_shape(1);
  // Three dimensions where the model takes four, under the correct name.
  wrong_shape[0].Resize({1, 3, 48}, FDDataType::FP32, "x");
  EXPECT_FALSE(model.Infer(wrong_shape, &outputs));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("should keep same with the inputs"), std::string::npos) << printed;
  EXPECT_NE(printed.find("no input named \"y\""), std::string::npos) << printed;
  // None of the three refused calls may leave partial results behind.
  EXPECT_TRUE(outputs.empty());
}

}  // namespace
