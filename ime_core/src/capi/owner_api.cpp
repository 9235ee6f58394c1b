// The engine owner of the C interface: creating and freeing owners, their
// counters, the settings text of a query and the queueing of commands.

#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "base/sha256.h"
#include "capi/boundary.h"
#include "capi/engine_handle.h"
#include "capi/last_error.h"
#include "capi/owner_boundary.h"
#include "capi/owner_handles.h"
#include "ime_core.h"
#include "text/json/json_dump.h"

namespace {

using ime::capi::empty_slot;
using ime::capi::kOwnerBadArgument;
using ime::capi::kOwnerOk;
using ime::capi::owner_bad_argument;
using ime::capi::owner_failure;
using ime::capi::owner_text;
using ime::capi::owner_tokens;
using ime::engine_owner::EngineOwner;
using ime::engine_owner::OwnerError;
using ime::engine_owner::OwnerResult;
using ime::engine_owner::OwnerSetting;

using Installation = std::optional<std::filesystem::path>;

// The installation path: none for NULL; -1 recorded for invalid text or "".
std::optional<Installation> installation_of(const char* path) {
  // The two layers of optional differ: an empty outer one is a failure, an empty inner one a valid
  // answer that no installation was named. Callers must test the outer layer before they use the
  // inner.
  if (path == nullptr) return Installation{};
  auto text = owner_text(path);
  if (!text) return std::nullopt;
  if (text->empty()) {
    ime::capi::set_error("empty installation path");
    return std::nullopt;
  }
  return Installation{std::filesystem::path(*text)};
}

// Unlike own_engine, this has no engine handle to release: the source of the new owner stays with
// the caller.
int32_t give_owner(OwnerResult<EngineOwner> made, ImeEngineOwner** out) {
  if (!made) return owner_failure(made.error());
  *out = new ImeEngineOwner{std::move(made).value()};
  return kOwnerOk;
}

// Makes an owner over a copy of the engine, which shares all its data; the
// caller's handle is released only once the owner exists.
template <class Make>
int32_t own_engine(ImeEngine** engine, ImeEngineOwner** out, Make make) {
  // The engine is only lent to make at this point. If creation fails, *engine is unchanged and the
  // caller may use it again or free it.
  OwnerResult<EngineOwner> made = make((*engine)->engine);
  if (!made) return owner_failure(made.error());
  *out = new ImeEngineOwner{std::move(made).value()};
  // Runs after the owner is stored. Deleting earlier would lose the caller's engine if the
  // allocation of the owner handle threw.
  delete *engine;
  *engine = nullptr;
  return kOwnerOk;
}

// Queues through `queue` and writes the sequence; the owner and output are
// checked after the other arguments.
template <class Queue>
int32_t queued(ImeEngineOwner* owner, uint64_t* out, Queue queue) {
  // Since callers check their own arguments first, a bad word together with a null owner is
  // reported as the bad word. The output is written only when queueing succeeds; on failure it
  // keeps its old value.
  if (owner == nullptr || out == nullptr) return owner_bad_argument("null owner or sequence");
  OwnerResult<std::uint64_t> sequence = queue(owner->owner);
  if (!sequence) return owner_failure(sequence.error());
  *out = *sequence;
  return kOwnerOk;
}

int32_t configure(ImeEngineOwner* owner, uint64_t* out, OwnerSetting setting) {
  // The setting is moved out inside the lambda. This is sound because queued calls it at most
  // once, and not at all when the owner or output is null.
  return queued(owner, out, [&](EngineOwner& o) { return o.configure(std::move(setting)); });
}

// Plain decimal notation, the fewest digits that read back the same value.
std::string plain_decimal(double value) {
  // Fixed notation never uses an exponent, so tiny values get long: 1e-7 becomes 0.0000001, and
  // the smallest doubles need over 320 characters. The buffer has room for every finite double, so
  // the error code is not looked at.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

// Writes the settings as seen by the query's engine, with the keys in a fixed order. With
// everything off and no overlays, the text is
// {"recallFlags":0,"phraseInComplete":false,"cacheGamma":0,"incognito":false,"overlays":[]}.
std::string configuration_json(const ImeOwnerQuery& handle) {
  const ime::engine::Engine& engine = handle.query.engine();
  std::string out = "{\"recallFlags\":" + std::to_string(engine.recall_flags());
  out += ",\"phraseInComplete\":";
  out += engine.phrase_in_complete() ? "true" : "false";
  out += ",\"cacheGamma\":" + plain_decimal(engine.cache_gamma());
  out += ",\"incognito\":";
  out += handle.query.incognito() ? "true" : "false";
  out += ",\"overlays\":[";
  bool first = true;
  for (const ime::overlay::Overlay& overlay : engine.overlays().overlays()) {
    if (!first) out += ',';
    first = false;
    // The id is free text and goes through the JSON writer for quoting and escaping. The digest is
    // hex digits and the count a number, so those are appended as they are.
    out += "{\"id\":" + ime::json::dump_str(overlay.id) + ",\"sha256\":\"" + ime::to_hex(overlay.sha256) +
           "\",\"count\":" + std::to_string(overlay.entries.size()) + "}";
  }
  return out + "]}";
}

}  // namespace

extern "C" {

int32_t ime_owner_new(ImeEngine** engine, const char* installation_path, ImeEngineOwner** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // The output slot is checked first, before the engine is touched. On success *engine becomes
    // null and the owner stands in its place; on any failure the caller keeps the engine.
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (engine == nullptr || *engine == nullptr) return owner_bad_argument("null engine");
    auto installation = installation_of(installation_path);
    if (!installation) return kOwnerBadArgument;
    return own_engine(engine, out,
                      [&](const ime::engine::Engine& e) { return EngineOwner::create(e, *installation); });
  });
}

