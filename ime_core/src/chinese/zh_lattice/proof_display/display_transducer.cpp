/*
 * Rewrites text by longest match at the front of a buffer of pending scalars. push() feeds the
 * buffer and calls emit_one whenever it holds a full window, as long as the longest key; finish()
 * drains a copy of the rest, where no further input can lengthen a match. whole() chains the two.
 * The caller owns the buffer and must pass the same one through successive pushes and the final
 * finish().
 */
#include "chinese/zh_lattice/proof_display/display_transducer.h"

#include <algorithm>
#include <vector>

#include "text/utf8.h"

namespace ime::zh_lattice::proof_display {
namespace {


Error cancellation() { return fail("cancelled"); }

}  // namespace

std::optional<DisplayTransducer> DisplayTransducer::create(const ZhS2T* table) {
  if (table == nullptr || table->empty()) return std::nullopt;
  // A window of at least one scalar, so every step consumes input.
  return DisplayTransducer(*table, std::max<std::size_t>(table->longest(), 1));
}

Status DisplayTransducer::emit_one(PendingBuffer& pending, std::string& out, const ImeQueryToken* token) const {
  if (cancelled(token)) return cancellation();
  // The buffer must not be empty, as the fallback below reads its front. Both callers ensure this:
  // the window is at least 1, and finish() stops at an empty buffer.
  std::size_t d = std::min(pending.size(), max_key_chars_);
  std::string candidate;
  // Byte length of the candidate after each scalar, so that dropping the last scalar is a plain
  // resize instead of a new encoding.
  std::vector<std::size_t> scalar_ends;
  scalar_ends.reserve(d);
  for (std::size_t i = 0; i < d; ++i) {
    if (cancelled(token)) return cancellation();
    utf8::append(candidate, pending[i]);
    scalar_ends.push_back(candidate.size());
  }
  while (d > 0) {
    if (cancelled(token)) return cancellation();
    if (const auto replacement = table_->find(candidate)) {
      // The replacement goes straight to the output and not back into the buffer, so it is not
      // matched again.
      for (std::size_t pos = 0; pos < replacement->size();) {
        if (cancelled(token)) return cancellation();
        utf8::append(out, utf8::next(*replacement, pos));
      }
      pending.erase(0, d);
      return {};
    }
    --d;
    if (d > 0) candidate.resize(scalar_ends[d - 1]);
  }
  utf8::append(out, pending.front());
  pending.erase(0, 1);
  if (cancelled(token)) return cancellation();
  return {};
}

Result<std::string> DisplayTransducer::push(const DisplayTransducer* transducer, PendingBuffer& pending,
                                            std::string_view text, const ImeQueryToken* token) {
  if (cancelled(token)) return cancellation();
  if (transducer == nullptr) return std::string(text);
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    if (cancelled(token)) return cancellation();
    pending.push_back(utf8::next(text, pos));
    // With fewer scalars a longer key could still complete. Given keys "AB" and "ABC", the input
    // "ABD" waits for its third scalar, then "AB" is replaced and "D" stays pending.
    while (pending.size() >= transducer->max_key_chars_) {
      IME_TRY(transducer->emit_one(pending, out, token));
    }
  }
  if (cancelled(token)) return cancellation();
  return out;
}

Result<std::string> DisplayTransducer::finish(const DisplayTransducer* transducer, const PendingBuffer& pending,
                                              const ImeQueryToken* token) {
  if (cancelled(token)) return cancellation();
  if (transducer == nullptr) return std::string();
  PendingBuffer working;
  for (char32_t scalar : pending) {
    if (cancelled(token)) return cancellation();
    working.push_back(scalar);
  }
  std::string out;
  while (!working.empty()) {
    IME_TRY(transducer->emit_one(working, out, token));
  }
  if (cancelled(token)) return cancellation();
  return out;
}

Result<std::string> DisplayTransducer::whole(const DisplayTransducer* transducer, std::string_view text,
                                             const ImeQueryToken* token) {
  PendingBuffer pending;
  auto head = push(transducer, pending, text, token);
  if (!head) return head;
  auto tail = finish(transducer, pending, token);
  if (!tail) return tail;
  std::string out = std::move(head).value();
  for (std::size_t pos = 0; pos < tail->size();) {
    if (cancelled(token)) return cancellation();
    utf8::append(out, utf8::next(*tail, pos));
  }
  return out;
}

}  // namespace ime::zh_lattice::proof_display
