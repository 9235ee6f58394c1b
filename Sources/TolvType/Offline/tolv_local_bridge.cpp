#include "TolvType/Offline/tolv_local_bridge.h"

#include <dlfcn.h>

#include <array>
#include <climits>
#include <utility>

#include "TolvCore/Base/utf8_validation.h"
#include "nuvesk_ocr.h"

namespace tolv::app {
namespace {

constexpr std::array<std::pair<int, std::string_view>, 15> kCodeTexts{{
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
    {TolvLocalBridge::kNotLoaded, "离线 OCR 库无法载入"},
}};

constexpr char kPutOnce[] = "input_mode=once";

// The library's entry points. It is loaded on the first call that needs it,
// not with the program: it and its inference runtime are tens of megabytes
// that an input service which never recognises text should not map.
struct Library {
  decltype(&NuveskOCRVersion) version = nullptr;
  decltype(&NuveskOCRSessionBegin) sessionBegin = nullptr;
  decltype(&NuveskOCRSessionEnd) sessionEnd = nullptr;
  decltype(&NuveskOCRPut) put = nullptr;

  bool loaded() const { return version && sessionBegin && sessionEnd && put; }
};

template <class Function>
void find(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(handle, name));
}

// Found through the program's run path, beside it in the bundle or the
// package's library folder. Never unloaded. Empty when it cannot be loaded.
const Library& library() {
  static const Library loaded = [] {
    Library found;
    void* handle = dlopen("libnuvesk_ocr.so.1", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return found;
    find(handle, "NuveskOCRVersion", found.version);
    find(handle, "NuveskOCRSessionBegin", found.sessionBegin);
    find(handle, "NuveskOCRSessionEnd", found.sessionEnd);
    find(handle, "NuveskOCRPut", found.put);
    return found;
  }();
  return loaded;
}

}  // namespace

extern "C" void TolvOcrCallback(void* userData, const char* text) {
  if (userData == nullptr || text == nullptr) return;
  const std::string_view line(text);
  if (!core::isValidUtf8(line)) return;
  static_cast<std::vector<std::string>*>(userData)->emplace_back(line);
}

bool TolvLocalBridge::isCompiledWithSdk() { return true; }

std::string TolvLocalBridge::sdkVersions() {
  if (!library().loaded()) return "ocr " + describeNuveskCode(kNotLoaded);
  std::array<char, 128> buffer{};
  library().version(buffer.data(), static_cast<int>(buffer.size()));
  buffer.back() = '\0';
  return std::string("ocr ") + buffer.data();
}

int TolvLocalBridge::ocrBegin(const std::string& params, void** session) {
  if (session != nullptr) *session = nullptr;
  if (!library().loaded()) return kNotLoaded;
  void* begun = nullptr;
  const int code = library().sessionBegin(params.c_str(), &begun);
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
  // A session exists only where the library was loaded.
  if (!library().loaded()) {
    if (fragments != nullptr) fragments->clear();
    return kNotLoaded;
  }
  std::vector<std::string> received;
  const int code = library().put(session, kPutOnce, image.data(), static_cast<int>(image.size()),
                                 &TolvOcrCallback, &received);
  if (fragments != nullptr) *fragments = std::move(received);
  return code;
}

int TolvLocalBridge::ocrEnd(void* session) {
  if (!library().loaded()) return kNotLoaded;
  return library().sessionEnd(session);
}

std::string TolvLocalBridge::describeNuveskCode(int code) {
  for (const auto& [known, text] : kCodeTexts) {
    if (known == code) return std::string(text);
  }
  return "未知错误码 " + std::to_string(code);
}

}  // namespace tolv::app
