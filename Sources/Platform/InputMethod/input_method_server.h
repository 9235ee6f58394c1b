#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/InputMethod/input_method_controller.h"

namespace tolv::platform {

class InputMethodClient;

// The input method's server: hosts (the desktop's input-method bus, a
// scripted text field, a terminal) open a connection for every client they
// serve and report its focus and events here; the server makes one
// controller per connection and delivers them to it. Main thread only.
class InputMethodServer {
 public:
  using ConnectionId = std::uint64_t;
  using ControllerFactory = std::function<std::unique_ptr<InputMethodController>(
      InputMethodServer& server, const InputMethodController::Client& client)>;

  // `connectionName` names the server on the host's bus.
  InputMethodServer(std::string connectionName, ControllerFactory factory);
  ~InputMethodServer();
  InputMethodServer(const InputMethodServer&) = delete;
  InputMethodServer& operator=(const InputMethodServer&) = delete;

  const std::string& connectionName() const { return connectionName_; }

  // A new client connection, with its controller made by the factory; a
  // factory that makes none leaves every event of the connection to the
  // client.
  ConnectionId connect(InputMethodController::Client client);
  // The connection ended: its controller is destroyed. Unknown ids do nothing.
  void disconnect(ConnectionId id);

  // These deliver to the connection's controller and do nothing (answering
  // false, or an empty menu) for an unknown connection.
  void activate(ConnectionId id);
  void deactivate(ConnectionId id);
  void commitComposition(ConnectionId id);
  void textReported(ConnectionId id);
  // True when the controller consumed the event; events of types the
  // controller does not recognise are not delivered and answer false.
  bool handle(ConnectionId id, const InputMethodEvent& event);
  // The user chose the input source `source` in the host's list (a
  // desktop's input sources), and the connection's field has the focus.
  void chooseInputSource(ConnectionId id, std::string_view source);
  InputMenu menu(ConnectionId id);
  std::string modeSymbol(ConnectionId id);
  void candidateListAction(ConnectionId id, const HostCandidateAction& action);

  // Whether the focused field takes secret text (a password): the host sets
  // it as the focus moves, controllers read it.
  bool isSecureInput() const { return secureInput_; }
  void setSecureInput(bool secure) { secureInput_ = secure; }
  // Whether the focused field asks that nothing typed in it be learned (a
  // private window's): set and read likewise.
  bool isPrivateInput() const { return privateInput_; }
  void setPrivateInput(bool isPrivate) { privateInput_ = isPrivate; }

  std::size_t connectionCount() const { return connections_.size(); }

 private:
  struct Connection {
    InputMethodController::Client client;
    std::unique_ptr<InputMethodController> controller;
  };
  Connection* find(ConnectionId id);

  std::string connectionName_;
  ControllerFactory factory_;
  ConnectionId nextId_ = 1;
  std::map<ConnectionId, Connection> connections_;
  bool secureInput_ = false;
  bool privateInput_ = false;
};

}  // namespace tolv::platform
