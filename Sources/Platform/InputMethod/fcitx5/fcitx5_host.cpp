/*
 * Answers the fcitx5 add-on on the session bus and passes its calls on to the input method server.
 * handleMessage checks the caller, matches name and signature and runs a handler; handlers that
 * take a serial open with beginCall and close with endCall, which puts the unacknowledged updates
 * into the answer. Updates made outside a call for their context are gathered by updatesPending
 * and sent by flush as a signal. The state of a context is kept by id until the context is
 * destroyed or the peer's connection ends or is replaced.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_host.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

#include "Platform/InputMethod/fcitx5/fcitx5_context_client.h"
#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"
#include "Platform/InputMethod/fcitx5/fcitx5_update_log.h"
#include "Platform/InputMethod/input_method_controller.h"
#include "Platform/InputMethod/input_method_server.h"
#include "Platform/InputMethod/key_translator.h"

namespace fcitx5 = tolv::platform::fcitx5;

// Lets these types travel inside a QVariant; start registers their D-Bus operators at run time as
// well.
Q_DECLARE_METATYPE(fcitx5::WireUpdate)
Q_DECLARE_METATYPE(fcitx5::WireBatch)
Q_DECLARE_METATYPE(fcitx5::WireMenuItem)

namespace {

QStringList stringsOf(const std::vector<std::string>& texts) {
  QStringList strings;
  for (const auto& text : texts) strings << QString::fromStdString(text);
  return strings;
}

std::vector<std::string> textsOf(const QStringList& strings) {
  std::vector<std::string> texts;
  for (const auto& string : strings) texts.push_back(string.toStdString());
  return texts;
}

}  // namespace

// The fields go out in the order of the signature (usiiuasas) that the introspection text gives.
// operator>> below has to read them in the same order, so a new field means a change in all three
// places.
QDBusArgument& operator<<(QDBusArgument& argument, const fcitx5::WireUpdate& update) {
  argument.beginStructure();
  argument << update.kind << QString::fromStdString(update.text) << update.first << update.second
           << update.flags << stringsOf(update.rows) << stringsOf(update.labels);
  argument.endStructure();
  return argument;
}

// Text and lists are read into Qt types first, as QtDBus brings no operators for the standard
// library's strings, and converted once the structure is closed.
const QDBusArgument& operator>>(const QDBusArgument& argument, fcitx5::WireUpdate& update) {
  QString text;
  QStringList rows;
  QStringList labels;
  argument.beginStructure();
  argument >> update.kind >> text >> update.first >> update.second >> update.flags >> rows >> labels;
  argument.endStructure();
  update.text = text.toStdString();
  update.rows = textsOf(rows);
  update.labels = textsOf(labels);
  return argument;
}

// Sent as (uua(usiiuasas)). The updates pass through a QList, which QtDBus writes as an array once
// its element type is registered.
QDBusArgument& operator<<(QDBusArgument& argument, const fcitx5::WireBatch& batch) {
  argument.beginStructure();
  argument << batch.sequence << batch.serial
           << QList<fcitx5::WireUpdate>(batch.updates.begin(), batch.updates.end());
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, fcitx5::WireBatch& batch) {
  QList<fcitx5::WireUpdate> updates;
  argument.beginStructure();
  argument >> batch.sequence >> batch.serial >> updates;
  argument.endStructure();
  batch.updates.assign(updates.begin(), updates.end());
  return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const fcitx5::WireMenuItem& item) {
  argument.beginStructure();
  argument << QString::fromStdString(item.key) << QString::fromStdString(item.title) << item.flags;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, fcitx5::WireMenuItem& item) {
  QString key;
  QString title;
  argument.beginStructure();
  argument >> key >> title >> item.flags;
  argument.endStructure();
  item.key = key.toStdString();
  item.title = title.toStdString();
  return argument;
}

namespace tolv::platform {
namespace {

using Arguments = QList<QVariant>;
using MenuActions = std::map<std::string, std::function<void()>>;

// The menu's items in order, each submenu after its item, keyed by their
// places; the actions by key.
void flattenMenu(const std::vector<InputMenuItem>& items, const std::string& prefix,
                 QList<fcitx5::WireMenuItem>& flat, MenuActions& actions) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto& item = items[i];
    // A key is the path of places down to the item: the second entry in the submenu of the first
    // item gets 0.1. It therefore fits only the menu it was made from.
    const auto key = prefix + std::to_string(i);
    std::uint32_t flags = (item.checked ? fcitx5::kMenuItemChecked : 0) |
                          (item.separator ? fcitx5::kMenuItemSeparator : 0) |
                          (item.action ? fcitx5::kMenuItemChoosable : 0);
    flat.push_back({key, item.title, flags});
    if (item.action) actions[key] = item.action;
    flattenMenu(item.submenu, key + ".", flat, actions);
  }
}

QVariant batchesOf(const std::vector<fcitx5::WireBatch>& batches) {
  return QVariant::fromValue(QList<fcitx5::WireBatch>(batches.begin(), batches.end()));
}

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long what follows a caret move waits at most for the field to show
// the move (a field that reports its text after every change does at once).
constexpr std::chrono::milliseconds kCaretMoveWait{500};

bool isSecure(std::uint64_t capabilities) { return (capabilities & fcitx5::kCapabilityPassword) != 0; }

// A field of sensitive data (Qt's, Wayland's hint of the same name: a private
// window's) takes composed text, but nothing typed there may be kept.
bool isPrivate(std::uint64_t capabilities) { return (capabilities & fcitx5::kCapabilitySensitive) != 0; }

// Firefox and Thunderbird reset their field as a caret move reaches them,
// on their own time, which can drop what was typed after the move: a bracket
// pair is left to the user there.
bool resetsAtCaretMoves(std::string_view program) {
  // A prefix match, so a program named firefox-esr counts as well.
  return program.starts_with("firefox") || program.starts_with("thunderbird");
}

// The action is a plain number from the bus: one that matches no case leaves the switch and gives
// an empty result, as does a choice with a negative row. candidateAction then passes nothing to
// the server.
std::optional<HostCandidateAction> candidateActionOf(std::uint32_t action, std::int32_t row) {
  using Kind = HostCandidateAction::Kind;
  switch (static_cast<fcitx5::CandidateAction>(action)) {
    case fcitx5::CandidateAction::pagePrevious:
      return HostCandidateAction{Kind::pagePrevious};
    case fcitx5::CandidateAction::pageNext:
      return HostCandidateAction{Kind::pageNext};
    case fcitx5::CandidateAction::cursorPrevious:
      return HostCandidateAction{Kind::cursorPrevious};
    case fcitx5::CandidateAction::cursorNext:
      return HostCandidateAction{Kind::cursorNext};
    case fcitx5::CandidateAction::choose:
      if (row < 0) return std::nullopt;
      return HostCandidateAction{Kind::choose, row};
  }
  return std::nullopt;
}

// These signatures repeat the ones in kMethods, and handleMessage checks calls against that table
// alone. A method changed in one place has to be changed in the other, or introspection tells
// callers something else than what is answered.
constexpr char kIntrospection[] = R"xml(<interface name="cn.sarvelun.inputmethod.TolvType.Fcitx5">
 <method name="FocusIn"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="t" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="FocusOut"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="b" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="Reset"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="ProcessKey"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="t" direction="in"/><arg type="b" direction="out"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="CandidateAction"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="i" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="SetSurroundingText"><arg type="t" direction="in"/><arg type="b" direction="in"/><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/></method>
 <method name="SetCursorRect"><arg type="t" direction="in"/><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="i" direction="in"/><arg type="i" direction="in"/></method>
 <method name="SetCapabilities"><arg type="t" direction="in"/><arg type="t" direction="in"/></method>
 <method name="DestroyContext"><arg type="t" direction="in"/></method>
 <method name="Menu"><arg type="t" direction="in"/><arg type="a(ssu)" direction="out"/></method>
 <method name="ChooseMenuItem"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="ChooseInputSource"><arg type="t" direction="in"/><arg type="u" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/><arg type="a(uua(usiiuasas))" direction="out"/></method>
 <method name="IsReady"><arg type="b" direction="out"/></method>
 <signal name="Updated"><arg type="t"/><arg type="a(uua(usiiuasas))"/></signal>
 <signal name="Ready"/>
</interface>
)xml";

}  // namespace

// Keeps the state of one peer connection at a time. The callbacks given to clients and timers hold
// a context's id and look it up again when they run, because the context may be gone by then.
struct Fcitx5Host::Service final : public QDBusVirtualObject {
  // Lives in a std::map, so its address stays the same while other contexts come and go; inCall
  // and the references held by the handlers rely on that.
  struct Context {
    std::shared_ptr<Fcitx5ContextClient> client;
    InputMethodServer::ConnectionId connection = 0;
    KeyTranslator keys;
    Fcitx5UpdateLog log;
    // The serial of the latest call about this context. Updates recorded by flush, outside any
    // call, carry it too.
    std::uint32_t serial = 0;
    // The last key, which the add-on sends again when its answer came too
    // late, whether it came too late itself, and the answer.
    std::uint32_t lastKeySerial = 0;
    bool lastKeyLate = false;
    bool lastKeyHandled = false;
    bool secure = false;
    bool privateField = false;
    bool focused = false;
    // Read from the capabilities, while commitsShownPreedit below follows from the program's name;
    // reset treats the two cases differently.
    bool clientCommitsPreedit = false;
    bool commitsShownPreedit = false;
    // Set by focusIn before it calls applyCapabilities, which reads it to decide whether the
    // client may move the caret.
    bool resetsAtCaretMoves = false;
    bool reportsText = false;
    // The actions of the menu last given, by key.
    MenuActions menuActions;
  };

  // A method: its signature and what answers it (none: an answer without
  // arguments).
  using Handler = std::optional<Arguments> (Service::*)(const Arguments&);
  struct Method {
    const char* name;
    const char* signature;
    Handler handler;
  };

  explicit Service(Fcitx5Host& host) : host(host), bus(QDBusConnection::sessionBus()) {}

  ~Service() override {
    for (auto& [id, context] : contexts) {
      // Detached first, so the client no longer claims to speak the protocol by the time the
      // server disconnects it.
      context.client->detach();
      host.server_.disconnect(context.connection);
    }
  }

  QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    static constexpr Method kMethods[] = {
        {"FocusIn", "tuust", &Service::focusIn},
        {"FocusOut", "tuub", &Service::focusOut},
        {"Reset", "tuu", &Service::reset},
        {"ProcessKey", "tuuuuut", &Service::processKey},
        {"CandidateAction", "tuuui", &Service::candidateAction},
        {"SetSurroundingText", "tbsuu", &Service::setSurroundingText},
        {"SetCursorRect", "tiiii", &Service::setCursorRect},
        {"SetCapabilities", "tt", &Service::setCapabilities},
        {"DestroyContext", "t", &Service::destroyContext},
        {"Menu", "t", &Service::menu},
        {"ChooseMenuItem", "tuus", &Service::chooseMenuItem},
        {"ChooseInputSource", "tuus", &Service::chooseInputSource},
        {"IsReady", "", &Service::isReady},
    };
    // Returning false leaves the message to QtDBus, which answers introspection by way of
    // introspect above. True means the message was dealt with here, error replies included.
    if (message.type() != QDBusMessage::MethodCallMessage ||
        message.interface() != QLatin1String(fcitx5::kServiceInterface)) {
      return false;
    }
    const auto reply = [&](const QDBusMessage& answer) {
      if (message.isReplyRequired()) connection.send(answer);
    };
    // Checked before the method is looked up. A new peer also ends the old contexts at this point,
    // so the handler that follows finds none but those of its own caller.
    if (!trusts(message)) {
      reply(message.createErrorReply(QDBusError::AccessDenied,
                                     QStringLiteral("only fcitx5 may call TolvType")));
      return true;
    }
    for (const auto& method : kMethods) {
      if (message.member() != QLatin1String(method.name)) continue;
      // The handlers index their arguments without looking at count or type, so they depend on
      // this comparison. A wrong signature ends in the same error as an unknown name.
      if (message.signature() != QLatin1String(method.signature)) break;
      const auto answer = (this->*method.handler)(message.arguments());
      reply(message.createReply(answer.value_or(Arguments{})));
      return true;
    }
    reply(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no such method or signature")));
    return true;
  }

  // Calls are taken from the add-on in the process that owns fcitx5's
  // name; the first call of a new connection of it makes it the peer, and
  // the contexts of an earlier one end.
  bool trusts(const QDBusMessage& message) {
    const auto sender = message.service();
    // A call from the known peer skips the two process lookups below, which block on an answer
    // from the bus daemon.
    if (!peer.isEmpty() && sender == peer) return true;
    auto* daemon = bus.interface();
    const auto callerPid = daemon->servicePid(sender);
    const auto fcitx5Pid = daemon->servicePid(QString::fromLatin1(fcitx5::kFcitx5Name));
    // A lookup can fail, for example when the caller has already left the bus; that is refused
    // like a call from another process.
    if (!callerPid.isValid() || !fcitx5Pid.isValid() || callerPid.value() != fcitx5Pid.value()) return false;
    // An id sent by the new connection may equal one of the old, and contextFor would then hand it
    // the old state, so the contexts end before the peer changes.
    endContexts();
    peer = sender;
    peerWatcher.setWatchedServices({peer});
    return true;
  }

  void endContexts() {
    // The member is emptied before the loop, so a callback that looks up an id while the server
    // disconnects finds nothing.
    auto ended = std::exchange(contexts, {});
    for (auto& [id, context] : ended) {
      context.client->detach();
      host.server_.disconnect(context.connection);
    }
  }

  // Creates the context at the first call that carries a serial, whichever that is. Calls without
  // one go through existing instead, so a SetCursorRect that comes after DestroyContext does not
  // bring the context back.
  Context& contextFor(std::uint64_t id) {
    if (const auto found = contexts.find(id); found != contexts.end()) return found->second;
    auto& context = contexts[id];
    context.client = std::make_shared<Fcitx5ContextClient>([this, id] { updatesPending(id); },
                                                           [this, id] { holdStarted(id); });
    context.connection = host.server_.connect(context.client);
    return context;
  }

  Context* existing(const Arguments& arguments) {
    const auto found = contexts.find(arguments[0].toULongLong());
    return found != contexts.end() ? &found->second : nullptr;
  }

  // A call about a context: its serial and acknowledgement first, its
  // updates (and those it had not read) in the answer.
  Context& beginCall(const Arguments& arguments) {
    auto& context = contextFor(arguments[0].toULongLong());
    context.serial = arguments[1].toUInt();
    context.log.acknowledge(arguments[2].toUInt());
    // Until endCall clears this, updatesPending stays quiet for this context, since the answer
    // will carry its updates. What the call changes in another context still goes out as a signal.
    inCall = &context;
    return context;
  }

  // The answer holds all batches the log still counts as unacknowledged, not just the newest, so
  // one that got lost with an earlier answer or signal comes again. For ProcessKey the answer
  // already contains the boolean, and the batches follow as the second argument.
  Arguments endCall(Context& context, Arguments answer = {}) {
    inCall = nullptr;
    context.log.record(context.client->takeUpdates(), context.serial);
    answer << batchesOf(context.log.unacknowledged());
    return answer;
  }

  void holdStarted(std::uint64_t id) {
    // The timer is tied to this object and does not fire once the service is destroyed; the lookup
    // by id covers a context that ended while it ran.
    QTimer::singleShot(kCaretMoveWait, this, [this, id] {
      if (const auto found = contexts.find(id); found != contexts.end()) found->second.client->releaseHeldUpdates();
    });
  }

  void updatesPending(std::uint64_t id) {
    const auto found = contexts.find(id);
    // No new flush is needed when the context is gone, when endCall is about to take the updates,
    // or when a flush is queued already, as that one goes through all contexts.
    if (found == contexts.end() || inCall == &found->second || flushQueued) return;
    flushQueued = true;
    // Queued rather than called directly, so updates written one after another leave as one batch,
    // after the code that writes them has returned to the event loop.
    QMetaObject::invokeMethod(
        this, [this] { flush(); }, Qt::QueuedConnection);
  }

  // What changed outside a call goes out as a signal to the peer.
  void flush() {
    // Cleared before the loop, so a write made from here on can queue a flush of its own.
    flushQueued = false;
    for (auto& [id, context] : contexts) {
      const auto* batch = context.log.record(context.client->takeUpdates(), context.serial);
      if (batch == nullptr || peer.isEmpty()) continue;
      // Addressed to the peer alone, because the updates contain the user's text and a broadcast
      // would reach whoever listens. Just the new batch is sent; if it is missed, the next answer
      // for this context repeats it.
      auto signal = QDBusMessage::createTargetedSignal(peer, QString::fromLatin1(fcitx5::kServicePath),
                                                       QString::fromLatin1(fcitx5::kServiceInterface),
                                                       QString::fromLatin1(fcitx5::kUpdatedSignal));
      // On 64-bit Linux std::uint64_t is unsigned long, which QtDBus does not map to a D-Bus type.
      // As qulonglong the id goes out as t, the type the introspection text names.
      signal << QVariant::fromValue(static_cast<qulonglong>(id)) << batchesOf({*batch});
      bus.send(signal);
    }
  }

  // fcitx5 holds no text of the field, or another field's. A field that
  // reports its text is taken as empty meanwhile, as every field starts:
  // Qt's module reports a field's text only once it differs from the empty
  // text it starts from.
  static void textUnknown(Context& context) {
    auto& mirror = context.client->mirror();
    if (context.reportsText) {
      mirror.assumeEmptySurrounding();
    } else {
      mirror.forgetSurrounding();
    }
  }

  void applyCapabilities(Context& context, std::uint64_t capabilities) {
    context.secure = isSecure(capabilities);
    context.privateField = isPrivate(capabilities);
    context.clientCommitsPreedit = (capabilities & fcitx5::kCapabilityClientUnfocusCommit) != 0;
    context.client->setCaretOnScreen((capabilities & fcitx5::kCapabilityRelativeRect) == 0);
    // The caret is moved by forwarded keys, so the client may do it only where the capability for
    // their order is set and the program does not reset its field at such a move.
    context.client->setMovesCaret((capabilities & fcitx5::kCapabilityKeyEventOrderFix) != 0 &&
                                  !context.resetsAtCaretMoves);
    context.reportsText = (capabilities & fcitx5::kCapabilitySurroundingText) != 0;
    // Text already reported survives a change of capabilities as long as the field still reports
    // text. Dropping it here would leave the mirror without the real text until the next report.
    if (!context.reportsText || !context.client->mirror().knowsSurrounding()) textUnknown(context);
    // A context without the focus just stores its bits, since the server's secure and private
    // state is that of the focused field. This is why focusIn sets focused before it calls this
    // method.
    if (context.focused) {
      host.server_.setSecureInput(context.secure);
      host.server_.setPrivateInput(context.privateField);
    }
  }

  std::optional<Arguments> focusIn(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    // Whatever is still held goes into this answer first, ahead of what the activation adds.
    context.client->releaseHeldUpdates();
    const auto program = arguments[3].toString().toStdString();
    // Without an applicationOf hook the program's name itself serves as the identifier.
    context.client->setApplicationIdentifier(host.applicationOf ? host.applicationOf(program) : program);
    context.commitsShownPreedit = fcitx5::commitsShownPreedit(program);
    context.resetsAtCaretMoves = resetsAtCaretMoves(program);
    context.client->setCommitsShownPreedit(context.commitsShownPreedit);
    context.client->preeditTakenByHost();
    context.focused = true;
    // Key state does not carry over a change of focus, as the release of a key pressed in this
    // context may arrive in another one.
    context.keys.reset();
    applyCapabilities(context, arguments[4].toULongLong());
    // Comes after the identifier, the capabilities and the preedit state are set, because the
    // server may ask the client for them while it activates it.
    host.server_.activate(context.connection);
    return endCall(context);
  }

  std::optional<Arguments> focusOut(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    context.client->releaseHeldUpdates();
    // A second FocusOut with no FocusIn between them skips all this and merely returns the updates
    // still unacknowledged.
    if (context.focused) {
      // Nothing of the composition goes into a field that turned into a
      // password field.
      const bool hostCommitted = arguments[3].toBool() || context.secure;
      context.focused = false;
      context.keys.reset();
      if (hostCommitted) context.client->preeditTakenByHost();
      // The field's last commit is confirmed as the focus leaves: the
      // add-on applied it, though the field may not have reported it yet.
      if (context.log.unacknowledged().empty()) context.client->updatesApplied();
      // The flag covers this deactivation alone: while it runs, commitsMarkedTextItself answers
      // true if the composition was taken by the host or must not reach the field.
      context.client->setHostCommitsMarkedText(hostCommitted);
      host.server_.deactivate(context.connection);
      context.client->setHostCommitsMarkedText(false);
    }
    return endCall(context);
  }

  // The client reset its field: a client that commits the preedit itself
  // did so before it reset, in the field it was typed in; from any other
  // the composition is committed.
  std::optional<Arguments> reset(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    // A field that resets before it showed what followed a caret move (its
    // answer to the move, or a click) committed none of it: the composition
    // goes on, shown now.
    if (context.client->holdsUpdates()) {
      context.client->releaseHeldUpdates();
      return endCall(context);
    }
    // In the first case the mirror's preedit is emptied without an update. In the second it stays
    // in the mirror, so there is still something to clear. With neither, the flag stays off and
    // the composition is committed by the input method.
    if (context.clientCommitsPreedit) {
      context.client->preeditTakenByHost();
      context.client->setHostCommitsMarkedText(true);
    } else if (context.commitsShownPreedit) {
      // The preedit fcitx5 holds for the browser is cleared all the same, or
      // fcitx5 would commit it again as the focus leaves.
      context.client->setHostCommitsMarkedText(true);
    }
    host.server_.commitComposition(context.connection);
    context.client->setHostCommitsMarkedText(false);
    return endCall(context);
  }

  // A key the add-on stopped waiting for is taken only when it comes
  // again, with its serial; the add-on may have given it to the
  // application meanwhile.
  std::optional<Arguments> processKey(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    // A key that was handled in time is not typed twice. If serial 7 was consumed and its answer
    // got lost, a second call with 7 returns the stored true and the unacknowledged batches
    // without translating the key again. Serial 0 is the initial value and does not count as a
    // repeat.
    if (context.lastKeySerial != 0 && context.serial == context.lastKeySerial && !context.lastKeyLate)
      return endCall(context, {context.lastKeyHandled});
    context.lastKeySerial = context.serial;
    const auto sent = std::chrono::microseconds(arguments[6].toULongLong());
    // Both times come from the system's monotonic clock, which processes on one Linux machine
    // share, so the sender's time can be compared with the time here.
    const auto waited = std::chrono::steady_clock::now().time_since_epoch() - sent;
    context.lastKeyLate = waited >= std::chrono::microseconds(fcitx5::kCallTimeoutMicroseconds);
    // The late key has not touched the translator or the server. When it comes again, lastKeyLate
    // lets the same serial past the check above, and the repeat is judged by its own send time.
    if (context.lastKeyLate) return endCall(context, {false});
    const auto event = context.keys.translate(arguments[3].toUInt(), arguments[4].toUInt(),
                                              arguments[5].toUInt(), monotonicSeconds());
    const bool consumed = event && host.server_.handle(context.connection, *event);
    // The translator is told the outcome for every key that gets this far, also one that gave no
    // event, and its result rather than consumed is the answer.
    context.lastKeyHandled = context.keys.taken(arguments[4].toUInt(), arguments[5].toUInt(), consumed);
    return endCall(context, {context.lastKeyHandled});
  }

  std::optional<Arguments> candidateAction(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    if (const auto action = candidateActionOf(arguments[3].toUInt(), arguments[4].toInt()))
      host.server_.candidateListAction(context.connection, *action);
    return endCall(context);
  }

  std::optional<Arguments> setSurroundingText(const Arguments& arguments) {
    // This call has no serial and its answer no batches. If the report releases held updates, they
    // go out through flush. An unknown id is ignored.
    if (auto* context = existing(arguments)) {
      if (arguments[1].toBool()) {
        context->client->reportSurrounding(arguments[2].toString().toStdU16String(), arguments[3].toUInt(),
                                           arguments[4].toUInt());
        // Told after the mirror has the new text, so the server finds that text if it reads the
        // client now.
        if (context->focused) host.server_.textReported(context->connection);
      } else {
        textUnknown(*context);
      }
    }
    return std::nullopt;
  }

  std::optional<Arguments> setCursorRect(const Arguments& arguments) {
    if (auto* context = existing(arguments)) {
      context->client->setCursorRect({arguments[1].toDouble(), arguments[2].toDouble(),
                                      arguments[3].toDouble(), arguments[4].toDouble()});
    }
    return std::nullopt;
  }

  std::optional<Arguments> setCapabilities(const Arguments& arguments) {
    if (auto* context = existing(arguments)) {
      // Kept because applyCapabilities overwrites it. Only the turn from ordinary to password
      // field activates the context anew; capabilities sent again for a field that is already
      // secure do not.
      const bool wasSecure = context->secure;
      applyCapabilities(*context, arguments[1].toULongLong());
      // A field that turned into a password field mid-composition gets
      // nothing of it: the controller, told anew, drops the composition.
      if (context->focused && context->secure && !wasSecure) host.server_.activate(context->connection);
    }
    return std::nullopt;
  }

  std::optional<Arguments> destroyContext(const Arguments& arguments) {
    const auto found = contexts.find(arguments[0].toULongLong());
    if (found == contexts.end()) return std::nullopt;
    // Moved out and erased before the disconnect, so updatesPending finds no such context if the
    // server still writes to the client during it.
    auto context = std::move(found->second);
    contexts.erase(found);
    context.client->detach();
    host.server_.disconnect(context.connection);
    return std::nullopt;
  }

  std::optional<Arguments> menu(const Arguments& arguments) {
    QList<fcitx5::WireMenuItem> items;
    if (auto* context = existing(arguments)) {
      // flattenMenu only adds or replaces entries, so without this an item of a longer earlier
      // menu would keep its action. An unknown context gets an empty list.
      context->menuActions.clear();
      flattenMenu(host.server_.menu(context->connection).items, "", items, context->menuActions);
    }
    return Arguments{QVariant::fromValue(items)};
  }

  std::optional<Arguments> chooseMenuItem(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    const auto found = context.menuActions.find(arguments[3].toString().toStdString());
    if (found != context.menuActions.end()) {
      // Calling it through the map would destroy the function while it runs, as menu clears the
      // map.
      const auto action = found->second;  // the action may ask for the menu again
      action();
    }
    return endCall(context);
  }

  std::optional<Arguments> chooseInputSource(const Arguments& arguments) {
    auto& context = beginCall(arguments);
    // A choice for a context that has lost the focus changes nothing; the answer still brings its
    // updates.
    if (context.focused)
      host.server_.chooseInputSource(context.connection, arguments[3].toString().toStdString());
    return endCall(context);
  }

  std::optional<Arguments> isReady(const Arguments&) {
    // Without a readyToType hook the service counts as ready.
    return Arguments{!host.readyToType || host.readyToType()};
  }

  Fcitx5Host& host;
  QDBusConnection bus;
  std::map<std::uint64_t, Context> contexts;  // of the peer
  QString peer;                               // the add-on's connection
  QDBusServiceWatcher fcitx5Watcher;
  QDBusServiceWatcher peerWatcher;
  // Points into contexts while a call with a serial is being answered, and is null otherwise.
  Context* inCall = nullptr;
  bool flushQueued = false;
};

Fcitx5Host::Fcitx5Host(InputMethodServer& server) : server_(server) {}

Fcitx5Host::~Fcitx5Host() {
  // service_ is set at the very end of a successful start, so after a failed one there is nothing
  // to undo.
  if (service_ == nullptr) return;
  service_->bus.unregisterService(QString::fromStdString(server_.connectionName()));
  service_->bus.unregisterObject(QString::fromLatin1(fcitx5::kServicePath));
}

void Fcitx5Host::announceReady() {
  if (service_ == nullptr) return;
  // A broadcast, unlike Updated: an add-on that has not called yet is not the peer, and still has
  // to hear it.
  service_->bus.send(QDBusMessage::createSignal(QString::fromLatin1(fcitx5::kServicePath),
                                                QString::fromLatin1(fcitx5::kServiceInterface),
                                                QString::fromLatin1(fcitx5::kReadySignal)));
}

// Returns a message on failure and nothing on success. The service stays in a local variable until
// all steps are done, so an early return destroys it and leaves service_ as it was.
std::optional<std::string> Fcitx5Host::start() {
  // Both the element types and their lists have to be registered before the first message, or
  // QtDBus cannot write or read them.
  qDBusRegisterMetaType<fcitx5::WireUpdate>();
  qDBusRegisterMetaType<QList<fcitx5::WireUpdate>>();
  qDBusRegisterMetaType<fcitx5::WireBatch>();
  qDBusRegisterMetaType<QList<fcitx5::WireBatch>>();
  qDBusRegisterMetaType<fcitx5::WireMenuItem>();
  qDBusRegisterMetaType<QList<fcitx5::WireMenuItem>>();
  auto service = std::make_unique<Service>(*this);
  auto& bus = service->bus;
  if (!bus.isConnected()) return "无法连接会话总线";
  const auto fcitx5Name = QString::fromLatin1(fcitx5::kFcitx5Name);
  // fcitx5 has to be on the bus already: the watcher below reports its leaving, not its coming.
  if (!bus.interface()->isServiceRegistered(fcitx5Name)) return "会话总线上没有 fcitx5";
  service->fcitx5Watcher.setConnection(bus);
  service->fcitx5Watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  service->fcitx5Watcher.setWatchedServices({fcitx5Name});
  QObject::connect(&service->fcitx5Watcher, &QDBusServiceWatcher::serviceUnregistered, service.get(), [this] {
    if (onDisconnected) onDisconnected();
  });
  service->peerWatcher.setConnection(bus);
  service->peerWatcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  auto* raw = service.get();
  QObject::connect(&service->peerWatcher, &QDBusServiceWatcher::serviceUnregistered, raw,
                   [raw](const QString& name) {
                     // A notice about an earlier connection must not end the contexts of the
                     // present peer.
                     if (name != raw->peer) return;
                     raw->endContexts();
                     raw->peer.clear();
                   });
  // The object comes before the name: once the name is on the bus calls may arrive, and the object
  // has to be there to answer them.
  if (!bus.registerVirtualObject(QString::fromLatin1(fcitx5::kServicePath), raw)) {
    return "无法在会话总线上登记 TolvType 的 fcitx5 服务对象";
  }
  const auto name = QString::fromStdString(server_.connectionName());
  if (!bus.registerService(name)) {
    // The bus connection is shared and outlives this attempt, so the object is taken off it by
    // hand before the service is destroyed.
    bus.unregisterObject(QString::fromLatin1(fcitx5::kServicePath));
    return "会话总线名 " + server_.connectionName() + " 已被另一个 TolvType 服务占用";
  }
  service_ = std::move(service);
  return std::nullopt;
}

}  // namespace tolv::platform
