/*
 * Switches a tensor between its own buffer and memory held elsewhere. external_data_ decides which
 * one Data returns: Resize clears it, while SetExternalData sets it and leaves buffer_ allocated
 * for a later Resize.
 */
#include "kit/fd_tensor.h"

#include <stdexcept>

namespace nuvesk::ocr::fastdeploy {

void FDTensor::Resize(const std::vector<int64_t>& new_shape, FDDataType data_type,
                      const std::string& tensor_name, Device new_device) {
  // Checked before any member changes, so a throw leaves the tensor as it was.
  for (int64_t dim : new_shape) {
    if (dim < 0) throw std::invalid_argument("FDTensor::Resize: negative dimension");
  }
  if (!tensor_name.empty()) name = tensor_name;
  shape = new_shape;
  dtype = data_type;
  device = new_device;
  external_data_ = nullptr;
  external_owner_.reset();
  // Nbytes reads the shape and dtype just set: {2, 3} of FP32 is 24 bytes.
  buffer_.resize(Nbytes());
}

void FDTensor::SetExternalData(const std::vector<int64_t>& new_shape, FDDataType data_type,
                               void* data, Device new_device, std::shared_ptr<void> owner) {
  shape = new_shape;
  dtype = data_type;
  device = new_device;
  external_data_ = data;
  external_owner_ = std::move(owner);
}

void FDTensor::ShareFrom(FDTensor& other) {
  if (&other == this) return;
  // When other owns its buffer there is no owner to share, so other must outlive this use and not
  // reallocate.
  SetExternalData(other.shape, other.dtype, other.Data(), other.device, other.external_owner_);
}

void* FDTensor::MutableData() { return Data(); }

void* FDTensor::Data() { return external_data_ != nullptr ? external_data_ : buffer_.data(); }

const void* FDTensor::Data() const {
  return external_data_ != nullptr ? external_data_ : buffer_.data();
}

int64_t FDTensor::Numel() const {
  // An empty shape counts as one element, a zero dimension as none.
  int64_t count = 1;
  for (int64_t dim : shape) count *= dim;
  return count;
}

void FDTensor::FreeFn() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  external_data_ = nullptr;
  external_owner_.reset();
  shape.clear();
}

}  // namespace nuvesk::ocr::fastdeploy
