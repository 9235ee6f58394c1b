/*
 * Reads and replaces a stored user model through a table of engine functions, translating statuses
 * and output texts into results. open() checks its texts, prepares the folders and obtains the
 * handle that the other methods pass to each call and the destructor releases. Each operation
 * accepts only the pairings of status and text it knows; the rest become kOutsideContract.
 */
#include "TolvCore/Engine/native_model_file_store.h"

#include <system_error>
#include <utility>

#include "Platform/Files/backup_exclusion.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Engine/engine_string.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Failure = NativeModelFileStore::Failure;

// Commit statuses of the engine's store.
constexpr std::int32_t kDurable = 0;
// Statuses 1 and 2 each have a meaning for one call only, snapshot() and importIfMissing()
// respectively; commitResult() rejects both.
constexpr std::int32_t kNoModel = 1;
constexpr std::int32_t kModelPresent = 2;
constexpr std::int32_t kUnconfirmed = 3;
constexpr std::int32_t kFailed = -1;

const Failure kContainsNul{"用户模型参数包含空字符"};
const Failure kOutsideContract{"原生用户模型事务返回了无效结果"};

// A C string ends at its first null character: a path "ab\0cd" would reach the engine as "ab", and
// a snapshot would be cut short without notice.
bool containsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// The engine's reason for the failure it just reported on this thread.
Failure lastFailure() {
  // Read this before any other engine call on the thread. A message that is not valid UTF-8 gives
  // way to the general text, because the detail is shown to users.
  const char* message = ime_last_error();
  if (message != nullptr && *message != '\0' && isValidUtf8(message)) return Failure{message};
  return Failure{"用户模型事务未提交"};
}

// A text the engine put into an output slot, when it is one the core can use.
std::optional<std::string> slotText(const EngineString& text) {
  if (!text || !isValidUtf8(text.get())) return std::nullopt;
  return std::string(text.get());
}

}  // namespace

const ModelFileStoreFunctions& ModelFileStoreFunctions::engine() {
  // The initializers follow the order of the struct's fields. Being static, the table meets the
  // rule that it must outlive every store using it.
  static const ModelFileStoreFunctions functions{
      ime_model_file_store_new,   ime_model_file_store_snapshot,          ime_model_file_store_import,
      ime_model_file_store_reset, ime_model_file_store_import_if_missing, ime_model_file_store_free,
  };
  return functions;
}

Result<fs::path, fs::filesystem_error> NativeModelFileStore::installationAnchor(const fs::path& modelRoot) {
  // "…/user/" names the same folder as "…/user".
  const fs::path root = modelRoot.has_filename() ? modelRoot : modelRoot.parent_path();
  // For "/data/user/" the root becomes "/data/user" and the folder "/data/local-state". Without
  // dropping the trailing slash, parent_path() would give "/data/user" and put the folder inside
  // the user folder.
  const fs::path folder = root.parent_path() / "local-state";
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return fs::filesystem_error("cannot make the installation state folder", folder, error);
  // Repeated on every call, also for a folder that already existed; if it fails, no path is handed
  // out.
  if (const std::error_code excluded = platform::excludeFromBackups(folder)) {
    return fs::filesystem_error("cannot leave the installation state folder out of backups", folder, excluded);
  }
  return folder / "installation-id";
}

Result<std::shared_ptr<NativeModelFileStore>, NativeModelFileStore::OpenError> NativeModelFileStore::open(
    std::string_view languageCode, const fs::path& modelFile, const fs::path& modelRoot,
    const std::optional<fs::path>& blockList, bool incognito, bool keyCasefold,
    const ModelFileStoreFunctions& functions) {
  // These checks come before any folder is made, so a refusal here leaves the disk untouched.
  if (containsNul(languageCode) || containsNul(modelFile.native()) ||
      (blockList && containsNul(blockList->native()))) {
    return kContainsNul;
  }
  std::error_code error;
  fs::create_directories(modelRoot, error);
  if (error) return fs::filesystem_error("cannot make the user model folder", modelRoot, error);
  TOLV_TRY_ASSIGN(anchor, installationAnchor(modelRoot));
  if (containsNul(anchor.native())) return kContainsNul;

  // The temporary copy of the language code lives until this call returns, no longer.
  ImeModelFileStore* handle = functions.open(std::string(languageCode).c_str(), modelFile.c_str(), anchor.c_str(),
                                             blockList ? blockList->c_str() : "", incognito ? 1 : 0, keyCasefold ? 1 : 0);
  if (handle == nullptr) return lastFailure();
  // The constructor is private, which rules out make_shared.
  return std::shared_ptr<NativeModelFileStore>(new NativeModelFileStore(handle, functions));
}

// No null check is needed, since open() returns before constructing a store when the handle is
// null.
NativeModelFileStore::~NativeModelFileStore() { functions_.release(handle_); }

// Call it straight after the engine call, on the same thread, because -1 reads the engine's last
// message. An unconfirmed commit counts as a success with weaker durability.
Result<ModelCommitDurability, Failure> NativeModelFileStore::commitResult(std::int32_t status) const {
  switch (status) {
    case kDurable:
      return ModelCommitDurability::durable;
    case kUnconfirmed:
      return ModelCommitDurability::unconfirmed;
    case kFailed:
      return lastFailure();
    default:
      return kOutsideContract;
  }
}

Result<std::optional<std::string>, Failure> NativeModelFileStore::snapshot() const {
  char* slot = nullptr;
  const std::int32_t status = functions_.snapshot(handle_, &slot);
  const EngineString text(slot);
  if (status == kFailed) return lastFailure();
  // Status 1 together with a text contradicts itself and falls through to the contract failure, as
  // does status 0 without a usable text.
  if (status == kNoModel && !text) return std::optional<std::string>();
  if (status == kDurable) {
    if (std::optional<std::string> stored = slotText(text)) return stored;
  }
  return kOutsideContract;
}

Result<ModelCommitDurability, Failure> NativeModelFileStore::importSnapshot(std::string_view snapshot,
                                                                           bool merge) const {
  if (containsNul(snapshot)) return kContainsNul;
  return commitResult(functions_.importSnapshot(handle_, std::string(snapshot).c_str(), merge ? 1 : 0));
}

Result<ModelCommitDurability, Failure> NativeModelFileStore::reset() const {
  return commitResult(functions_.reset(handle_));
}

Result<std::optional<NativeModelFileStore::ConditionalImport>, Failure> NativeModelFileStore::importIfMissing(
    std::string_view snapshot) const {
  if (containsNul(snapshot)) return kContainsNul;
  char* slot = nullptr;
  const std::int32_t status = functions_.importIfMissing(handle_, std::string(snapshot).c_str(), &slot);
  const EngineString text(slot);
  if (status == kFailed) return lastFailure();
  if (status == kModelPresent && !text) return std::optional<ConditionalImport>();
  if (status == kDurable || status == kUnconfirmed) {
    if (std::optional<std::string> stored = slotText(text)) {
      // Dereferencing commitResult() is valid because only 0 and 3 get here, and both give a
      // value. Status 3 with a text thus yields the stored model marked unconfirmed.
      return std::optional<ConditionalImport>(ConditionalImport{std::move(*stored), *commitResult(status)});
    }
  }
  return kOutsideContract;
}

}  // namespace tolv::core
