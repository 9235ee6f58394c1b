/*
 * Gives each candidate skin its localisation key and its fixed Chinese name.
 */
#include "TolvCore/Base/candidate_skin.h"

namespace tolv::core {

// Built from the raw value, not the enumerator's spelling: cloudBubble gives "skin.cloud_bubble".
std::string l10nKey(CandidateSkin skin) { return "skin." + std::string(rawValue(skin)); }

std::string_view chineseName(CandidateSkin skin) {
  // Without a default case a compiler can warn about a skin that has no name here.
  switch (skin) {
    case CandidateSkin::paper:
      return "纸墨";
    case CandidateSkin::indigo:
      return "黛蓝";
    case CandidateSkin::pine:
      return "松青";
    case CandidateSkin::sand:
      return "暖沙";
    case CandidateSkin::minimal:
      return "极简灰白";
    case CandidateSkin::grassland:
      return "草原";
    case CandidateSkin::snowland:
      return "雪域";
    case CandidateSkin::tianshan:
      return "天山";
    case CandidateSkin::desert:
      return "大漠";
    case CandidateSkin::starry:
      return "星空";
    case CandidateSkin::cloudBubble:
      return "云朵气泡";
    case CandidateSkin::mintBubble:
      return "薄荷气泡";
    case CandidateSkin::berryBubble:
      return "莓果气泡";
  }
  return {};
}

}  // namespace tolv::core
