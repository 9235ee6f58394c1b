/*
 * Replaces the reading and conversion tables and drops what was derived from the replaced data.
 * Each loader reads its file before it touches a member, so a failed read changes nothing.
 * `load_readings` and `install_tables` both go through `replace_readings`, which keeps its resets
 * in step with the readings.
 */
#include "chinese/zh_lattice/zh_assets.h"

namespace ime::zh_lattice {

TextTableLoad ZhAssets::load_readings(const std::filesystem::path& path, const WordLookup& word_id) {
  auto text = read_table_text(path);
  if (!text.ok()) return {false, 0, 0, text.error().message};
  ZhReadings::Parsed parsed = ZhReadings::parse(*text, word_id, *table);
  // Moves only the `readings` member out, so the counts used below are intact.
  replace_readings(std::move(parsed.readings));
  return counted_load(path, parsed.accepted, parsed.skipped);
}

void ZhAssets::translit_index_replaced() {
  translit_prior_blocks.reset();
  rank_order.reset();
  rare_words.reset();
  completions.reset();
  input_assets.reset();
  input_parent_identity.reset();
}

void ZhAssets::install_tables(ZhReadings new_readings, std::optional<ZhS2T> new_s2t) {
  replace_readings(std::move(new_readings));
  if (new_s2t && !new_s2t->empty()) s2t = std::move(new_s2t);
}

// Leaves `translit_prior_blocks` and `rare_words` alone, as they rest on unigram values and not on
// readings.
void ZhAssets::replace_readings(ZhReadings new_readings) {
  readings = std::move(new_readings);
  rank_order.reset();
  completions.reset();
  input_assets.reset();
  input_parent_identity.reset();
}

TextTableLoad ZhAssets::load_s2t(const std::filesystem::path& path) {
  auto text = read_table_text(path);
  if (!text.ok()) return {false, 0, 0, text.error().message};
  ZhS2T::Parsed parsed = ZhS2T::parse(*text);
  if (!parsed.table.empty()) s2t = std::move(parsed.table);
  return counted_load(path, parsed.accepted, parsed.skipped);
}

}  // namespace ime::zh_lattice
