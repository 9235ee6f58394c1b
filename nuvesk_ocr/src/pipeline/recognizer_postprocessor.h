#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/fd_tensor.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// The recogniser's labels from a dictionary: "#" (the CTC blank), one entry
// per dictionary line, then " ". dict is a file path when it ends in ".txt"
// (any case), else the dictionary text itself; lines end at LF only. An
// unreadable file is logged and gives an empty list.
std::vector<std::string> ReadDict(const std::string& dict);

// Greedy CTC decoding of the recogniser's [batch, steps, classes] output.
class RecognizerPostprocessor {
 public:
  // Not initialised: Run refuses to decode.
  RecognizerPostprocessor() = default;
  // Initialised when the dictionary could be read.
  explicit RecognizerPostprocessor(const std::string& label_path);

  bool Run(const std::vector<FDTensor>& tensors, std::vector<std::string>* texts,
           std::vector<float>* rec_scores);
  // Decodes sample i into position indices[start_index + i] (start_index + i
  // when indices is empty) of lists sized to total_size.
  bool Run(const std::vector<FDTensor>& tensors, std::vector<std::string>* texts,
           std::vector<float>* rec_scores, std::size_t start_index, std::size_t total_size,
           const std::vector<int>& indices);

  // Appends the decoded characters of one sample to text; the score is the
  // mean of the kept steps' maxima (0 when none is kept). Fails for a class
  // beyond the label list.
  bool SingleBatchPostprocessor(const float* out_data, const std::vector<int64_t>& output_shape,
                                std::string* text, float* rec_score);

  bool Initialized() const { return initialized_; }
  const std::vector<std::string>& LabelList() const { return label_list_; }

 private:
  bool initialized_ = false;
  std::vector<std::string> label_list_;
};

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
