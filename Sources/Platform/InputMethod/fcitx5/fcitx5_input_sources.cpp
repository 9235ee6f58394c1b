/*
 * Finds, registers and switches the input sources that fcitx5 offers for one bundle, by blocking
 * session-bus calls to fcitx5's controller and by files copied into the user's folders. Sources
 * carry the caller's ids, and `inputMethodOf` maps these to fcitx5's names for all calls that take
 * an id. `list` asks fcitx5 each time until `answerWithoutWaiting` has set up a cache; from then
 * on it reads the cache, which a pool thread refills at the start and whenever fcitx5 reports
 * changed groups. Edits of groups and hot keys read the present state first and send back a
 * changed copy. Operations that return an int give 0 or an errno value, with ENOTCONN for a call
 * fcitx5 did not answer properly.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_input_sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaObject>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace {

// An input method of a group and its keyboard layout ("" for the group's).
struct GroupItem {
  QString inputMethod;
  QString layout;
};

}  // namespace

// Lets a `GroupItem` travel in a QVariant, which both `setGroup` and the D-Bus type registration
// depend on. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(GroupItem)

QDBusArgument& operator<<(QDBusArgument& argument, const GroupItem& item) {
  // The structure's bounds and the order of its two strings make up the D-Bus signature (ss), so
  // the reading operator below has to keep the same order.
  argument.beginStructure();
  argument << item.inputMethod << item.layout;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, GroupItem& item) {
  argument.beginStructure();
  argument >> item.inputMethod >> item.layout;
  argument.endStructure();
  return argument;
}

namespace tolv::platform {
namespace {

namespace fs = std::filesystem;

constexpr char kControllerPath[] = "/controller";
constexpr char kControllerInterface[] = "org.fcitx.Fcitx.Controller1";
constexpr char kGlobalConfig[] = "fcitx://config/global";
// The hot keys of fcitx5's global configuration that a Shift key alone can
// trigger: switching input methods on and off, and between the first and
// the current one.
constexpr const char* kSwitchHotkeys[] = {"TriggerKeys", "AltTriggerKeys"};
// A Shift key pressed and released alone, as fcitx5 writes it.
constexpr const char* kShiftTaps[] = {"Shift_L", "Shift_R", "Shift+Shift_L", "Shift+Shift_R"};
// How long fcitx5 may take to answer the installer.
constexpr int kCallTimeoutMilliseconds = 5000;

// The size is passed along because a string_view need not end in a null character.
QString qString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Qt can only marshal a custom type once it is registered. The static's initializer runs once even
// when the pool thread and the main thread arrive here together.
void registerTypes() {
  static const bool registered = [] {
    qDBusRegisterMetaType<GroupItem>();
    qDBusRegisterMetaType<QList<GroupItem>>();
    return true;
  }();
  (void)registered;
}

// The answer to a call of fcitx5's controller; none when fcitx5 is not
// there or refused.
std::optional<QList<QVariant>> callController(const char* method, const QList<QVariant>& arguments = {}) {
  registerTypes();
  auto call = QDBusMessage::createMethodCall(
      QString::fromLatin1(fcitx5::kFcitx5Name), QString::fromLatin1(kControllerPath),
      QString::fromLatin1(kControllerInterface), QString::fromLatin1(method));
  call.setArguments(arguments);
  // Blocks the calling thread without running its event loop, for up to five seconds if fcitx5
  // hangs. An operation that makes several calls can wait that long for each of them.
  const auto reply = QDBusConnection::sessionBus().call(call, QDBus::Block, kCallTimeoutMilliseconds);
  // Error replies and timeouts come back as messages of another type, so both end up as no answer.
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return reply.arguments();
}

int statusOf(const std::optional<QList<QVariant>>& reply) { return reply ? 0 : ENOTCONN; }

struct Group {
  QString name;
  QString layout;
  QList<GroupItem> items;
};

// The answer holds the group's layout and then its items; the name is not in it and is carried
// over from the request.
std::optional<Group> groupInfo(const QString& name) {
  const auto reply = callController("InputMethodGroupInfo", {name});
  if (!reply || reply->size() != 2) return std::nullopt;
  return Group{name, (*reply)[0].toString(), qdbus_cast<QList<GroupItem>>((*reply)[1])};
}

// Makes one call for the names and one more for each group. A group whose details can't be read is
// left out, and an empty result can also mean that fcitx5 did not answer.
std::vector<Group> groups() {
  std::vector<Group> found;
  const auto reply = callController("InputMethodGroups");
  if (!reply || reply->size() != 1) return found;
  for (const auto& name : qdbus_cast<QStringList>((*reply)[0])) {
    if (auto group = groupInfo(name)) found.push_back(std::move(*group));
  }
  return found;
}

// Sends the group's whole list of items, not a difference, so callers start from a group they have
// just read and change only what they mean to.
int setGroup(const Group& group) {
  return statusOf(callController("SetInputMethodGroupInfo",
                                 {group.name, group.layout, QVariant::fromValue(group.items)}));
}

bool listsInputMethod(const Group& group, const QString& name) {
  return std::ranges::any_of(group.items, [&](const GroupItem& item) { return item.inputMethod == name; });
}

// A configuration value as fcitx5 sends it: maps of maps, with strings at
// the leaves.
QVariant plain(const QVariant& value) {
  // Nested values arrive wrapped in variants, so the wrapper comes off first and the content is
  // looked at again. A map is then converted entry by entry, while an array or structure becomes
  // an invalid QVariant.
  if (value.canConvert<QDBusVariant>()) return plain(value.value<QDBusVariant>().variant());
  if (value.canConvert<QDBusArgument>()) {
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentType() != QDBusArgument::MapType) return {};
    QVariantMap map;
    for (auto [key, entry] : qdbus_cast<QVariantMap>(argument).asKeyValueRange())
      map.insert(key, plain(entry));
    return map;
  }
  return value;
}

// A list option: its entries in order ("0", "1", …).
QStringList listOf(const QVariantMap& option) {
  // Counting stops at the first missing number: with the keys "0", "1" and "3", only the first two
  // entries are read.
  QStringList entries;
  for (int index = 0; option.contains(QString::number(index)); ++index)
    entries << option.value(QString::number(index)).toString();
  return entries;
}

// A list option as fcitx5 takes it: a map from "0", "1", … to the entries
// (each value of a map crosses as a variant of its own).
QVariantMap configValueOf(const QStringList& entries) {
  // Numbers the entries afresh from 0, so a list that lost its first entry has no gap at which
  // `listOf` would stop.
  QVariantMap map;
  for (int index = 0; index < entries.size(); ++index) map.insert(QString::number(index), entries[index]);
  return map;
}

// None means that the call failed; a configuration without a "Hotkey" section gives an empty map
// instead.
std::optional<QVariantMap> hotkeyConfiguration() {
  const auto reply = callController("GetConfig", {QString::fromLatin1(kGlobalConfig)});
  if (!reply || reply->empty()) return std::nullopt;
  return plain((*reply)[0]).toMap().value(QStringLiteral("Hotkey")).toMap();
}

bool isShiftTap(const QString& key) {
  return std::ranges::any_of(kShiftTaps, [&](const char* tap) { return key == QLatin1String(tap); });
}

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

Fcitx5InputSources::Files Fcitx5InputSources::userFiles() {
  Files files;
  files.userData = Folders::applicationSupport().parent_path() / "fcitx5";
  files.addonConfiguration = Folders::preferences().parent_path() / "fcitx5" / "conf" / "tolvtype.conf";
  // fcitx5 reads FCITX_ADDON_DIRS in place of its own folder.
  const auto named = environmentValue("FCITX_ADDON_DIRS");
  // Splits at the colons and skips empty parts. "/a::/b" gives "/a" from 0 to 2, nothing at 3, and
  // "/b" from 4 to 6; the start then becomes 7, past the size, and the loop ends.
  for (std::size_t start = 0; start < named.size();) {
    const auto end = std::min(named.find(':', start), named.size());
    if (end > start) files.addonFolders.emplace_back(named.substr(start, end - start));
    start = end + 1;
  }
  // Reached when the variable is unset, empty or made of colons only.
  if (files.addonFolders.empty()) files.addonFolders.emplace_back(TOLV_FCITX5_ADDON_FOLDER);
  return files;
}

Fcitx5InputSources::Fcitx5InputSources(Files files, std::string bundleID,
                                       std::function<fs::path(const fs::path& bundleURL)> program)
    : files_(std::move(files)), bundleID_(std::move(bundleID)), program_(std::move(program)) {}

// The first folder that has the library wins, so the order of the folders matters. With the error
// code passed in, a folder that can't be read counts as one without the library instead of
// throwing.
std::optional<fs::path> Fcitx5InputSources::addonLibrary() const {
  for (const auto& folder : files_.addonFolders) {
    std::error_code error;
    const auto library = folder / kAddonLibrary;
    if (fs::is_regular_file(library, error)) return library;
  }
  return std::nullopt;
}

// What the cached mode keeps between refreshes. It is held by a shared pointer so that a running
// pool task has its own hold on it.
struct Fcitx5InputSources::Cache {
  std::function<void()> changed;
  std::unique_ptr<Fcitx5GroupsObserver> groups;
  // What `ask` answered for the bundle, installed sources included.
  std::vector<InputSource> sources;
  // Set from the start of a refresh until its result has been taken over, so that only one task
  // asks at a time.
  bool asking = false;
  // Records that a change came in during a refresh, whose answer may already be out of date.
  bool askAgain = false;
};

Fcitx5InputSources::~Fcitx5InputSources() = default;

void Fcitx5InputSources::answerWithoutWaiting(std::function<void()> changed) {
  cache_ = std::make_shared<Cache>();
  cache_->changed = std::move(changed);
  // Subscribing comes before the first refresh, so a change of groups while that one runs is
  // noticed and leads to another.
  cache_->groups = std::make_unique<Fcitx5GroupsObserver>([this] { refreshCache(); });
  refreshCache();
}

void Fcitx5InputSources::refreshCache() {
  // Requests made during a refresh merge: five signals while one task is running cause a single
  // further refresh, not five.
  if (std::exchange(cache_->asking, true)) {
    cache_->askAgain = true;
    return;
  }
  // On Qt's pool, which the application waits for when it ends.
  QThreadPool::globalInstance()->start([this, cache = cache_] {
    // Runs on the pool thread and leaves the cache alone; the cache is changed only in the queued
    // call below, on the application's thread.
    auto sources = ask();
    auto* application = QCoreApplication::instance();
    if (application == nullptr) return;
    QMetaObject::invokeMethod(
        application,
        [this, cache, sources = std::move(sources)]() mutable {
          // Cleared before `refreshCache` is called below, which would otherwise just note the
          // request again and start nothing.
          cache->asking = false;
          // Compared before the new list is moved into the cache. The order of the sources counts
          // too, but a new localized name alone is stored without a notification.
          const bool differs = !std::ranges::equal(
              sources, cache->sources, [](const InputSource& one, const InputSource& other) {
                return one.id == other.id && one.enabled == other.enabled && one.selected == other.selected &&
                       one.selectCapable == other.selectCapable;
              });
          cache->sources = std::move(sources);
          if (std::exchange(cache->askAgain, false)) refreshCache();
          // Comes after the new list is stored, so a callback that calls `list` sees the new
          // state.
          if (differs && cache->changed) cache->changed();
        },
        Qt::QueuedConnection);
  });
}

// The bundle's own id stands for the main input method, and ids below it are fcitx5's names as
// they are. For a bundle "a.b", "a.b.c" passes, while "a.b." and "a.bc" give none.
std::optional<std::string> Fcitx5InputSources::inputMethodOf(std::string_view id) const {
  if (id == bundleID_) return std::string(kInputMethod);
  if (id.size() > bundleID_.size() + 1 && id.starts_with(bundleID_) && id[bundleID_.size()] == '.')
    return std::string(id);
  return std::nullopt;
}

std::vector<InputSource> Fcitx5InputSources::list(std::string_view value, bool byBundle,
                                                  bool includeInstalled) {
  // A copy, so the filter below leaves the cache whole. In cached mode the list is empty until the
  // first refresh has finished.
  auto sources = cache_ != nullptr ? cache_->sources : ask();
  std::erase_if(sources, [&](const InputSource& source) {
    return (byBundle ? value != bundleID_ : source.id != value) ||
           (!includeInstalled && !source.enabled.value_or(false));
  });
  return sources;
}

// Makes several blocking calls, one of them for each group, which is why the cached mode runs it
// off the main thread.
std::vector<InputSource> Fcitx5InputSources::ask() const {
  const auto available = callController("AvailableInputMethods");
  if (!available || available->size() != 1) return {};
  const auto allGroups = groups();
  const auto current = callController("CurrentInputMethod");
  // Without an answer the name stays empty, and no named input method counts as selected.
  const auto currentName = current && !current->empty() ? (*current)[0].toString() : QString();
  const bool loadable = addonLibrary().has_value();
  std::vector<InputSource> sources;
  // (unique name, name, native name, icon, label, language, configurable)
  const auto& entries = (*available)[0].value<QDBusArgument>();
  entries.beginArray();
  while (!entries.atEnd()) {
    QString uniqueName, displayName, nativeName, icon, label, language;
    bool configurable = false;
    entries.beginStructure();
    // The argument is read as a stream: all seven fields have to be taken in this order, the
    // unused ones too.
    entries >> uniqueName >> displayName >> nativeName >> icon >> label >> language >> configurable;
    entries.endStructure();
    const auto name = uniqueName.toStdString();
    const auto id = name == kInputMethod ? bundleID_ : name;
    // Keeps only this bundle's input methods by mapping the id back. A foreign "pinyin" keeps its
    // name as its id, maps to none and is skipped.
    if (inputMethodOf(id) != name) continue;
    InputSource source;
    source.id = id;
    source.bundleID = bundleID_;
    source.localizedName = displayName.toStdString();
    // Being in any group is enough, not just in the current one; `disable` matches this by
    // clearing all groups.
    source.enabled = std::ranges::any_of(
        allGroups, [&](const Group& group) { return listsInputMethod(group, uniqueName); });
    // Enabling means adding to a group, so it takes at least one that could be read.
    source.enableCapable = !allGroups.empty();
    source.selectCapable = loadable;
    source.selected = uniqueName == currentName;
    sources.push_back(std::move(source));
  }
  entries.endArray();
  return sources;
}

// Copies the add-on's files, writes its configuration and only then has fcitx5 refresh, so that
// fcitx5 finds everything in place. A failure stops at that step and leaves the earlier files
// where they are, even when only the last call fails. Existing copies are overwritten, so it can
// be run again.
int Fcitx5InputSources::registerBundle(const fs::path& bundleURL) {
  std::error_code error;
  const auto resources = bundleURL / "Contents" / "Resources" / "fcitx5";
  std::vector<std::pair<fs::path, fs::path>> copies{
      {resources / "addon" / "tolvtype.conf", files_.userData / "addon" / "tolvtype.conf"}};
  for (const auto& entry : fs::directory_iterator(resources / "inputmethod", error)) {
    copies.emplace_back(entry.path(), files_.userData / "inputmethod" / entry.path().filename());
  }
  // A folder that can't be opened gives an empty loop with the error set, so the check belongs
  // after the loop.
  if (error) return error.value();
  for (const auto& [from, to] : copies) {
    fs::create_directories(to.parent_path(), error);
    if (error) return error.value();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) return error.value();
  }
  fs::create_directories(files_.addonConfiguration.parent_path(), error);
  if (error) return error.value();
  const auto configuration = "Program=" + program_(bundleURL).string() + "\n";
  if (!writeFileAtomically(files_.addonConfiguration, configuration, &error))
    return error ? error.value() : EIO;
  // fcitx5 reads the input methods of new .conf files when asked to.
  return statusOf(callController("Refresh"));
}

// Names the place `registerBundle` copies to, without checking that the file exists.
std::optional<fs::path> Fcitx5InputSources::registrationReadAtRestart() const {
  return files_.userData / "inputmethod" / "tolvtype.conf";
}

// Works on the current group only. An input method already there counts as success and nothing is
// sent; otherwise it goes to the end, leaving the order of the others as it was.
int Fcitx5InputSources::enable(std::string_view id) {
  const auto found = inputMethodOf(id);
  if (!found) return EINVAL;
  const auto name = qString(*found);
  const auto current = callController("CurrentInputMethodGroup");
  if (!current || current->empty()) return ENOTCONN;
  auto group = groupInfo((*current)[0].toString());
  if (!group) return ENOTCONN;
  if (listsInputMethod(*group, name)) return 0;
  group->items.push_back({name, QString()});
  return setGroup(*group);
}

// Takes the input method out of every group that lists it. If one group can't be written, the
// groups before it stay changed; if none lists it, the result is 0.
int Fcitx5InputSources::disable(std::string_view id) {
  const auto found = inputMethodOf(id);
  if (!found) return EINVAL;
  const auto name = qString(*found);
  const auto allGroups = groups();
  if (allGroups.empty()) return ENOTCONN;
  for (auto group : allGroups) {
    if (!listsInputMethod(group, name)) continue;
    group.items.removeIf([&](const GroupItem& item) { return item.inputMethod == name; });
    if (const int status = setGroup(group); status != 0) return status;
  }
  return 0;
}

int Fcitx5InputSources::select(std::string_view id) {
  const auto name = inputMethodOf(id);
  if (!name) return EINVAL;
  return statusOf(callController("SetCurrentIM", {qString(*name)}));
}

// None means that fcitx5 could not be asked, an empty list that no such key is set. A key found
// under both options appears twice.
std::optional<std::vector<std::string>> Fcitx5InputSources::modifierOnlySwitchKeys() const {
  const auto hotkeys = hotkeyConfiguration();
  if (!hotkeys) return std::nullopt;
  std::vector<std::string> keys;
  for (const char* hotkey : kSwitchHotkeys) {
    for (const auto& key : listOf(hotkeys->value(QString::fromLatin1(hotkey)).toMap()))
      if (isShiftTap(key)) keys.push_back(key.toStdString());
  }
  return keys;
}

// Removes exact matches of the given keys from both options, whether or not they are Shift keys.
// With "Control+space" and "Shift_L" under TriggerKeys and "Shift_L" to remove, {"0":
// "Control+space"} is sent.
int Fcitx5InputSources::removeModifierOnlySwitchKeys(const std::vector<std::string>& keys) const {
  const auto hotkeys = hotkeyConfiguration();
  if (!hotkeys) return ENOTCONN;
  QVariantMap changed;
  for (const char* hotkey : kSwitchHotkeys) {
    const auto entries = listOf(hotkeys->value(QString::fromLatin1(hotkey)).toMap());
    QStringList kept;
    for (const auto& key : entries)
      if (std::ranges::find(keys, key.toStdString()) == keys.end()) kept << key;
    // An option that lost nothing is left out of the message; one that lost all its entries is
    // sent as an empty map.
    if (kept.size() != entries.size()) changed.insert(QString::fromLatin1(hotkey), configValueOf(kept));
  }
  if (changed.isEmpty()) return 0;
  // Only the options named change: fcitx5 reads the rest as they are.
  const QVariantMap configuration{{QStringLiteral("Hotkey"), changed}};
  return statusOf(
      callController("SetConfig", {QString::fromLatin1(kGlobalConfig),
                                   QVariant::fromValue(QDBusVariant(QVariant::fromValue(configuration)))}));
}

// A QObject because Qt delivers D-Bus signals to slots; its destruction also ends the
// subscription. As the class is defined in a source file, the moc output is included at the end.
class Fcitx5GroupsObserver::Receiver final : public QObject {
  Q_OBJECT
 public:
  explicit Receiver(std::function<void()> changed) : changed_(std::move(changed)) {
    QDBusConnection::sessionBus().connect(
        QString::fromLatin1(fcitx5::kFcitx5Name), QString::fromLatin1(kControllerPath),
        QString::fromLatin1(kControllerInterface), QStringLiteral("InputMethodGroupsChanged"), this,
        SLOT(groupsChanged()));
  }

 public Q_SLOTS:
  // Calls the function unchecked, so the observer has to be given one that is not empty.
  void groupsChanged() { changed_(); }

 private:
  std::function<void()> changed_;
};

Fcitx5GroupsObserver::Fcitx5GroupsObserver(std::function<void()> changed)
    : receiver_(std::make_unique<Receiver>(std::move(changed))) {}

// Defined here, where `Receiver` is a complete type that the owning pointer can delete.
Fcitx5GroupsObserver::~Fcitx5GroupsObserver() = default;

}  // namespace tolv::platform

#include "fcitx5_input_sources.moc"
