#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv::platform {

// A per-user key-value store with typed reads and a registration layer of
// factory defaults, kept in an INI file (described in user_defaults.md).
//
// Every read reads the file again, so a process sees another process's writes
// at its next read. Every write re-reads the file and replaces it atomically
// while holding the store's file lock, so concurrent writers of other keys
// lose nothing. Registered defaults live only in this object: a read gives the
// stored value, else the registered one, else nothing. Safe to call from any
// thread.
class UserDefaults {
 public:
  using Value = nlohmann::json;
  using Dictionary = std::map<std::string, Value, std::less<>>;
  // Keys to set to a value, or to remove (none).
  using Changes = std::map<std::string, std::optional<Value>, std::less<>>;

  // The program's defaults: "<bundle identifier>.ini" in the preferences
  // folder (the executable's name when the bundle has no identifier). One
  // object per file and process.
  static std::shared_ptr<UserDefaults> standard();
  // A suite of its own, "<name>.ini" in the preferences folder. Gives null, and
  // the reason in `error`, for a name that is empty, contains "/" or a NUL, or
  // starts with ".".
  static std::shared_ptr<UserDefaults> suite(std::string_view name, std::string* error = nullptr);
  // The object that keeps its values in `file`; shared within the process.
  static std::shared_ptr<UserDefaults> atFile(const std::filesystem::path& file);

  explicit UserDefaults(std::filesystem::path file);
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // Adds `values` to the registration layer; later registrations of a key win.
  void registerDefaults(const Dictionary& values);
  // Gives `key` a value that every read in this process sees before the
  // stored one, as a command-line argument would; it is never written, so the
  // stored preference stays as it was.
  void setArgumentValue(std::string_view key, const Value& value);

  // The argument value, else the stored one, else the registered one, else
  // nothing.
  std::optional<Value> object(std::string_view key) const;
  // The stored value only.
  std::optional<Value> storedObject(std::string_view key) const;

  // Typed reads. A missing value reads false, 0 and 0.0; a number reads as a
  // Boolean (non-zero is true) and the other way round; a text reads as a
  // number or Boolean when it is one ("true"/"yes" are true).
  bool boolean(std::string_view key) const;
  std::int64_t integer(std::string_view key) const;
  double real(std::string_view key) const;
  // No value unless the stored (or registered) value has the asked form.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::vector<std::string>> stringList(std::string_view key) const;
  std::optional<Value> dictionary(std::string_view key) const;

  // Store or remove a value. The lines of other keys keep their bytes. False,
  // with the file unchanged, when it could not be written.
  [[nodiscard]] bool set(std::string_view key, const Value& value);
  [[nodiscard]] bool remove(std::string_view key);
  // Removes every key of `keys` with one write.
  [[nodiscard]] bool remove(const std::vector<std::string>& keys);
  // Removes every stored value at once by removing the store's file (its
  // lock file stays, so that a waiting writer keeps the same lock).
  // Registered and argument values are not stored and stay. False when the
  // file is still there.
  [[nodiscard]] bool removePersistentDomain();

  // Every key with its value: argument values over stored ones over
  // registered ones.
  Dictionary dictionaryRepresentation() const;

  // Runs `body` holding the store's file lock, so that a read-modify-write in
  // `body` does not interleave with a write of another process or thread.
  // Reads and writes inside `body` (on this thread) see the latest state.
  // False, with `body` not run, when the lock file cannot be opened or locked.
  [[nodiscard]] bool withFileLock(const std::function<void()>& body) const;

 private:
  // Every stored value, read from the file now; empty when there is none.
  Dictionary readStored() const;
  [[nodiscard]] bool writeStored(std::string_view text) const;
  // Makes `changes` in the file under its lock; false when it could not.
  [[nodiscard]] bool update(const Changes& changes);

  std::filesystem::path file_;
  mutable std::mutex mutex_;  // guards arguments_ and registered_
  Dictionary arguments_;
  Dictionary registered_;
};

}  // namespace tolv::platform
