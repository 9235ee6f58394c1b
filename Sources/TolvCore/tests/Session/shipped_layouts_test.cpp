#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <QChar>
#include <QString>

#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Session/key_translator.h"
#include "TolvCore/Session/physical_key.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {
namespace {

const std::filesystem::path kLayouts =
    std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources/layouts";

struct Shipped {
  const char* base;
  Language language;
  BoKeyboardVariant variant;
};

constexpr Shipped kShipped[] = {
    {"bo", Language::bo, BoKeyboardVariant::monlam},
    {"bo_sambhota", Language::bo, BoKeyboardVariant::sambhota},
    {"bo_microsoft", Language::bo, BoKeyboardVariant::microsoft},
    {"mvf", Language::mvf, BoKeyboardVariant::monlam},
    {"mn_cyrl", Language::mnCyrl, BoKeyboardVariant::monlam},
    {"ug", Language::ug, BoKeyboardVariant::monlam},
    {"kk_arab", Language::kkArab, BoKeyboardVariant::monlam},
    {"zh", Language::zh, BoKeyboardVariant::monlam},
    {"latin", Language::latin, BoKeyboardVariant::monlam},
};

// Each shipped file loads by itself and through the store, and the store's
// copy is the same layout.
TEST(ShippedLayouts, LoadAndRoundTripThroughTheStore) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.base);
    auto loaded = KeyLayout::load(kLayouts / (std::string(shipped.base) + ".json"), shipped.language);
    const auto* layout = std::get_if<KeyLayout>(&loaded);
    ASSERT_NE(layout, nullptr) << std::get<KeyLayout::LoadError>(loaded).description();
    EXPECT_FALSE(layout->source.empty());
    for (const auto& [name, output] : layout->keys) EXPECT_FALSE(name.empty());
    KeyLayoutStore store;
    store.layoutsDirectory = kLayouts;
    store.setBoVariant(shipped.variant);
    EXPECT_EQ(store.fileBase(shipped.language), shipped.base);
    const auto stored = store.layout(shipped.language);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->keys, layout->keys);
    EXPECT_EQ(stored->stackKeys, layout->stackKeys);
    EXPECT_EQ(stored->pagePrevKey, layout->pagePrevKey);
  }
}

// Every printing key of every layout translates, and a fixed script of keys
// gives the same strokes as the layout's own table says.
TEST(ShippedLayouts, TranslateAFixedScriptOfRawKeys) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.base);
    KeyLayoutStore store;
    store.layoutsDirectory = kLayouts;
    store.setBoVariant(shipped.variant);
    const auto layout = store.layout(shipped.language);
    ASSERT_TRUE(layout.has_value());
    for (const auto& [code, name] : PhysicalKey::byKeyCode()) {
      for (const bool shift : {false, true}) {
        const auto stroke = KeyTranslator::stroke(RawKey{code, name, shift, false}, layout, false);
        const auto output = layout->output(name, shift);
        if (!shift && layout->isStackKey(name)) {
          EXPECT_EQ(stroke, KeyStroke::stack) << name;
        } else if (stroke && stroke->kind == KeyStroke::Kind::character) {
          EXPECT_EQ(stroke->text, output.value_or("")) << name;
          EXPECT_EQ(stroke->digit, shift ? std::nullopt : KeyTranslator::digit(name, false)) << name;
        } else if (!stroke) {
          EXPECT_FALSE(output.has_value()) << name;
        }
      }
    }
    // Return, the keypad and the arrows are the same in every language.
    EXPECT_EQ(KeyTranslator::stroke(RawKey{36, std::nullopt, false, false}, layout, false), KeyStroke::enter);
    EXPECT_EQ(KeyTranslator::stroke(RawKey{83, std::nullopt, false, false}, layout, false)->text, "1");
  }
}

