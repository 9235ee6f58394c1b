/*
 * Holds an engine handle for Chinese input assets behind a mutex. Both factories get the handle
 * through the function table and turn a null one into a failure with the library's message.
 * Composing, attaching and closing then take the lock, and the first two refuse once the handle is
 * null.
 */
#include "TolvCore/Engine/chinese_input_assets.h"

#include <array>
#include <utility>

namespace tolv::core {
namespace {

constexpr std::string_view kOpenFailed = "中文输入资产打开失败";
constexpr std::string_view kDeriveFailed = "中文输入资产计算失败";
constexpr std::string_view kComposeFailed = "中文预编辑失败";
constexpr std::string_view kAttachFailed = "中文输入资产与完整引擎不属于同一词包";

constexpr std::int64_t kLastLayout = 2;

const ChineseInputFunctions kEngineFunctions{
    ime_chinese_input_open,         ime_chinese_input_from_engine, ime_chinese_input_compose,
    ime_chinese_input_attach_engine, ime_chinese_input_free,        ime_free_string,
    ime_last_error,
};

// Must be called right after the failed call and on the same thread, since lastError speaks for
// the calling thread's last error. The message is copied into the result; a null or empty one
// gives way to `fallback`.
ChineseInputLoadFailure loadFailure(const ChineseInputFunctions& functions, std::string_view fallback) {
  const char* message = functions.lastError();
  return {message != nullptr && *message != '\0' ? std::string(message) : std::string(fallback)};
}

// The 32 bytes of a digest written as exactly 64 lower-case hex digits; the
// installer records it in that one form, so anything else is not its record.
std::optional<std::array<std::uint8_t, 32>> lowerHexDigest(std::string_view hex) {
  std::array<std::uint8_t, 32> bytes{};
  if (hex.size() != bytes.size() * 2) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (std::size_t index = 0; index < bytes.size(); ++index) {
    const int high = digit(hex[2 * index]);
    const int low = digit(hex[2 * index + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // Two digits make one byte: "a3" is 10 * 16 + 3 = 163.
    bytes[index] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

}  // namespace

const ChineseInputFunctions& ChineseInputFunctions::engine() { return kEngineFunctions; }

Result<std::shared_ptr<ChineseInputAssets>, ChineseInputAssets::Failure> ChineseInputAssets::open(
    const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity, std::string installedSHA256,
    std::optional<std::string> archiveSHA256, const ChineseInputFunctions& functions) {
  const auto digest = lowerHexDigest(installedSHA256);
  if (!digest) return Failure(ChineseQueryFailure::invalidNativeResult);
  if (packDirectory.native().find('\0') != std::string::npos) return Failure(ChineseQueryFailure::invalidNativeResult);

  // Named strings keep the c_str() pointers valid through the open call; a pointer into a
  // temporary would dangle by then.
  const std::string lexicon = (packDirectory / kLexiconFile).native();
  const std::string assets = (packDirectory / kAssetFile).native();
  ImeChineseInput* handle = functions.open(lexicon.c_str(), assets.c_str(), digest->data());
  if (handle == nullptr) return Failure(loadFailure(functions, kOpenFailed));
  return std::make_shared<ChineseInputAssets>(
      Passkey{}, handle,
      Identity{QUuid::createUuid(), directoryIdentity, std::move(installedSHA256), std::move(archiveSHA256)},
      functions);
}

Result<std::shared_ptr<ChineseInputAssets>, ChineseInputLoadFailure> ChineseInputAssets::fromEngine(
    const ImeEngine* engine, std::uint64_t directoryIdentity, const ChineseInputFunctions& functions) {
  ImeChineseInput* handle = functions.fromEngine(engine);
  if (handle == nullptr) return loadFailure(functions, kDeriveFailed);
  return std::make_shared<ChineseInputAssets>(
      Passkey{}, handle, Identity{QUuid::createUuid(), directoryIdentity, {}, std::nullopt}, functions);
}

ChineseInputAssets::ChineseInputAssets(Passkey, ImeChineseInput* handle, Identity identity,
                                       const ChineseInputFunctions& functions)
    : identity_(std::move(identity)), functions_(functions), handle_(handle) {}

ChineseInputAssets::~ChineseInputAssets() { close(); }

bool ChineseInputAssets::isAvailable() const {
  const std::lock_guard guard(lock_);
  return handle_ != nullptr;
}

Result<ChineseComposition, ChineseInputAssets::ComposeFailure> ChineseInputAssets::compose(
    std::string_view keys, std::int64_t layout, std::int32_t fuzzyMask, bool editEnabled) const {
  // The range check also makes the later cast of `layout` to an unsigned 32-bit value lossless.
  if (layout < 0 || layout > kLastLayout || keys.find('\0') != std::string_view::npos)
    return ComposeFailure(ChineseQueryFailure::invalidNativeResult);
  // A string_view need not end in a NUL, so the keys are copied for the C function. With inner
  // NULs refused above, it sees the keys at full length.
  const std::string terminatedKeys(keys);

  // Held through the parse so that a close waits for the text to be freed.
  const std::lock_guard guard(lock_);
  if (handle_ == nullptr) return ComposeFailure(ChineseQueryFailure::unavailable);
  char* text = functions_.compose(handle_, terminatedKeys.c_str(), static_cast<std::uint32_t>(layout),
                                  static_cast<std::uint32_t>(fuzzyMask), editEnabled ? 1 : 0);
  if (text == nullptr) return ComposeFailure(loadFailure(functions_, kComposeFailed));
  // The result is kept in a variable so that the text is released once, after the parser has read
  // it and before either return.
  auto composition = EngineJson::parseComposition(text, keys);
  functions_.releaseText(text);
  if (composition) return std::move(composition).value();
  // Repacks whichever failure the parser holds into the wider ComposeFailure.
  return std::visit([](auto&& failure) { return ComposeFailure(std::move(failure)); }, composition.takeError());
}

Result<void, ChineseInputAssets::Failure> ChineseInputAssets::attach(ImeEngine* engine) {
  const std::lock_guard guard(lock_);
  if (handle_ == nullptr) return Failure(ChineseQueryFailure::unavailable);
  if (functions_.attach(handle_, engine) != 1) return Failure(loadFailure(functions_, kAttachFailed));
  return {};
}

void ChineseInputAssets::close() {
  const std::lock_guard guard(lock_);
  // Release empties the slot through the pointer, so handle_ is null from here on. That null is
  // what isAvailable, compose and attach test, and it makes a repeated close, such as the
  // destructor's after an explicit one, do nothing.
  functions_.release(&handle_);
}

}  // namespace tolv::core
