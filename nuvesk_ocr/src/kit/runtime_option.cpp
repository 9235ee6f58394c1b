/*
 * Stores the model bytes and TensorRT shapes in the option's own fields; nothing is loaded or
 * checked here.
 */
#include "kit/runtime_option.h"

namespace nuvesk::ocr::fastdeploy {

void RuntimeOption::SetModelBuffer(const std::string& model_buffer,
                                   const std::string& params_buffer, ModelFormat format) {
  model_file = model_buffer;
  params_file = params_buffer;
  model_format = format;
  model_from_memory_ = true;
}

void RuntimeOption::SetTrtInputShape(const std::string& input_name,
                                     const std::vector<int32_t>& min_shape,
                                     const std::vector<int32_t>& opt_shape,
                                     const std::vector<int32_t>& max_shape) {
  trt_min_shape[input_name] = min_shape;
  // An empty optimum or maximum falls back to the minimum, so {1, 3, 48, 320} given alone fills
  // all three maps. A second call for the same name overwrites its entries.
  trt_opt_shape[input_name] = opt_shape.empty() ? min_shape : opt_shape;
  trt_max_shape[input_name] = max_shape.empty() ? min_shape : max_shape;
}

}  // namespace nuvesk::ocr::fastdeploy
