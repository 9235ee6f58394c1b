#include "Platform/Settings/user_defaults.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/file_lock.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"

namespace tolv::platform {
namespace {

// Values are kept as JSON texts so that Booleans, integers, doubles, texts,
// lists and dictionaries read back with the form they were written in. The
// compact form has no line break.
std::string encode(const UserDefaults::Value& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

UserDefaults::Value decode(std::string_view utf8) {
  auto parsed = nlohmann::json::parse(utf8, nullptr, false);
  // A line edited by hand that is not JSON reads as the text it holds.
  if (parsed.is_discarded()) return std::string(utf8);
  // The parser gives non-negative integers as unsigned; integers are signed.
  if (parsed.is_number_unsigned() &&
      parsed.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return static_cast<std::int64_t>(parsed.get<std::uint64_t>());
  }
  return parsed;
}

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r");
  return text.substr(first, last - first + 1);
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::optional<double> parseReal(std::string_view text) {
  text = trimmed(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

std::int64_t truncatedToInteger(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9223372036854775807.0;
  if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::string defaultsName() {
  if (auto identifier = Bundle::main()->identifier();
      identifier && !identifier->empty() && identifier->find('/') == std::string::npos &&
      identifier->front() != '.') {
    return *identifier;
  }
  std::error_code ec;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("TolvType") : executable.filename().string();
}

bool isPlainKeyByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

// Keys are written with every other byte as %XX, so that no key can break a
// line or the "key=value" split.
std::string escapeKey(std::string_view key) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const unsigned char c : key) {
    if (isPlainKeyByte(c)) {
      escaped.push_back(static_cast<char>(c));
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 0xF]);
    }
  }
  return escaped;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string unescapeKey(std::string_view escaped) {
  std::string key;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '%' && i + 2 < escaped.size() && hexDigit(escaped[i + 1]) >= 0 &&
        hexDigit(escaped[i + 2]) >= 0) {
      key.push_back(static_cast<char>(hexDigit(escaped[i + 1]) * 16 + hexDigit(escaped[i + 2])));
      i += 2;
    } else {
      key.push_back(escaped[i]);
    }
  }
  return key;
}

// One line of the file as it is stored: its bytes with their line feed, and,
// for an entry, its key and the text of its value (a carriage return ending
// the line dropped).
struct StoredLine {
  std::string_view bytes;
  std::optional<std::string> key;
  std::string_view value;
};

std::vector<StoredLine> storedLines(std::string_view text) {
  std::vector<StoredLine> lines;
  while (!text.empty()) {
    const auto feed = text.find('\n');
    const auto length = feed == std::string_view::npos ? text.size() : feed + 1;
    StoredLine line{text.substr(0, length), std::nullopt, {}};
    text.remove_prefix(length);
    std::string_view content = line.bytes;
    if (content.ends_with('\n')) content.remove_suffix(1);
    if (content.ends_with('\r')) content.remove_suffix(1);
    const auto equals = content.find('=');
    const bool entry = !content.empty() && content.front() != '[' && content.front() != '#' &&
                       content.front() != ';' && equals != std::string_view::npos;
    if (entry) {
      line.key = unescapeKey(content.substr(0, equals));
      line.value = content.substr(equals + 1);
    }
    lines.push_back(line);
  }
  return lines;
}

std::string entryLine(std::string_view key, const UserDefaults::Value& value) {
  return escapeKey(key) + '=' + encode(value) + '\n';
}

// `text` with `changes` made: the last line of a changed key holds its new
// value or goes, its earlier lines go, and a key the text lacks is added at
// the end. Every other line keeps its bytes, so a write never touches a value
// it was not asked to change, however that value was written.
std::string withChanges(std::string_view text, const UserDefaults::Changes& changes) {
  const auto lines = storedLines(text);
  std::map<std::string_view, std::size_t, std::less<>> lastLine;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].key && changes.contains(*lines[i].key)) lastLine.insert_or_assign(*lines[i].key, i);
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& line = lines[i];
    const auto change = line.key ? changes.find(*line.key) : changes.end();
    if (change == changes.end()) {
      out.append(line.bytes);
    } else if (lastLine.at(*line.key) == i && change->second) {
      out.append(entryLine(change->first, *change->second));
    }
  }
  for (const auto& [key, value] : changes) {
    if (!value || lastLine.contains(key)) continue;
    if (out.empty()) out = "[General]\n";
    if (!out.ends_with('\n')) out.push_back('\n');
    out.append(entryLine(key, *value));
  }
  return out;
}

// The file's text: empty when there is no file, none when it is there but
// cannot be read (it must not be replaced by a file that lacks its values).
std::optional<std::string> currentText(const std::filesystem::path& file) {
  if (auto text = readFile(file)) return text;
  std::error_code ec;
  if (std::filesystem::exists(file, ec) || ec) return std::nullopt;
  return std::string();
}

// The lock files this thread holds, so that a write inside withFileLock does
// not wait for the lock its own thread holds.
thread_local std::set<std::string> heldLocks;

}  // namespace

std::shared_ptr<UserDefaults> UserDefaults::standard() {
  return atFile(Folders::preferences() / (defaultsName() + ".ini"));
}

std::shared_ptr<UserDefaults> UserDefaults::suite(std::string_view name, std::string* error) {
  if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    if (error != nullptr) *error = "invalid defaults suite name \"" + std::string(name) + "\"";
    return nullptr;
  }
  return atFile(Folders::preferences() / (std::string(name) + ".ini"));
}

