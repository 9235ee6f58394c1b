// The account's devices: list, rename, revoke and pairing code.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvType/Sync/sync_center.h"

namespace tolv::app {
namespace {

using core::SyncContracts;
using Json = nlohmann::json;

constexpr std::string_view kDevicesPath = "/api/v1/devices";

// A device's path below the devices; none for an id that is no single path
// segment even when encoded.
std::optional<std::string> devicePath(std::string_view id) {
  // Dots are not changed by percent-encoding, and URL resolution treats these two as steps in the
  // path: ".." followed by /revoke would address /api/v1/revoke instead of a device.
  if (id.empty() || id == "." || id == "..") return std::nullopt;
  return std::string(kDevicesPath) + "/" + core::servicePathSegment(id);
}

}  // namespace

core::AiError SyncCenter::refusal() const {
  // A failed read carries its own error, a loading session the loading one;
  // another signed-in account, offline mode or no account is a cancellation.
  return sessions_->state().requestError().value_or(AiError::cancelled());
}

// When the account or the service does not allow a list, completion gets an empty one before this
// method returns; otherwise it runs later on the main queue. An empty list therefore does not tell
// a refusal from an account without devices.
void SyncCenter::refreshDevices(const Identity& account,
                                std::function<void(std::vector<Device>)> completion) {
  if (!accepts(account) || !health_ || !health_->devices) {
    completion({});
    return;
  }
  listDevices(account, std::move(completion));
}

// Fetches the list and, as a second result, renews deviceNames_, from which pullClips labels
// clips. It tests neither account nor health before sending; its callers do that.
void SyncCenter::listDevices(const Identity& account, std::function<void(std::vector<Device>)> completion) {
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  platform::Scheduler* queue = &mainQueue_;
  backend_->sendRaw(
      kDevicesPath, "GET", std::nullopt, {}, account.token(), account, {},
      [weak, queue, account, completion = std::move(completion)](Result<core::ServiceRawResponse> reply) {
        // Stays without a value when the request fails or the reply is unusable. This keeps
        // failure apart from a valid [], which is a real answer and clears deviceNames_.
        std::optional<std::vector<Device>> list;
        if (reply) {
          // With exceptions off, unreadable text gives a discarded value, which is no array and so
          // fails the next test.
          const Json parsed = Json::parse(reply->data, nullptr, /*allow_exceptions=*/false);
          const bool objects =
              parsed.is_array() &&
              std::all_of(parsed.begin(), parsed.end(), [](const Json& item) { return item.is_object(); });
          if (objects) list = Device::parseList(parsed);
        }
        queue->post([weak, account, completion, list = std::move(list)] {
          const auto self = weak.lock();
          // Old names are kept when the list failed or the account changed, but completion is
          // still called, so a caller can rely on getting an answer.
          if (!list || !self || !self->accepts(account)) {
            completion({});
            return;
          }
          std::map<std::string, std::string> names;
          // The map is built anew rather than added to, so devices gone from the account lose
          // their names. If an id occurs twice, the later name stands.
          for (const auto& device : *list) names[device.deviceID] = device.name;
          self->deviceNames_ = std::move(names);
          completion(*list);
        });
      });
}

// A refused account or unusable id is answered before this method returns, anything else on the
// main queue after the reply. deviceNames_ keeps the old name until the next successful
// listDevices.
void SyncCenter::renameDevice(std::string_view id, std::string_view name, const Identity& account,
                              std::function<void(Result<void>)> completion) {
  if (!accepts(account)) {
    completion(refusal());
    return;
  }
  const auto path = devicePath(id);
  if (!path) {
    completion(AiError::parse());
    return;
  }
  std::optional<std::string> body;
  try {
    // dump() throws on a name that is not valid UTF-8; the catch keeps that from reaching the
    // caller.
    body = Json{{"name", std::string(name)}}.dump();
  } catch (const Json::exception&) {
    body.reset();
  }
  platform::Scheduler* queue = &mainQueue_;
  backend_->sendRaw(*path, "PATCH", std::move(body), {{"Content-Type", "application/json"}}, account.token(),
                    account, {},
                    [queue, completion = std::move(completion)](Result<core::ServiceRawResponse> reply) {
                      // The content of the reply is not read: any reply without an error counts as
                      // done. The callback holds no reference to the center, so completion is also
                      // called when the account has changed meanwhile.
                      Result<void> outcome;
                      if (!reply) outcome = reply.error();
                      queue->post([completion, outcome] { completion(outcome); });
                    });
}

// Takes the same course as renameDevice, with an empty JSON object as the body. The device stays
// in deviceNames_ until the list is read again.
void SyncCenter::revokeDevice(std::string_view id, const Identity& account,
                              std::function<void(Result<void>)> completion) {
  if (!accepts(account)) {
    completion(refusal());
    return;
  }
  const auto path = devicePath(id);
  if (!path) {
    completion(AiError::parse());
    return;
  }
  platform::Scheduler* queue = &mainQueue_;
  backend_->post(*path + "/revoke", Json::object(), true, account.token(), account,
                 [queue, completion = std::move(completion)](Result<Json> reply) {
                   Result<void> outcome;
                   if (!reply) outcome = reply.error();
                   queue->post([completion, outcome] { completion(outcome); });
                 });
}

void SyncCenter::pairingCode(const Identity& account, std::function<void(Result<PairingCode>)> completion) {
  if (!accepts(account)) {
    completion(refusal());
    return;
  }
  platform::Scheduler* queue = &mainQueue_;
  backend_->get(std::string(kDevicesPath) + "/pairing-code", true, account.token(), account,
                [queue, completion = std::move(completion)](Result<Json> reply) {
                  // The outcome starts as a parse error and only a non-empty string code replaces
                  // it. {"code":""} stays an error, while {"code":"K7"} gives K7 with an expiry of
                  // 0. A reply that is no object ends the same way, since find() returns end() for
                  // it.
                  Result<PairingCode> outcome = AiError::parse();
                  if (!reply) {
                    outcome = reply.error();
                  } else if (const auto code = reply->find("code");
                             code != reply->end() && code->is_string() &&
                             !code->get_ref<const std::string&>().empty()) {
                    const auto expires = reply->find("expires_in");
                    outcome = PairingCode{code->get<std::string>(),
                                          expires != reply->end() ? SyncContracts::intOf(*expires) : 0};
                  }
                  queue->post([completion, outcome] { completion(outcome); });
                });
}

}  // namespace tolv::app
