/*
 * Predicts what the host will show after a write and later checks the host against that
 * prediction. HostWriteStretch::read finds the range to be replaced and its surroundings, capture
 * reads those units and builds the expected text, caret and length, and isConfirmed compares them
 * with a fresh reading. capture has to run before the write, since it needs the replaced text
 * still in place. All positions are in UTF-16 units.
 */
#include "TolvCore/Session/host_insertion_evidence.h"

#include <algorithm>

#include "TolvCore/Base/utf16.h"

namespace tolv::core {

namespace {

struct HostState {
  std::optional<HostTextRange> selection;
  std::optional<HostTextRange> marked;
  std::optional<std::int64_t> length;

  static HostState read(const TextClient& client) {
    return {client.selectionUTF16(), client.markedUTF16(), client.lengthUTF16()};
  }
  friend bool operator==(const HostState&, const HostState&) = default;
};

// Compares the length with the room left after the location instead of adding the two, so huge
// values reported by a host cannot overflow.
bool fitsIn(const HostTextRange& range, std::int64_t length) {
  return range.location >= 0 && range.location != HostTextRange::kNotFound && range.length >= 0 &&
         range.location <= length && range.length <= length - range.location;
}

}  // namespace

std::optional<HostWriteStretch> HostWriteStretch::read(const TextClient& client, std::int64_t replacing) {
  const auto state = HostState::read(client);
  if (!state.selection || !state.marked || !state.length || *state.length < 0) return std::nullopt;
  const std::int64_t length = *state.length;
  const HostTextRange selection = *state.selection;
  if (!fitsIn(selection, length)) return std::nullopt;

  HostTextRange replaced;
  if (replacing > 0) {
    if (selection.length != 0 || selection.location < replacing || holdsMarkedText(state.marked))
      return std::nullopt;
    replaced = {selection.location - replacing, replacing};
  } else {
    replaced = holdsMarkedText(state.marked) ? *state.marked : selection;
  }
  // The selection was checked above, but a marked range comes straight from the host and is
  // checked only here.
  if (!fitsIn(replaced, length)) return std::nullopt;

  // With the caret at 10 in a document of 12 units and 3 units to replace, `replaced` is {7, 3},
  // the start is clamped to 0, 2 units follow, and the surroundings are {0, 12}.
  const std::int64_t start = std::max<std::int64_t>(0, replaced.location - kContextUnits);
  const std::int64_t after = std::min(kContextUnits, length - replaced.end());
  return HostWriteStretch{selection, state.marked, length, replaced, {start, replaced.end() + after - start}};
}

std::optional<HostInsertionEvidence> HostInsertionEvidence::capture(const std::shared_ptr<TextClient>& client,
                                                                    std::string_view text,
                                                                    std::int64_t replacing,
                                                                    std::uint64_t editorSession) {
  if (!client) return std::nullopt;
  const auto before = HostState::read(*client);
  const auto stretch = HostWriteStretch::read(*client, replacing);
  if (!stretch) return std::nullopt;
  const HostTextRange& replaced = stretch->replaced;
  const auto head =
      exactUnits(*client, {stretch->surrounding.location, replaced.location - stretch->surrounding.location});
  const auto body = exactUnits(*client, replaced);
  const auto tail = exactUnits(*client, {replaced.end(), stretch->surrounding.end() - replaced.end()});
  if (!head || !body || !tail) return std::nullopt;
  // The units were read in several calls. If the selection, marked range or length moved
  // meanwhile, the pieces may belong to different states and are dropped.
  if (HostState::read(*client) != before) return std::nullopt;

  const auto written = utf16Units(text);
  const auto textLength = static_cast<std::int64_t>(written.size());
  const std::int64_t caret = replaced.location + textLength;
  // The host already looks as it would after the write, so a later match could not tell a write
  // that happened from one that did not.
  if (*body == written && stretch->selection == HostTextRange{caret, 0} &&
      !holdsMarkedText(stretch->marked)) {
    return std::nullopt;
  }

  HostInsertionEvidence evidence;
  evidence.client = ClientIdentity(client);
  evidence.editorSession = editorSession;
  evidence.caret = caret;
  // Continuing the example above, 5 written units for 3 replaced ones give length 14, caret 12 and
  // range {0, 14}.
  evidence.length = stretch->length - replaced.length + textLength;
  evidence.expected = *head;
  evidence.expected.insert(evidence.expected.end(), written.begin(), written.end());
  evidence.expected.insert(evidence.expected.end(), tail->begin(), tail->end());
  evidence.range = {stretch->surrounding.location, static_cast<std::int64_t>(evidence.expected.size())};
  return evidence;
}

bool HostInsertionEvidence::isConfirmed(const std::shared_ptr<TextClient>& host, std::uint64_t editor) const {
  if (!host || ClientIdentity(host) != client || editor != editorSession) return false;
  const auto selection = host->selectionUTF16();
  if (selection != HostTextRange{caret, 0}) return false;
  // A host that cannot report its marked range confirms nothing, and neither does one that still
  // shows marked text.
  const auto marked = host->markedUTF16();
  if (!marked || holdsMarkedText(marked)) return false;
  if (host->lengthUTF16() != length) return false;
  return host->utf16Units(range) == expected;
}

}  // namespace tolv::core
