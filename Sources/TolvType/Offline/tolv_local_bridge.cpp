#include "TolvType/Offline/tolv_local_bridge.h"

#include <array>
#include <climits>
#include <utility>

#include "TolvCore/Base/utf8_validation.h"
#include "nuvesk_ocr.h"

namespace tolv::app {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 14> kCodeTexts{{
    {0, "成功"},
    {12001, "参数无效"},
    {12003, "资源路径未设置"},
    {12007, "未找到资源文件"},
    {12008, "资源文件不匹配"},
    {12009, "资源文件被破坏"},
    {12028, "语种无效"},
    {12042, "处理异常"},
    {12045, "输入文本无效"},
    {14003, "还有未回收的会话"},
    {14004, "还有后续结果"},
    {14005, "没有结果"},
    {90001, "内部错误"},
    {TolvLocalBridge::kNotCompiled, "本次构建未编入离线 SDK"},
}};

constexpr char kPutOnce[] = "input_mode=once";

}  // namespace

extern "C" void TolvOcrCallback(void* userData, const char* text) {
  if (userData == nullptr || text == nullptr) return;
  const std::string_view line(text);
  if (!core::isValidUtf8(line)) return;
  static_cast<std::vector<std::string>*>(userData)->emplace_back(line);
}

bool TolvLocalBridge::isCompiledWithSdk() { return true; }

std::string TolvLocalBridge::sdkVersions() {
  std::array<char, 128> buffer{};
  NuveskOCRVersion(buffer.data(), static_cast<int>(buffer.size()));
  buffer.back() = '\0';
  return std::string("ocr ") + buffer.data();
}

int TolvLocalBridge::ocrBegin(const std::string& params, void** session) {
  void* begun = nullptr;
  const int code = NuveskOCRSessionBegin(params.c_str(), &begun);
  if (session != nullptr) *session = begun;
  return code;
}

int TolvLocalBridge::ocrPut(void* session, std::string_view image, std::vector<std::string>* fragments) {
  // The library counts bytes in an int: a larger image is refused as the
  // library refuses a bad size, not cut short.
  if (image.size() > static_cast<std::size_t>(INT_MAX)) {
    if (fragments != nullptr) fragments->clear();
    return NUVESK_OCR_INVALID_ARGUMENT;
  }
  std::vector<std::string> received;
  const int code = NuveskOCRPut(session, kPutOnce, image.data(), static_cast<int>(image.size()),
                                &TolvOcrCallback, &received);
  if (fragments != nullptr) *fragments = std::move(received);
  return code;
}

int TolvLocalBridge::ocrEnd(void* session) { return NuveskOCRSessionEnd(session); }

std::string TolvLocalBridge::describeNuveskCode(int code) {
  for (const auto& [known, text] : kCodeTexts) {
    if (known == code) return std::string(text);
  }
  return "未知错误码 " + std::to_string(code);
}

}  // namespace tolv::app
