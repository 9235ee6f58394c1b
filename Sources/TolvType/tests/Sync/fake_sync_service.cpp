/*
 * Plays the sync service in memory for tests: it answers HTTP requests from its own maps and
 * lists, and pushes a notice over the open web sockets after each stored change. A request first
 * goes to the test's `override`, then to answer(), which picks a handler by method and path.
 * Phrases and lexicons carry growing revisions, clips carry growing ids, and a client uses these
 * numbers to ask for what it has not seen.
 */
#include "TolvType/tests/Sync/fake_sync_service.h"

#include <QUrlQuery>
#include <QWebSocket>

#include "TolvCore/Backup/backup_codec.h"

namespace tolv::app::testing {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kLexiconPath = "/api/v1/sync/lexicon/";

// The value of a query item of a request target, or 0.
std::int64_t queryNumber(const std::string& target, const char* name) {
  // The scheme and host are only there to make a complete URL. A missing or non-numeric item
  // becomes 0.
  const QUrl url(QString::fromStdString("http://service" + target));
  return QUrlQuery(url).queryItemValue(QString::fromLatin1(name)).toLongLong();
}

// "GET /path?query HTTP/1.1" → "/path?query".
std::string targetOf(const std::string& requestLine) {
  // Cuts between the first and the last space: in "GET /a HTTP/1.1" the target starts at 4, the
  // last space is at 6, and two characters remain.
  const auto start = requestLine.find(' ') + 1;
  return requestLine.substr(start, requestLine.rfind(' ') - start);
}

}  // namespace

FakeSyncService::FakeSyncService() {
  // The lambda captures `this`, so the object must stay at its address while `http` can call it.
  http.reply = [this](const Request& request) {
    if (override) {
      // An override that returns nothing lets the normal answer through. It runs before the token
      // check, so it can replace that reply as well.
      if (auto reply = override(request)) return *reply;
    }
    return answer(request);
  };
}

std::vector<FakeSyncService::Request> FakeSyncService::requests(const std::string& prefix) const {
  std::vector<Request> matching;
  for (const auto& request : http.requests) {
    // The prefix is matched against the whole request line, so it begins with the method, as in
    // "PUT /api/v2/phrases".
    if (request.requestLine.starts_with(prefix)) matching.push_back(request);
  }
  return matching;
}

void FakeSyncService::notify(const Json& notice) {
  const QString text = QString::fromStdString(notice.dump());
  for (const auto& connection : sockets) {
    // The sender of a change gets the notice too; origin_device lets it recognise its own.
    if (!connection->disconnected) connection->socket->sendTextMessage(text);
  }
}

void FakeSyncService::registerDevice(const std::string& token, const std::string& deviceID) {
  devicesByToken_[token] = deviceID;
}

std::string FakeSyncService::deviceOf(const Request& request) const {
  const auto authorization = request.headers.find("authorization");
  if (authorization == request.headers.end()) return {};
  // Skips the seven characters of "Bearer " and looks up the rest. An unregistered token gives an
  // empty device id, not an error.
  const auto device = devicesByToken_.find(authorization->second.substr(std::string("Bearer ").size()));
  return device != devicesByToken_.end() ? device->second : std::string();
}

FakeSyncService::Reply FakeSyncService::answer(const Request& request) {
  const std::string target = targetOf(request.requestLine);
  // Only the presence of the header is checked, so an unregistered token is served as well.
  if (request.headers.find("authorization") == request.headers.end())
    return {401, R"({"message":"no token"})"};
  if (request.requestLine.starts_with("GET /api/v1/sync/health")) return {200, health.dump()};
  if (request.requestLine.starts_with("PUT /api/v2/phrases")) return putPhrases(request);
  if (request.requestLine.starts_with("GET /api/v2/phrases")) return getPhrases(target);
  if (request.requestLine.starts_with("POST /api/v1/clip")) return postClip(request);
  if (request.requestLine.starts_with("GET /api/v1/clip")) return getClips(target);
  // The space at the end requires the path to stop there, with no query after it.
  if (request.requestLine.starts_with("GET /api/v1/devices ")) return {200, devices.dump()};
  // The rest of the target is the lexicon's key. Methods other than GET and PUT fall through to
  // the 404.
  if (target.starts_with(kLexiconPath)) {
    const std::string code = target.substr(kLexiconPath.size());
    if (request.requestLine.starts_with("GET ")) return getLexicon(code);
    if (request.requestLine.starts_with("PUT ")) return putLexicon(code, request);
  }
  return {404, R"({"message":"not found"})"};
}

