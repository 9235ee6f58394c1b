#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace ime::engine {

// Counts of the words that followed one context, by word.
using ZhContextRow = std::map<std::string, double, std::less<>>;

// What the user's own history says about the Chinese context of one query:
// the longest stored personal context and recent-history context that end
// the context's trailing run of Chinese characters, their rows, and the
// words the block lists mask there.
struct ZhPersonalRoot {
  std::optional<std::string> history_context;
  std::optional<std::string> cache_context;
  ZhContextRow history_row;
  ZhContextRow cache_row;
  // Masked everywhere: the engine's and the user model's block-list texts.
  std::set<std::string, std::less<>> global_masks;
  // Masked after this context: words of every context-mask entry (engine and
  // user model) whose context matches the tail.
  std::set<std::string, std::less<>> context_masks;
  // Words of the engine's context-block entries whose context matches.
  std::set<std::string, std::less<>> context_blocks;
};

// The three answers of the context match test.
enum class ZhHistoryMatch : std::uint8_t { kMatches, kNoMatch, kCancelled };

// A context found in a table of pair counts and the row of words that
// followed it. The context views a key of the table that was searched.
struct ZhHistoryRowView {
  std::optional<std::string_view> context;
  ZhContextRow row;
};

// The same with its own copy of the context.
struct ZhHistoryRow {
  std::optional<std::string> context;
  ZhContextRow row;
};

}  // namespace ime::engine
