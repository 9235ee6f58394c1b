/*
 * Checks that a batch fits its place in the result lists before it is written, stopping at the
 * first failure.
 */
#include "pipeline/output_window.h"

#include "kit/fd_logger.h"

namespace nuvesk::ocr::fastdeploy::vision::ocr {

bool OutputWindowFits(int64_t batch, std::size_t start_index, std::size_t total_size) {
  if (batch <= 0) {
    FDERROR << "The infer outputTensor.shape[0] <=0, wrong infer result.";
    return false;
  }
  if (total_size == 0) {
    FDERROR << "start_index or total_size error. Correct is: 0 <= start_index < total_size";
    return false;
  }
  // The batch is positive by now, so the cast keeps its value. Start 6 with batch 2 just fills 8
  // entries.
  if (start_index + static_cast<std::size_t>(batch) > total_size) {
    FDERROR << "start_index or total_size error. Correct is: start_index + batch(outputTensor.shape[0]) <= "
               "total_size";
    return false;
  }
  return true;
}

}  // namespace nuvesk::ocr::fastdeploy::vision::ocr
