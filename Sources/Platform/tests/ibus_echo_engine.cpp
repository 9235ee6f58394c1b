// An IBus engine process with a trivial controller, for the host's
// end-to-end test: letters gather in an underlined preedit, Space commits
// them in capitals, Backspace takes one back, and Shift pressed and released
// alone turns typing through (every key left to the application) on and
// off. The engine "tolv-echo" is registered on the bus at run time.
#include <cstdio>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "Platform/InputMethod/ibus_host.h"
#include "Platform/InputMethod/input_method_client.h"
#include "Platform/InputMethod/input_method_server.h"

namespace {

using tolv::platform::InputMethodController;
using tolv::platform::InputMethodEvent;
using tolv::platform::InputMenu;
using tolv::platform::InputMenuItem;
using tolv::platform::TextRange;

class EchoController final : public InputMethodController {
 public:
  void activateServer(const Client&) override {}
  void deactivateServer(const Client& client) override { commit(client, preedit_); }
  void commitComposition(const Client& client) override { commit(client, preedit_); }
  std::uint32_t recognizedEvents(const Client&) const override {
    return InputMethodEvent::maskOf(InputMethodEvent::Type::keyDown) |
           InputMethodEvent::maskOf(InputMethodEvent::Type::flagsChanged);
  }

  bool handle(const InputMethodEvent& event, const Client& client) override {
    if (event.type == InputMethodEvent::Type::flagsChanged) {
      if (event.keyCode == 56 || event.keyCode == 60) {
        const bool down = (event.modifierFlags & InputMethodEvent::kShift) != 0;
        if (!down && shiftAlone_) typingThrough_ = !typingThrough_;
        shiftAlone_ = down;
      }
      return false;
    }
    shiftAlone_ = false;
    if (typingThrough_) return false;
    const auto& typed = event.charactersIgnoringModifiers;
    if (typed.size() == 1 && typed[0] >= 'a' && typed[0] <= 'z') {
      preedit_ += static_cast<char16_t>(typed[0]);
      client->setMarkedText(preedit_, {static_cast<std::int64_t>(preedit_.size()), 0}, TextRange::notFound());
      return true;
    }
    if (preedit_.empty()) return false;
    if (event.keyCode == 49) {
      std::u16string capitals = preedit_;
      for (auto& c : capitals) c = static_cast<char16_t>(c - u'a' + u'A');
      commit(client, capitals);
      return true;
    }
    if (event.keyCode == 51) {
      preedit_.pop_back();
      client->setMarkedText(preedit_, {static_cast<std::int64_t>(preedit_.size()), 0}, TextRange::notFound());
      return true;
    }
    return false;
  }

  InputMenu menu() override {
    InputMenuItem through;
    through.title = "Type through";
    through.checked = typingThrough_;
    through.action = [this] { typingThrough_ = !typingThrough_; };
    return InputMenu{"Echo", {through}};
  }

 private:
  void commit(const Client& client, std::u16string text) {
    if (preedit_.empty()) return;
    preedit_.clear();
    client->insertText(text, TextRange::notFound());
  }

  std::u16string preedit_;
  bool shiftAlone_ = false;
  bool typingThrough_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  tolv::platform::InputMethodServer server(
      "org.tolvtype.EchoTest", [](auto&, const auto&) { return std::make_unique<EchoController>(); });
  tolv::platform::IBusComponentInfo component;
  component.name = server.connectionName();
  component.description = "Echo engine of the IBus host test";
  component.version = "1";
  component.license = "test";
  component.author = "TolvType";
  component.exec = argv[0];
  component.engines.push_back({"tolv-echo", "Echo", "Echo engine", "en", "", "us", "E"});
  tolv::platform::IBusHost host(server, component);
  host.onDisconnected = [] { QCoreApplication::quit(); };
  if (const auto error = host.start()) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  return QCoreApplication::exec();
}
