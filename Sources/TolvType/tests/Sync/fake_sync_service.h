#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/tests/loopback_server.h"
#include "TolvType/tests/loopback_web_socket_server.h"

namespace tolv::app::testing {

// The sync service on the loopback address: HTTP for health, phrases, clips
// and devices, kept in memory across every device of one account, and a
// notice websocket on a port of its own that tells the other devices of each
// phrase or clip change. Run by the Qt main loop, which tests spin.
class FakeSyncService {
 public:
  using Request = core::testing::LoopbackServer::Request;
  using Reply = core::testing::LoopbackServer::Reply;

  FakeSyncService();

  std::string baseAddress() const { return http.baseAddress(); }
  int webSocketPort() const { return notices.port(); }
  // The requests whose request line starts with `prefix` ("GET /api/v1/clip").
  std::vector<Request> requests(const std::string& prefix) const;
  std::size_t count(const std::string& prefix) const { return requests(prefix).size(); }
  // Sends a notice to every open socket.
  void notify(const nlohmann::json& notice);
  // The device a bearer token belongs to, for the origin of notices and clips.
  void registerDevice(const std::string& token, const std::string& deviceID);

  core::testing::LoopbackServer http;
  nlohmann::json health = {
      {"devices", true}, {"clip", true}, {"phrases_v2", true}, {"lexicon", true}, {"ws", true}};
  nlohmann::json devices = nlohmann::json::array();
  // Answers a request before the service does, when it gives a reply.
  std::function<std::optional<Reply>(const Request&)> override;
  LoopbackWebSocketServer notices;
  // The notice connections, in the order they were made.
  std::vector<std::unique_ptr<LoopbackWebSocketServer::Connection>>& sockets = notices.connections;
  // Phrase id → the item as last written, with its revision.
  std::map<std::string, nlohmann::json> phrases;
  std::int64_t phraseRev = 0;
  std::vector<nlohmann::json> clips;
  // Language code → the account's learned-lexicon copy, as uploaded.
  struct LexiconCopy {
    std::int64_t rev = 0;
    std::string body;  // gzip
  };
  std::map<std::string, LexiconCopy> lexicons;
  std::int64_t lexiconRev = 0;

 private:
  Reply answer(const Request& request);
  Reply putPhrases(const Request& request);
  Reply getPhrases(const std::string& target) const;
  Reply postClip(const Request& request);
  Reply getClips(const std::string& target) const;
  Reply getLexicon(const std::string& code) const;
  Reply putLexicon(const std::string& code, const Request& request);
  std::string deviceOf(const Request& request) const;

  std::map<std::string, std::string> devicesByToken_;
};

}  // namespace tolv::app::testing
