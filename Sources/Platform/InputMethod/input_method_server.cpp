/*
 * Routes a host's calls to the controller of the connection they name. connect() has the factory
 * make a controller and files it with its client under a fresh id; later calls look that id up
 * through find() until disconnect() drops the entry.
 */
#include "Platform/InputMethod/input_method_server.h"

#include <utility>

namespace tolv::platform {

InputMethodServer::InputMethodServer(std::string connectionName, ControllerFactory factory)
    : connectionName_(std::move(connectionName)), factory_(std::move(factory)) {}

InputMethodServer::~InputMethodServer() = default;

InputMethodServer::ConnectionId InputMethodServer::connect(InputMethodController::Client client) {
  const auto id = nextId_++;
  // The id is already taken but the entry does not exist yet: while the factory runs,
  // connectionCount() leaves this connection out.
  auto controller = factory_(*this, client);
  connections_.emplace(id, Connection{std::move(client), std::move(controller)});
  return id;
}

void InputMethodServer::disconnect(ConnectionId id) {
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  // Destroyed outside the map, so that a controller whose destructor
  // reaches back into the server finds a consistent one.
  auto connection = std::move(found->second);
  // The controller is destroyed on return, before the client reference, as members go in reverse
  // order of declaration.
  connections_.erase(found);
}

InputMethodServer::Connection* InputMethodServer::find(ConnectionId id) {
  const auto found = connections_.find(id);
  // A connection whose factory made no controller stays in the map and is counted, but reads as
  // unknown here, so callers need no second null check.
  if (found == connections_.end() || !found->second.controller) return nullptr;
  return &found->second;
}

void InputMethodServer::activate(ConnectionId id) {
  if (auto* connection = find(id)) connection->controller->activateServer(connection->client);
}

void InputMethodServer::deactivate(ConnectionId id) {
  if (auto* connection = find(id)) connection->controller->deactivateServer(connection->client);
}

void InputMethodServer::commitComposition(ConnectionId id) {
  if (auto* connection = find(id)) connection->controller->commitComposition(connection->client);
}

void InputMethodServer::textReported(ConnectionId id) {
  if (auto* connection = find(id)) connection->controller->textReported(connection->client);
}

bool InputMethodServer::handle(ConnectionId id, const InputMethodEvent& event) {
  auto* connection = find(id);
  if (connection == nullptr) return false;
  // A mask with only keyDown is 1 << 10 = 1024; flagsChanged has bit 1 << 12 = 4096, so the AND
  // gives 0 and the event stays with the client.
  if ((connection->controller->recognizedEvents(connection->client) & InputMethodEvent::maskOf(event.type)) ==
      0) {
    return false;
  }
  return connection->controller->handle(event, connection->client);
}

void InputMethodServer::chooseInputSource(ConnectionId id, std::string_view source) {
  if (auto* connection = find(id)) connection->controller->inputSourceChosen(connection->client, source);
}

void InputMethodServer::candidateListAction(ConnectionId id, const HostCandidateAction& action) {
  if (auto* connection = find(id)) connection->controller->candidateListAction(connection->client, action);
}

InputMenu InputMethodServer::menu(ConnectionId id) {
  auto* connection = find(id);
  return connection != nullptr ? connection->controller->menu() : InputMenu{};
}

std::string InputMethodServer::modeSymbol(ConnectionId id) {
  auto* connection = find(id);
  return connection != nullptr ? connection->controller->modeSymbol() : std::string();
}

}  // namespace tolv::platform