std::shared_ptr<UserDefaults> UserDefaults::atFile(const std::filesystem::path& file) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::weak_ptr<UserDefaults>> open;
  std::lock_guard lock(mutex);
  auto& slot = open[file];
  if (auto existing = slot.lock()) return existing;
  auto created = std::make_shared<UserDefaults>(file);
  slot = created;
  return created;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

UserDefaults::~UserDefaults() = default;

void UserDefaults::registerDefaults(const Dictionary& values) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : values) registered_.insert_or_assign(key, value);
}

void UserDefaults::setArgumentValue(std::string_view key, const Value& value) {
  std::lock_guard lock(mutex_);
  arguments_.insert_or_assign(std::string(key), value);
}

UserDefaults::Dictionary UserDefaults::readStored() const {
  Dictionary stored;
  const std::string text = readFile(file_).value_or(std::string());
  for (const StoredLine& line : storedLines(text)) {
    if (line.key) stored.insert_or_assign(*line.key, decode(line.value));
  }
  return stored;
}

bool UserDefaults::update(const Changes& changes) {
  bool written = false;
  const bool locked = withFileLock([&] {
    // Every writer of the file holds its lock: a temporary seen now is what a
    // killed writer left.
    removeLeftoverTemporaries(file_);
    const auto text = currentText(file_);
    if (!text) return;
    const auto rewritten = withChanges(*text, changes);
    written = rewritten == *text || writeStored(rewritten);
  });
  return locked && written;
}

bool UserDefaults::writeStored(std::string_view text) const {
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  // Readers see the old or the new file, never a part of one.
  return writeFileAtomically(file_, text);
}

std::optional<UserDefaults::Value> UserDefaults::storedObject(std::string_view key) const {
  auto stored = readStored();
  const auto it = stored.find(key);
  if (it == stored.end()) return std::nullopt;
  return std::move(it->second);
}

std::optional<UserDefaults::Value> UserDefaults::object(std::string_view key) const {
  {
    std::lock_guard lock(mutex_);
    if (auto it = arguments_.find(key); it != arguments_.end()) return it->second;
  }
  if (auto stored = storedObject(key)) return stored;
  std::lock_guard lock(mutex_);
  if (auto it = registered_.find(key); it != registered_.end()) return it->second;
  return std::nullopt;
}
bool UserDefaults::boolean(std::string_view key) const {
  const auto value = object(key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_string()) {
    auto text = std::string(trimmed(value->get_ref<const std::string&>()));
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "yes") return true;
    const auto number = parseReal(text);
    return number && *number != 0.0;
  }
  return false;
}

std::int64_t UserDefaults::integer(std::string_view key) const {
  const auto value = object(key);
  if (!value) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_unsigned()) {
    const auto number = value->get<std::uint64_t>();
    return number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
               ? std::numeric_limits<std::int64_t>::max()
               : static_cast<std::int64_t>(number);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (value->is_number_float()) return truncatedToInteger(value->get<double>());
  if (value->is_string()) {
    const auto& text = value->get_ref<const std::string&>();
    if (auto number = parseInteger(text)) return *number;
    if (auto number = parseReal(text)) return truncatedToInteger(*number);
  }
  return 0;
}

double UserDefaults::real(std::string_view key) const {
  const auto value = object(key);
  if (!value) return 0.0;
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return parseReal(value->get_ref<const std::string&>()).value_or(0.0);
  return 0.0;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const auto value = object(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::vector<std::string>> UserDefaults::stringList(std::string_view key) const {
  const auto value = object(key);
  if (!value || !value->is_array()) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(value->size());
  for (const auto& element : *value) {
    if (!element.is_string()) return std::nullopt;
    list.push_back(element.get<std::string>());
  }
  return list;
}

std::optional<UserDefaults::Value> UserDefaults::dictionary(std::string_view key) const {
  auto value = object(key);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

bool UserDefaults::set(std::string_view key, const Value& value) { return update({{std::string(key), value}}); }

bool UserDefaults::remove(std::string_view key) { return update({{std::string(key), std::nullopt}}); }

bool UserDefaults::remove(const std::vector<std::string>& keys) {
  Changes changes;
  for (const auto& key : keys) changes.insert_or_assign(key, std::nullopt);
  return update(changes);
}

bool UserDefaults::removePersistentDomain() {
  bool removed = false;
  const bool locked = withFileLock([&] {
    removeLeftoverTemporaries(file_);
    std::error_code error;
    std::filesystem::remove(file_, error);
    removed = !error;
  });
  return locked && removed;
}

UserDefaults::Dictionary UserDefaults::dictionaryRepresentation() const {
  auto all = readStored();
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : arguments_) all.insert_or_assign(key, value);
  for (const auto& [key, value] : registered_) all.try_emplace(key, value);
  return all;
}

bool UserDefaults::withFileLock(const std::function<void()>& body) const {
  const auto lockPath = file_.string() + ".lock";
  if (heldLocks.contains(lockPath)) {
    body();
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  std::error_code error;
  auto lock = LockFile::open(lockPath, 0, error);
  if (!lock || lock->lock(LockFile::Mode::kExclusive)) return false;
  // The lock is released when `lock` goes away, also when `body` throws.
  struct Held {
    const std::string& path;
    explicit Held(const std::string& p) : path(p) { heldLocks.insert(path); }
    ~Held() { heldLocks.erase(path); }
  } held(lockPath);
  body();
  return true;
}

}  // namespace tolv::platform
