/*
 * Expands each syllable into the ways it can be typed and keeps them in one flat table, with
 * offsets marking where each syllable's forms begin. The constructor fills the table and lookups
 * slice it by syllable id. closed_uniform_baseline turns a slice into key strings with uniform
 * shares, while support_identity hashes the whole table.
 */
#include "chinese/input_events/input_events.h"

#include "base/hash_le.h"
#include "chinese/input_events/keyboard_layouts.h"

namespace ime::input_events {
namespace {

bool has_two_letter_initial(std::string_view syllable) {
  return syllable.size() > 2 &&
         (syllable.starts_with("zh") || syllable.starts_with("ch") || syllable.starts_with("sh"));
}

}  // namespace

InputEvents::InputEvents(std::span<const std::string_view> syllables,
                         std::span<const AlternativeSpelling> alternatives, std::size_t split_index) {
  for (std::size_t s = 0; s < syllables.size(); ++s) {
    const std::string_view syllable = syllables[s];
    const auto sid = static_cast<std::uint16_t>(s);
    offsets_.push_back(forms_.size());

    // Counted ahead because each form stores its group's size. The canonical spelling has index 0
    // and alternatives follow from 1 in list order; with two alternatives, each of the three forms
    // has share 1/3.
    std::uint32_t full_count = 1;
    for (const auto& alternative : alternatives) full_count += alternative.second == syllable ? 1 : 0;
    forms_.push_back({std::string(syllable), 1, full_count, 0, sid, 0, 0});
    std::uint32_t running = 1;
    for (std::size_t a = 0; a < alternatives.size(); ++a) {
      if (alternatives[a].second != syllable) continue;
      const std::uint8_t form_class = a < split_index ? 1 : 2;
      forms_.push_back({std::string(alternatives[a].first), 1, full_count, running++, sid, 0, form_class});
    }

    // A one-letter syllable is its own initial, so it gets no abbreviation group.
    if (syllable.size() < 2) continue;
    const bool two_initials = has_two_letter_initial(syllable);
    const std::uint32_t initial_count = two_initials ? 2 : 1;
    // "zhang" gets "z" and "zh" at 1/2 each, "ma" just "m" at 1/1.
    forms_.push_back({std::string(syllable.substr(0, 1)), 1, initial_count, 0, sid, 1, 3});
    if (two_initials) forms_.push_back({std::string(syllable.substr(0, 2)), 1, 2, 1, sid, 1, 4});
  }
  // The extra end offset lets the last syllable be sliced like the others.
  offsets_.push_back(forms_.size());
}

std::span<const SourceForm> InputEvents::forms(std::uint16_t syllable) const {
  if (std::size_t{syllable} + 1 >= offsets_.size()) return {};
  return std::span(forms_).subspan(offsets_[syllable], offsets_[syllable + 1] - offsets_[syllable]);
}

Result<input_channel::ClosedUniformBaseline> InputEvents::closed_uniform_baseline(
    std::uint16_t syllable, std::uint32_t layout) const {
  if (layout >= kLayoutCount) return fail("unknown keyboard layout");
  if (std::size_t{syllable} + 1 >= offsets_.size()) return fail("unknown canonical SID");
  input_channel::ClosedUniformBaseline baseline;
  std::vector<input_channel::Form> abbreviations;
  for (const SourceForm& form : forms(syllable)) {
    input_channel::Form typed{
        keys_of(form.text, layout), {}, double(form.numerator) / double(form.count), form.index};
    // Only the last key of a form closes it: two keys give {0, 1}.
    typed.closing.assign(typed.keys.size(), 0.0);
    typed.closing.back() = 1.0;  // forms are never empty
    (form.kind == 0 ? baseline.full : abbreviations).push_back(std::move(typed));
  }
  if (!abbreviations.empty()) baseline.abbreviations = std::move(abbreviations);
  return baseline;
}

Sha256Digest InputEvents::support_identity() const {
  // The explicit length keeps the final zero byte in the hashed label.
  static constexpr std::string_view kLabel{"Tolv/OrdinaryInputEventSupport/1\0", 33};
  Sha256 hash;
  hash.update(kLabel);
  hash_le(hash, static_cast<std::uint32_t>(offsets_.size() - 1));
  hash_le(hash, static_cast<std::uint32_t>(forms_.size()));
  for (const SourceForm& form : forms_) {
    // Field order and integer widths are part of the digest. The text's length goes ahead of its
    // bytes so that neighbouring fields cannot run together.
    hash_le(hash, form.syllable);
    hash_le(hash, form.kind);
    hash_le(hash, form.index);
    hash_le(hash, form.form_class);
    hash_le(hash, static_cast<std::uint32_t>(form.text.size()));
    hash.update(form.text);
    hash_le(hash, form.numerator);
    hash_le(hash, form.count);
  }
  for (std::uint32_t layout = 0; layout < kLayoutCount; ++layout) {
    hash_le(hash, layout);
    hash.update(kLetterKeys[layout]);
  }
  return hash.finalize();
}

}  // namespace ime::input_events
