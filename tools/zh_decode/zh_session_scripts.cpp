/*
 * Makes random editing scripts from a seed, applies their edits to a key string, and converts
 * options and edits to and from a compact text. The generator draws misspelt syllables, turns them
 * into keys of one layout, and picks each edit against the keys as they stand, using the same
 * apply_edit that a replay uses. Text and parser mirror each other, so a printed script can be
 * read back. Since all draws come from one stream, their number and order decide which script a
 * seed names; adding or moving a draw changes the scripts.
 */
#include "zh_session_scripts.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <utility>

#include "chinese/pinyin/fuzzy_pairs.h"
#include "chinese/pinyin/keys.h"
#include "chinese/pinyin/syllable_list.h"

namespace tolv::tools {
namespace {

using ime::pinyin::kLayoutDual;
using ime::pinyin::kLayoutFull;
using ime::pinyin::kLayoutT9;

// The index of a name is the layout's number: text() looks names up by it and parse() turns a
// found position back into it, so the order must follow the layout constants.
constexpr std::string_view kLayoutNames[] = {"full", "t9", "dual"};

// Draws from a seeded mt19937_64, whose numbers the standard fixes; ranges
// are taken by modulo here because the standard distributions differ from
// one library to the next.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}

  // A number in [0, n), n > 0.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
  // A number in [lo, hi].
  std::size_t between(std::size_t lo, std::size_t hi) { return lo + below(hi - lo + 1); }
  // True for rolls from 0 to percent - 1, so 0 is never true and 100 always is. One number is
  // drawn whatever the percentage.
  bool chance(std::size_t percent) { return below(100) < percent; }
  template <class T>
  const T& pick(std::span<const T> items) {
    // The items must not be empty, since the index is taken modulo their number.
    return items[below(items.size())];
  }

 private:
  std::mt19937_64 engine_;
};

// The syllables of the table as initial + final: a syllable is drawn as an
// initial and then one of the finals the table joins to it.
struct Grammar {
  // Runs parallel to `finals`: the same index names an initial and the finals that go with it.
  std::vector<std::string> initials;             // "" for the syllables without one
  std::vector<std::vector<std::string>> finals;  // per initial

  Grammar() {
    for (const std::string_view syllable : ime::pinyin::kSyllables) {
      // "zhong" is filed as "zh" and "ong", "an" as an empty initial and "an". Initials keep the
      // order in which the table first shows them, and that order is part of what a seed draws.
      const std::string initial(syllable.substr(0, initial_length(syllable)));
      auto found = std::find(initials.begin(), initials.end(), initial);
      if (found == initials.end()) {
        initials.push_back(initial);
        finals.emplace_back();
        found = initials.end() - 1;
      }
      finals[static_cast<std::size_t>(found - initials.begin())].emplace_back(
          syllable.substr(initial.size()));
    }
  }

