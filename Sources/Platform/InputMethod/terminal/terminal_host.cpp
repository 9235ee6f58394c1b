/*
 * Runs a typing session on standard input. Each read is turned into key events, which go to the
 * server first; a key press it declines gets simple line editing on the field, and the line is
 * then redrawn. The terminal state exists only from start to finish, and drawing depends on it, so
 * a script that only calls type prints nothing.
 */
#include "Platform/InputMethod/terminal/terminal_host.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>

#include <QSocketNotifier>

#include "Platform/InputMethod/scripted_text_field.h"
#include "Platform/InputMethod/terminal/terminal_key_reader.h"

namespace tolv::platform {

// Standard input in raw mode, read as it becomes readable.
struct TerminalHost::Terminal {
  std::unique_ptr<QSocketNotifier> notifier;
  std::optional<termios> saved;

  // Nothing was saved when standard input is no terminal, and then nothing is restored.
  ~Terminal() {
    if (saved) tcsetattr(STDIN_FILENO, TCSANOW, &*saved);
  }
};

TerminalHost::TerminalHost(InputMethodServer& server, Scheduler& mainQueue)
    : server_(server), field_(std::make_shared<ScriptedTextField>(mainQueue)) {
  field_->applicationId = "terminal";
}

TerminalHost::~TerminalHost() {
  // Goes first, so that no further read can arrive while the connection is being ended.
  terminal_.reset();
  if (connection_ != 0) server_.disconnect(connection_);
}

void TerminalHost::start() {
  terminal_ = std::make_unique<Terminal>();
  termios mode{};
  if (isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &mode) == 0) {
    terminal_->saved = mode;
    // Raw mode also stops Control-C from raising a signal; it arrives as a byte, which the key
    // reader reports as the end.
    cfmakeraw(&mode);
    mode.c_oflag |= OPOST;  // keep "\n" as a new line on output
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  }
  connection_ = server_.connect(field_);
  server_.activate(connection_);
  terminal_->notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(terminal_->notifier.get(), &QSocketNotifier::activated, terminal_->notifier.get(), [this] {
    std::array<char, 256> buffer{};
    const auto count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    // Zero is the end of input and a negative count a failed read; both end the session.
    if (count <= 0) {
      finish();
    } else {
      type(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
    }
  });
  redraw();
}

void TerminalHost::type(std::string_view bytes) {
  if (finished_) return;
  // Reached when a script types without start; the first call connects.
  if (connection_ == 0) {
    connection_ = server_.connect(field_);
    server_.activate(connection_);
  }
  const auto keys = TerminalKeyReader::read(bytes);
  for (const auto& event : keys.events) {
    if (!server_.handle(connection_, event) && event.type == InputMethodEvent::Type::keyDown) {
      // What the terminal's own line editor does with a key left to it.
      if (event.keyCode == 51) {
        const auto caret = field_->selectedRange();
        // With the caret at 4 this replaces {3, 1} with nothing; at 0 there is nothing to delete.
        if (caret.location > 0) field_->insertText(u"", {caret.location - 1, 1});
      } else if (event.modifierFlags == 0 || event.modifierFlags == InputMethodEvent::kShift) {
        // Control characters such as a carriage return are not inserted.
        if (!event.characters.empty() && static_cast<unsigned char>(event.characters[0]) >= 0x20) {
          field_->insertText(std::u16string(event.characters.begin(), event.characters.end()), TextRange::notFound());
        }
      }
    }
  }
  redraw();
  if (keys.ended) finish();
}

void TerminalHost::setStatus(std::string status) {
  status_ = std::move(status);
  redraw();
}

std::string TerminalHost::line() const {
  return status_.empty() ? field_->rendering() : field_->rendering() + "    " + status_;
}

void TerminalHost::redraw() {
  if (!terminal_) return;
  std::printf("\r\033[2K%s", line().c_str());
  std::fflush(stdout);
}

void TerminalHost::finish() {
  if (finished_) return;
  // Set before the calls below, so that a second finish returns at once and onFinished runs only
  // once.
  finished_ = true;
  server_.deactivate(connection_);
  if (terminal_) {
    std::printf("\r\033[2K%s\n", field_->text().c_str());
    std::fflush(stdout);
    // Restores the terminal's settings before the callback runs.
    terminal_.reset();
  }
  if (onFinished) onFinished();
}

}  // namespace tolv::platform
