#include "kit/own_operators.h"

#include <onnxruntime_lite_custom_op.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "kit/byte_lookup.h"

namespace nuvesk::ocr::fastdeploy {
namespace {

Ort::Status LookUp(const Ort::Custom::Tensor<std::uint8_t>& x, const Ort::Custom::Tensor<std::uint8_t>& table,
                   Ort::Custom::Tensor<std::uint8_t>& y) {
  if (table.NumberOfElement() != 256) {
    return Ort::Status("LookUp needs a table of 256 bytes", ORT_INVALID_ARGUMENT);
  }
  ByteTable bytes;
  std::copy_n(table.Data(), bytes.size(), bytes.begin());
  const auto count = static_cast<std::size_t>(x.NumberOfElement());
  std::uint8_t* out = y.Allocate(x.Shape());
  LookUpBytes(std::span(x.Data(), count), std::span(out, count), bytes);
  return Ort::Status(nullptr);
}

}  // namespace

void AddOwnOperators(Ort::SessionOptions& options) {
  // ONNX Runtime keeps pointers to the domain and its operators for as long
  // as a session made with them lives, which may be until the process ends:
  // they are never freed, so that no order of destruction can matter.
  static Ort::CustomOpDomain* const domain = [] {
    auto* made = new Ort::CustomOpDomain(kOwnOperatorDomain);
    made->Add(Ort::Custom::CreateLiteCustomOp("LookUp", "CPUExecutionProvider", LookUp));
    return made;
  }();
  options.Add(*domain);
}

}  // namespace nuvesk::ocr::fastdeploy
