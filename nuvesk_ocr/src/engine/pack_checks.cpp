/*
 * Refuses a model pack in two stages. CheckPackDigests compares the raw entries with their
 * recorded MD5 values and needs no loaded model, while CheckModels asks the runtimes of a loaded
 * instance for their tensor shapes. Both stop at the first mismatch and return it as the error
 * text.
 */
#include "engine/pack_checks.h"

#include <openssl/evp.h>

#include <cctype>
#include <string>

#include "engine/nuvesk_data_base.h"

namespace nuvesk::ocr {
namespace {

// Ignores letter case, so "3F" equals "3f". The casts matter because std::tolower is undefined for
// negative char values.
bool SameHex(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

common::Result<void> CheckInputRank(fastdeploy::FastDeployModel& model, const char* name) {
  // A model without a runtime reports 0 inputs and fails here too; the shape is asked for only
  // once the count is 1.
  if (model.NumInputsOfRuntime() != 1 || model.InputInfoOfRuntime(0).shape.size() != 4) {
    return common::fail(std::string("the ") + name + " model does not take one image input");
  }
  return {};
}

}  // namespace

std::string Md5Hex(std::span<const std::uint8_t> bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // On failure the text is empty, which matches no digest in CheckPackDigests, since that skips
  // empty ones.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble first: 0x3F becomes "3f".
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

common::Result<void> CheckPackDigests(const nuvesk_arsenal::c_in_pack_file& pack) {
  for (const char* name : {"params", "det_onnx", "cls_onnx", "rec_onnx", "ocr_keys"}) {
    const auto digest = pack.digest(name);
    const auto body = pack.entry(name);
    // Compared only when the pack has both a non-empty digest and the entry itself.
    if (!digest || digest->empty() || !body) continue;
    if (!SameHex(Md5Hex(*body), *digest)) {
      return common::fail(std::string("model pack entry ") + name + " does not match its digest");
    }
  }
  return {};
}

common::Result<void> CheckModels(const NuveskOcrInstance& instance) {
  // Detector and recognizer must be set; only the classifier may be null.
  if (common::Result<void> det = CheckInputRank(*instance.detector, "detector"); !det) return det;
  if (instance.classifier != nullptr) {
    if (common::Result<void> cls = CheckInputRank(*instance.classifier, "classifier"); !cls) return cls;
  }
  fastdeploy::vision::ocr::Recognizer& recognizer = *instance.recognizer;
  if (common::Result<void> rec = CheckInputRank(recognizer, "recognizer"); !rec) return rec;
  if (recognizer.NumOutputsOfRuntime() != 1) return common::fail("the recognizer model has no single output");
  const std::vector<int64_t> output = recognizer.OutputInfoOfRuntime(0).shape;
  if (output.size() != 3) return common::fail("the recognizer model does not give classes per step");
  // Index 2 of the output shape is the class count: 97 there needs exactly 97 labels.
  const std::size_t labels = recognizer.GetPostprocessor().LabelList().size();
  // A dynamic class count (-1) is checked by the reading itself.
  if (output[2] > 0 && static_cast<std::size_t>(output[2]) != labels) {
    return common::fail("the recognizer has " + std::to_string(output[2]) + " classes for " +
                        std::to_string(labels) + " labels");
  }
  return {};
}

}  // namespace nuvesk::ocr
