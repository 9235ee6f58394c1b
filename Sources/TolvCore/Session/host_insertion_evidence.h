#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "TolvCore/Session/text_client.h"

namespace tolv::core {

// Where a write into the host lands, read from the host just before it: the
// selection, the marked range and the length as reported, and the stretch the
// write replaces with the up to 64 units on either side of it.
struct HostWriteStretch {
  static constexpr std::int64_t kContextUnits = 64;

  HostTextRange selection;
  std::optional<HostTextRange> marked;
  std::int64_t length = 0;
  HostTextRange replaced;     // what the written text takes the place of
  HostTextRange surrounding;  // `replaced` with up to 64 units before and after it

  // None when the host cannot report its state or it does not fit together.
  // `replacing` above 0 replaces that many units before the caret, which
  // needs an empty selection and no marked text; otherwise the write
  // replaces the marked text if there is any, else the selection.
  static std::optional<HostWriteStretch> read(const TextClient& client, std::int64_t replacing);
};

// What the host must show after a write: the written text in place between
// the units that surrounded it, the caret right after it and the document
// length grown by the difference. A host that answers a write with
// `unconfirmed` is believed only once it shows exactly this. Used for the
// session's own writes and for text delivered by panels and dictation.
struct HostInsertionEvidence {
  ClientIdentity client;
  std::uint64_t editorSession = 0;
  std::int64_t caret = 0;
  std::int64_t length = 0;
  HostTextRange range;                  // the stretch `expected` covers after the write
  std::vector<std::uint16_t> expected;  // up to 64 units before, the text, up to 64 after

  // Evidence for writing `text` into `client` (see HostWriteStretch for
  // `replacing`). None when the host cannot report its text faithfully,
  // when it changed while being read, or when the write would change nothing.
  static std::optional<HostInsertionEvidence> capture(const std::shared_ptr<TextClient>& client,
                                                      std::string_view text, std::int64_t replacing,
                                                      std::uint64_t editorSession);

  // Whether `client`, in editor session `editorSession`, shows the write.
  bool isConfirmed(const std::shared_ptr<TextClient>& client, std::uint64_t editorSession) const;

  friend bool operator==(const HostInsertionEvidence&, const HostInsertionEvidence&) = default;
};

}  // namespace tolv::core
