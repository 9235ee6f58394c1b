/*
 * Puts a loaded model behind null and range checks: Init builds a back end and keeps it in
 * backend_, and the later calls test that pointer first. Until an Init succeeds, inference is
 * refused with a log line and the queries answer with zero or empty values. Clones come from
 * running Init again on a copy of the stored option.
 */
#include "kit/runtime.h"

#include "kit/fd_logger.h"
#include "kit/ort_backend_p.h"

namespace nuvesk::ocr::fastdeploy {

Runtime::Runtime() = default;
// Defined here because the header only forward declares OrtBackend, and the unique_ptr needs the
// complete type to destroy it.
Runtime::~Runtime() = default;

bool Runtime::Init(const RuntimeOption& runtime_option) {
  option = runtime_option;
  auto backend = std::make_unique<OrtBackend>();
  if (!backend->Init(option)) return false;
  // Reached only once loading has succeeded, so a failed repeat of Init keeps the earlier back
  // end.
  backend_ = std::move(backend);
  return true;
}

bool Runtime::Infer(std::vector<FDTensor>& inputs, std::vector<FDTensor>* outputs) {
  if (backend_ == nullptr) {
    FDERROR << "The runtime is not initialized.";
    return false;
  }
  if (outputs == nullptr) {
    FDERROR << "No output list given.";
    return false;
  }
  return backend_->Infer(inputs, outputs);
}

int Runtime::NumInputs() const {
  return backend_ == nullptr ? 0 : static_cast<int>(backend_->inputs().size());
}

int Runtime::NumOutputs() const {
  return backend_ == nullptr ? 0 : static_cast<int>(backend_->outputs().size());
}

TensorInfo Runtime::GetInputInfo(int index) const {
  // Without a back end the count is 0, so every index stops here and backend_ is not dereferenced.
  if (index < 0 || index >= NumInputs()) return {};
  return backend_->inputs()[static_cast<std::size_t>(index)];
}

TensorInfo Runtime::GetOutputInfo(int index) const {
  if (index < 0 || index >= NumOutputs()) return {};
  return backend_->outputs()[static_cast<std::size_t>(index)];
}

std::vector<TensorInfo> Runtime::GetInputInfos() const {
  return backend_ == nullptr ? std::vector<TensorInfo>{} : backend_->inputs();
}

std::vector<TensorInfo> Runtime::GetOutputInfos() const {
  return backend_ == nullptr ? std::vector<TensorInfo>{} : backend_->outputs();
}

std::shared_ptr<Runtime> Runtime::Clone() const { return CloneOnThreads(option.cpu_thread_num); }

std::shared_ptr<Runtime> Runtime::CloneOnThreads(int threads) const {
  if (backend_ == nullptr) return nullptr;
  RuntimeOption copy_option = option;
  copy_option.SetCpuThreadNum(threads);
  auto copy = std::make_shared<Runtime>();
  if (!copy->Init(copy_option)) return nullptr;
  return copy;
}

}  // namespace nuvesk::ocr::fastdeploy