  // The two-letter initials are tested first, or "shi" would be cut after its "s". Examples: "shi"
  // gives 2, "wo" gives 1 and "er" gives 0. The syllable must not be empty.
  static std::size_t initial_length(std::string_view syllable) {
    if (syllable.size() > 2 && syllable[1] == 'h' &&
        std::string_view("zcs").find(syllable[0]) != std::string_view::npos)
      return 2;
    return std::string_view("aeo").find(syllable[0]) == std::string_view::npos ? 1 : 0;
  }
};

const Grammar& grammar() {
  // Built on the first call and shared from then on.
  static const Grammar built;
  return built;
}

// The other side of a fuzzy pair that `part` is one side of; `part`
// itself when none is.
std::string fuzzy_partner(Draw& draw, const std::string& part, bool initial) {
  // A part may stand in several pairs, on either side, so all its partners are gathered before one
  // is picked. Without a partner nothing is drawn from the stream.
  std::vector<std::string_view> partners;
  for (const ime::pinyin::FuzzyPair& pair : ime::pinyin::kFuzzyPairs) {
    if (pair.initial != initial) continue;
    if (part == pair.first) partners.push_back(pair.second);
    if (part == pair.second) partners.push_back(pair.first);
  }
  if (partners.empty()) return part;
  return std::string(draw.pick(std::span<const std::string_view>(partners)));
}

// A swapped pair of letters, a doubled letter, "mg" for a final "ng", or a
// final in its full form ("iou" for "iu", "uei" for "ui", "uen" for "un").
std::string typo(Draw& draw, std::string spelling) {
  // Gathers each misspelling that suits this spelling and picks one. Doubling needs just one
  // letter, so there is a choice for any spelling that is not empty; a swap of two equal letters
  // leaves the spelling as it was.
  std::vector<std::string> made;
  if (spelling.size() >= 2) {
    std::string swapped = spelling;
    const std::size_t at = draw.below(spelling.size() - 1);
    std::swap(swapped[at], swapped[at + 1]);
    made.push_back(std::move(swapped));
  }
  std::string doubled = spelling;
  const std::size_t at = draw.below(spelling.size());
  // Inserting the letter at its own position doubles it: "ni" at index 1 becomes "nii".
  doubled.insert(at, 1, spelling[at]);
  made.push_back(std::move(doubled));
  if (spelling.ends_with("ng")) made.push_back(spelling.substr(0, spelling.size() - 2) + "mg");
  for (const auto& [short_form, full_form] :
       {std::pair<std::string_view, std::string_view>{"iu", "iou"}, {"ui", "uei"}, {"un", "uen"}}) {
    // The ending is cut off and its full form put in its place, so "liu" becomes "liou" and "gui"
    // becomes "guei".
    if (spelling.ends_with(short_form))
      made.push_back(spelling.substr(0, spelling.size() - short_form.size()) + std::string(full_form));
  }
  return draw.pick(std::span<const std::string>(made));
}

// One syllable as typed: mostly in full, else as its first letters, with a
// fuzzy spelling or a typo.
std::string spelled_syllable(Draw& draw) {
  const Grammar& table = grammar();
  // The initial is drawn first, so a syllable whose initial has few finals comes up more often
  // than one whose initial has many.
  const std::size_t which = draw.below(table.initials.size());
  std::string initial = table.initials[which];
  std::string final_part = draw.pick(std::span<const std::string>(table.finals[which]));
  // Rolls 0 to 9 abbreviate, 10 to 17 try a fuzzy spelling, 18 to 23 make a typo, and the other 76
  // of 100 leave the syllable in full.
  const std::size_t roll = draw.below(100);
  if (roll < 10) {
    const std::string full = initial + final_part;
    // A two-letter initial is kept whole in 30 of 100 cases, so "zhong" is typed as "zh" or, more
    // often, "z". A syllable without an initial gives its first vowel.
    return initial.size() == 2 && draw.chance(30) ? initial : full.substr(0, 1);
  }
  if (roll < 18) {
    // A syllable without an initial always goes to the final's branch. A part that has no fuzzy
    // partner comes back unchanged, so some of these syllables are spelled correctly after all.
    if (draw.chance(50) && !initial.empty())
      initial = fuzzy_partner(draw, initial, true);
    else
      final_part = fuzzy_partner(draw, final_part, false);
    return initial + final_part;
  }
  return roll < 24 ? typo(draw, initial + final_part) : initial + final_part;
}

// How a script's syllables become keys.
struct Typing {
  std::uint32_t layout = kLayoutFull;
  // Some syllables typed as explicit letters: lower-case letters among
  // keypad digits, capitals on the shared-letter keys.
  bool mixed = false;
};

std::string typed_syllable(Draw& draw, const Typing& typing, const std::string& spelling) {
  // The chance is drawn only for mixed typing.
  const bool explicit_letters = typing.mixed && draw.chance(15);
  if (typing.layout == kLayoutFull || (explicit_letters && typing.layout == kLayoutT9)) return spelling;
  if (!explicit_letters) return ime::pinyin::keys_of(spelling, typing.layout);
  // Only explicit letters on the shared-letter layout get here. Capitals set them apart from that
  // layout's own keys; the conversion expects the letters a to z.
  std::string capitals = spelling;
  for (char& c : capitals) c = static_cast<char>(c - 'a' + 'A');
  return capitals;
}

// The keys of a sentence of `syllables` syllables, some followed by an
// apostrophe.
std::string sentence(Draw& draw, const Typing& typing, std::size_t syllables) {
  std::string keys;
  for (std::size_t i = 0; i < syllables; ++i) {
    keys += typed_syllable(draw, typing, spelled_syllable(draw));
    // The apostrophe may follow the last syllable too, so a sentence can end in one.
    if (draw.chance(8)) keys += '\'';
  }
  return keys;
}

// A key of the layout's alphabet, as a replacement: mostly an ordinary key,
// sometimes an explicit letter.
char any_key(Draw& draw, std::uint32_t layout) {
  // Drawn before the layout is looked at, so each call takes this number even when a digit or a
  // shared key is returned.
  const char letter = static_cast<char>('a' + draw.below(26));
  if (layout == kLayoutFull) return letter;
  const bool explicit_letter = draw.chance(15);
  // The digits run from '2' to '9', as below(8) gives 0 to 7.
  if (layout == kLayoutT9) return explicit_letter ? letter : static_cast<char>('2' + draw.below(8));
  const std::string_view dual_keys = ime::input_events::kLetterKeys[kLayoutDual];
  return explicit_letter ? static_cast<char>(letter - 'a' + 'A') : dual_keys[draw.below(dual_keys.size())];
}

ZhScriptOptions draw_options(Draw& draw, std::uint32_t layout, std::span<const std::string> context_words) {
  ZhScriptOptions options;
  options.layout = layout;
  if (draw.chance(50)) {
    // About half of the options leave the mask at zero; in the others each pair is switched on by
    // itself, so the mask may still end up zero.
    for (const ime::pinyin::FuzzyPair& pair : ime::pinyin::kFuzzyPairs) {
      if (draw.chance(30)) options.fuzzy_mask |= pair.bit;
    }
  }
  options.traditional = draw.chance(20);
  options.characters_only = draw.chance(10);
  // Only the keypad layout can get a syllable row, of 6 in about half the cases; for the others
  // the second test is skipped and nothing is drawn.
  options.syllable_top_k = layout == kLayoutT9 && draw.chance(50) ? 6 : 0;
  // Half without context, a third after one word, the rest after two.
  const std::size_t roll = draw.below(6);
  // Rolls 0 to 2 give no word, 3 and 4 give one, and 5 gives two. An empty word list gives none,
  // though the roll has been drawn by then. The same word may be picked twice.
  const std::size_t words = context_words.empty() ? 0 : roll < 3 ? 0 : roll < 5 ? 1 : 2;
  for (std::size_t i = 0; i < words; ++i) options.context.push_back(draw.pick(context_words));
  return options;
}

std::optional<std::uint64_t> number(std::string_view text, int base = 10) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The number must fill the whole text: "12a" in base 10 stops early and is refused, as are empty
  // text and values too large for 64 bits.
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// The parts of `text` between the separators, empty ones kept.
std::vector<std::string_view> split(std::string_view text, char separator) {
  // There is one part more than there are separators, so even empty text gives one empty part, and
  // callers may take the first without a check.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

ime::choice_receipt::ChoiceQuery ZhScriptOptions::request(std::string keys) const {
  ime::choice_receipt::ChoiceQuery query;
  query.keys = std::move(keys);
  query.context = context;
  query.syllable_top_k = syllable_top_k;
  // Each request asks for the same number of rows, so scripts differ only in their keys and
  // options.
  query.desired_count = 9;
  query.layout = layout;
  query.fuzzy_mask = fuzzy_mask;
  query.traditional = traditional;
  query.characters_only = characters_only ? 1 : 0;
  return query;
}

std::string ZhScriptOptions::text() const {
  // Writes the layout and then only what differs from the defaults, in the form parse() reads: a
  // mask of 26 appears as "fuzzy=1a". Context words must not contain a comma, a bar or a space,
  // since these separate the fields, the words and the edits.
  std::string out(layout < std::size(kLayoutNames) ? kLayoutNames[layout] : "?");
  if (fuzzy_mask != 0) {
    char hex[16];
    const auto written = std::to_chars(std::begin(hex), std::end(hex), fuzzy_mask, 16);
    out += ",fuzzy=" + std::string(hex, written.ptr);
  }
  if (traditional) out += ",traditional";
  if (characters_only) out += ",characters";
  if (syllable_top_k != 0) out += ",top=" + std::to_string(syllable_top_k);
  if (!context.empty()) {
    out += ",context=";
    for (std::size_t i = 0; i < context.size(); ++i) out += (i == 0 ? "" : "|") + context[i];
  }
  return out;
}

std::optional<ZhScriptOptions> ZhScriptOptions::parse(std::string_view text) {
  const std::vector<std::string_view> fields = split(text, ',');
  ZhScriptOptions options;
  // The layout is required and comes first; the other fields may follow in any order.
  const auto layout = std::find(std::begin(kLayoutNames), std::end(kLayoutNames), fields.front());
  if (layout == std::end(kLayoutNames)) return std::nullopt;
  options.layout = static_cast<std::uint32_t>(layout - std::begin(kLayoutNames));
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string_view field = fields[i];
    const std::size_t equals = field.find('=');
    // Without an equals sign the name is the whole field and the value is empty, so a bare "top"
    // or "fuzzy" falls through to the refusal.
    const std::string_view name = field.substr(0, equals);
    const std::string_view value = equals == std::string_view::npos ? "" : field.substr(equals + 1);
    // The whole field is compared, so "traditional=1" is refused.
    if (field == "traditional") {
      options.traditional = true;
    } else if (field == "characters") {
      options.characters_only = true;
    } else if (name == "fuzzy" && number(value, 16)) {
      options.fuzzy_mask = static_cast<std::uint32_t>(*number(value, 16));
    } else if (name == "top" && number(value)) {
      options.syllable_top_k = *number(value);
    } else if (name == "context" && !value.empty()) {
      // Words are added to the list, so a second context field extends the first, whereas a
      // repeated number replaces the earlier one.
      for (const std::string_view word : split(value, '|')) options.context.emplace_back(word);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::optional<std::string> apply_edit(std::string keys, const ZhEdit& edit, ZhScriptOptions& options) {
  switch (edit.kind) {
    case ZhEditKind::kType:
    case ZhEditKind::kPaste:
      return keys + edit.keys;
    case ZhEditKind::kBackspace:
      // A backspace on empty keys is allowed and changes nothing.
      if (!keys.empty()) keys.pop_back();
      return keys;
    case ZhEditKind::kReplace:
      // A replacement needs an existing key, so the position just past the end is refused; an
      // apostrophe may go there, which appends it.
      if (edit.at >= keys.size()) return std::nullopt;
      return keys.replace(edit.at, 1, edit.keys);
    case ZhEditKind::kApostrophe:
      if (edit.at > keys.size()) return std::nullopt;
      return keys.insert(edit.at, 1, '\'');
    case ZhEditKind::kClear:
      return std::string();
    case ZhEditKind::kOptions:
      // The layout stays the same throughout a script, because the keys typed so far were made for
      // it. The caller's options are changed only once this has passed.
      if (edit.options.layout != options.layout) return std::nullopt;
      options = edit.options;
      return keys;
  }
  return std::nullopt;
}

std::string edit_text(const ZhEdit& edit) {
  switch (edit.kind) {
    case ZhEditKind::kType:
      return "+" + edit.keys;
    case ZhEditKind::kBackspace:
      return "<";
    case ZhEditKind::kReplace:
      // The key follows the position without a separator, so the parser takes the last character
      // as the key: "=123" puts '3' at position 12.
      return "=" + std::to_string(edit.at) + edit.keys;
    case ZhEditKind::kApostrophe:
      return "'" + std::to_string(edit.at);
    case ZhEditKind::kPaste:
      return ":" + edit.keys;
    case ZhEditKind::kClear:
      return "!";
    case ZhEditKind::kOptions:
      return "@" + edit.options.text();
  }
  return "?";
}

std::optional<std::vector<ZhEdit>> parse_edits(std::string_view text) {
  std::vector<ZhEdit> edits;
  // Empty text is a script without edits. It has to be caught here because splitting it gives one
  // empty token, which the loop refuses, as it does for doubled or trailing spaces.
  if (text.empty()) return edits;
  for (const std::string_view token : split(text, ' ')) {
    if (token.empty()) return std::nullopt;
    const std::string_view rest = token.substr(1);
    ZhEdit edit;
    switch (token.front()) {
      case '+':
        if (rest.size() != 1) return std::nullopt;
        edit = {ZhEditKind::kType, 0, std::string(rest), {}};
        break;
      case '<':
        if (!rest.empty()) return std::nullopt;
        edit.kind = ZhEditKind::kBackspace;
        break;
      case '=': {
        // At least one digit and the key are needed; all but the last character must then read as
        // a number.
        if (rest.size() < 2) return std::nullopt;
        const auto at = number(rest.substr(0, rest.size() - 1));
        if (!at) return std::nullopt;
        edit = {ZhEditKind::kReplace,
                static_cast<std::size_t>(*at),
                std::string(rest.substr(rest.size() - 1)),
                {}};
        break;
      }
      case '\'': {
        const auto at = number(rest);
        if (!at) return std::nullopt;
        edit = {ZhEditKind::kApostrophe, static_cast<std::size_t>(*at), {}, {}};
        break;
      }
      case ':':
        if (rest.empty()) return std::nullopt;
        edit = {ZhEditKind::kPaste, 0, std::string(rest), {}};
        break;
      case '!':
        if (!rest.empty()) return std::nullopt;
        edit.kind = ZhEditKind::kClear;
        break;
      case '@': {
        // Options contain commas but no spaces, so the whole set arrives as one token. If they do
        // not parse, the entire text is refused.
        auto options = ZhScriptOptions::parse(rest);
        if (!options) return std::nullopt;
        edit.kind = ZhEditKind::kOptions;
        edit.options = std::move(*options);
        break;
      }
      default:
        return std::nullopt;
    }
    edits.push_back(std::move(edit));
  }
  return edits;
}

ZhScript generate_zh_script(std::uint64_t seed, std::span<const std::string> context_words,
                            std::size_t max_keys) {
  Draw draw(seed);
  // Four of ten scripts use full pinyin, four the keypad and two the shared-letter keys. Mixed
  // typing is drawn only for the last two.
  const std::size_t layout_roll = draw.below(10);
  const std::uint32_t layout = layout_roll < 4 ? kLayoutFull : layout_roll < 8 ? kLayoutT9 : kLayoutDual;
  const Typing typing{layout, layout != kLayoutFull && draw.chance(40)};
  ZhScript script{draw_options(draw, layout, context_words), {}};

  // Follows the options edits, while script.options keeps the ones the script starts with.
  ZhScriptOptions options = script.options;
  std::string keys;
  std::string pending;  // the rest of the sentence being typed
  const std::size_t steps = draw.between(6, 24);
  while (script.edits.size() < steps) {
    // Refilled before an edit is chosen, so there is always a next key to type.
    if (pending.empty()) pending = sentence(draw, typing, draw.between(1, 6));
    // Cannot wrap below zero: typing and apostrophes need room for one key, a paste is cut to the
    // room, and a replacement keeps the length.
    const std::size_t room = max_keys - keys.size();
    const std::size_t roll = draw.below(100);
    // Typing is the default. A roll whose condition fails goes on to the later tests: 72 with only
    // two keys is too short for a replacement and becomes an apostrophe if there is room.
    ZhEdit edit{ZhEditKind::kType, 0, pending.substr(0, 1), {}};
    if (roll < 55 || keys.empty()) {
      pending.erase(0, 1);
    } else if (roll < 70) {
      edit = {ZhEditKind::kBackspace, 0, {}, {}};
    } else if (roll < 77 && keys.size() >= 3) {
      // Replacements leave the first and last keys alone, so three keys allow only position 1. The
      // apostrophe below likewise always lands between two keys.
      edit = {
          ZhEditKind::kReplace, draw.between(1, keys.size() - 2), std::string(1, any_key(draw, layout)), {}};
    } else if (roll < 84 && keys.size() >= 2 && room > 0) {
      edit = {ZhEditKind::kApostrophe, draw.between(1, keys.size() - 1), {}, {}};
    } else if (roll < 92 && room >= 5) {
      // Most pastes have 5 to 30 keys, and about 15 of 100 have 31 to 300, all cut to the room
      // left. The sentence is lengthened until it covers the paste, and what remains of it is
      // typed on afterwards.
      const std::size_t length =
          std::min(room, draw.chance(15) ? draw.between(31, 300) : draw.between(5, 30));
      while (pending.size() < length) pending += sentence(draw, typing, 6);
      edit = {ZhEditKind::kPaste, 0, pending.substr(0, length), {}};
      pending.erase(0, length);
    } else if (roll < 96) {
      edit = {ZhEditKind::kClear, 0, {}, {}};
      // The unfinished sentence goes with the keys, so the next composition begins with a new one.
      pending.clear();
    } else {
      // Drawn for the script's own layout, as apply_edit refuses a change of layout.
      edit = {ZhEditKind::kOptions, 0, {}, draw_options(draw, layout, context_words)};
    }
    // With the keys at their limit a typed key becomes a backspace, which makes room again. The
    // key has already been taken from the sentence and is skipped.
    if (edit.kind == ZhEditKind::kType && room == 0) edit = {ZhEditKind::kBackspace, 0, {}, {}};
    // The positions were drawn within the current keys and the layout is unchanged, so apply_edit
    // gives a result here. The edit is applied before it is moved into the script.
    keys = *apply_edit(std::move(keys), edit, options);
    script.edits.push_back(std::move(edit));
  }
  return script;
}

}  // namespace tolv::tools
