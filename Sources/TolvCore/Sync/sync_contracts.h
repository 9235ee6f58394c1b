#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv::core {

// Wire contracts of the sync service: pure functions over JSON values as the
// service sends them. The sync driver does all networking.
struct SyncContracts {
  using Json = nlohmann::json;

  // Which sync features are up on the service.
  struct Health {
    bool devices = false;
    bool clip = false;
    bool phrases = false;
    bool lexicon = false;
    bool ws = false;

    // The notice socket alone does not count.
    bool anyEnabled() const { return devices || clip || phrases || lexicon; }
    static Health parse(const Json& reply);
    bool operator==(const Health&) const = default;
  };

  // One entry of the account's device list.
  struct Device {
    std::string deviceID;
    std::string platform;
    std::string name;
    std::string model;
    std::string lastSeenAt;  // the service's time text, unparsed
    bool current = false;
    bool revoked = false;

    // Elements without a string device id are skipped; order is kept.
    static std::vector<Device> parseList(const Json& reply);
    bool operator==(const Device&) const = default;
  };

  // One message of the notice websocket.
  struct Notice {
    enum class Kind { clip, phrases, lexicon, devices, pong, unknown };
    Kind kind = Kind::unknown;
    std::int64_t rev = 0;      // clip, phrases, lexicon
    std::string lang;          // lexicon
    std::string originDevice;  // clip, phrases, lexicon

    bool operator==(const Notice&) const = default;
  };

  static Notice parseNotice(std::string_view text);

  // The keep-alive text frame of the notice websocket.
  static std::string pingFrame();

  // The notice websocket's address, or nothing when none can be formed. The
  // account token never goes into the address (addresses end up in logs and
  // proxies); send it on the upgrade request with `authorizationHeader`.
  static std::optional<std::string> wsURL(std::string_view baseURL);
  // The value of the "Authorization" header of the upgrade request.
  static std::string authorizationHeader(std::string_view token);

  // Seconds to wait after `attempt` reconnects already made: 1, 2, 4 ... 32, then 60.
  static double reconnectDelay(int attempt);

  // Lenient readers: a missing value is a null Json.
  static std::int64_t intOf(const Json& value);
  static bool boolOf(const Json& value);

  // Seconds since 1970 of the service's ISO-8601 time text; an unreadable
  // text gives the current time.
  static double epoch(std::string_view iso);
};

}  // namespace tolv::core
