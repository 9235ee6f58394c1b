#include "engine/inline_mix/plan.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include <nlohmann/json.hpp>

#include "engine/inline_mix/json_fault.h"
#include "text/ascii.h"

namespace ime::inline_mix {
namespace {

using input_events::kLayoutFull;

// A word that also reads as pinyin keeps the first four Chinese candidates in
// front of it; one that reads as nothing else leads the list.
constexpr std::size_t kBehindLeadingCandidates = 4;
constexpr std::size_t kMaxEmoji = 2;

struct EnglishChoice {
  std::string_view display;
  std::size_t target = 0;  // position asked for, before the list is known
};

std::optional<std::size_t> target_position(ReadingClass reading, std::uint32_t layout, bool override_entry) {
  switch (reading) {
    case ReadingClass::kWhole:
      if (layout == kLayoutFull) return kBehindLeadingCandidates;
      return std::nullopt;
    case ReadingClass::kPartial:
      if (override_entry) return 0;
      if (layout == kLayoutFull) return kBehindLeadingCandidates;
      return std::nullopt;
    case ReadingClass::kNone:
      return 0;
  }
  return std::nullopt;
}

// The English word of the keys and where it goes; sets `remove` when a later
// candidate shows the same text. None when the word is already shown at or
// before its position.
std::optional<EnglishChoice> choose_english(const Tables& tables, const Request& request,
                                            std::vector<std::size_t>& remove) {
  // Only full-keyboard keys are lowered before the lookup.
  const std::string lowered = request.layout == kLayoutFull ? lower_ascii(request.keys) : std::string();
  const std::string_view keys = request.layout == kLayoutFull ? std::string_view(lowered) : request.keys;
  const std::optional<EnglishWord> word = tables.english(keys, request.layout);
  if (!word) return std::nullopt;
  const std::optional<std::size_t> target =
      target_position(tables.reading(keys, request.layout), request.layout, word->override_entry);
  if (!target) return std::nullopt;
  const auto shown = std::find(request.words.begin(), request.words.end(), word->display);
  if (shown != request.words.end()) {
    const auto at = static_cast<std::size_t>(shown - request.words.begin());
    if (at <= *target) return std::nullopt;
    remove.push_back(at);
  }
  return EnglishChoice{word->display, *target};
}

struct Entry {
  enum class Kind { kCandidate, kEnglish, kEmoji } kind;
  std::string_view text;
};

// The emoji to show and the text whose keyword line gave them.
struct EmojiChoice {
  std::array<std::string_view, kMaxEmoji> emoji{};
  std::size_t count = 0;
  std::optional<std::size_t> on_kept;  // none: found on the English word
};

// Visits the English word at its insertion point and the kept candidates in
// list order; the first text with a keyword line decides, even when none of
// its emoji survive (an emoji already shown as a candidate is left out).
std::optional<EmojiChoice> choose_emoji(const Tables& tables, std::span<const std::string_view> kept,
                                        const std::optional<EnglishChoice>& english, std::size_t insertion) {
  std::optional<EmojiPieces> line;
  EmojiChoice choice;
  for (std::size_t j = 0; j <= kept.size() && !line; ++j) {
    if (english && j == insertion && (line = tables.emoji(english->display))) break;
    if (j < kept.size() && (line = tables.emoji(kept[j]))) choice.on_kept = j;
  }
  if (!line) return std::nullopt;
  for (const std::string_view piece : *line) {
    if (piece.empty() || std::find(kept.begin(), kept.end(), piece) != kept.end()) continue;
    choice.emoji[choice.count++] = piece;
    if (choice.count == kMaxEmoji) break;
  }
  return choice;
}

// Where the English word goes when the emoji follow kept candidate `p`: never
// between the emoji and their candidate.
std::size_t english_after_emoji(std::size_t target, std::size_t kept_count, std::size_t p,
                                std::size_t emoji_count, std::size_t merged_size) {
  if (target == 0) return 0;
  if (kept_count < target) return merged_size;
  if (p >= target || p + emoji_count < target) return target;
  return p + emoji_count + 1;
}

}  // namespace

InlinePlan plan(const Tables& tables, const Request& request) {
  InlinePlan result;
  std::optional<EnglishChoice> english;
  if (request.zh_mixed_english) english = choose_english(tables, request, result.remove);

  std::vector<std::string_view> kept;
  kept.reserve(request.words.size());
  for (std::size_t i = 0; i < request.words.size(); ++i) {
    if (result.remove.empty() || result.remove.front() != i) kept.push_back(request.words[i]);
  }
  const std::size_t insertion = english ? std::min(english->target, kept.size()) : 0;

  std::optional<EmojiChoice> emoji;
  if (request.emoji_suggest) emoji = choose_emoji(tables, kept, english, insertion);

  std::vector<Entry> merged;
  merged.reserve(kept.size() + 1 + kMaxEmoji);
  for (const std::string_view text : kept) merged.push_back({Entry::Kind::kCandidate, text});
  const auto insert_emoji = [&](std::size_t at) {
    for (std::size_t i = 0; i < emoji->count; ++i) {
      merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at + i),
                    {Entry::Kind::kEmoji, emoji->emoji[i]});
    }
  };
  const auto insert_english = [&](std::size_t at) {
    merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(at),
                  {Entry::Kind::kEnglish, english->display});
  };
  if (!emoji || emoji->count == 0) {
    if (english) insert_english(insertion);
  } else if (!emoji->on_kept) {
    insert_english(insertion);
    insert_emoji(insertion + 1);
  } else {
    const std::size_t p = *emoji->on_kept;
    insert_emoji(p + 1);
    if (english)
      insert_english(english_after_emoji(english->target, kept.size(), p, emoji->count, merged.size()));
  }

  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (merged[i].kind == Entry::Kind::kCandidate) continue;
    const InlineKind kind =
        merged[i].kind == Entry::Kind::kEnglish ? InlineKind::kEnglish : InlineKind::kEmoji;
    result.rows.push_back({std::string(merged[i].text), kind, i});
  }
  return result;
}

Result<std::string> write_plan(const InlinePlan& plan) {
  using OrderedJson = nlohmann::ordered_json;
  try {
    OrderedJson rows = OrderedJson::array();
    for (const InlineRow& row : plan.rows) {
      OrderedJson object = OrderedJson::object();
      object["text"] = row.text;
      object["kind"] = row.kind == InlineKind::kEnglish ? "english" : "emoji";
      object["index"] = row.index;
      rows.push_back(std::move(object));
    }
    OrderedJson out = OrderedJson::object();
    out["rows"] = std::move(rows);
    out["remove"] = plan.remove;
    return out.dump();
  } catch (const OrderedJson::exception& error) {
    return Error(json_fault_text(error.what()));
  }
}

Result<std::string> plan_json(std::string_view request_text) {
  Result<Request> request = read_request(request_text);
  if (!request) return Error("inline mix request: " + request.error().message);
  Result<std::string> text = write_plan(plan(tables(), *request));
  if (!text) return Error("inline mix response: " + text.error().message);
  return text;
}

}  // namespace ime::inline_mix
