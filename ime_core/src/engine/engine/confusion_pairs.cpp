/*
 * Hands out, for a language code, the fixed list of letter mix-ups with their costs as a read-only
 * span. Four languages read constant tables, while the Tibetan table is put together at run time,
 * with a loop adding most of its rows. Each row is directed, so a mix-up that goes both ways takes
 * two rows. The spans point into storage with static lifetime, so a caller can hold one without
 * copying the rows.
 */
#include "engine/engine/confusion_pairs.h"

#include <array>

#include "base/lazy_slot.h"

namespace ime::engine::confusion_pairs {
namespace {

// The array size is written by hand. A row too many fails to compile, but a row too few leaves a
// zero-filled entry, U+0000 to U+0000 at cost 0, so change the number together with the rows.
constexpr std::array<ConfusionPair, 12> kMnCyrl = {{
    {U'\u043E', U'\u04E9', 0.3},
    {U'\u04E9', U'\u043E', 0.3},
    {U'\u0443', U'\u04AF', 0.3},
    {U'\u04AF', U'\u0443', 0.3},
    {U'\u0435', U'\u044D', 0.35},
    {U'\u044D', U'\u0435', 0.35},
    {U'\u0438', U'\u0439', 0.35},
    {U'\u0439', U'\u0438', 0.35},
    {U'\u044C', U'\u044A', 0.4},
    {U'\u044A', U'\u044C', 0.4},
    {U'\u0445', U'\u043A', 0.45},
    {U'\u043A', U'\u0445', 0.45},
}};

// One letter may have several rows: U+063A goes to U+0639 at 0.35 and to U+06AF at 0.4, so a
// search by `from` cannot stop at its first hit.
constexpr std::array<ConfusionPair, 20> kKkArab = {{
    {U'\u062D', U'\u06BE', 0.35}, {U'\u06BE', U'\u062D', 0.35}, {U'\u0639', U'\u063A', 0.35},
    {U'\u063A', U'\u0639', 0.35}, {U'\u063A', U'\u06AF', 0.4},  {U'\u0642', U'\u0643', 0.4},
    {U'\u0643', U'\u0642', 0.4},  {U'\u06AF', U'\u063A', 0.4},  {U'\u0627', U'\u06D5', 0.4},
    {U'\u06D5', U'\u0627', 0.4},  {U'\u06C7', U'\u06C6', 0.4},  {U'\u06C6', U'\u06C7', 0.4},
    {U'\u064A', U'\u0649', 0.4},  {U'\u0649', U'\u064A', 0.4},  {U'\u0628', U'\u067E', 0.45},
    {U'\u067E', U'\u0628', 0.45}, {U'\u062C', U'\u0686', 0.45}, {U'\u0686', U'\u062C', 0.45},
    {U'\u0633', U'\u0634', 0.45}, {U'\u0634', U'\u0633', 0.45},
}};

constexpr std::array<ConfusionPair, 14> kMvf = {{
    {U'\u1823', U'\u1824', 0.3},
    {U'\u1824', U'\u1823', 0.3},
    {U'\u1825', U'\u1826', 0.3},
    {U'\u1826', U'\u1825', 0.3},
    {U'\u1832', U'\u1833', 0.35},
    {U'\u1833', U'\u1832', 0.35},
    {U'\u182C', U'\u182D', 0.35},
    {U'\u182D', U'\u182C', 0.35},
    {U'\u1834', U'\u1835', 0.4},
    {U'\u1835', U'\u1834', 0.4},
    {U'\u1836', U'\u1822', 0.4},
    {U'\u1822', U'\u1836', 0.4},
    {U'\u1820', U'\u1821', 0.45},
    {U'\u1821', U'\u1820', 0.45},
}};

// The rows are not sorted by cost, and U+062D to U+06BE stands here without a reverse row.
constexpr std::array<ConfusionPair, 27> kUg = {{
    {U'\u06D5', U'\u06D0', 0.35}, {U'\u06D5', U'\u0627', 0.35}, {U'\u06D0', U'\u06D5', 0.35},
    {U'\u06D0', U'\u0649', 0.35}, {U'\u0627', U'\u06D5', 0.35}, {U'\u0649', U'\u06D0', 0.35},
    {U'\u0649', U'\u064A', 0.4},  {U'\u06C7', U'\u06C8', 0.35}, {U'\u06C8', U'\u06C7', 0.35},
    {U'\u06C8', U'\u06C6', 0.35}, {U'\u0648', U'\u06C6', 0.35}, {U'\u06C6', U'\u0648', 0.35},
    {U'\u06C6', U'\u06C8', 0.35}, {U'\u062D', U'\u06BE', 0.35}, {U'\u064A', U'\u0649', 0.4},
    {U'\u0642', U'\u0643', 0.4},  {U'\u0643', U'\u0642', 0.4},  {U'\u063A', U'\u06AF', 0.4},
    {U'\u06AF', U'\u063A', 0.4},  {U'\u0628', U'\u067E', 0.45}, {U'\u067E', U'\u0628', 0.45},
    {U'\u062C', U'\u0686', 0.45}, {U'\u062C', U'\u0698', 0.45}, {U'\u0686', U'\u062C', 0.45},
    {U'\u0698', U'\u062C', 0.45}, {U'\u0633', U'\u0634', 0.45}, {U'\u0634', U'\u0633', 0.45},
}};

std::vector<ConfusionPair> build_bo_pairs() {
  constexpr double kAspiration = 0.35;
  constexpr double kCarrier = 0.4;
  constexpr double kVowelSign = 0.5;
  constexpr double kSubjoined = 0.4;
  std::vector<ConfusionPair> pairs = {
      {U'\u0F40', U'\u0F41', kAspiration}, {U'\u0F41', U'\u0F40', kAspiration},
      {U'\u0F45', U'\u0F46', kAspiration}, {U'\u0F46', U'\u0F45', kAspiration},
      {U'\u0F4F', U'\u0F50', kAspiration}, {U'\u0F50', U'\u0F4F', kAspiration},
      {U'\u0F54', U'\u0F55', kAspiration}, {U'\u0F55', U'\u0F54', kAspiration},
      {U'\u0F59', U'\u0F5A', kAspiration}, {U'\u0F5A', U'\u0F59', kAspiration},
      {U'\u0F60', U'\u0F68', kCarrier},    {U'\u0F68', U'\u0F60', kCarrier},
      {U'\u0F72', U'\u0F74', kVowelSign},  {U'\u0F7C', U'\u0F72', kVowelSign},
  };
  // U+0F48 is unassigned, and so is its subjoined place U+0F98.
  constexpr char32_t kSubjoinedOffset = 0x50;
  // Walks 41 consonants and adds 82 rows to the 14 above, 96 in all. U+0F40, for example, pairs
  // with U+0F90 and back at 0.4, and the last, U+0F69, with U+0FB9.
  for (char32_t consonant = U'\u0F40'; consonant <= U'\u0F69'; ++consonant) {
    if (consonant == U'\u0F48') continue;
    pairs.push_back({consonant, consonant + kSubjoinedOffset, kSubjoined});
    pairs.push_back({consonant + kSubjoinedOffset, consonant, kSubjoined});
  }
  return pairs;
}

}  // namespace

// Codes are compared exactly, and an unknown one gets an empty span, not an error.
std::span<const ConfusionPair> for_language(std::string_view lang) {
  if (lang == "mn_cyrl") return kMnCyrl;
  if (lang == "kk_arab") return kKkArab;
  if (lang == "mvf") return kMvf;
  if (lang == "ug") return kUg;
  if (lang == "bo") return bo_pairs();
  return {};
}

// The span for "bo" points into this vector, so its rows must stay unchanged once built.
const std::vector<ConfusionPair>& bo_pairs() {
  static LazySlot<std::vector<ConfusionPair>> slot;
  return slot.get(build_bo_pairs);
}

}  // namespace ime::engine::confusion_pairs