FakeSyncService::Reply FakeSyncService::putPhrases(const Request& request) {
  // With exceptions switched off, broken JSON gives a discarded value, which is not an object and
  // so ends in the 400.
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object() || !body.contains("items") || !body["items"].is_array()) return {400, "{}"};
  for (Json item : body["items"]) {
    // Each item gets a revision of its own: with phraseRev at 4, two items become 5 and 6, and the
    // reply and the single notice carry 6. An item with a known id replaces the old one, and one
    // marked deleted stays stored, so other devices can learn of the deletion.
    item["rev"] = ++phraseRev;
    if (!item.contains("deleted")) item["deleted"] = false;
    phrases[item["id"].get<std::string>()] = item;
  }
  notify({{"type", "phrases"}, {"rev", phraseRev}, {"origin_device", deviceOf(request)}});
  return {200, Json{{"rev", phraseRev}}.dump()};
}

FakeSyncService::Reply FakeSyncService::getPhrases(const std::string& target) const {
  const std::int64_t since = queryNumber(target, "since_rev");
  Json items = Json::array();
  for (const auto& [id, item] : phrases) {
    // The bound is exclusive: since_rev 5 gives 6 and later. The reply's rev is the overall one,
    // even when no item matches.
    if (item["rev"].get<std::int64_t>() > since) items.push_back(item);
  }
  return {200, Json{{"rev", phraseRev}, {"items", items}}.dump()};
}

FakeSyncService::Reply FakeSyncService::postClip(const Request& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_object()) return {400, "{}"};
  // Ids follow from the list's length, 1 for the first clip and 2 for the next, which works
  // because clips are only appended here.
  const auto id = static_cast<std::int64_t>(clips.size()) + 1;
  const std::string device = deviceOf(request);
  clips.push_back({{"id", id},
                   {"device_id", device},
                   {"content", body.value("content", "")},
                   {"created_at", "2026-12-17T10:00:00Z"}});
  notify({{"type", "clip"}, {"rev", id}, {"origin_device", device}});
  return {200, "{}"};
}

FakeSyncService::Reply FakeSyncService::getClips(const std::string& target) const {
  const std::int64_t after = queryNumber(target, "after_id");
  const std::int64_t limit = queryNumber(target, "limit");
  Json items = Json::array();
  for (const auto& clip : clips) {
    // With ids 1, 2 and 3, after_id 1 and limit 1 give just clip 2. A missing limit reads as 0 and
    // gives an empty list.
    if (clip["id"].get<std::int64_t>() > after && static_cast<std::int64_t>(items.size()) < limit) {
      items.push_back(clip);
    }
  }
  return {200, Json{{"items", items}}.dump()};
}

FakeSyncService::Reply FakeSyncService::getLexicon(const std::string& code) const {
  const auto copy = lexicons.find(code);
  if (copy == lexicons.end()) return {404, R"({"message":"no copy"})"};
  // The hash is computed from the stored body at each request, so header and body agree.
  return {200,
          copy->second.body,
          {{"X-Rev", std::to_string(copy->second.rev)},
           {"X-Sha256", core::BackupCodec::sha256Hex(copy->second.body)},
           {"Content-Type", "application/octet-stream"}}};
}

// Stores the copy only under the revision the device saw, as the service
// does: anything else is a conflict.
FakeSyncService::Reply FakeSyncService::putLexicon(const std::string& code, const Request& request) {
  const auto seen = request.headers.find("if-match-rev");
  const auto sha = request.headers.find("x-sha256");
  if (seen == request.headers.end() || sha == request.headers.end()) return {400, "{}"};
  // The body is checked against its hash before the revision, so a damaged upload is a 400 even
  // when the revision is stale too.
  if (sha->second != core::BackupCodec::sha256Hex(request.body)) return {400, "{}"};
  const auto copy = lexicons.find(code);
  // No copy counts as revision 0, so a first upload has to send 0.
  const std::int64_t current = copy != lexicons.end() ? copy->second.rev : 0;
  // Compared as text, so the header must be the plain decimal number.
  if (seen->second != std::to_string(current)) return {409, R"({"message":"rev moved"})"};
  // One counter serves all codes: if it stands at 4 and another code is stored as 5, the next
  // upload of this one becomes 6. Revisions of one code grow but may skip numbers.
  lexicons[code] = {++lexiconRev, request.body};
  notify({{"type", "lexicon"}, {"lang", code}, {"rev", lexiconRev}, {"origin_device", deviceOf(request)}});
  return {200, Json{{"rev", lexiconRev}}.dump()};
}

}  // namespace tolv::app::testing
