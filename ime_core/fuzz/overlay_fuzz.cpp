// Fuzz target of the overlay parser and the searches over what it built. The
// text is parsed for several languages; besides not crashing, every parse
// must keep the limits and index invariants, and every merged search must
// list each word once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "data/overlay/overlay_set.h"

namespace {

using namespace ime::overlay;

// A plain function rather than an assert, so the condition is evaluated in every build; callers
// rely on that when they insert into a set inside it. A false condition aborts, which the fuzzer
// reports as a crash.
void require(bool condition) {
  if (!condition) std::abort();
}

// The word set holds views into the overlay's entries, so the overlay must stay in place until
// this returns.
void check_overlay(const ParsedOverlay& parsed, std::string_view text) {
  const Overlay& overlay = parsed.overlay;
  require(overlay.id == "fuzz");
  require(overlay.sha256 == ime::sha256(text));
  require(parsed.counts.loaded == overlay.entries.size());
  require(overlay.entries.size() <= kMaxEntries);
  require(overlay.word_index.size() == overlay.entries.size());
  std::set<std::string_view> words;
  for (const OverlayEntry& entry : overlay.entries) {
    require(!entry.word.empty() && words.insert(entry.word).second);
    require(entry.weight >= 1 && entry.weight <= kMaxWeight);
    require(entry.paths.size() <= kMaxPaths);
    for (const CodePath& path : entry.paths) {
      require(!path.empty());
      for (const Spellings& position : path) require(!position->empty() && position->size() <= kMaxSpellings);
    }
  }
  // Equal neighbours pass here and in the next check, so two entries may share a spelling in the
  // code index.
  require(std::is_sorted(overlay.word_index.begin(), overlay.word_index.end(),
                         [](const auto& a, const auto& b) { return a.key < b.key; }));
  require(std::is_sorted(overlay.code_index.begin(), overlay.code_index.end(),
                         [](const auto& a, const auto& b) { return a.spelling < b.spelling; }));
  for (const CodeIndexItem& item : overlay.code_index) {
    // The entry number is tested first, so the path test never indexes past the entries.
    require(item.entry < overlay.entries.size() && item.path < overlay.entries[item.entry].paths.size());
  }
}

void require_unique_words(const std::vector<OverlayHit>& hits) {
  std::set<std::string_view> words;
  for (const OverlayHit& hit : hits) require(words.insert(hit.word).second);
}

// Typed texts to search for: pieces of what the overlay holds, and of the
// input itself.
std::vector<std::string> probes(const Overlay& overlay, std::string_view text) {
  // Lengths are in bytes and may cut a UTF-8 character: 12 bytes hold four three-byte letters, or
  // three four-byte ones.
  std::vector<std::string> typed = {std::string(text.substr(0, 12))};
  for (std::size_t i = 0; i < overlay.entries.size() && i < 8; ++i) {
    const OverlayEntry& entry = overlay.entries[i];
    typed.push_back(entry.word.substr(0, 9));
    const std::string code = entry.primary_code();
    typed.push_back(code);
    // Half a code probes for prefixes: five bytes give the first two, and a code of one byte or
    // none gives the empty text.
    typed.push_back(code.substr(0, code.size() / 2));
  }
  return typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  OverlaySet set;
  for (const char* lang : {"zh", "latin", "bo", "mvf"}) {
    ParsedOverlay parsed = parse("fuzz", lang, text);
    check_overlay(parsed, text);
    // The check has to come before this move, which gives the overlay's contents away.
    set.install(std::move(parsed.overlay));
  }
  // Four overlays were installed under the one id, so each install must have replaced the one
  // before.
  require(set.ids().size() == 1);
  // Half of the same text under another id can repeat words of the first overlay, which gives the
  // merged searches duplicates to drop. With an empty input, the offset is 0 and still valid.
  set.load("second", "latin", text.substr(text.size() / 2));
  for (const std::string& typed : probes(set.overlays().front(), text)) {
    require_unique_words(set.hits_by_word(typed));
    require_unique_words(set.hits_by_code(typed));
    for (std::int32_t layout : {0, 1, 2}) {
      // Layout 0 searches the probe as typed; 1 and 2 first turn it into that layout's keys.
      const std::string keys = layout == 0 ? typed : ime::pinyin::keys_of(typed, static_cast<std::uint32_t>(layout));
      auto hits = set.hits_by_layout_keys_controlled(keys.substr(0, 16), layout, nullptr);
      require(hits.ok());
      require_unique_words(*hits);
    }
  }
  return 0;
}
