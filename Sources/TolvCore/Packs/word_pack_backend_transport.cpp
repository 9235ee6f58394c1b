/*
 * Answers the word-pack transport's calls by turning the client's callback-style request into a
 * blocking one. list and fetch both go through get and pass its error on unchanged, then turn the
 * raw reply into word-pack types.
 */
#include "TolvCore/Packs/word_pack_backend_transport.h"

#include <charconv>
#include <future>

namespace tolv::core {

// Waits for the callback, which writes into a promise on this stack frame. The callback has to run
// exactly once and must not need the waiting thread, or the call never returns.
Result<BackendClient::RawResponse, AiError> WordPackBackendTransport::get(
    std::string_view path, const std::optional<std::string>& etag, bool download) {
  std::promise<Result<BackendClient::RawResponse, AiError>> reply;
  auto arrived = reply.get_future();
  client_->getPublic(path, etag, download, [&reply](Result<BackendClient::RawResponse, AiError> result) {
    reply.set_value(std::move(result));
  });
  return arrived.get();
}

Result<std::vector<WordPackMeta>, AiError> WordPackBackendTransport::list(Language language) {
  TOLV_TRY_ASSIGN(response,
                  get("/api/v1/wordpacks?lang=" + std::string(languageCode(language)), std::nullopt, false));
  auto decoded = WordPackMeta::decodeList(response.data);
  if (!decoded) return AiError::parse();
  std::vector<WordPackMeta> items;
  items.reserve(decoded->items.size());
  for (auto& item : decoded->items) {
    if (WordPackMeta::isValidID(item.id)) items.push_back(std::move(item));
  }
  return items;
}

Result<WordPackFetchResult, AiError> WordPackBackendTransport::fetch(std::string_view path,
                                                                     const std::optional<std::string>& etag) {
  TOLV_TRY_ASSIGN(response, get(path, etag, true));
  WordPackFetchResult result;
  // A 304 leaves data unset, which differs from a body that arrived empty.
  if (response.statusCode != 304) result.data = std::move(response.data);
  result.etag = response.header("ETag");
  result.sha256 = response.header("X-Sha256");
  if (const auto version = response.header("X-Version")) result.version = versionHeader(*version);
  return result;
}

std::optional<std::int64_t> WordPackBackendTransport::versionHeader(std::string_view value) {
  std::string number;
  // from_chars takes a minus sign but no plus, so the sign is split off and only a minus is put
  // back: "+12" gives 12 and "-3" gives -3. A second sign, as in "--5", fails the digit check.
  if (value.starts_with('+') || value.starts_with('-')) {
    if (value.front() == '-') number = "-";
    value.remove_prefix(1);
  }
  if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  number += value;
  std::int64_t parsed = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return parsed;
}

}  // namespace tolv::core
