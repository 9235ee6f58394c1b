// ocrcalibrate: measures the range of values each tensor of the detector and
// of the recogniser takes that their 8-bit forms need, on pages drawn for the
// purpose.
//
//   ocrcalibrate --detector DET.onnx --recognizer REC.onnx --keys KEYS.txt
//                --params PARAMS.json --lines LINES.txt DET_OUT.json REC_OUT.json
//
// DET.onnx and REC.onnx are the float models with the tensors to measure
// added to their outputs after their own (quantize_model.py expose). The
// pages are read as the engine reads them: the detector finds the lines with
// the pack's settings (PARAMS.json), and each line is cut out and brought to
// the recogniser's input. The recogniser's text is checked too: ranges taken
// from pages it misreads would be worth nothing, so below 95 % of the
// characters read right nothing is written. Each OUT.json maps each tensor
// of its model to its [lowest, highest] value.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "activation_ranges.h"
#include "calibration_pages.h"
#include "engine/detector_settings.h"
#include "engine/nuvesk_ocr_params.h"
#include "kit/runtime.h"
#include "kit/vision/mat.h"
#include "pipeline/db_detector.h"
#include "pipeline/get_rotate_crop_image.h"
#include "pipeline/recognizer_postprocessor.h"
#include "pipeline/recognizer_preprocessor.h"
#include "pipeline/sorted_boxes.h"
#include "support/rendered_page.h"