int32_t ime_owner_new_readonly(ImeEngine** engine, ImeEngineOwner** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (engine == nullptr || *engine == nullptr) return owner_bad_argument("null engine");
    return own_engine(engine, out,
                      [](const ime::engine::Engine& e) { return EngineOwner::create_read_only(e); });
  });
}

int32_t ime_owner_from_query(const ImeOwnerQuery* query, uint32_t mode, const char* installation_path,
                             ImeEngineOwner** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (query == nullptr || mode > 1) return owner_bad_argument("invalid query or owner access");
    // The test is on the pointer, so in mode 0 even an empty path is refused. Mode 1 accepts a
    // null path, and installation_of then reports that no installation is named.
    if (mode == 0 && installation_path != nullptr)
      return owner_bad_argument("readonly owner cannot acquire installation authority");
    auto installation = installation_of(installation_path);
    if (!installation) return kOwnerBadArgument;
    // The query is only read and stays with the caller, who still has to release it.
    return give_owner(query->query.successor(mode == 0, *installation), out);
  });
}

int32_t ime_owner_free(ImeEngineOwner** owner) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (owner == nullptr) return owner_bad_argument("null owner slot");
    // A null slot is an error, but a slot that already holds null is a success, so freeing the
    // same slot twice is harmless.
    if (*owner == nullptr) return kOwnerOk;
    const EngineOwner& o = (*owner)->owner;
    // Both conditions must be met: the owner reports itself releasable and no longer has an
    // engine. Otherwise the slot is left as it is, so the caller can queue ime_owner_close, finish
    // the outstanding acknowledgements and try again.
    if (!o.releasable() || o.engine()) {
      ime::capi::set_error("owner must complete close and all writer acknowledgements before free");
      return ime::capi::kOwnerNotFreed;
    }
    ime::capi::free_slot(owner);
    return kOwnerOk;
  });
}

int32_t ime_owner_pending_count(const ImeEngineOwner* owner, uint64_t* out) {
  if (owner == nullptr || out == nullptr) return owner_bad_argument("null owner or count");
  *out = owner->owner.pending_count();
  return kOwnerOk;
}

