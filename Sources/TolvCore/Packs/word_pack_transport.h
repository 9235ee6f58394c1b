#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Packs/word_pack_meta.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// What a pack or hotword download brought back.
struct WordPackFetchResult {
  std::optional<std::string> data;      // the body; none when the service answered 304
  std::optional<std::string> etag;      // "ETag"
  std::optional<std::string> sha256;    // "X-Sha256", hex in any case
  std::optional<std::int64_t> version;  // "X-Version" as a whole decimal number

  bool operator==(const WordPackFetchResult&) const = default;
};

// The word-pack manager's only way to the service. Both calls block until the
// reply is in and are made from background work, never from the main thread.
class WordPackTransport {
 public:
  virtual ~WordPackTransport() = default;

  // The packs the service offers for `language`, in the reply's order.
  virtual Result<std::vector<WordPackMeta>, AiError> list(Language language) = 0;
  // GET of `path` below the service's base address, sending `etag` as
  // "If-None-Match" when it is given and not empty.
  virtual Result<WordPackFetchResult, AiError> fetch(std::string_view path,
                                                     const std::optional<std::string>& etag) = 0;
};

}  // namespace tolv::core
