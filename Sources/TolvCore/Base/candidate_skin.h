#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The skins of the candidate window.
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

}  // namespace tolv::core
