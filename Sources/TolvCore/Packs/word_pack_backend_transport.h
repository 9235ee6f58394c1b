#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Packs/word_pack_transport.h"
#include "TolvCore/Backend/backend_client.h"

namespace tolv::core {

// The word-pack transport over the service client's public (unauthenticated)
// GET: the list "/api/v1/wordpacks?lang=<code>" as an ordinary request, pack
// and hotword bodies as downloads.
class WordPackBackendTransport final : public WordPackTransport {
 public:
  explicit WordPackBackendTransport(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {}

  const std::shared_ptr<BackendClient>& client() const { return client_; }

  // Items whose id cannot name a pack file and overlay are left out (see
  // WordPackMeta::isValidID); an unreadable reply fails with the parse error.
  Result<std::vector<WordPackMeta>, AiError> list(Language language) override;
  // 304 gives no data, any other success status the body (possibly empty).
  // Missing or malformed headers only leave their values out.
  Result<WordPackFetchResult, AiError> fetch(std::string_view path,
                                             const std::optional<std::string>& etag) override;

  // "X-Version": an optional sign and ASCII digits, nothing else, in range.
  static std::optional<std::int64_t> versionHeader(std::string_view value);

 private:
  Result<BackendClient::RawResponse, AiError> get(std::string_view path,
                                                  const std::optional<std::string>& etag, bool download);

  std::shared_ptr<BackendClient> client_;
};

}  // namespace tolv::core