int32_t ime_owner_view_revision(const ImeEngineOwner* owner, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (owner == nullptr || out == nullptr) return owner_bad_argument("null owner or revision");
    // Unlike the pending count, the revision can fail, and the output is then left unwritten.
    auto revision = owner->owner.view_revision();
    if (!revision) return owner_failure(revision.error());
    *out = *revision;
    return kOwnerOk;
  });
}

char* ime_owner_query_configuration(const ImeOwnerQuery* query) {
  return ime::capi::guarded<char*>(nullptr, [&]() -> char* {
    if (query == nullptr) {
      ime::capi::set_error("null query");
      return nullptr;
    }
    return ime::capi::owner_new_cstring(configuration_json(*query));
  });
}

int32_t ime_owner_import(ImeEngineOwner* owner, const char* snapshot_json, uint32_t merge, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // Only 0 and 1 are accepted, whereas ime_model_file_store_import takes any nonzero value as a
    // merge.
    if (merge > 1) return owner_bad_argument("merge must be 0 or 1");
    auto snapshot = owner_text(snapshot_json);
    if (!snapshot) return kOwnerBadArgument;
    // The command gets its own copy of the snapshot, so the caller's string need not outlive this
    // call. The returned sequence says that the import was queued, not that it has succeeded.
    return queued(owner, out, [&](EngineOwner& o) { return o.import(std::string(*snapshot), merge == 1); });
  });
}

int32_t ime_owner_reject(ImeEngineOwner* owner, const char* word, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    auto text = owner_text(word);
    if (!text) return kOwnerBadArgument;
    return queued(owner, out, [&](EngineOwner& o) { return o.reject(std::string(*text)); });
  });
}

int32_t ime_owner_unlearn(ImeEngineOwner* owner, const char* const* words, uint64_t count, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    auto tokens = owner_tokens(words, count);
    if (!tokens) return kOwnerBadArgument;
    // The tokens are moved into the command. The lambda runs only after queued has accepted the
    // owner and output, so a refused call never takes them.
    return queued(owner, out, [&](EngineOwner& o) { return o.unlearn(std::move(*tokens)); });
  });
}

int32_t ime_owner_import_single_words(ImeEngineOwner* owner, const char* const* words, uint64_t count,
                                      uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    auto tokens = owner_tokens(words, count);
    if (!tokens) return kOwnerBadArgument;
    return queued(owner, out, [&](EngineOwner& o) { return o.import_single_words(std::move(*tokens)); });
  });
}

int32_t ime_owner_set_incognito(ImeEngineOwner* owner, uint32_t enabled, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (enabled > 1) return owner_bad_argument("enabled must be 0 or 1");
    // The inner braces pick which kind of setting is sent, and the outer ones wrap it into an
    // OwnerSetting. The other setters work the same way.
    return configure(owner, out, {OwnerSetting::Incognito{enabled == 1}});
  });
}

int32_t ime_owner_set_recall_flags(ImeEngineOwner* owner, uint32_t flags, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument,
                            [&] { return configure(owner, out, {OwnerSetting::RecallFlags{flags}}); });
}

int32_t ime_owner_set_phrase_in_complete(ImeEngineOwner* owner, uint32_t enabled, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (enabled > 1) return owner_bad_argument("enabled must be 0 or 1");
    return configure(owner, out, {OwnerSetting::PhraseInComplete{enabled == 1}});
  });
}

int32_t ime_owner_set_cache_gamma(ImeEngineOwner* owner, double gamma, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // The range here includes 1, and a value outside it is refused with a message.
    // ime_engine_set_cache_gamma differs on both points: it excludes 1 and replaces bad values
    // with 0.0.
    if (!std::isfinite(gamma) || gamma < 0 || gamma > 1) return owner_bad_argument("invalid cache gamma");
    return configure(owner, out, {OwnerSetting::CacheGamma{gamma}});
  });
}

