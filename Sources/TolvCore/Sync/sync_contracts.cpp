/*
 * Interprets the sync service's health replies, device lists and notice messages, and supplies the
 * socket address, the header value and the retry delays. Parsing goes through `member` and
 * `firstString`, which give null for an absent member or a non-object, so malformed input ends in
 * default values and not in exceptions. `intOf` and `boolOf` are the lenient number and flag
 * readers that the clip and phrase parsers share. Nothing here keeps state between calls; only
 * `epoch` depends on something besides its argument, the system clock.
 */
#include "TolvCore/Sync/sync_contracts.h"

#include <QUrl>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Service/websocket_base.h"
#include "TolvCore/Sync/iso8601_time.h"
#include "TolvCore/Sync/json_members_p.h"

namespace tolv::core {
namespace {

using Json = SyncContracts::Json;
using sync_json::firstString;
using sync_json::member;

std::string stringOr(const Json& object, const char* key) { return sync_json::stringOr(object, {key}); }

// A JSON Boolean, or the numbers 1 and 0; anything else is false.
bool strictBool(const Json* value) {
  if (value == nullptr) return false;
  if (value->is_boolean()) return value->get<bool>();
  // 1.0 counts as true as well, but 2 is false here and true in `boolOf`.
  if (value->is_number()) return value->get<double>() == 1.0;
  return false;
}

}  // namespace

// A feature is on only if the service says so: a missing flag, or a reply that is not an object,
// leaves it off. The phrases flag is read from "phrases_v2".
SyncContracts::Health SyncContracts::Health::parse(const Json& reply) {
  Health health;
  health.devices = strictBool(member(reply, "devices"));
  health.clip = strictBool(member(reply, "clip"));
  health.phrases = strictBool(member(reply, "phrases_v2"));
  health.lexicon = strictBool(member(reply, "lexicon"));
  health.ws = strictBool(member(reply, "ws"));
  return health;
}

std::vector<SyncContracts::Device> SyncContracts::Device::parseList(const Json& reply) {
  std::vector<Device> devices;
  // The array is the reply itself, not an "items" member as with clips and phrases.
  if (!reply.is_array()) return devices;
  for (const Json& element : reply) {
    const std::string* id = firstString(element, {"device_id", "deviceId"});
    if (id == nullptr) continue;
    Device device;
    device.deviceID = *id;
    device.platform = stringOr(element, "platform");
    device.name = stringOr(element, "name");
    device.model = stringOr(element, "model");
    const std::string* lastSeen = firstString(element, {"last_seen_at", "lastSeenAt"});
    device.lastSeenAt = lastSeen != nullptr ? *lastSeen : std::string();
    // The two flags are read differently: the number 2 does not make a device current, but it does
    // make it revoked.
    device.current = strictBool(member(element, "current"));
    const Json* revoked = member(element, "revoked");
    device.revoked = revoked != nullptr && boolOf(*revoked);
    devices.push_back(std::move(device));
  }
  return devices;
}

// A message that is no object, has no string "type" or names an unlisted type gives the default
// notice, of kind `unknown` with revision 0.
SyncContracts::Notice SyncContracts::parseNotice(std::string_view text) {
  const Json message = parseBoundedJson(text);
  if (!message.is_object()) return {};
  const Json* type = member(message, "type");
  if (type == nullptr || !type->is_string()) return {};

  Notice notice;
  const Json* rev = member(message, "rev");
  notice.rev = rev != nullptr ? intOf(*rev) : 0;
  notice.originDevice = stringOr(message, "origin_device");
  const std::string& kind = type->get_ref<const std::string&>();
  if (kind == "clip") {
    notice.kind = Notice::Kind::clip;
  } else if (kind == "phrases") {
    notice.kind = Notice::Kind::phrases;
  } else if (kind == "lexicon") {
    notice.lang = stringOr(message, "lang");
    // Without its language a lexicon notice becomes `unknown`, and the revision and origin device
    // already read are dropped with it.
    if (notice.lang.empty()) return {};
    notice.kind = Notice::Kind::lexicon;
  } else if (kind == "devices") {
    // A fresh notice is built so that a revision or origin device in the message does not get
    // through; the same holds for pong.
    return Notice{Notice::Kind::devices, 0, {}, {}};
  } else if (kind == "pong") {
    return Notice{Notice::Kind::pong, 0, {}, {}};
  } else {
    return {};
  }
  return notice;
}

std::string SyncContracts::pingFrame() { return Json{{"type", "ping"}}.dump(); }

std::optional<std::string> SyncContracts::wsURL(std::string_view baseURL) {
  const std::string address = websocketBase(baseURL) + "/api/v1/sync/ws";
  // Strict mode makes a malformed address invalid, where the default tolerant mode would try to
  // correct it.
  QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  // A query of the base never travels on: the address is exactly the socket's.
  url.setQuery(QString());
  return url.toString(QUrl::FullyEncoded).toStdString();
}

std::string SyncContracts::authorizationHeader(std::string_view token) {
  return "Bearer " + std::string(token);
}

double SyncContracts::reconnectDelay(int attempt) {
  if (attempt <= 0) return 1;
  // The exponent is capped at 6 before the power is taken, so large attempt counts cannot
  // overflow. Attempt 5 gives 32, and attempt 6 gives 64, cut to 60.
  return std::min(std::ldexp(1.0, std::min(attempt, 6)), 60.0);
}

// Takes Booleans, integers, floats and decimal strings. Failure reads as 0, which a caller cannot
// tell from a real 0; the clip parser therefore accepts only ids above 0.
std::int64_t SyncContracts::intOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_number_integer()) {
    // Unsigned values beyond the signed range cannot be represented.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return 0;
    }
    return value.get<std::int64_t>();
  }
  if (value.is_number_float()) {
    // Rounds toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    const double truncated = std::trunc(value.get<double>());
    // Out-of-range numbers have no integer value; they read as 0 rather than
    // wrapping into an arbitrary revision.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) return 0;
    // The cast is undefined outside the signed range, so the test above must come first. It also
    // turns away NaN, which fails both comparisons, and excludes 2^63, one past the largest value.
    return static_cast<std::int64_t>(truncated);
  }
  if (value.is_string()) {
    std::string_view text = value.get_ref<const std::string&>();
    // `from_chars` does not accept a leading plus, so it is removed by hand.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    // Without the second condition "+-5" would read as -5 once its plus is gone.
    if (text.empty() || (plus && text.front() == '-')) return 0;
    std::int64_t parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
    // The whole text has to be a number: "12a", " 12" and a value too large for 64 bits all give
    // 0.
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return parsed;
  }
  return 0;
}

// Any number but zero is true. Strings are false, even "true" and "1".
bool SyncContracts::boolOf(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0.0;
  return false;
}

// Attempts count from 0: 0, 1 and 2 give 1, 2 and 4 seconds, and later ones stay at 4.
double SyncContracts::Lexicon::retryDelay(int attempt) { return std::ldexp(1.0, std::min(attempt, 2)); }

// Equal revisions need no merge, and neither does an absent cloud revision.
bool SyncContracts::Lexicon::needsMerge(std::optional<std::int64_t> cloudRev, std::int64_t localWatermark) {
  return cloudRev && *cloudRev > localWatermark;
}

double SyncContracts::epoch(std::string_view iso) {
  // The order matters. The last parser ignores a zone offset, so "2024-05-01T12:30:00+08:00" must
  // be taken by the first one, or the result would be eight hours off.
  if (auto seconds = parseInternetDateTime(iso, false)) return *seconds;
  if (auto seconds = parseInternetDateTime(iso, true)) return *seconds;
  if (auto seconds = parseLeadingUtcDateTime(iso)) return *seconds;
  using namespace std::chrono;
  // An unreadable text therefore gives a different value on each call as time passes.
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace tolv::core
