// The Kazakh Cyrillic to Arabic converter on spellings in use in China's
// Kazakh press and schoolbooks.

#include "kazakh_arabic.h"

#include <gtest/gtest.h>

#include "data/query_norm/normalize_query.h"

namespace tolv::langdata {
namespace {

struct Spelling {
  const char* cyrillic;
  const char* arabic;
};

TEST(KazakhArabic, WritesKnownSpellings) {
  const Spelling cases[] = {
      // Back-vowel words: no mark.
      {"қазақ", "قازاق"},
      {"ана", "انا"},
      {"жол", "جول"},
      {"хат", "حات"},
      {"жақсы", "جاقسى"},
      {"уақыт", "ۋاقىت"},
      {"тоғыз", "توعىز"},
      {"Алматы", "الماتى"},
      {"аудан", "اۋدان"},
      {"оқушы", "وقۋشى"},
      {"Қытай", "قىتاي"},
      {"Шыңжаң", "شىڭجاڭ"},
      // Front-vowel words marked by ە, ك or گ: no mark either.
      {"кітап", "كىتاپ"},
      {"мектеп", "مەكتەپ"},
      {"сәлем", "سالەم"},
      {"әке", "اكە"},
      {"күн", "كۇن"},
      {"үлкен", "ۇلكەن"},
      {"ескі", "ەسكى"},
      {"жеті", "جەتى"},
      {"сегіз", "سەگىز"},
      {"әдебиет", "ادەبيەت"},
      {"Ресей", "رەسەي"},
      {"Іле", "ىلە"},
      // Front-vowel words without such a letter: the mark, once, first.
      {"білім", "ٴبىلىم"},
      {"бір", "ٴبىر"},
      {"өмір", "ٴومىر"},
      {"үй", "ٴۇي"},
      {"төрт", "ٴتورت"},
      {"жүз", "ٴجۇز"},
      {"тіл", "ٴتىل"},
      {"сөз", "ٴسوز"},
      {"сүт", "ٴسۇت"},
      {"әріп", "ٴارىپ"},
      {"Үрімжі", "ٴۇرىمجى"},
      // и and й are ي; ю, я, ё a ي before their vowel; ц, щ two letters; signs dropped.
      {"ит", "يت"},
      {"бие", "بيە"},
      {"ине", "ينە"},
      {"той", "توي"},
      {"юрист", "يۋريست"},
      {"яғни", "ياعني"},
      {"ёлка", "يولكا"},
      {"цемент", "تسەمەنت"},
      {"борщ", "بورشش"},
      {"альбом", "البوم"},
      {"съезд", "سەزد"},
  };
  for (const Spelling& c : cases) {
    SCOPED_TRACE(c.cyrillic);
    const auto arabic = kazakh_arabic_from_cyrillic(c.cyrillic);
    ASSERT_TRUE(arabic.has_value());
    EXPECT_EQ(*arabic, c.arabic);
    // Already in the form the engine folds typed text to, so typing finds it.
    EXPECT_EQ(ime::query_norm::normalize_query("kk_arab", *arabic), *arabic);
  }
}

TEST(KazakhArabic, IgnoresCase) {
  EXPECT_EQ(kazakh_arabic_from_cyrillic("ҚАЗАҚ"), "قازاق");
  EXPECT_EQ(kazakh_arabic_from_cyrillic("ӘКЕ"), "اكە");
  EXPECT_EQ(kazakh_arabic_from_cyrillic("ҮРІМЖІ"), "ٴۇرىمجى");
  EXPECT_EQ(kazakh_arabic_from_cyrillic("ЁЛКА"), "يولكا");
  EXPECT_EQ(kazakh_arabic_from_cyrillic("ҒҢҺӨҰ"), kazakh_arabic_from_cyrillic("ғңһөұ"));
}

TEST(KazakhArabic, RefusesWhatIsNoKazakhWord) {
  // Latin, the Latin schwa of other Turkic alphabets, Bashkir letters, a
  // hyphen, digits, signs alone and nothing at all.
  for (const char* word : {"hello", "ə", "ҡала", "сөз-тізбек", "2024", "ъь", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(kazakh_arabic_from_cyrillic(word).has_value());
  }
}

}  // namespace
}  // namespace tolv::langdata
