#pragma once

#include <cstddef>
#include <cstdint>

namespace nuvesk::ocr::fastdeploy::vision::ocr {

// Whether a model output of `batch` samples (its dimension 0) can be written
// at start_index of result lists of total_size entries; logs the kit's line
// for the first check that fails.
bool OutputWindowFits(int64_t batch, std::size_t start_index, std::size_t total_size);

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