int32_t ime_owner_load_overlay(ImeEngineOwner* owner, const char* id, const char* text, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // The id is checked before the text, and either failure ends the call with nothing queued.
    // Both are copied into the setting, so the caller may release its strings at once.
    auto overlay_id = owner_text(id);
    if (!overlay_id) return kOwnerBadArgument;
    auto overlay_text = owner_text(text);
    if (!overlay_text) return kOwnerBadArgument;
    return configure(owner, out,
                     {OwnerSetting::LoadOverlay{std::string(*overlay_id), std::string(*overlay_text)}});
  });
}

int32_t ime_owner_unload_overlay(ImeEngineOwner* owner, const char* id, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    auto overlay_id = owner_text(id);
    if (!overlay_id) return kOwnerBadArgument;
    return configure(owner, out, {OwnerSetting::UnloadOverlay{std::string(*overlay_id)}});
  });
}

int32_t ime_owner_reset(ImeEngineOwner* owner, uint64_t* out) {
  // Needs no arguments of its own, so only the owner and the output are checked, inside queued.
  // The same holds for refresh, snapshot and close below.
  return ime::capi::guarded(kOwnerBadArgument,
                            [&] { return queued(owner, out, [](EngineOwner& o) { return o.reset(); }); });
}

int32_t ime_owner_refresh(ImeEngineOwner* owner, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument,
                            [&] { return queued(owner, out, [](EngineOwner& o) { return o.refresh(); }); });
}

int32_t ime_owner_snapshot(ImeEngineOwner* owner, uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument,
                            [&] { return queued(owner, out, [](EngineOwner& o) { return o.snapshot(); }); });
}

int32_t ime_owner_close(ImeEngineOwner* owner, uint64_t* out) {
  // Closing is queued like any other command, so a returned sequence does not yet allow
  // ime_owner_free, which keeps refusing until the owner is releasable.
  return ime::capi::guarded(kOwnerBadArgument,
                            [&] { return queued(owner, out, [](EngineOwner& o) { return o.close(); }); });
}

int32_t ime_owner_token_choice(ImeEngineOwner* owner, const char* const* tokens, uint64_t token_count,
                               const char* const* previous, uint64_t previous_count,
                               ImeOwnerTokenChoice** out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    if (!empty_slot(out)) return kOwnerBadArgument;
    if (owner == nullptr) return owner_bad_argument("null owner");
    // The committed tokens are read before the previous ones, and a failure in either list ends
    // the call before the owner is asked.
    auto committed = owner_tokens(tokens, token_count);
    if (!committed) return kOwnerBadArgument;
    auto before = owner_tokens(previous, previous_count);
    if (!before) return kOwnerBadArgument;
    // Makes a choice without accepting it. The handle belongs to the caller until
    // ime_owner_accept_tokens consumes it or ime_owner_token_choice_free releases it.
    auto choice = owner->owner.token_choice(std::move(*committed), std::move(*before));
    if (!choice) return owner_failure(choice.error());
    *out = new ImeOwnerTokenChoice{std::move(choice).value()};
    return kOwnerOk;
  });
}

int32_t ime_owner_accept_tokens(ImeEngineOwner* owner, ImeOwnerTokenChoice** choice, uint32_t learn,
                                uint64_t* out) {
  return ime::capi::guarded(kOwnerBadArgument, [&] {
    // The output is checked together with the rest, before anything is accepted; otherwise tokens
    // could be accepted with no place to report their sequence.
    if (owner == nullptr || choice == nullptr || *choice == nullptr || learn > 1 || out == nullptr)
      return owner_bad_argument("invalid token acceptance arguments");
    auto sequence = owner->owner.accept_tokens((*choice)->choice, learn == 1);
    if (!sequence) return owner_failure(sequence.error());
    *out = *sequence;
    // Only a nonzero sequence uses up the choice and frees it through its slot. After a 0, which
    // is still a success, or after an error, the caller keeps the choice and has to free it or
    // offer it again.
    if (*sequence != 0) ime::capi::free_slot(choice);
    return kOwnerOk;
  });
}

// For choices that were not consumed by an acceptance.
void ime_owner_token_choice_free(ImeOwnerTokenChoice** choice) { ime::capi::free_slot(choice); }

}  // extern "C"
