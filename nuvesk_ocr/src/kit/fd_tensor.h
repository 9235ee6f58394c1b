#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/fd_type.h"

namespace nuvesk::ocr::fastdeploy {

// A named n-dimensional array on the CPU. It either owns its buffer, which
// is kept across Resize calls so that reused tensors allocate only when they
// grow, or refers to memory held elsewhere (SetExternalData) without copying.
class FDTensor {
 public:
  FDTensor() = default;
  explicit FDTensor(std::string tensor_name) : name(std::move(tensor_name)) {}

  // Owned storage of this shape and type; the contents are unspecified.
  void Resize(const std::vector<int64_t>& new_shape, FDDataType data_type,
              const std::string& tensor_name = "", Device new_device = Device::CPU);
  // Refers to `data` (this shape and type) without copying. `owner`, when
  // given, keeps the memory alive as long as this tensor refers to it.
  void SetExternalData(const std::vector<int64_t>& new_shape, FDDataType data_type, void* data,
                       Device new_device = Device::CPU, std::shared_ptr<void> owner = nullptr);
  // Makes this tensor refer to `other`'s data, shape and type (no copy).
  void ShareFrom(FDTensor& other);

  void* MutableData();
  const void* Data() const;
  void* Data();
  bool IsShared() const { return external_data_ != nullptr; }
  int64_t Numel() const;
  std::size_t Nbytes() const { return static_cast<std::size_t>(Numel()) * FDDataTypeSize(dtype); }
  void FreeFn();

  std::string name;
  std::vector<int64_t> shape;
  FDDataType dtype = FDDataType::FP32;
  Device device = Device::CPU;

 private:
  std::vector<std::uint8_t> buffer_;
  void* external_data_ = nullptr;
  std::shared_ptr<void> external_owner_;
};

}  // namespace nuvesk::ocr::fastdeploy