TEST(ShippedLayouts, TypeTheExpectedScripts) {
  struct Case {
    const char* base;
    Language language;
    BoKeyboardVariant variant;
    std::string typed;  // keys "q", "a", "1" unshifted, "a" shifted
  };
  const Case cases[] = {
      {"latin", Language::latin, BoKeyboardVariant::monlam, "qa1A"},
      {"zh", Language::zh, BoKeyboardVariant::monlam, "qa1A"},
      {"mvf", Language::mvf, BoKeyboardVariant::monlam, "qa1a"},
      {"mn_cyrl", Language::mnCyrl, BoKeyboardVariant::monlam, "фй1Й"},
      {"ug", Language::ug, BoKeyboardVariant::monlam, "چھ1ھ"},
      {"bo", Language::bo, BoKeyboardVariant::monlam, "ཅའ༡ཱ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    KeyLayoutStore store;
    store.layoutsDirectory = kLayouts;
    store.setBoVariant(c.variant);
    const auto layout = store.layout(c.language);
    ASSERT_TRUE(layout.has_value());
    std::string typed;
    for (const RawKey& raw : {RawKey{12, std::nullopt, false, false}, RawKey{0, std::nullopt, false, false},
                              RawKey{18, std::nullopt, false, false}, RawKey{0, std::nullopt, true, false}}) {
      const auto stroke = KeyTranslator::stroke(raw, layout, false);
      ASSERT_TRUE(stroke.has_value());
      typed += stroke->text;
    }
    EXPECT_EQ(typed, c.typed);
  }
}

std::optional<KeyLayout> shippedLayout(Language language, BoKeyboardVariant variant) {
  KeyLayoutStore store;
  store.layoutsDirectory = kLayouts;
  store.setBoVariant(variant);
  return store.layout(language);
}

// The space bar picks or commits on every layout, Tibetan ones included,
// whatever Shift and Caps Lock: what it types in Tibetan is the session's
// choice by the tsheg setting, never the layout's.
TEST(ShippedLayouts, LeaveTheSpaceBarTheSpaceKey) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.base);
    const auto layout = shippedLayout(shipped.language, shipped.variant);
    ASSERT_TRUE(layout.has_value());
    for (const bool shift : {false, true}) {
      for (const bool capsLock : {false, true}) {
        const auto stroke =
            KeyTranslator::stroke(RawKey{PhysicalKey::space, " ", shift, capsLock}, layout, false);
        ASSERT_TRUE(stroke.has_value());
        EXPECT_EQ(stroke->kind, KeyStroke::Kind::space);
        EXPECT_TRUE(stroke->text.empty());
        EXPECT_EQ(stroke->shift, shift);
      }
    }
  }
}

// Every text a layout can type: each printing key, with and without Shift.
std::set<std::string> typableTexts(const std::optional<KeyLayout>& layout) {
  std::set<std::string> texts;
  for (const auto& [code, name] : PhysicalKey::byKeyCode()) {
    for (const bool shift : {false, true}) {
      const auto stroke = KeyTranslator::stroke(RawKey{code, std::nullopt, shift, false}, layout, false);
      if (stroke && stroke->kind == KeyStroke::Kind::character && !stroke->text.empty())
        texts.insert(stroke->text);
    }
  }
  return texts;
}

// Each letter of the language's alphabet has a key, so a typist never needs
// another layout to finish a word.
TEST(ShippedLayouts, ReachEveryLetterOfTheirAlphabet) {
  struct Case {
    const char* base;
    Language language;
    BoKeyboardVariant variant;
    std::string alphabet;
  };
  const std::string tibetan =
      "ཀཁགངཅཆཇཉཏཐདནཔཕབམཙཚཛཝཞཟའཡརལཤསཧཨ"
      "ིེོུ"
      "་།";
  const std::string asciiLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const Case cases[] = {
      {"bo", Language::bo, BoKeyboardVariant::monlam, tibetan},
      {"bo_sambhota", Language::bo, BoKeyboardVariant::sambhota, tibetan},
      {"bo_microsoft", Language::bo, BoKeyboardVariant::microsoft, tibetan},
      {"mvf", Language::mvf, BoKeyboardVariant::monlam, "abcdefghijklmnopqrstuvwxyz"},
      {"mn_cyrl", Language::mnCyrl, BoKeyboardVariant::monlam,
       "абвгдеёжзийклмноөпрстуүфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОӨПРСТУҮФХЦЧШЩЪЫЬЭЮЯ"},
      {"ug", Language::ug, BoKeyboardVariant::monlam, "اەبپتجچخدرزژسشغفقكگڭلمنھوۇۆۈۋېىيئ"},
      {"kk_arab", Language::kkArab, BoKeyboardVariant::monlam, "اٵبۆگعدەجزيكقلمنڭوٶپرستۋۇٷفحھچشىٸٴ"},
      {"zh", Language::zh, BoKeyboardVariant::monlam, asciiLetters},
      {"latin", Language::latin, BoKeyboardVariant::monlam, asciiLetters},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const auto layout = shippedLayout(c.language, c.variant);
    ASSERT_TRUE(layout.has_value());
    const auto texts = typableTexts(layout);
    for (const char32_t letter : toScalars(c.alphabet)) {
      const std::string text = toUtf8(std::u32string(1, letter));
      EXPECT_TRUE(texts.contains(text))
          << text << " (U+" << std::hex << static_cast<std::uint32_t>(letter) << ")";
    }
  }
}