namespace {

namespace fd = nuvesk::ocr::fastdeploy;
namespace ocr_models = nuvesk::ocr::fastdeploy::vision::ocr;
using nuvesk::ocr::tools::ActivationRanges;

// Below this share of characters read right, the calibration is refused.
constexpr double kLeastAccuracy = 0.95;
// The recogniser's input height in the single-language engine.
constexpr int kLineHeight = 48;

struct Arguments {
  std::string detector;
  std::string recognizer;
  std::string keys;
  std::string params;
  std::string lines;
  std::filesystem::path detector_out;
  std::filesystem::path recognizer_out;
};

int Usage() {
  std::cerr << "usage: ocrcalibrate --detector DET.onnx --recognizer REC.onnx --keys KEYS.txt "
               "--params PARAMS.json --lines LINES.txt DET_OUT.json REC_OUT.json\n";
  return 2;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One thread, the model's bytes given in memory.
fd::RuntimeOption InMemoryOption() {
  fd::RuntimeOption option;
  option.UseCpu();
  option.UseOrtBackend();
  option.SetCpuThreadNum(1);
  option.model_from_memory_ = true;
  return option;
}

// A model with the tensors to measure among its outputs, after its own.
void LoadExposed(fd::Runtime& runtime, const std::string& path, const char* what) {
  fd::RuntimeOption option = InMemoryOption();
  option.SetModelBuffer(ReadFile(path));
  if (!runtime.Init(option) || runtime.NumOutputs() < 2) {
    throw std::runtime_error(std::string("cannot load the ") + what + " " + path +
                             " with tensors to measure among its outputs");
  }
}

// Runs `runtime` and widens `ranges` with every float output past the
// model's own first one; returns all outputs.
std::vector<fd::FDTensor> InferMeasuring(fd::Runtime& runtime, std::vector<fd::FDTensor>& inputs,
                                         ActivationRanges& ranges) {
  inputs[0].name = runtime.GetInputInfo(0).name;
  std::vector<fd::FDTensor> outputs;
  if (!runtime.Infer(inputs, &outputs)) throw std::runtime_error("a model failed to run");
  for (std::size_t i = 1; i < outputs.size(); ++i) {
    const fd::FDTensor& tensor = outputs[i];
    if (tensor.dtype != fd::FDDataType::FP32) continue;
    ranges.Add(tensor.name, std::span(static_cast<const float*>(tensor.Data()), tensor.Nbytes() / sizeof(float)));
  }
  return outputs;
}

// Reads the calibration pages, widening the ranges with every page and line.
class Calibration {
 public:
  explicit Calibration(const Arguments& args) : postprocessor_(KeysText(args.keys)) {
    // Only its pre- and post-processing steps are used, with the pack's
    // settings; the exposed model runs in their stead. Pages are measured at
    // the longest-side rule's size and lines cut at their boxes, whatever the
    // pack's "det_text_height" and "line_end_margin": ranges measured on the
    // smaller pages and longer cuts gave a recogniser that drops one of two
    // like letters ("jups" for "jumps", "of" for "off"), while these read
    // the engine's smaller pages and longer cuts as well.
    nuvesk::ocr::SingleLanguageParams params =
        nuvesk::ocr::ReadSingleLanguageParams(nlohmann::json::parse(ReadFile(args.params)));
    params.det_text_height = 0.0f;
    ApplyDetectorSettings(params, detector_steps_);
    LoadExposed(detector_, args.detector, "detector");
    LoadExposed(recognizer_, args.recognizer, "recogniser");
    if (!postprocessor_.Initialized()) throw std::runtime_error("cannot read the labels " + args.keys);
    preprocessor_.rec_image_shape[1] = kLineHeight;
  }

  void Read(const nuvesk::ocr::tools::CalibrationPage& page) {
    std::vector<ocr_models::DetBox> boxes = FindLines(page.image);
    std::string text;
    for (const ocr_models::DetBox& box : boxes)
      text += ReadLine(ocr_models::GetRotateCropImage(page.image, box)) + "\n";
    std::string reference;
    for (const std::string& line : page.lines) reference += line + "\n";
    const std::size_t characters = nuvesk::ocr::testing::CharacterCount(reference);
    right_ += nuvesk::ocr::testing::CharacterAccuracy(reference, text) * static_cast<double>(characters);
    characters_ += characters;
    lines_ += boxes.size();
  }

  const ActivationRanges& detector_ranges() const { return detector_ranges_; }
  const ActivationRanges& recognizer_ranges() const { return recognizer_ranges_; }
  std::size_t lines() const { return lines_; }
  double Accuracy() const { return characters_ == 0 ? 0.0 : right_ / static_cast<double>(characters_); }

 private:
  static std::string KeysText(const std::string& path) {
    std::string text = ReadFile(path);
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text;
  }

  std::vector<ocr_models::DetBox> FindLines(const cv::Mat& page) {
    std::vector<fd::vision::Mat> images = fd::vision::WrapMat(std::vector<cv::Mat>{page});
    std::vector<fd::FDTensor> inputs;
    auto& steps = detector_steps_;
    if (!steps.GetPreprocessor().Run(&images, &inputs)) throw std::runtime_error("cannot prepare a page");
    std::vector<fd::FDTensor> outputs = InferMeasuring(detector_, inputs, detector_ranges_);
    outputs.resize(1);
    std::vector<std::vector<ocr_models::DetBox>> boxes;
    if (!steps.GetPostprocessor().Run(outputs, &boxes, steps.GetPreprocessor().batch_image_info)) {
      throw std::runtime_error("cannot find the lines of a page");
    }
    ocr_models::SortBoxes(boxes[0]);
    return std::move(boxes[0]);
  }

  std::string ReadLine(const cv::Mat& line) {
    std::vector<fd::vision::Mat> images = fd::vision::WrapMat(std::vector<cv::Mat>{line});
    std::vector<fd::FDTensor> inputs;
    if (!preprocessor_.Run(&images, &inputs, 0, 1, {})) throw std::runtime_error("cannot prepare a line");
    std::vector<fd::FDTensor> outputs = InferMeasuring(recognizer_, inputs, recognizer_ranges_);
    std::vector<std::string> texts;
    std::vector<float> scores;
    if (!postprocessor_.Run(outputs, &texts, &scores)) throw std::runtime_error("cannot decode a line");
    return texts.empty() ? std::string() : texts[0];
  }

  ocr_models::DBDetector detector_steps_;
  fd::Runtime detector_;
  fd::Runtime recognizer_;
  ocr_models::RecognizerPreprocessor preprocessor_;
  ocr_models::RecognizerPostprocessor postprocessor_;
  ActivationRanges detector_ranges_;
  ActivationRanges recognizer_ranges_;
  double right_ = 0;
  std::size_t characters_ = 0;
  std::size_t lines_ = 0;
};

void WriteAtomically(const std::filesystem::path& out, const std::string& text) {
  std::filesystem::path temporary = out;
  temporary += ".partial";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, out);
}

int Run(const Arguments& args) {
  const std::vector<nuvesk::ocr::tools::CalibrationPage> pages =
      nuvesk::ocr::tools::DrawCalibrationPages(nuvesk::ocr::testing::ReadTextLines(args.lines));
  Calibration calibration(args);
  for (const auto& page : pages) calibration.Read(page);
  std::printf("%zu detector and %zu recogniser tensors measured on %zu pages (%zu lines), read at %.2f %%\n",
              calibration.detector_ranges().size(), calibration.recognizer_ranges().size(), pages.size(),
              calibration.lines(), 100.0 * calibration.Accuracy());
  if (calibration.Accuracy() < kLeastAccuracy) {
    std::cerr << "ocrcalibrate: the recogniser misreads the calibration pages; no ranges written\n";
    return 1;
  }
  WriteAtomically(args.detector_out, calibration.detector_ranges().ToJson().dump(1) + "\n");
  WriteAtomically(args.recognizer_out, calibration.recognizer_ranges().ToJson().dump(1) + "\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  const std::vector<std::string> list(argv + 1, argv + argc);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string& arg = list[i];
    const bool has_value = i + 1 < list.size();
    if (arg == "--detector" && has_value) {
      args.detector = list[++i];
    } else if (arg == "--recognizer" && has_value) {
      args.recognizer = list[++i];
    } else if (arg == "--keys" && has_value) {
      args.keys = list[++i];
    } else if (arg == "--params" && has_value) {
      args.params = list[++i];
    } else if (arg == "--lines" && has_value) {
      args.lines = list[++i];
    } else if (!arg.starts_with("--") && args.detector_out.empty()) {
      args.detector_out = arg;
    } else if (!arg.starts_with("--") && args.recognizer_out.empty()) {
      args.recognizer_out = arg;
    } else {
      return Usage();
    }
  }
  if (args.detector.empty() || args.recognizer.empty() || args.keys.empty() || args.params.empty() ||
      args.lines.empty() || args.recognizer_out.empty()) {
    return Usage();
  }
  try {
    return Run(args);
  } catch (const std::exception& e) {
    std::cerr << "ocrcalibrate: " << e.what() << '\n';
    return 1;
  }
}
