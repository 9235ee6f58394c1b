#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <QUuid>

#include <ime_core.h>

#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_composition.h"
#include "TolvCore/Engine/chinese_query_failure.h"
#include "TolvCore/Engine/engine_json.h"

namespace tolv::core {

// The engine library refused to open, derive, compose with or attach Chinese
// input assets; `detail` is its message, or ours when it gave none.
struct ChineseInputLoadFailure {
  std::string detail;

  friend bool operator==(const ChineseInputLoadFailure&, const ChineseInputLoadFailure&) = default;
};

// How the core reaches the engine library's Chinese input assets: the
// library's own functions, or a stand-in in tests. Whoever makes assets names
// the functions; they must outlive the assets.
struct ChineseInputFunctions {
  ImeChineseInput* (*open)(const char* lexiconPath, const char* assetPath, const std::uint8_t* installedSha256);
  ImeChineseInput* (*fromEngine)(const ImeEngine* engine);
  // A new text released with releaseText, or null with the reason in lastError.
  char* (*compose)(const ImeChineseInput* input, const char* keys, std::uint32_t layout, std::uint32_t fuzzyMask,
                   std::uint32_t editEnabled);
  // 1 on success.
  int (*attach)(const ImeChineseInput* input, ImeEngine* engine);
  // Releases the handle in the slot and empties the slot; an empty slot is left alone.
  void (*release)(ImeChineseInput** slot);
  void (*releaseText)(char* text);
  // The calling thread's last engine error, or null.
  const char* (*lastError)();

  // The engine library's functions.
  static const ChineseInputFunctions& engine();
};

// The Chinese pack's small input assets, from which preedit is composed while
// the full Chinese engine is still loading, and which that engine then takes
// over so that both segment keys alike. Opened from the pack's asset file, or
// derived from an open engine when the file cannot be used. Shared by the
// registry, the engine handle and the input session; any thread may use it,
// and every use of the engine handle inside is serialised.
class ChineseInputAssets {
  struct Passkey {};

 public:
  // Which assets these are; fixed at construction.
  struct Identity {
    QUuid generation;  // new for every set made, even from the same files
    std::uint64_t directoryIdentity = 0;
    std::string installedSHA256;  // lower-case hex; empty when derived from an engine
    std::optional<std::string> archiveSHA256;

    friend bool operator==(const Identity&, const Identity&) = default;
  };

  // Open and attach fail with invalidNativeResult or unavailable, or with the
  // library's refusal.
  using Failure = std::variant<ChineseQueryFailure, ChineseInputLoadFailure>;
  // Compose adds the reader's refusal of the composition text; a composition
  // that does not fit its keys is the check's invalidNativeResult.
  using ComposeFailure = std::variant<ChineseQueryFailure, ChineseInputLoadFailure, EngineJson::ParseError>;

  // The file names inside the Chinese pack folder.
  static constexpr std::string_view kLexiconFile = "zh.imlx";
  static constexpr std::string_view kAssetFile = "zh_input_preview.bin";

  // Opens the asset file of `packDirectory`, which must still have the digest
  // `installedSHA256` (64 lower-case hex digits) it was installed with, and
  // must belong to the lexicon beside it. A digest of another form or a
  // folder path with a NUL is invalidNativeResult, before the files are read.
  static Result<std::shared_ptr<ChineseInputAssets>, Failure> open(
      const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity, std::string installedSHA256,
      std::optional<std::string> archiveSHA256,
      const ChineseInputFunctions& functions = ChineseInputFunctions::engine());

  // The assets an open Chinese engine composes with.
  static Result<std::shared_ptr<ChineseInputAssets>, ChineseInputLoadFailure> fromEngine(
      const ImeEngine* engine, std::uint64_t directoryIdentity,
      const ChineseInputFunctions& functions = ChineseInputFunctions::engine());

  ChineseInputAssets(Passkey, ImeChineseInput* handle, Identity identity, const ChineseInputFunctions& functions);
  ChineseInputAssets(const ChineseInputAssets&) = delete;
  ChineseInputAssets& operator=(const ChineseInputAssets&) = delete;
  ~ChineseInputAssets();

  const Identity& identity() const { return identity_; }
  // False once closed.
  bool isAvailable() const;

  // The preedit of `keys` on `layout` (0 full keyboard, 1 T9 digits, 2
  // dual-letter keys) with the fuzzy pairs of `fuzzyMask`, admitting typo
  // edits when `editEnabled`, checked against the keys. Arguments are checked
  // before anything else: a layout outside 0-2 or keys with a NUL are
  // invalidNativeResult even when closed. Closed assets are unavailable. A
  // failure leaves the assets usable.
  Result<ChineseComposition, ComposeFailure> compose(std::string_view keys, std::int64_t layout,
                                                      std::int32_t fuzzyMask, bool editEnabled) const;

  // Makes the full engine of the same pack compose with these assets. The
  // engine keeps its own reference, so it stays attached after close.
  Result<void, Failure> attach(ImeEngine* engine);

  // Frees the engine handle, waiting for a composition in progress; later
  // calls do nothing. Nothing reopens the assets.
  void close();

 private:
  const Identity identity_;
  const ChineseInputFunctions& functions_;
  // Guards handle_; const queries lock it too.
  mutable std::mutex lock_;
  ImeChineseInput* handle_;
};

}  // namespace tolv::core