// Greetings typed key by key on the Dzongkha-style layout: subjoined letters on
// Shift, the tsheg on its own key inside the word, the shad to end it.
TEST(ShippedLayouts, SambhotaTypesAMultiSyllableTibetanScript) {
  const auto layout = shippedLayout(Language::bo, BoKeyboardVariant::sambhota);
  ASSERT_TRUE(layout.has_value());
  std::map<std::string, std::uint16_t> codeOf;
  for (const auto& [code, name] : PhysicalKey::byKeyCode()) codeOf[name] = code;
  // Key names as typed, an upper-case letter meaning that letter with Shift.
  const std::string keys = "jqB`mt,`jdu`nue,=";
  std::string typed;
  for (const char name : keys) {
    const bool shift = name >= 'A' && name <= 'Z';
    const std::string lower(1, shift ? static_cast<char>(name - 'A' + 'a') : name);
    const auto stroke =
        KeyTranslator::stroke(RawKey{codeOf.at(lower), std::nullopt, shift, false}, layout, false);
    ASSERT_TRUE(stroke.has_value()) << lower;
    EXPECT_EQ(stroke->kind, KeyStroke::Kind::character) << lower;
    typed += stroke->text;
  }
  EXPECT_EQ(typed, "བཀྲ་ཤིས་བདེ་ལེགས།");
}

// The four levels of each key of an xkb symbols section, by our key names:
// its "include" first, then its own keys over them. Keysyms 0x100XXXX are
// Unicode characters; ASCII digits stand for themselves; the latch is none.
std::map<std::string, std::vector<std::optional<std::string>>> xkbLevels(const std::string& file,
                                                                         const std::string& section) {
  static const std::map<std::string, std::string> names = {
      {"TLDE", "`"}, {"AE01", "1"},  {"AE02", "2"}, {"AE03", "3"}, {"AE04", "4"}, {"AE05", "5"},
      {"AE06", "6"}, {"AE07", "7"},  {"AE08", "8"}, {"AE09", "9"}, {"AE10", "0"}, {"AE11", "-"},
      {"AE12", "="}, {"AD01", "q"},  {"AD02", "w"}, {"AD03", "e"}, {"AD04", "r"}, {"AD05", "t"},
      {"AD06", "y"}, {"AD07", "u"},  {"AD08", "i"}, {"AD09", "o"}, {"AD10", "p"}, {"AD11", "["},
      {"AD12", "]"}, {"BKSL", "\\"}, {"AC01", "a"}, {"AC02", "s"}, {"AC03", "d"}, {"AC04", "f"},
      {"AC05", "g"}, {"AC06", "h"},  {"AC07", "j"}, {"AC08", "k"}, {"AC09", "l"}, {"AC10", ";"},
      {"AC11", "'"}, {"AB01", "z"},  {"AB02", "x"}, {"AB03", "c"}, {"AB04", "v"}, {"AB05", "b"},
      {"AB06", "n"}, {"AB07", "m"},  {"AB08", ","}, {"AB09", "."}, {"AB10", "/"},
  };
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const auto start = text.find("xkb_symbols \"" + section + "\"");
  if (start == std::string::npos) return {};
  const std::string body = text.substr(start, text.find("\n};", start) - start);
  std::map<std::string, std::vector<std::optional<std::string>>> levels;
  const std::regex include(R"re(include "cn\((\w+)\)")re");
  if (std::smatch found; std::regex_search(body, found, include)) levels = xkbLevels(file, found[1].str());
  const std::regex key(R"(key <(\w+)>\s*\{\s*\[([^\]]*)\])");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), key); it != std::sregex_iterator(); ++it) {
    std::vector<std::optional<std::string>> row;
    std::stringstream symbols((*it)[2].str());
    for (std::string symbol; std::getline(symbols, symbol, ',');) {
      symbol.erase(0, symbol.find_first_not_of(' '));
      symbol.erase(symbol.find_last_not_of(' ') + 1);
      if (symbol.starts_with("0x100")) {
        const char32_t scalar = static_cast<char32_t>(std::stoul(symbol.substr(5), nullptr, 16));
        row.push_back(toUtf8(std::u32string(1, scalar)));
      } else if (symbol.size() == 1) {
        row.push_back(symbol);
      } else {
        row.push_back(std::nullopt);
      }
    }
    levels[names.at((*it)[1].str())] = row;
  }
  return levels;
}

