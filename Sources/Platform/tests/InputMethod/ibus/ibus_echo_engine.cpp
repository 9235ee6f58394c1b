// An IBus engine process with a trivial controller, for the host's
// end-to-end test: letters gather in an underlined preedit, Space commits
// them in capitals, Backspace takes one back, Tab with nothing composed
// replaces the character before the caret with "!" (through the text the
// application reports; where it reports none, after a commit, the write
// names the first character of the text all the same), and Shift pressed and released alone
// turns typing through (every key left to the application) on and off, as
// in a password field. When the focus leaves, the preedit is left to the
// application, which commits it. "/" with nothing composed writes, in
// brackets, the text before the caret that the field was started with. The
// engine "tolv-echo" is registered on the bus at run time.
#include <cstdio>
#include <memory>
#include <string>

#include <QCoreApplication>

#include "Platform/InputMethod/ibus/ibus_host.h"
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
  explicit EchoController(const tolv::platform::InputMethodServer& server) : server_(server) {}

  void activateServer(const Client& client) override {
    const auto caret = client->selectedRange();
    startText_ = caret.isFound() ? client->substring({0, caret.location}).value_or(u"") : u"";
  }
  void deactivateServer(const Client& client) override { endComposition(client); }
  void commitComposition(const Client& client) override { endComposition(client); }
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
    if (typingThrough_ || server_.isSecureInput()) return false;
    const auto& typed = event.charactersIgnoringModifiers;
    if (typed.size() == 1 && typed[0] >= 'a' && typed[0] <= 'z') {
      preedit_ += static_cast<char16_t>(typed[0]);
      client->setMarkedText(preedit_, {static_cast<std::int64_t>(preedit_.size()), 0}, TextRange::notFound());
      return true;
    }
    if (preedit_.empty() && typed == "/") {
      client->insertText(u"[" + startText_ + u"]", TextRange::notFound());
      return true;
    }
    if (preedit_.empty()) {
      const auto caret = client->selectedRange();
      if (event.keyCode != 48 || caret.location == 0 || (!caret.isFound() && !committed_)) return false;
      client->insertText(u"!", {caret.isFound() ? caret.location - 1 : 0, 1});
      return true;
    }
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
  void endComposition(const Client& client) {
    if (client->commitsMarkedTextItself()) {
      preedit_.clear();
    } else {
      commit(client, preedit_);
    }
  }

  void commit(const Client& client, std::u16string text) {
    if (preedit_.empty()) return;
    preedit_.clear();
    client->insertText(text, TextRange::notFound());
    committed_ = true;
  }

  const tolv::platform::InputMethodServer& server_;
  std::u16string preedit_;
  std::u16string startText_;
  bool shiftAlone_ = false;
  bool typingThrough_ = false;
  bool committed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  tolv::platform::InputMethodServer server(
      "org.tolvtype.EchoTest", [](auto& owner, const auto&) { return std::make_unique<EchoController>(owner); });
  tolv::platform::IBusComponentInfo component;
  component.name = server.connectionName();
  component.description = "Echo engine of the IBus host test";
  component.version = "1";
  component.license = "test";
  component.author = "TolvType";
  component.exec = argv[0];
  component.engines.push_back({.name = "tolv-echo",
                               .longName = "Echo",
                               .description = "Echo engine",
                               .language = "en",
                               .icon = "",
                               .layout = "default",
                               .symbol = "E",
                               .setup = ""});
  tolv::platform::IBusHost host(server, component);
  host.onDisconnected = [] { QCoreApplication::quit(); };
  if (const auto error = host.start()) {
    std::fprintf(stderr, "%s\n", error->c_str());
    return 1;
  }
  return QCoreApplication::exec();
}
