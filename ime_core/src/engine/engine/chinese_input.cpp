// The engine's Chinese input slot: the assets a composition of keys is scored
// with, derived from the engine on first use or installed from the pack's
// asset file.

#include <algorithm>

#include "chinese/query_observation/query_observation.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "engine/engine/engine.h"

namespace ime::engine {
namespace {

using zh_input_preview::ChineseInputAssets;

constexpr std::string_view kNeedsChinese = "Chinese input assets require a Chinese engine";

// Whether a raw span holds only keys of the layout, so that composing it again
// may read syllables in it; any layout but the keypad and the shared-letter
// keys takes the letters.
bool only_layout_keys(std::string_view text, std::uint32_t layout) {
  const std::uint32_t key_layout =
      layout == pinyin::kLayoutT9 || layout == pinyin::kLayoutDual ? layout : pinyin::kLayoutFull;
  return std::all_of(text.begin(), text.end(), [&](char c) {
    return query_observation::Layout::accepts_key(key_layout, static_cast<std::uint8_t>(c));
  });
}

}  // namespace

Status Engine::finish_chinese_input_pack_load() {
  IME_TRY_ASSIGN(assets, assets_mut());
  if (assets->zh) assets->zh->input_parent_identity = assets->lexicon.source_identity();
  return {};
}

Result<std::shared_ptr<const ChineseInputAssets>> Engine::prepare_chinese_input_controlled(
    const ImeQueryToken* token) const {
  if (cancelled(token)) return fail("cancelled");
  if (!assets_->zh) return fail(std::string(kNeedsChinese));
  if (auto completed = assets_->zh->input_assets.get()) return completed;
  IME_TRY_ASSIGN(built, ChineseInputAssets::from_engine(*this, token));
  if (cancelled(token)) return fail("cancelled");
  // Views sharing these assets may prepare at once: the first stored wins.
  return assets_->zh->input_assets.store(std::make_shared<const ChineseInputAssets>(std::move(built)));
}

Status Engine::install_chinese_input_assets(std::shared_ptr<const ChineseInputAssets> input) {
  const auto& lexicon_identity = assets_->lexicon.source_identity();
  if (!input->parent() || input->parent() != lexicon_identity)
    return fail("Chinese input asset parent does not match the engine");
  IME_TRY_ASSIGN(assets, assets_mut());
  if (!assets->zh) return fail(std::string(kNeedsChinese));
  zh_lattice::ZhAssets& zh = *assets->zh;
  if (!zh.input_parent_identity || zh.input_parent_identity != input->parent())
    return fail("Chinese input base dependencies changed after the completed pack load");
  if (zh.table->lexical_mapping_identity() != input->table()->lexical_mapping_identity() ||
      zh.table->input_events().support_identity() != input->table()->input_events().support_identity())
    return fail("Chinese input asset table does not match the engine");
  zh.input_assets.reset();
  if (zh.input_assets.store(input) != input) return fail("Chinese input assets already installed");
  zh.table = input->table();
  return {};
}

Result<zh_composition::ZhComposition> Engine::zh_compose_input_controlled(std::string_view keys,
                                                                          std::uint32_t layout,
                                                                          std::uint32_t fuzzy_mask,
                                                                          const ImeQueryToken* token) const {
  if (!assets_->zh) return zh_composition::ZhComposition::raw(keys, token);
  IME_TRY_ASSIGN(input, prepare_chinese_input_controlled(token));
  // Typo edits only when both the fuzzy and the edit switch are on.
  const bool edit_enabled = (recall_flags_ & kRecallFuzzy) != 0 && (recall_flags_ & kRecallEdit) != 0;
  return input->compose(keys, {layout, fuzzy_mask, edit_enabled}, token);
}

Result<zh_composition::ZhComposition> Engine::complete_input_composition(
    zh_composition::ZhComposition composition, std::uint32_t layout, std::uint32_t fuzzy_mask,
    const ImeQueryToken* token) const {
  zh_composition::ZhComposition completed{std::move(composition.keys), {}};
  for (zh_composition::ZhCompositionSpan& span : composition.spans) {
    if (cancelled(token)) return fail("cancelled");
    if (span.kind != zh_composition::SpanKind::kRaw || !only_layout_keys(span.text, layout)) {
      completed.spans.push_back(std::move(span));
      continue;
    }
    IME_TRY_ASSIGN(recomposed, zh_compose_input_controlled(span.text, layout, fuzzy_mask, token));
    for (zh_composition::ZhCompositionSpan& inner : recomposed.spans) {
      inner.start += span.start;
      inner.end += span.start;
      completed.spans.push_back(std::move(inner));
    }
  }
  return completed;
}

}  // namespace ime::engine
