#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// What a host text field answered to a write.
enum class HostWriteResult {
  accepted,     // the host took the text
  rejected,     // nothing was written (no client, nothing to write, a range it cannot find)
  unconfirmed,  // handed to the host, which does not say whether it arrived
};

// A stretch of the host document in UTF-16 code units, as hosts count.
struct HostTextRange {
  // The host's "no location" marker (the largest signed integer).
  static constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

  std::int64_t location = 0;
  std::int64_t length = 0;

  constexpr std::int64_t end() const { return location + length; }
  friend constexpr bool operator==(const HostTextRange&, const HostTextRange&) = default;
};

// Whether a reported marked range holds marked text: a missing range, the
// not-found location and a zero length all mean none.
constexpr bool holdsMarkedText(const std::optional<HostTextRange>& marked) {
  return marked && marked->location != HostTextRange::kNotFound && marked->length > 0;
}

// The host text field one input session reads and writes: the input-method
// controller's adapter over one client connection, or a scripted host in
// tests. Text is UTF-8 here; every position, length and range counts UTF-16
// units of the host document. Main thread only. A host may call back into
// the input method from inside any of these calls.
class TextClient {
 public:
  virtual ~TextClient() = default;

  // Inserts at the caret, replacing the marked text.
  virtual HostWriteResult insertText(std::string_view text) = 0;
  // Shows the text as the marked composition.
  virtual void setMarkedText(std::string_view text) = 0;
  // Sets the marked text to empty, so the composition disappears.
  virtual void unmarkText() = 0;
  // Up to `maxLength` characters before the caret; empty when the host cannot tell.
  virtual std::string textBeforeCursor(int maxLength) = 0;
  // Replaces `deleteCount` units before the caret (0: plain insertion); needs
  // an empty selection with the caret at least that far in.
  virtual HostWriteResult replaceBeforeCursor(std::int64_t deleteCount, std::string_view text) = 0;
  virtual HostWriteResult replaceText(HostTextRange range, std::string_view text) = 0;
  // Starts moving the caret by `offset` units; `afterMove` runs once it moved.
  // False when the move could not be started.
  virtual bool nudgeCaret(std::int64_t offset, std::function<void()> afterMove) = 0;
  // Whether a caret move reaches the host in order with the writes before
  // and after it; where it may not, nothing is written that needs one.
  virtual bool movesCaret() const { return true; }
  virtual std::string textAfterCursor(int maxLength) = 0;

  virtual bool hasSelection() const = 0;
  virtual std::optional<HostTextRange> selectionUTF16() const { return std::nullopt; }
  virtual std::optional<HostTextRange> markedUTF16() const = 0;
  virtual std::optional<std::int64_t> lengthUTF16() const = 0;
  virtual std::optional<std::string> textUTF16(HostTextRange range) const = 0;
  virtual std::optional<std::vector<std::uint16_t>> utf16Units(HostTextRange range) const = 0;

  // Whether the host itself commits the marked text, exactly as shown, when
  // the composition ends without the input method (its focus moves, it
  // resets the field).
  virtual bool hostCommitsMarkedText() const { return false; }
};

// Exactly the code units of `range`; an answer of another length counts as
// none, never as part of the text.
inline std::optional<std::vector<std::uint16_t>> exactUnits(const TextClient& client, HostTextRange range) {
  auto units = client.utf16Units(range);
  if (!units || static_cast<std::int64_t>(units->size()) != range.length) return std::nullopt;
  return units;
}

// Which client something belongs to, compared by object and never keeping
// the client alive; a client that is gone differs from every live one made
// later, even at the same address.
class ClientIdentity {
 public:
  ClientIdentity() = default;
  explicit ClientIdentity(const std::weak_ptr<TextClient>& client) : client_(client) {}

  friend bool operator==(const ClientIdentity& a, const ClientIdentity& b) {
    return !a.client_.owner_before(b.client_) && !b.client_.owner_before(a.client_);
  }

 private:
  std::weak_ptr<TextClient> client_;
};

}  // namespace tolv::core
