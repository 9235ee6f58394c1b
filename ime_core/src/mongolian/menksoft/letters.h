/*
 * Names the Mongolian code points and Menksoft codes that conversion code compares against, with
 * small constexpr tests over them. Most of the tests are plain range checks, so they depend on the
 * numeric order of the constants at their ends.
 */
#pragma once

namespace ime::menksoft {

// Traditional Mongolian code points, named by the last word of their Unicode
// names.
inline constexpr char32_t kBirga = 0x1800;
// Nirugu and FVS1 to FVS3 are consecutive, which lets the GB 2010 code skip them with one range
// test.
inline constexpr char32_t kNirugu = 0x180A;
inline constexpr char32_t kFvs1 = 0x180B;
inline constexpr char32_t kFvs2 = 0x180C;
inline constexpr char32_t kFvs3 = 0x180D;
inline constexpr char32_t kMvs = 0x180E;
inline constexpr char32_t kFvs4 = 0x180F;
// NNBSP, ZWNJ and ZWJ lie outside the Mongolian block, so none of the tests below accepts them;
// callers must name them.
inline constexpr char32_t kNnbsp = 0x202F;
inline constexpr char32_t kZwnj = 0x200C;
inline constexpr char32_t kZwj = 0x200D;

inline constexpr char32_t kA = 0x1820;
inline constexpr char32_t kE = 0x1821;
inline constexpr char32_t kI = 0x1822;
inline constexpr char32_t kO = 0x1823;
inline constexpr char32_t kU = 0x1824;
inline constexpr char32_t kOe = 0x1825;
inline constexpr char32_t kUe = 0x1826;
inline constexpr char32_t kEe = 0x1827;
inline constexpr char32_t kNa = 0x1828;
inline constexpr char32_t kAng = 0x1829;
inline constexpr char32_t kBa = 0x182A;
inline constexpr char32_t kPa = 0x182B;
inline constexpr char32_t kQa = 0x182C;
inline constexpr char32_t kGa = 0x182D;
inline constexpr char32_t kMa = 0x182E;
inline constexpr char32_t kLa = 0x182F;
inline constexpr char32_t kSa = 0x1830;
inline constexpr char32_t kSha = 0x1831;
inline constexpr char32_t kTa = 0x1832;
inline constexpr char32_t kDa = 0x1833;
inline constexpr char32_t kCha = 0x1834;
inline constexpr char32_t kJa = 0x1835;
inline constexpr char32_t kYa = 0x1836;
inline constexpr char32_t kRa = 0x1837;
inline constexpr char32_t kWa = 0x1838;
inline constexpr char32_t kFa = 0x1839;
inline constexpr char32_t kKa = 0x183A;
inline constexpr char32_t kKha = 0x183B;
inline constexpr char32_t kTsa = 0x183C;
inline constexpr char32_t kZa = 0x183D;
inline constexpr char32_t kHaa = 0x183E;
inline constexpr char32_t kZra = 0x183F;
inline constexpr char32_t kLha = 0x1840;
inline constexpr char32_t kZhi = 0x1841;
inline constexpr char32_t kChi = 0x1842;

// Menksoft codes with a role of their own.
inline constexpr char32_t kMenksoftFirst = 0xE234;
inline constexpr char32_t kMenksoftLast = 0xE34F;
// This code and the next lie inside the Menksoft range, so is_menksoft accepts them; code that
// treats them apart needs its own test.
inline constexpr char32_t kWordSpaceGlyph = 0xE262;
inline constexpr char32_t kSuffixConnectorGlyph = 0xE263;

// Listed one by one because MVS, 0x180E, sits between FVS3 and FVS4 and a range would take it in.
constexpr bool is_fvs(char32_t c) { return c == kFvs1 || c == kFvs2 || c == kFvs3 || c == kFvs4; }
// FVS1 to FVS3, MVS and FVS4: the characters that are not letters of a word.
constexpr bool is_selector_or_mvs(char32_t c) { return c >= kFvs1 && c <= kFvs4; }
constexpr bool is_vowel(char32_t c) { return c >= kA && c <= kEe; }
// Ends at 0x1842, so a letter such as 0x1843 is neither a vowel nor a consonant here.
constexpr bool is_consonant(char32_t c) { return c >= kNa && c <= kChi; }
constexpr bool is_menksoft(char32_t c) { return c >= kMenksoftFirst && c <= kMenksoftLast; }

}  // namespace ime::menksoft