std::string nfc(const std::string& text) {
  return QString::fromStdString(text).normalized(QString::NormalizationForm_C).toStdString();
}

// The Tibetan layouts type every symbol of the xkb layout they derive from,
// at its key and level: levels 1 and 2 as the key with and without Shift,
// levels 3 and 4 after the stack key (the latch's own third level on
// Shift+latch, its fourth after the stack key), each in NFC.
TEST(ShippedLayouts, TibetanLayoutsTypeEveryLevelOfTheirXkbLayout) {
  struct Case {
    BoKeyboardVariant variant;
    const char* section;
  };
  for (const Case& c :
       {Case{BoKeyboardVariant::monlam, "tib"}, Case{BoKeyboardVariant::microsoft, "tib_asciinum"}}) {
    SCOPED_TRACE(c.section);
    const auto layout = shippedLayout(Language::bo, c.variant);
    ASSERT_TRUE(layout.has_value());
    const auto xkb = xkbLevels("/usr/share/X11/xkb/symbols/cn", c.section);
    ASSERT_EQ(xkb.size(), 47u) << "xkb-data's symbols/cn, section " << c.section;
    std::map<std::string, std::uint16_t> codeOf;
    for (const auto& [code, name] : PhysicalKey::byKeyCode()) codeOf[name] = code;
    std::size_t symbols = 0;
    for (const auto& [name, levels] : xkb) {
      SCOPED_TRACE(name);
      ASSERT_EQ(levels.size(), 4u);
      for (std::size_t level = 0; level < 4; ++level) {
        if (!levels[level]) continue;  // the latch itself
        const bool latchKey = !levels[0];
        const bool shift = latchKey || level % 2 == 1;
        const auto stroke =
            KeyTranslator::stroke(RawKey{codeOf.at(name), std::nullopt, shift, false}, layout, false);
        ASSERT_TRUE(stroke.has_value());
        const std::optional<std::string> typed =
            level < 2 || (latchKey && level == 2) ? std::optional(stroke->text) : stroke->stackedText;
        EXPECT_EQ(typed.value_or("(nothing)"), nfc(*levels[level])) << "level " << level + 1;
        ++symbols;
      }
    }
    EXPECT_EQ(symbols, 46u * 4 + 2);
  }
}

// No layout types a code point Unicode has not assigned, at any level.
TEST(ShippedLayouts, TypeOnlyAssignedCodePoints) {
  for (const Shipped& shipped : kShipped) {
    SCOPED_TRACE(shipped.base);
    const auto layout = shippedLayout(shipped.language, shipped.variant);
    ASSERT_TRUE(layout.has_value());
    for (const auto& [name, output] : layout->keys) {
      for (const auto& text : {std::optional(output.base), output.shift, output.level3, output.level4}) {
        for (const char32_t scalar : toScalars(text.value_or(""))) {
          EXPECT_NE(QChar::category(scalar), QChar::Other_NotAssigned)
              << name << ": U+" << std::hex << static_cast<std::uint32_t>(scalar);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tolv::core
