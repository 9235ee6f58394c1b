// The engine's trace functions as the core calls them in this test program:
// the linker sends every call of the core through the wrappers below
// (--wrap), which hand it to the engine unchanged and log each one the engine
// took, so that a test can read back what reached the engine and in what
// order.

#include "TolvCore/tests/Engine/trace_call_log.h"

#include <mutex>

namespace tolv::core::testing::TraceCallLog {
namespace {

// The mutex guards entries, as the core may call the engine from more than one thread. Hold it for
// every access.
struct Log {
  std::mutex mutex;
  std::vector<std::string> entries;
};

Log& log() {
  // A local static is built on first use, and the language makes that safe when several threads
  // arrive at once.
  static Log instance;
  return instance;
}

void record(std::string entry) {
  Log& book = log();
  const std::lock_guard lock(book.mutex);
  book.entries.push_back(std::move(entry));
}

// Building a std::string from a null pointer is undefined, so a missing field is written out as a
// visible word.
std::string text(const char* value) { return value != nullptr ? value : "(null)"; }

// The kind decides which fields are read, and fields that do not belong to it are left out. A row
// of kind 1 with id "p1", text "中国" and consumed 8 becomes "phrase p1 中国 consumed 8". An unknown
// kind is logged by its number, so it shows up in a comparison instead of vanishing.
std::string describe(const ImeOwnerUiRow& row) {
  switch (row.kind) {
    case 0:
      return "row " + std::to_string(row.page_index);
    case 1:
      return "phrase " + text(row.id) + " " + text(row.text) + " consumed " + std::to_string(row.consumed);
    case 2:
      return "emoji " + text(row.text);
    case 3:
      return "host " + text(row.id) + " " + text(row.text);
    default:
      return "kind " + std::to_string(row.kind);
  }
}

}  // namespace

// Returns a copy made under the lock, so a test can go through it while other threads go on
// recording.
std::vector<std::string> entries() {
  Log& book = log();
  const std::lock_guard lock(book.mutex);
  return book.entries;
}

// The log lives as long as the program, so entries of one test stay for the next unless they are
// cleared.
void clear() {
  Log& book = log();
  const std::lock_guard lock(book.mutex);
  book.entries.clear();
}

}  // namespace tolv::core::testing::TraceCallLog

namespace Log = tolv::core::testing::TraceCallLog;

