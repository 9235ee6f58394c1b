#include "mongolian/menksoft/mongol_word.h"

#include <algorithm>
#include <initializer_list>

#include "mongolian/menksoft/letters.h"

namespace ime::menksoft {
namespace {

struct OneGlyphLetter {
  char32_t letter;
  char32_t glyphs[4];  // isolated, initial, medial, final
  int joint_after;
};

#include "mongolian/menksoft/shaping_data.inc"

// Row indexes of kBowConsonantGlyphs.
enum BowRow {
  kBowIsolated,
  kBowInitialRound,
  kBowInitialJoint,
  kBowInitial,
  kBowMedialRound,
  kBowMedialJoint,
  kBowMedial,
  kBowFinal
};
// Row indexes of kMaLaGlyphs.
enum MaLaRow {
  kMaLaIsolated,
  kMaLaInitialJoint,
  kMaLaInitial,
  kMaLaMedialMvs,
  kMaLaMedialAfterBow,
  kMaLaMedialJoined,
  kMaLaMedial,
  kMaLaFinal
};

bool one_of(char32_t c, std::initializer_list<char32_t> set) {
  return std::find(set.begin(), set.end(), c) != set.end();
}

bool is_bow(char32_t c) { return one_of(c, {kBa, kPa, kFa, kKa, kKha}); }
bool is_bow_or_velar(char32_t c) { return one_of(c, {kBa, kPa, kQa, kGa, kFa, kKa, kKha}); }
bool is_bow_or_ang(char32_t c) { return one_of(c, {kAng, kBa, kPa, kFa, kKa, kKha}); }
bool is_round(char32_t c) { return one_of(c, {kO, kU, kOe, kUe}); }
bool is_masculine_vowel(char32_t c) { return one_of(c, {kA, kO, kU}); }
bool is_final_na_ma_la_glyph(char32_t g) { return one_of(g, {0xE2B5, 0xE2B6, 0xE2F3, 0xE2F9}); }
// What may follow a QA or GA that takes its plain "before a vowel" forms.
bool is_open_follower(char32_t c) { return one_of(c, {kBirga, kNirugu, kMvs, kA, kE, kI, kEe}); }

int bow_column(char32_t letter) {
  switch (letter) {
    case kBa:
      return 0;
    case kPa:
      return 1;
    case kFa:
      return 2;
    case kKa:
      return 3;
    default:
      return 4;  // KHA
  }
}

// Index of the OE or UE column of kOeUeGlyphs.
int oe_ue_column(char32_t letter) { return letter == kOe ? 0 : 1; }

}  // namespace

// first_ and last_ skip selectors and MVS, so those never shift a letter's position, and both stay
// negative when the word holds nothing else. In X Y MVS A, first_ is 0 and last_ is 3, which makes
// Y medial although MVS follows it; that is why so many medial branches test for MVS.
MongolWord::MongolWord(std::u32string_view chars) : chars_(chars) {
  for (std::size_t i = 0; i < chars_.size(); ++i) {
    if (is_selector_or_mvs(chars_[i])) continue;
    if (first_ < 0) first_ = static_cast<std::int64_t>(i);
    last_ = static_cast<std::int64_t>(i);
  }
}

std::u32string MongolWord::convertToMenksoftCode() {
  if (first_ < 0 || last_ < 0) return {};
  for (std::size_t k = chars_.size(); k-- > 0;) {
    const char32_t c = chars_[k];
    // Going backwards, a selector is met before its letter, so it waits in pending_selector_. The
    // continue leaves next_ alone, so a letter sees the character after its selector as its
    // neighbour. Of two selectors in a row the one nearer the letter wins.
    if (is_fvs(c)) {
      pending_selector_ = c;
      continue;
    }
    // Only a leading MVS has a glyph of its own. Elsewhere it writes nothing but still becomes
    // next_, which is how the letter before it comes to take an ending form.
    if (c == kMvs) {
      if (k == 0) write(kSuffixConnectorGlyph);
    } else if (c == kBirga || c == kNirugu || (c >= kA && c <= kChi)) {
      shape(context_of(k, c));
    } else if (c == kNnbsp) {
      write(kSuffixConnectorGlyph);
    } else if (c != kZwj) {
      write(c);
    }
    next_ = c;
    pending_selector_ = 0;
  }
  std::reverse(glyphs_.begin(), glyphs_.end());
  return std::move(glyphs_);
}

MongolWord::Context MongolWord::context_of(std::size_t k, char32_t letter) const {
  Context c{k, kMedial, letter, pending_selector_, next_, 0};
  const auto index = static_cast<std::int64_t>(k);
  if (first_ == last_) {
    c.position = kIsolated;
  } else if (index <= first_) {
    c.position = kInitial;
  } else if (index >= last_) {
    c.position = kFinal;
  }
  if (k >= 1) {
    c.prev = chars_[k - 1];
    // One selector is skipped to reach the letter before; with a selector at index 0, prev becomes
    // 0. MVS is not skipped, since final A and E are shaped differently after it.
    if (is_fvs(c.prev)) c.prev = k >= 2 ? chars_[k - 2] : 0;
  }
  return c;
}

MongolWord::VowelClass MongolWord::class_scan(std::size_t index) const {
  for (std::size_t i = index; i-- > 0;) {
    const char32_t c = chars_[i];
    if (!is_vowel(c) || c == kI) continue;
    return is_masculine_vowel(c) ? kMasculine : kFeminine;
  }
  return kUnknown;
}

// Vowels after the letter were shaped earlier and have already set vowel_class_, so they win over
// those before it. The backward scan runs only when the class is still unknown, and its result is
// kept for the letters still to come. In A QA SA E, the final E makes the class feminine, so QA
// takes 0xE2DF in spite of the A.
MongolWord::VowelClass MongolWord::resolved_class(std::size_t index) {
  if (vowel_class_ == kUnknown) vowel_class_ = class_scan(index);
  return vowel_class_;
}

// Indexes count from the start of chars_, so in a word that opens with MVS no letter passes. In NA
// OE the vowel is at 1, and in NA FVS1 OE at 2; both count.
bool MongolWord::in_first_syllable(std::size_t index) const {
  if (index == 1) return is_consonant(chars_[0]);
  if (index == 2) return is_consonant(chars_[0]) && is_fvs(chars_[1]);
  return false;
}

// Works on the glyph written last, which belongs to the letter after the current one, so it must
// run before the current glyph is written. Other glyphs are left alone.
void MongolWord::fix_ma_la_glyph() {
  if (glyphs_.empty()) return;
  char32_t& g = glyphs_.back();
  if (g == 0xE2F4 || g == 0xE2F5) {
    g = 0xE2F6;
  } else if (g == 0xE2FA || g == 0xE2FB) {
    g = 0xE2FC;
  }
}

bool MongolWord::_contextCallsForDoubleToothI(std::u32string_view chars, std::size_t index, char32_t prev,
                                              char32_t next) {
  if (next == kI) return false;
  if (!one_of(prev, {kA, kE, kO, kU, kOe, kUe})) return false;
  if (prev != kOe && prev != kUe) return true;
  if (index == 0 || (chars[index - 1] != kOe && chars[index - 1] != kUe)) return true;
  switch (index) {
    case 1:
      return false;
    case 2:
      return !is_consonant(chars[0]);
    case 3:
      return is_consonant(chars[0]) ? !is_fvs(chars[1]) : true;
    default:
      return true;
  }
}

void MongolWord::shape(const Context& c) {
  if (c.letter == kBirga) {
    switch (c.selector) {
      case kFvs1:
        write(0xE23F);
        break;
      case kFvs2:
        write(0xE240);
        break;
      case kFvs3:
        write(0xE241);
        break;
      case kFvs4:
        write(0xE242);
        break;
      default:
        write(0xE234);
        break;
    }
    return;
  }
  if (c.letter == kNirugu) {
    // At either end of a word NIRUGU has no glyph, yet it still sets the joint, so a letter in
    // front of a final one takes its joined form.
    if (c.position == kIsolated || c.position == kMedial) write(0xE23E);
    joint_ = 1;
    return;
  }
  if (is_vowel(c.letter)) {
    shape_vowel(c);
  } else {
    shape_consonant(c);
  }
}

void MongolWord::shape_vowel(const Context& c) {
  const char32_t sel = c.selector;
  const bool next_mvs = c.next == kMvs;
  const bool after_bow = is_bow(c.prev);
  const bool after_bow_or_velar = is_bow_or_velar(c.prev);
  // Sets glyph and joint; a joint of -1 leaves the joint as it is.
  const auto put = [&](char32_t glyph, int joint) {
    write(glyph);
    if (joint >= 0) joint_ = joint;
  };
  switch (c.letter) {
    case kA:
      switch (c.position) {
        case kIsolated:
          // The joint stays as it is, since nothing but selectors and MVS can stand before an
          // isolated or initial letter and no later letter will read it.
          put(sel == kFvs1 ? 0xE265 : sel == kFvs2 ? 0xE26A : 0xE264, -1);
          break;
        case kInitial:
          put(sel == kFvs1 ? 0xE267 : 0xE266, -1);
          break;
        case kMedial:
          // FVS1 comes first so that it holds even before MVS or after a bow letter. Next come the
          // ending forms before MVS, which a bow letter in front changes: in BA A MVS E the first
          // vowel gives 0xE26B, in NA A MVS E it gives 0xE268.
          if (sel == kFvs1)
            put(0xE26E, 0);
          else if (next_mvs && after_bow)
            put(0xE26B, 0);
          else if (next_mvs)
            put(0xE268, 1);
          else if (after_bow)
            put(0xE26D, 0);
          else
            put(0xE26C, 0);
          break;
        case kFinal:
          if (sel == kFvs1)
            put(0xE269, 1);
          else if (after_bow)
            put(0xE26B, 0);
          else if (c.prev == kMvs)
            put(0xE26A, 1);
          else
            put(0xE268, 1);
          break;
      }
      vowel_class_ = kMasculine;
      return;
    case kE:
      switch (c.position) {
        case kIsolated:
          put(sel == kFvs1 ? 0xE274 : 0xE270, -1);
          break;
        case kInitial:
          put(sel == kFvs1 ? 0xE272 : 0xE271, -1);
          break;
        case kMedial:
          if (next_mvs && after_bow)
            put(0xE275, 0);
          else if (next_mvs)
            put(0xE273, 1);
          else if (after_bow_or_velar)
            put(0xE277, 0);
          else
            put(0xE276, 0);
          break;
        case kFinal:
          // The order matters for FVS2: it yields to a bow or velar letter in front, but it comes
          // before the MVS test, so after MVS it still gives 0xE273 instead of 0xE274.
          if (sel == kFvs1)
            put(0xE269, 1);
          else if (after_bow_or_velar)
            put(0xE275, 0);
          else if (sel == kFvs2)
            put(0xE273, 1);
          else if (c.prev == kMvs)
            put(0xE274, 1);
          else
            put(0xE273, 1);
          break;
      }
      vowel_class_ = kFeminine;
      return;
    case kI:
      switch (c.position) {
        case kIsolated:
          write(sel == kFvs1 ? 0xE282 : 0xE279);
          break;
        case kInitial:
          write(sel == kFvs1 ? 0xE280 : 0xE27A);
          break;
        case kMedial:
          // Selectors come first, so FVS3 forces the single 0xE27E where the context would ask for
          // 0xE281, and FVS2 does the reverse.
          if (sel == kFvs1)
            write(0xE27D);
          else if (sel == kFvs2)
            write(0xE281);
          else if (sel == kFvs3)
            write(0xE27E);
          else if (next_mvs)
            write(0xE27B);
          else if (after_bow_or_velar)
            write(0xE27F);
          else if (_contextCallsForDoubleToothI(chars_, c.index, c.prev, c.next))
            write(0xE281);
          else
            write(0xE27E);
          break;
        case kFinal:
          write(after_bow_or_velar ? 0xE27C : 0xE27B);
          break;
      }
      joint_ = 0;
      return;
    case kO:
      switch (c.position) {
        case kIsolated:
          write(0xE283);
          break;
        case kInitial:
          write(0xE284);
          break;
        case kMedial:
          if (sel == kFvs1)
            write(0xE288);
          else if (next_mvs)
            write(after_bow ? 0xE287 : 0xE285);
          else
            write(after_bow ? 0xE28A : 0xE289);
          break;
        case kFinal:
          if (sel == kFvs1)
            write(0xE286);
          else if (sel == kFvs2)
            write(0xE285);
          else
            write(after_bow ? 0xE287 : 0xE285);
          break;
      }
      // Round vowels leave joint 1 for the letter in front: medial SA before O becomes 0xE302,
      // while before a plain medial A with no MVS after it SA becomes 0xE301.
      joint_ = 1;
      vowel_class_ = kMasculine;
      return;
    case kU:
      switch (c.position) {
        case kIsolated:
          write(sel == kFvs1 ? 0xE28D : 0xE28B);
          break;
        case kInitial:
          write(sel == kFvs1 ? 0xE292 : 0xE28C);
          break;
        case kMedial:
          if (sel == kFvs1)
            write(0xE290);
          else if (next_mvs)
            write(after_bow ? 0xE28F : 0xE28D);
          else
            write(after_bow ? 0xE292 : 0xE291);
          break;
        case kFinal:
          // After a bow letter FVS1 changes nothing on final U, because 0xE28F is chosen first;
          // for final O, FVS1 is tested ahead of the bow letter.
          if (sel == kFvs2)
            write(0xE28D);
          else if (after_bow)
            write(0xE28F);
          else if (sel == kFvs1)
            write(0xE28E);
          else
            write(0xE28D);
          break;
      }
      joint_ = 1;
      vowel_class_ = kMasculine;
      return;
    case kOe:
    case kUe: {
      // An index into kOeUeGlyphs, so the numbers below must follow the order of that table.
      int row;
      switch (c.position) {
        case kIsolated:
          row = sel == kFvs1 ? 0 : sel == kFvs2 ? 1 : 2;
          break;
        case kInitial:
          row = sel == kFvs1 ? 3 : 4;
          break;
        case kMedial:
          // Selectors are tested first, then MVS, then the syllable. With neither selector nor
          // MVS, UE after QA gives row 10 in the first syllable and 12 later, and UE after NA
          // gives 11 and 13.
          if (sel == kFvs1 && after_bow_or_velar)
            row = 5;
          else if (sel == kFvs1)
            row = 6;
          else if (sel == kFvs2)
            row = 7;
          else if (next_mvs && after_bow)
            row = 8;
          else if (next_mvs)
            row = 9;
          else if (in_first_syllable(c.index) && after_bow_or_velar)
            row = 10;
          else if (in_first_syllable(c.index))
            row = 11;
          else if (after_bow_or_velar)
            row = 12;
          else
            row = 13;
          break;
        default:
          if (sel == kFvs1 && after_bow_or_velar)
            row = 14;
          else if (sel == kFvs1)
            row = 15;
          else if (after_bow_or_velar)
            row = 16;
          else if (sel == kFvs2)
            row = 17;
          else
            row = 18;
          break;
      }
      write(kOeUeGlyphs[row][oe_ue_column(c.letter)]);
      joint_ = 1;
      vowel_class_ = kFeminine;
      return;
    }
    default:  // EE
      static constexpr char32_t kEeGlyphs[4] = {0xE2AD, 0xE2AE, 0xE2B0, 0xE2AF};
      write(kEeGlyphs[c.position]);
      joint_ = 0;
      vowel_class_ = kFeminine;
      return;
  }
}

void MongolWord::shape_consonant(const Context& c) {
  const char32_t sel = c.selector;
  const bool next_mvs = c.next == kMvs;
  const bool joined = joint_ == 1;
  const auto put = [&](char32_t glyph, int joint) {
    write(glyph);
    if (joint >= 0) joint_ = joint;
  };
  if (is_bow(c.letter)) {
    int row;
    switch (c.position) {
      case kIsolated:
        row = kBowIsolated;
        break;
      case kInitial:
        // The round vowel must be tested first: it leaves joint_ at 1, so the joint row would
        // otherwise always win over the round one.
        row = is_round(c.next) ? kBowInitialRound : joined ? kBowInitialJoint : kBowInitial;
        break;
      case kMedial:
        row = is_round(c.next) ? kBowMedialRound : joined ? kBowMedialJoint : kBowMedial;
        break;
      default:
        row = kBowFinal;
        break;
    }
    const bool ba_final_fvs1 = c.letter == kBa && c.position == kFinal && sel == kFvs1;
    put(ba_final_fvs1 ? kBaFinalFvs1Glyph : kBowConsonantGlyphs[row][bow_column(c.letter)], 1);
    return;
  }
  // Letters with a row here never reach the switch below, so a rule added there for one of them
  // would have no effect.
  for (const OneGlyphLetter& row : kOneGlyphLetters) {
    if (row.letter == c.letter) {
      put(row.glyphs[c.position], row.joint_after);
      return;
    }
  }
  switch (c.letter) {
    case kNa:
      switch (c.position) {
        case kIsolated:
          put(sel == kFvs1 ? 0xE2B4 : 0xE2B3, -1);
          break;
        case kInitial:
          if (sel == kFvs1)
            put(joined ? 0xE2B4 : 0xE2B2, -1);
          else
            put(joined ? 0xE2B3 : 0xE2B1, -1);
          break;
        case kMedial:
          // MVS outranks the vowel rule, FVS2 turns that rule off, and FVS1 forces it before a
          // consonant. NA before a plain medial A gives 0xE2B7, before O 0xE2B9 because O leaves
          // joint 1, and before a plain final SA 0xE2B8.
          if (next_mvs)
            put(sel == kFvs2 ? 0xE2B5 : 0xE2B6, 1);
          else if (sel == kFvs1 || (sel != kFvs2 && is_vowel(c.next)))
            put(joined ? 0xE2B9 : 0xE2B7, 0);
          else
            put(joined ? 0xE2BA : 0xE2B8, 0);
          break;
        case kFinal:
          put(sel == kFvs1 ? 0xE2B6 : 0xE2B5, 1);
          break;
      }
      return;
    case kAng:
      switch (c.position) {
        case kIsolated:
          put(0xE2BC, 0);
          break;
        case kFinal:
          put(0xE2BB, 0);
          break;
        default:
          // Joint 2 has a glyph of its own here, so ANG before a velar form that left 2 differs
          // from ANG before one that left 0.
          put(joint_ == 1 ? 0xE2BE : joint_ == 2 ? 0xE2BD : 0xE2BC, 0);
          break;
      }
      return;
    case kQa:
      shape_qa(c);
      return;
    case kGa:
      shape_ga(c);
      return;
    case kMa:
    case kLa: {
      const int column = c.letter == kMa ? 0 : 1;
      switch (c.position) {
        case kIsolated:
          put(kMaLaGlyphs[kMaLaIsolated][column], -1);
          break;
        case kInitial:
          put(kMaLaGlyphs[joined ? kMaLaInitialJoint : kMaLaInitial][column], -1);
          break;
        case kMedial:
          // A bow letter or ANG in front outranks the joint, and MVS outranks both. Any nonzero
          // joint counts as joined here, 2 included, unlike in the joined flag, and so does a
          // following MA, LA or LHA whatever joint it left. The glyph may still change: a GA in
          // front can replace it through fix_ma_la_glyph.
          if (next_mvs)
            put(kMaLaGlyphs[kMaLaMedialMvs][column], 1);
          else if (is_bow_or_ang(c.prev))
            put(kMaLaGlyphs[kMaLaMedialAfterBow][column], 0);
          else if (joint_ != 0 || one_of(c.next, {kMa, kLa, kLha}))
            put(kMaLaGlyphs[kMaLaMedialJoined][column], 0);
          else
            put(kMaLaGlyphs[kMaLaMedial][column], 0);
          break;
        case kFinal:
          put(kMaLaGlyphs[kMaLaFinal][column], 1);
          break;
      }
      return;
    }
    case kSa:
      switch (c.position) {
        case kIsolated:
          put(0xE2FE, -1);
          break;
        case kInitial:
          put(joined ? 0xE2FE : 0xE2FD, -1);
          break;
        case kMedial:
          if (next_mvs)
            sel == kFvs1 ? put(0xE300, 1) : put(0xE2FF, 0);
          else
            put(joined ? 0xE302 : 0xE301, 0);
          break;
        case kFinal:
          sel == kFvs1 ? put(0xE300, 1) : put(0xE2FF, 0);
          break;
      }
      return;
    // With FVS1, SHA borrows the glyphs of SA, such as 0xE301 in the middle of a word, and it does
    // so even before MVS. Its final form ignores selectors.
    case kSha:
      switch (c.position) {
        case kIsolated:
          put(sel == kFvs1 ? 0xE2FE : 0xE304, 0);
          break;
        case kInitial:
          if (sel == kFvs1)
            put(joined ? 0xE2FE : 0xE2FD, 0);
          else
            put(joined ? 0xE304 : 0xE303, 0);
          break;
        case kMedial:
          if (sel == kFvs1)
            put(joined ? 0xE302 : 0xE301, 0);
          else if (next_mvs)
            put(0xE305, 0);
          else
            put(joined ? 0xE307 : 0xE306, 0);
          break;
        case kFinal:
          put(0xE305, 0);
          break;
      }
      return;
    case kTa:
      switch (c.position) {
        case kIsolated:
          put(0xE309, -1);
          break;
        case kInitial:
          put(joined ? 0xE309 : 0xE308, -1);
          break;
        case kMedial:
          if (sel == kFvs1)
            put(joined ? 0xE30D : 0xE30C, 1);
          else
            put(0xE30B, 0);
          break;
        case kFinal:
          put(0xE30A, 1);
          break;
      }
      return;
    case kDa:
      switch (c.position) {
        case kIsolated:
          put(sel == kFvs1 ? 0xE30F : 0xE310, -1);
          break;
        case kInitial:
          put(sel == kFvs1 ? 0xE310 : joined ? 0xE30F : 0xE30E, -1);
          break;
        case kMedial:
          // DA before A gives 0xE313 with joint 0 and before SA 0xE314 with joint 1, so a medial
          // SA in front becomes 0xE301 in the first case and 0xE302 in the second. FVS1 forces the
          // first form even before MVS.
          if (sel == kFvs1 || is_vowel(c.next))
            put(0xE313, 0);
          else if (next_mvs)
            put(0xE311, 1);
          else
            put(0xE314, 1);
          break;
        case kFinal:
          sel == kFvs1 ? put(0xE312, 0) : put(0xE311, 1);
          break;
      }
      return;
    case kCha: {
      static constexpr char32_t kChaGlyphs[4] = {0xE315, 0xE315, 0xE317, 0xE316};
      put(kChaGlyphs[c.position], 1);
      return;
    }
    case kJa:
      switch (c.position) {
        case kIsolated:
          put(sel == kFvs1 ? 0xE31C : 0xE318, -1);
          break;
        case kInitial:
          put(0xE31A, -1);
          break;
        case kMedial:
          put(next_mvs ? 0xE31C : 0xE31D, 1);
          break;
        case kFinal:
          sel == kFvs1 ? put(0xE31C, 0) : put(0xE31B, 1);
          break;
      }
      return;
    case kYa:
      switch (c.position) {
        case kIsolated:
        case kInitial:
          put(sel == kFvs1 ? 0xE321 : 0xE31E, 0);
          break;
        case kMedial:
          // FVS2 gives 0xE281, the double-tooth glyph of medial I. FVS3 gives the same glyph as
          // the default but is tested before MVS, so it keeps 0xE320 where 0xE31F would be used.
          if (sel == kFvs1)
            put(0xE321, 0);
          else if (sel == kFvs2)
            put(0xE281, 0);
          else if (sel == kFvs3)
            put(0xE320, 0);
          else if (next_mvs)
            put(0xE31F, 0);
          else
            put(0xE320, 0);
          break;
        case kFinal:
          put(0xE31F, 0);
          break;
      }
      return;
    case kRa:
      switch (c.position) {
        case kIsolated:
          put(0xE322, -1);
          break;
        case kInitial:
          put(joined ? 0xE322 : 0xE323, -1);
          break;
        case kMedial:
          put(next_mvs ? 0xE325 : joined ? 0xE326 : 0xE327, 0);
          break;
        case kFinal:
          put(0xE325, 1);
          break;
      }
      return;
    case kWa:
      switch (c.position) {
        case kIsolated:
        case kInitial:
          put(0xE329, -1);
          break;
        case kMedial:
          if (sel == kFvs1)
            put(0xE286, 1);
          else if (next_mvs)
            put(0xE32B, 1);
          else
            put(0xE32C, 0);
          break;
        case kFinal:
          sel == kFvs1 ? put(0xE32B, 1) : put(0xE32A, 0);
          break;
      }
      return;
    case kLha:
      switch (c.position) {
        case kIsolated:
        case kInitial:
          put(0xE34B, 0);
          break;
        case kFinal:
          put(0xE34C, 0);
          break;
        case kMedial:
          // After QA or GA the vowel class decides, and an unknown class counts as masculine.
          // resolved_class also stores what it finds, so the QA or GA shaped next starts from the
          // same class.
          if (is_bow_or_ang(c.prev))
            put(0xE34D, 0);
          else if (c.prev == kQa || c.prev == kGa)
            put(resolved_class(c.index) == kFeminine ? 0xE34D : 0xE34C, 0);
          else
            put(0xE34C, 0);
          break;
      }
      return;
    default:
      return;
  }
}

void MongolWord::shape_qa(const Context& c) {
  const char32_t sel = c.selector;
  const bool joined = joint_ == 1;
  const auto medial = [&](char32_t glyph, int joint) {
    write(glyph);
    joint_ = joint;
  };
  switch (c.position) {
    case kIsolated:
      write(sel == kFvs1 ? 0xE2D3 : sel == kFvs2 ? 0xE2D0 : sel == kFvs4 ? 0xE2D1 : 0xE2D2);
      return;
    case kInitial:
      if (sel == kFvs1)
        write(joined ? 0xE2D3 : 0xE2CF);
      else if (sel == kFvs2)
        write(is_round(c.next) ? 0xE2D4 : 0xE2D0);
      else if (sel == kFvs3)
        write(joined ? 0xE2D2 : 0xE2CE);
      else if (sel == kFvs4)
        write(is_round(c.next) ? 0xE2D5 : 0xE2D1);
      else if (c.next == kOe || c.next == kUe)
        write(0xE2D4);
      else if (one_of(c.next, {kE, kI, kEe}))
        write(0xE2D0);
      else
        write(joined ? 0xE2D2 : 0xE2CE);
      return;
    case kMedial:
      if (sel == kFvs1) {
        medial(c.next == kMvs ? 0xE2D7 : 0xE2D9, 0);
      } else if (sel == kFvs2) {
        // These are glyphs that a plain QA takes before feminine vowels, 0xE2DA and 0xE2DD, but
        // with joint 0 where the plain letter leaves 2. is_open_follower includes A, so a medial
        // QA FVS2 before A also gives 0xE2DA.
        medial(is_round(c.next) ? 0xE2DD : is_open_follower(c.next) ? 0xE2DA : 0xE2DF, 0);
      } else if (sel == kFvs3) {
        medial(joined ? 0xE2DC : 0xE2D8, 0);
      } else if (sel == kFvs4) {
        medial(is_round(c.next) ? 0xE2DE : is_open_follower(c.next) ? 0xE2DB : 0xE2E0, 0);
      } else if (c.next == kMvs) {
        medial(0xE2D6, 0);
      } else if (is_masculine_vowel(c.next)) {
        medial(joined ? 0xE2DC : 0xE2D8, 0);
      } else if (one_of(c.next, {kE, kI, kEe})) {
        medial(0xE2DA, 2);
      } else if (c.next == kOe || c.next == kUe) {
        medial(0xE2DD, 2);
      } else {
        // Before a consonant, BIRGA or NIRUGU the vowel class decides.
        const VowelClass vc = resolved_class(c.index);
        if (vc == kFeminine || (vc == kUnknown && c.prev == kI)) {
          medial(0xE2DF, 0);
        } else {
          medial(joined ? 0xE2DC : 0xE2D8, 0);
        }
      }
      return;
    case kFinal:
      medial(sel == kFvs1 ? 0xE2D7 : 0xE2D6, 0);
      return;
  }
}

void MongolWord::shape_ga(const Context& c) {
  const char32_t sel = c.selector;
  const bool joined = joint_ == 1;
  // A form that leaves joint 2 also reshapes a following MA or LA.
  const auto put_fixing = [&](char32_t glyph) {
    fix_ma_la_glyph();
    write(glyph);
    joint_ = 2;
  };
  const auto put = [&](char32_t glyph, int joint) {
    write(glyph);
    joint_ = joint;
  };
  // Initial forms that keep the joint reshape only when the following letter
  // left joint 2.
  const auto put_initial = [&](char32_t glyph) {
    if (joint_ == 2) fix_ma_la_glyph();
    write(glyph);
  };
  switch (c.position) {
    case kIsolated:
      write(sel == kFvs1 ? 0xE2E5 : sel == kFvs2 ? 0xE2E3 : sel == kFvs4 ? 0xE2D1 : 0xE2E4);
      return;
    case kInitial:
      if (sel == kFvs1)
        put_initial(joined ? 0xE2E5 : 0xE2E2);
      else if (sel == kFvs3)
        put_initial(joined ? 0xE2E4 : 0xE2E1);
      else if (sel == kFvs2)
        put_fixing(is_round(c.next) ? 0xE2E6 : 0xE2E3);
      else if (sel == kFvs4)
        put_fixing(is_round(c.next) ? 0xE2D5 : 0xE2D1);
      else if (c.next == kOe || c.next == kUe)
        put_fixing(0xE2E6);
      else if (one_of(c.next, {kBirga, kNirugu, kMvs, kA, kO, kU}))
        put_initial(joined ? 0xE2E4 : 0xE2E1);
      else
        put_fixing(0xE2E3);
      return;
    case kMedial:
      if (sel == kFvs1) {
        put(c.next == kMvs ? 0xE2D6 : joined ? 0xE2EC : 0xE2EA, 0);
      } else if (sel == kFvs3) {
        put(c.next == kMvs ? 0xE2E9 : 0xE2EE, 0);
      } else if (sel == kFvs4) {
        put_fixing(is_round(c.next) ? 0xE2DE : is_open_follower(c.next) ? 0xE2DB : 0xE2E0);
      } else if (sel == kFvs2) {
        // Before NA, MA or LA the form depends on the glyph already written for that letter, not
        // on the joint: an ending glyph such as 0xE2B5 asks for 0xE2F0, others for 0xE2EB.
        if (is_round(c.next))
          put_fixing(0xE2ED);
        else if (one_of(c.next, {kA, kE, kI, kEe}))
          put_fixing(0xE2EB);
        else if (one_of(c.next, {kNa, kMa, kLa}))
          put_fixing(is_final_na_ma_la_glyph(last_glyph()) ? 0xE2F0 : 0xE2EB);
        else
          put_fixing(joined ? 0xE2F0 : 0xE2EF);
      } else if (c.next == kMvs) {
        put(0xE2E9, 0);
      } else if (is_masculine_vowel(c.next)) {
        put(joined ? 0xE2EC : 0xE2EA, 0);
      } else if (one_of(c.next, {kE, kI, kEe})) {
        put_fixing(0xE2EB);
      } else if (c.next == kOe || c.next == kUe) {
        put_fixing(0xE2ED);
      } else {
        shape_ga_before_consonant(c);
      }
      return;
    case kFinal:
      if (sel == kFvs1) {
        put(0xE2E7, 0);
      } else if (sel == kFvs2) {
        put(0xE2E8, 0);
      } else if (sel == kFvs3 || c.next == kMvs) {
        put(0xE2E9, 0);
      } else {
        // The final form always follows the vowels before it, whatever class
        // the following letters suggested.
        vowel_class_ = class_scan(c.index);
        put(vowel_class_ == kMasculine ? 0xE2E7 : 0xE2E8, 0);
      }
      return;
  }
}

void MongolWord::shape_ga_before_consonant(const Context& c) {
  // A masculine vowel right before GA wins even over a class set by later vowels: in A GA SA E the
  // E has made the class feminine, yet GA takes 0xE2EE and turns the class masculine for the
  // letters still to be shaped.
  if (is_masculine_vowel(c.prev)) {
    write(0xE2EE);
    joint_ = 0;
    vowel_class_ = kMasculine;
    return;
  }
  const VowelClass vc = resolved_class(c.index);
  if ((vc == kMasculine && one_of(c.prev, {kBirga, kMvs, kE, kI, kOe, kUe, kEe})) ||
      (vc == kUnknown && (c.prev == kBirga || c.prev == kMvs))) {
    write(0xE2EE);
    joint_ = 0;
    return;
  }
  char32_t glyph;
  if (one_of(c.next, {kNa, kMa, kLa})) {
    glyph = is_final_na_ma_la_glyph(last_glyph()) ? 0xE2F0 : 0xE2EB;
  } else {
    glyph = joint_ == 1 ? 0xE2F0 : 0xE2EF;
  }
  // The glyph had to be chosen before this point, because the choice reads the joint of the
  // following letter, which is replaced by 2 below.
  fix_ma_la_glyph();
  write(glyph);
  joint_ = 2;
}

}  // namespace ime::menksoft
