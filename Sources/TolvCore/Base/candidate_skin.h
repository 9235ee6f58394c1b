#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The skins of the candidate window, in the order of the settings page and of
// the skin catalog. The look of each comes from the catalog
// (Catalogs/candidate_skin_catalog.h); its backdrop is fixed with its colours
// (Catalogs/skin_colors.h).
enum class CandidateSkin {
  paper,
  indigo,
  pine,
  sand,
  minimal,
  grassland,
  snowland,
  tianshan,
  desert,
  starry,
  cloudBubble,
  mintBubble,
  berryBubble,
};

template <>
struct RawValues<CandidateSkin> {
  static constexpr std::array<std::pair<CandidateSkin, std::string_view>, 13> rows{{
      {CandidateSkin::paper, "paper"},
      {CandidateSkin::indigo, "indigo"},
      {CandidateSkin::pine, "pine"},
      {CandidateSkin::sand, "sand"},
      {CandidateSkin::minimal, "minimal"},
      {CandidateSkin::grassland, "grassland"},
      {CandidateSkin::snowland, "snowland"},
      {CandidateSkin::tianshan, "tianshan"},
      {CandidateSkin::desert, "desert"},
      {CandidateSkin::starry, "starry"},
      {CandidateSkin::cloudBubble, "cloud_bubble"},
      {CandidateSkin::mintBubble, "mint_bubble"},
      {CandidateSkin::berryBubble, "berry_bubble"},
  }};
};

// "skin.<identifier>".
std::string l10nKey(CandidateSkin skin);
// The fixed Chinese name that labels developer renderings.
std::string_view chineseName(CandidateSkin skin);

}  // namespace tolv::core
