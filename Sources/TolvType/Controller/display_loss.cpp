/*
 * Leads both signs of a lost display, a Qt message and Xlib's I/O error callback, into endNow,
 * which runs the stored action and leaves without static destructors or atexit handlers.
 */
#include "TolvType/Controller/display_loss.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <QString>
#include <QtGlobal>

#include <X11/Xlib.h>

namespace tolv::app {
namespace {

std::function<void()>& lostAction() {
  static std::function<void()> action;
  return action;
}
QtMessageHandler nextHandler = nullptr;

[[noreturn]] void endNow() {
  if (auto& action = lostAction()) action();
  // _Exit need not flush stdio, so buffered log lines could be lost without this.
  std::fflush(nullptr);
  std::_Exit(0);
}

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // The message stays in the log: it says why the process ended.
  if (nextHandler != nullptr) nextHandler(type, context, message);
  if (isDisplayLossMessage(message.toStdString())) endNow();
}

// Xlib exits the process itself if this handler returns, which endNow never does.
int ioErrorHandler(::Display*) { endNow(); }

}  // namespace

bool isDisplayLossMessage(std::string_view message) {
  // Qt 6's xcb and Wayland platforms, word for word.
  return message.starts_with("The X11 connection broke") ||
         message.starts_with("The Wayland connection broke") ||
         message.starts_with("The Wayland connection experienced a fatal error");
}

DisplayLossScope endCleanlyOnDisplayLoss(std::function<void()> onLost) {
  lostAction() = std::move(onLost);
  nextHandler = qInstallMessageHandler(messageHandler);
  XSetIOErrorHandler(ioErrorHandler);
  return {};
}

// Clearing the action leaves both handlers installed, so a later loss still ends the process, only
// without the callback.
DisplayLossScope::~DisplayLossScope() { lostAction() = nullptr; }

}  // namespace tolv::app
