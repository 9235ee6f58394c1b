// The model file store of the C interface: snapshots, imports and resets of
// a user-model file without an engine. Codes: 0 done, 1 no model file, 2 a
// model file exists already, 3 committed but not confirmed, -1 failed.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "capi/boundary.h"
#include "capi/c_text.h"
#include "capi/last_error.h"
#include "ime_core.h"
#include "owner/model_file_store/model_file_store.h"
#include "text/utf8.h"

struct ImeModelFileStore {
  ime::model_file_store::ModelFileStore store;
};

namespace {

using ime::model_file_store::ModelFileStore;
using ime::model_file_store::StoreCommit;

// Builds the message and returns the failure code together, so callers can write one return. For
// example, fail("import", "null model file store") records "model file store import: null model
// file store".
int32_t fail(std::string_view operation, std::string_view message) {
  ime::capi::set_error("model file store " + std::string(operation) + ": " + std::string(message));
  return -1;
}

// A string argument: none with the message recorded for null or text that
// is not UTF-8 and, when `required`, for the empty text.
std::optional<std::string_view> argument(std::string_view operation, const char* text, bool required) {
  std::string_view problem;
  // The null test has to come first, because both later tests read the string. The returned view
  // points into the caller's memory and lasts only as long as the call.
  if (text == nullptr)
    problem = "null UTF-8 string";
  else if (!ime::utf8::is_valid(text))
    problem = "invalid UTF-8 string";
  else if (required && *text == '\0')
    problem = "empty required string";
  if (problem.empty()) return std::string_view(text);
  fail(operation, problem);
  return std::nullopt;
}

// The slot must already hold null: writing over another pointer would lose the text it owns. A
// caller that reuses a variable has to free the old text and reset it to null first.
bool empty_string_slot(std::string_view operation, char** out) {
  if (out != nullptr && *out == nullptr) return true;
  fail(operation, "output must point to an empty string slot");
  return false;
}

// 0 for a confirmed commit; 3 with its warning recorded otherwise.
int32_t committed(const StoreCommit& commit) {
  // A warning does not mean that the write was undone: the commit stands, and 3 tells the caller
  // to read the last error. A plain 0 leaves any older message in place.
  if (!commit.warning) return 0;
  ime::capi::set_error(*commit.warning);
  return 3;
}

// Shared path of import and reset: checks the store, runs the operation on it and turns the result
// into a code. An error from the operation already carries its full message, so it is recorded
// without the prefix that fail adds.
template <class Operation>
int32_t replace(const char* operation_word, const ImeModelFileStore* store, Operation operation) {
  return ime::capi::guarded(-1, [&] {
    if (store == nullptr) return fail(operation_word, "null model file store");
    auto commit = operation(store->store);
    if (!commit) {
      ime::capi::set_error(commit.error().message());
      return -1;
    }
    return committed(*commit);
  });
}

}  // namespace

extern "C" {

ImeModelFileStore* ime_model_file_store_new(const char* lang, const char* model_path,
                                            const char* installation_path, const char* block_list_path,
                                            uint32_t incognito, uint32_t fold_case) {
  return ime::capi::guarded<ImeModelFileStore*>(nullptr, [&]() -> ImeModelFileStore* {
    constexpr std::string_view kOpen = "open";
    // The arguments are checked one by one, and the first bad one ends the call with its message
    // recorded, so a later problem shows only once the earlier one is gone.
    auto code = argument(kOpen, lang, true);
    if (!code) return nullptr;
    auto path = argument(kOpen, model_path, true);
    if (!path) return nullptr;
    auto installation = argument(kOpen, installation_path, true);
    if (!installation) return nullptr;
    std::optional<std::filesystem::path> blocked;
    // A null and an empty block list path both mean that there is none. Only a path that is not
    // UTF-8 makes the opening fail.
    if (block_list_path != nullptr) {
      auto text = argument(kOpen, block_list_path, false);
      if (!text) return nullptr;
      if (!text->empty()) blocked = std::filesystem::path(std::string(*text));
    }
    // Both switches take any nonzero value as true.
    auto store = ModelFileStore::open(std::string(*code), *path, *installation, blocked, incognito != 0,
                                      fold_case != 0);
    if (!store) {
      ime::capi::set_error(store.error().message());
      return nullptr;
    }
    return new ImeModelFileStore{std::move(store).value()};
  });
}

int32_t ime_model_file_store_snapshot(const ImeModelFileStore* store, char** out) {
  return ime::capi::guarded(-1, [&] {
    constexpr std::string_view kSnapshot = "snapshot";
    // The output is checked before any work, so a text is never made without a place to put it.
    if (!empty_string_slot(kSnapshot, out)) return -1;
    if (store == nullptr) return fail(kSnapshot, "null model file store");
    auto text = store->store.snapshot();
    if (!text) {
      ime::capi::set_error(text.error().message());
      return -1;
    }
    // Two layers are told apart: a failed result gave -1 above, while a successful result without
    // a text means that there is no model file. The slot then stays null.
    if (!*text) return 1;
    *out = ime::capi::to_c_string(**text);
    return 0;
  });
}

int32_t ime_model_file_store_import(const ImeModelFileStore* store, const char* snapshot_json,
                                    uint32_t merge) {
  return ime::capi::guarded(-1, [&] {
    // replace makes the same test, but only after the snapshot has been read. Testing here reports
    // a null store ahead of a bad snapshot.
    if (store == nullptr) return fail("import", "null model file store");
    auto snapshot = argument("import", snapshot_json, false);
    if (!snapshot) return -1;
    // The lambda refers to the caller's string without copying it, which holds because replace
    // runs it before returning. An empty snapshot is passed on, and judging it is left to the
    // store.
    return replace("import", store, [&](const ModelFileStore& s) { return s.import(*snapshot, merge != 0); });
  });
}

int32_t ime_model_file_store_reset(const ImeModelFileStore* store) {
  return replace("reset", store, [](const ModelFileStore& s) { return s.reset(); });
}

int32_t ime_model_file_store_import_if_missing(const ImeModelFileStore* store, const char* snapshot_json,
                                               char** out) {
  return ime::capi::guarded(-1, [&] {
    constexpr std::string_view kConditional = "conditional import";
    if (!empty_string_slot(kConditional, out)) return -1;
    if (store == nullptr) return fail(kConditional, "null model file store");
    auto snapshot = argument(kConditional, snapshot_json, false);
    if (!snapshot) return -1;
    auto imported = store->store.import_if_missing(*snapshot);
    if (!imported) {
      ime::capi::set_error(imported.error().message());
      return -1;
    }
    // Without a commit nothing was written, because a model file was there already. The slot stays
    // null, so the caller has to ask for a snapshot to see that file.
    if (!imported->commit) return 2;
    *out = ime::capi::to_c_string(imported->stored);
    // The stored text is already in the slot here, so the caller receives it, and must free it,
    // with code 3 as well as with 0.
    return committed(*imported->commit);
  });
}

void ime_model_file_store_free(ImeModelFileStore* store) { delete store; }

}  // extern "C"
