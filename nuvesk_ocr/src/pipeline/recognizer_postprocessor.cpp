/*
 * Builds the label list from the dictionary and decodes the network's output with it. For each
 * sample, Run picks the target position and SingleBatchPostprocessor walks the time steps, takes
 * the strongest class of each through ArgMax and looks its label up. The class number is the index
 * into the label list, so the order in which ReadDict builds that list has to match the model's
 * classes. Run checks the tensor's form and the target positions first, because decoding itself
 * does plain pointer arithmetic.
 */
#include "pipeline/recognizer_postprocessor.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "kit/fd_logger.h"
#include "pipeline/output_window.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {
namespace {

bool NamesTextFile(const std::string& dict) {
  // Without this check the subtraction below would wrap around for a short name.
  if (dict.size() < 4) return false;
  std::string ending = dict.substr(dict.size() - 4);
  for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ending == ".txt";
}

// Position of the largest value (the first on ties; NaN never wins; 0 when
// every value is NaN). A row holds thousands of classes: the largest value
// is found first, eight lanes at a time with no branch, then its place.
std::size_t ArgMax(const float* row, std::size_t count) {
  constexpr std::size_t kLanes = 8;
  float lanes[kLanes];
  for (float& lane : lanes) lane = -std::numeric_limits<float>::infinity();
  std::size_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    // A comparison with NaN is false, so the lane keeps the value it had.
    for (std::size_t l = 0; l < kLanes; ++l) lanes[l] = row[i + l] > lanes[l] ? row[i + l] : lanes[l];
  }
  float largest = -std::numeric_limits<float>::infinity();
  for (const float lane : lanes) largest = lane > largest ? lane : largest;
  for (; i < count; ++i) largest = row[i] > largest ? row[i] : largest;
  for (std::size_t at = 0; at < count; ++at) {
    if (row[at] == largest) return at;
  }
  // Reached when no value equals the largest, as when all are NaN. Class 0 is the blank, so such a
  // step adds no character.
  return 0;
}

}  // namespace

std::vector<std::string> ReadDict(const std::string& dict) {
  std::string text;
  if (NamesTextFile(dict)) {
    // Binary mode keeps the bytes as they are on every platform; a CR before the LF stays part of
    // the label.
    std::ifstream file(dict, std::ios::binary);
    if (!file) {
      FDERROR << "Cannot open file " << dict << " to read.";
      return {};
    }
    text.assign(std::istreambuf_iterator<char>(file), {});
  } else {
    text = dict;
  }
  std::vector<std::string> labels{"#"};
  // The text "a\nb" gives "#", "a", "b", " ", so class 2 is "b" and class 3 the space. An empty
  // line inside the text keeps its place as an empty label, while an LF at the very end adds none.
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) {
      labels.push_back(text.substr(begin));
      break;
    }
    labels.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  labels.emplace_back(" ");
  return labels;
}

RecognizerPostprocessor::RecognizerPostprocessor(const std::string& label_path)
    : label_list_(ReadDict(label_path)) {
  // A dictionary that was read gives at least "#" and " ", even when it has no text, so an empty
  // list can only mean an unreadable file.
  initialized_ = !label_list_.empty();
}

bool RecognizerPostprocessor::SingleBatchPostprocessor(const float* out_data,
                                                       const std::vector<int64_t>& output_shape,
                                                       std::string* text, float* rec_score) {
  *rec_score = 0.0f;
  const auto steps = static_cast<std::size_t>(output_shape[1]);
  const auto classes = static_cast<std::size_t>(output_shape[2]);
  int kept = 0;
  std::size_t previous = 0;
  for (std::size_t t = 0; t < steps; ++t) {
    const float* row = out_data + t * classes;
    const std::size_t k = classes <= 1 ? 0 : ArgMax(row, classes);
    // Keeps a class only where it begins: the steps 3, 3, 0, 3, 7 yield the labels 3, 3, 7.
    if (k > 0 && (t == 0 || k != previous)) {
      *rec_score += row[k];
      // A model with more classes than the dictionary has labels would otherwise read past the
      // list.
      if (k >= label_list_.size()) {
        FDERROR << "The output index: " << k
                << " is larger than the size of label_list: " << label_list_.size()
                << ". Please check the label file!";
        return false;
      }
      *text += label_list_[k];
      ++kept;
    }
    // A blank between two equal classes lets both through.
    previous = k;
  }
  if (kept > 0) {
    // The tiny addend hardly moves the mean: maxima of 0.9 and 0.8 give 1.7 / 2.000001, about
    // 0.85.
    const auto mean = static_cast<float>(static_cast<double>(*rec_score) / (kept + 0.000001));
    *rec_score = std::isnan(mean) ? 0.0f : mean;
  }
  return true;
}

bool RecognizerPostprocessor::Run(const std::vector<FDTensor>& tensors, std::vector<std::string>* texts,
                                  std::vector<float>* rec_scores) {
  const std::size_t batch =
      tensors.empty() || tensors[0].shape.empty() ? 0 : static_cast<std::size_t>(tensors[0].shape[0]);
  return Run(tensors, texts, rec_scores, 0, batch, {});
}

bool RecognizerPostprocessor::Run(const std::vector<FDTensor>& tensors, std::vector<std::string>* texts,
                                  std::vector<float>* rec_scores, std::size_t start_index,
                                  std::size_t total_size, const std::vector<int>& indices) {
  if (!initialized_) {
    FDERROR << "Postprocessor is not initialized.";
    return false;
  }
  // An output of another form than [batch, steps, classes] counts as one
  // without samples.
  const bool usable =
      !tensors.empty() && tensors[0].shape.size() == 3 && tensors[0].dtype == FDDataType::FP32;
  // The lines below read tensors[0] and divide by its batch size, so they rely on this check
  // turning away a count of 0.
  if (!OutputWindowFits(usable ? tensors[0].shape[0] : 0, start_index, total_size)) return false;
  const FDTensor& output = tensors[0];
  const auto batch = static_cast<std::size_t>(output.shape[0]);
  // Every target position must lie in the lists before anything is written.
  for (std::size_t i = 0; i < batch && !indices.empty(); ++i) {
    const std::size_t k = start_index + i;
    if (k >= indices.size() || indices[k] < 0 || static_cast<std::size_t>(indices[k]) >= total_size) {
      FDERROR << "The index list does not fit the " << total_size << " results.";
      return false;
    }
  }
  // Resizing keeps the entries that earlier windows have filled.
  texts->resize(total_size);
  rec_scores->resize(total_size, 0.0f);
  // Values per sample, steps times classes: a [4, 40, 100] output has 16000 values, so sample 2
  // starts at value 8000.
  const auto stride = static_cast<std::size_t>(output.Numel() / output.shape[0]);
  const auto* values = static_cast<const float*>(output.Data());
  for (std::size_t i = 0; i < batch; ++i) {
    const std::size_t target =
        indices.empty() ? start_index + i : static_cast<std::size_t>(indices[start_index + i]);
    if (!SingleBatchPostprocessor(values + i * stride, output.shape, &(*texts)[target],
                                  &(*rec_scores)[target])) {
      // Samples decoded before the failing one stay in the lists.
      return false;
    }
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