extern "C" {

// With --wrap, the linker binds each __real_ name to the engine's own function and sends calls of
// the plain name to __wrap_. C linkage carries no parameter types, so a signature that differs
// from the engine's would still link and then pass wrong arguments. Change a declaration, its
// wrapper and the engine's function together.
int32_t __real_ime_owner_trace_new(ImeEngineOwner* owner, uint64_t editor, uint64_t composition,
                                   const char* keys, uint32_t layout, uint32_t fuzzy_mask, uint32_t mode,
                                   const char* context, uint32_t context_limit, const char* const* tokens,
                                   uint64_t token_count, ImeOwnerTrace** out);
int32_t __real_ime_owner_trace_publish(ImeEngineOwner* owner, ImeOwnerTrace* trace, const ImeOwnerPage* page,
                                       const ImeOwnerUiRow* rows, uint64_t count, ImeOwnerPublication** out);
int32_t __real_ime_owner_trace_select(ImeOwnerTrace* trace, const ImeOwnerAction* action, const char* text,
                                      const char* consumed, ImeOwnerSelection** out);
int32_t __real_ime_owner_trace_undo_select(ImeOwnerTrace* trace, ImeOwnerSelection** selection);
int32_t __real_ime_owner_trace_edit_tail(ImeOwnerTrace* trace, uint32_t kind, const char* before, const char* after);
int32_t __real_ime_owner_trace_prospective(const ImeOwnerTrace* trace, const ImeOwnerTerminalRequest* request,
                                           const ImeOwnerHostInsertion* insertion, ImeOwnerProspective** out);
int32_t __real_ime_owner_accept_choice(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                       ImeOwnerProspective** prospective, uint32_t learn, uint64_t* out);

int32_t __wrap_ime_owner_trace_new(ImeEngineOwner* owner, uint64_t editor, uint64_t composition,
                                   const char* keys, uint32_t layout, uint32_t fuzzy_mask, uint32_t mode,
                                   const char* context, uint32_t context_limit, const char* const* tokens,
                                   uint64_t token_count, ImeOwnerTrace** out) {
  const int32_t status = __real_ime_owner_trace_new(owner, editor, composition, keys, layout, fuzzy_mask, mode,
                                                    context, context_limit, tokens, token_count, out);
  // Status 0 means that the engine took the call. A refused call leaves no entry, but its status
  // still goes back to the caller.
  if (status == 0) {
    std::string entry = "new " + std::string(keys) + " mode " + std::to_string(mode) + " context " +
                        std::string(context) + " previous";
    // Each token brings its own leading space. Keys "ni", mode 0, context "我" and the tokens "我"
    // and "们" give "new ni mode 0 context 我 previous 我 们"; without tokens the entry ends at
    // "previous".
    for (uint64_t index = 0; index < token_count; ++index) entry += " " + std::string(tokens[index]);
    Log::record(std::move(entry));
  }
  return status;
}

int32_t __wrap_ime_owner_trace_publish(ImeEngineOwner* owner, ImeOwnerTrace* trace, const ImeOwnerPage* page,
                                       const ImeOwnerUiRow* rows, uint64_t count, ImeOwnerPublication** out) {
  const int32_t status = __real_ime_owner_trace_publish(owner, trace, page, rows, count, out);
  if (status == 0) {
    std::string entry = "publish";
    // The first row follows a space and later ones a comma: a row of kind 0 on page 0 and an emoji
    // row give "publish row 0, emoji 😀". With a count of 0 the entry is just "publish" and rows is
    // not read.
    for (uint64_t index = 0; index < count; ++index) entry += (index == 0 ? " " : ", ") + Log::describe(rows[index]);
    Log::record(std::move(entry));
  }
  return status;
}

int32_t __wrap_ime_owner_trace_select(ImeOwnerTrace* trace, const ImeOwnerAction* action, const char* text,
                                      const char* consumed, ImeOwnerSelection** out) {
  const int32_t status = __real_ime_owner_trace_select(trace, action, text, consumed, out);
  // The entry turns the parameter order round, with the consumed keys first: text "中" and consumed
  // "zhong" give "select zhong as 中".
  if (status == 0) Log::record("select " + std::string(consumed) + " as " + std::string(text));
  return status;
}

int32_t __wrap_ime_owner_trace_undo_select(ImeOwnerTrace* trace, ImeOwnerSelection** selection) {
  // The selection is passed by address, so the engine can change the caller's pointer; the wrapper
  // hands it on and logs nothing from it.
  const int32_t status = __real_ime_owner_trace_undo_select(trace, selection);
  if (status == 0) Log::record("undo");
  return status;
}

int32_t __wrap_ime_owner_trace_edit_tail(ImeOwnerTrace* trace, uint32_t kind, const char* before, const char* after) {
  // Kind stays a bare number in the entry: kind 1 from "zhong" to "zhon" is logged as "edit 1
  // zhong to zhon".
  const int32_t status = __real_ime_owner_trace_edit_tail(trace, kind, before, after);
  if (status == 0)
    Log::record("edit " + std::to_string(kind) + " " + std::string(before) + " to " + std::string(after));
  return status;
}

int32_t __wrap_ime_owner_trace_prospective(const ImeOwnerTrace* trace, const ImeOwnerTerminalRequest* request,
                                           const ImeOwnerHostInsertion* insertion, ImeOwnerProspective** out) {
  const int32_t status = __real_ime_owner_trace_prospective(trace, request, insertion, out);
  // Only the insertion's literal is logged; the terminal request reaches the engine but leaves no
  // mark in the entry.
  if (status == 0) Log::record("prospective " + std::string(insertion->literal));
  return status;
}

int32_t __wrap_ime_owner_accept_choice(ImeEngineOwner* owner, ImeOwnerTrace* trace,
                                       ImeOwnerProspective** prospective, uint32_t learn, uint64_t* out) {
  const int32_t status = __real_ime_owner_accept_choice(owner, trace, prospective, learn, out);
  // The output is read only once the status is 0. A call that succeeds but leaves 0 there is not
  // logged, so "accept" in the log means that both conditions held.
  if (status == 0 && *out != 0) Log::record("accept");
  return status;
}

}  // extern "C"
