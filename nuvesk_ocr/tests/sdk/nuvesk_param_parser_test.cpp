/*
 * Checks how a comma-separated string of key=value pairs is parsed and how session settings are
 * read from the result. The early tests drive CNuveskParamParser directly; the later ones build a
 * parser with Parsed and hand it to the CNuveskSDKParamParser readers, which mostly return a code
 * and write through an out parameter. Many out variables start with a marker value, so a case can
 * tell a value that was written from one left alone.
 */
#include "sdk/nuvesk_param_parser.h"

#include <climits>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "sdk/log_capture.h"
#include "sdk/nuvesk_sdk_param_parser.h"

namespace nuvesk::ocr {
namespace {

using Pairs = std::map<std::string, std::string>;

// The pairs a parser holds, read back through its own interface.
Pairs PairsOf(const CNuveskParamParser& parser, const std::vector<std::string>& keys) {
  Pairs pairs;
  for (const std::string& key : keys) {
    if (!parser.IsKeyExist(key.c_str())) continue;
    const char* value = nullptr;
    EXPECT_TRUE(parser.GetValue(key.c_str(), &value));
    // GetValue can succeed and leave value null, as it does for a pair with an empty value; that
    // case is recorded as an empty string.
    pairs[key] = value != nullptr ? value : "";
  }
  return pairs;
}

TEST(CNuveskParamParser, SplitsTrimsAndSkipsMalformedSegments) {
  struct Case {
    const char* name;
    const char* text;
    Pairs pairs;
  };
  // PairsOf sees just the keys listed here, so a case that yields a new key needs that key added,
  // or its pair goes unnoticed.
  const std::vector<std::string> keys = {"a", "", "input_mode", "async", "key", "\ta", "b", "a b"};
  // A segment whose equals sign comes last gives no pair. The text "a= " loses its outer blank
  // first, becomes "a=" and is dropped, whereas in "a= ,b=1" the blank still follows the equals
  // sign, so a stays with an empty value.
  const Case cases[] = {
      {"null", nullptr, {}},
      {"empty", "", {}},
      {"blanks around everything",
       " input_mode = continue , async=on ",
       {{"input_mode", "continue"}, {"async", "on"}}},
      {"later pair wins", "a=1,a=2", {{"a", "2"}}},
      {"further equals belong to the value", "a==b", {{"a", "=b"}}},
      {"empty key", "=b", {{"", "b"}}},
      {"equals at the end", "a=", {}},
      {"no equals", "a", {}},
      {"blank value", "a= ,b=1", {{"a", ""}, {"b", "1"}}},
      {"whole string trimmed before the last equals is seen", "a= ", {}},
      {"empty segments", ",,a=1,,", {{"a", "1"}}},
      {"inner blanks kept", "key=va lue", {{"key", "va lue"}}},
      {"tab is no blank", "\ta=1", {{"\ta", "1"}}},
      {"inner blank of a key kept", "a b=1", {{"a b", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CNuveskParamParser parser;
    // This earlier pair must be gone after the second call, including when that call gets null or
    // an empty string.
    parser.Parser("stale=1");
    parser.Parser(c.text);
    EXPECT_FALSE(parser.IsKeyExist("stale"));
    EXPECT_EQ(PairsOf(parser, keys), c.pairs);
  }
}

TEST(CNuveskParamParser, EmptyValueIsPresentButReadAsAbsent) {
  CNuveskParamParser parser;
  // The closing z=1 keeps the blank after n= away from the end of the string, where trimming would
  // remove it and the pair would be dropped.
  parser.Parser("a= ,n= ,z=1");
  EXPECT_TRUE(parser.IsKeyExist("a"));
  const char* text = "untouched";
  EXPECT_TRUE(parser.GetValue("a", &text));
  EXPECT_STREQ(text, "untouched");
  int number = 7;
  EXPECT_TRUE(parser.GetValue("n", number));
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(parser.GetValue("missing", number));
  EXPECT_FALSE(parser.GetValue(nullptr, &text));
  EXPECT_FALSE(parser.IsKeyExist(nullptr));
}

TEST(CNuveskParamParser, ReadsIntegersAsAtoiDoesAndSaturates) {
  struct Case {
    const char* value;
    int number;
  };
  // Reading skips leading white space and stops at the first character that does not fit, so
  // "12abc" gives 12 and "- 3" gives 0. Numbers outside the range of int stop at its ends instead
  // of wrapping: 2147483648 becomes INT_MAX.
  const Case cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"-5", -5},
      {"+7", 7},
      {"\t\n 42", 42},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"99999999999999999999", INT_MAX},
      {"- 3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CNuveskParamParser parser;
    parser.Parser((std::string("hardware_index=") + c.value).c_str());
    int number = -1;
    EXPECT_TRUE(parser.GetValue("hardware_index", number));
    EXPECT_EQ(number, c.number);
  }
}

TEST(CNuveskTools, TrimsOnlyBlanks) {
  EXPECT_EQ(CNuveskTools::StringTrim("  a b  "), "a b");
  EXPECT_EQ(CNuveskTools::StringTrim("   "), "");
  EXPECT_EQ(CNuveskTools::StringTrim("\ta\n"), "\ta\n");
}

CNuveskParamParser Parsed(const char* text) {
  CNuveskParamParser parser;
  parser.Parser(text);
  return parser;
}

TEST(CNuveskSDKParamParser, ReadsTheSessionKeys) {
  struct Case {
    const char* text;
    int code;
    int value;
  };
  // No case produces -7 as a result, so finding it in the value column means the reader left its
  // out parameter untouched.
  const int kPreset = -7;
  // A missing or empty key falls back to 2. For gpuN the value is 0x10000000 plus 8 shifted left
  // by N: gpu1 gives 0x10000010 and gpu7 gives 0x10000400. Names are case-sensitive and N runs
  // from 0 to 7.
  const Case hardware[] = {
      {"", 0, 2},
      {"hardware= ", 0, 2},
      {"hardware=cpu_slow", 0, 2},
      {"hardware=cpu_fast", 0, 1},
      {"hardware=gpu", 0, 0x10000008},
      {"hardware=gpu0", 0, 0x10000008},
      {"hardware=gpu1", 0, 0x10000010},
      {"hardware=gpu7", 0, 0x10000400},
      {"hardware=GPU1", 12013, kPreset},
      {"hardware=gpu8", 12013, kPreset},
      {"hardware=gpu10", 12013, kPreset},
  };
  for (const Case& c : hardware) {
    SCOPED_TRACE(c.text);
    int value = kPreset;
    EXPECT_EQ(CNuveskSDKParamParser::Hardware(Parsed(c.text), value), c.code);
    EXPECT_EQ(value, c.value);
  }
  const Case modes[] = {
      {"", 0, 8},
      {"mode=char", 0, 1},
      {"mode=row", 0, 2},
      {"mode=column", 0, 4},
      {"mode=multi_row", 0, 8},
      {"mode=multi_column", 0, 16},
      {"mode=diagonal", 12034, kPreset},
      {"mode=Row", 12034, kPreset},
  };
  for (const Case& c : modes) {
    SCOPED_TRACE(c.text);
    int value = kPreset;
    EXPECT_EQ(CNuveskSDKParamParser::OCRMode(Parsed(c.text), value), c.code);
    EXPECT_EQ(value, c.value);
  }
  // An absent input mode succeeds without writing anything, unlike hardware and mode, which fill
  // in a default. Keys are case-sensitive too, so Input_Mode counts as absent.
  const Case input_modes[] = {
      {"", 0, kPreset},
      {"input_mode=once", 0, kInputOnce},
      {"input_mode=continue", 0, kInputContinue},
      {"input_mode=end", 0, kInputEnd},
      {"Input_Mode=end", 0, kPreset},
      {"input_mode=later", 12019, kPreset},
  };
  for (const Case& c : input_modes) {
    SCOPED_TRACE(c.text);
    auto value = static_cast<t_e_nuvesk_in>(kPreset);
    EXPECT_EQ(CNuveskSDKParamParser::InputMode(Parsed(c.text), value), c.code);
    EXPECT_EQ(value, c.value);
  }
}

TEST(CNuveskSDKParamParser, SwitchesAndEngineType) {
  struct Switch {
    const char* text;
    bool default_value;
    bool on;
  };
  // The words on and off override the default; "yes" does not, as its two rows with opposite
  // defaults show.
  const Switch switches[] = {
      {"", false, false},          {"", true, true},           {"async=on", false, true},
      {"async=ON", false, false},  {"async=off", true, false}, {"async=yes", true, true},
      {"async=yes", false, false}, {"async= ", true, true},
  };
  for (const Switch& c : switches) {
    SCOPED_TRACE(std::string(c.text) + (c.default_value ? " default on" : " default off"));
    EXPECT_EQ(CNuveskSDKParamParser::CheckIsKeyOn(Parsed(c.text), "async", c.default_value), c.on);
  }

  struct Engine {
    const char* text;
    bool valid;
    bool cloud;
  };
  const Engine engines[] = {
      {"", true, false},
      {"engine_type=local", true, false},
      {"engine_type=cloud", true, true},
      {"engine_type=gpu", false, false},
      {"engine_type=Cloud", false, false},
  };
  for (const Engine& c : engines) {
    SCOPED_TRACE(c.text);
    bool cloud = true;
    EXPECT_EQ(IsCloudEngine(Parsed(c.text), cloud), c.valid);
    EXPECT_EQ(cloud, c.cloud);
  }
}

TEST(CNuveskSDKParamParser, LanguageAndResourceFolder) {
  struct Case {
    const char* text;
    const char* language;
  };
  // The _i after mon or kaz is cut out wherever it stands in the value, but just the first mon_i
  // changes: mon_i_mon_i becomes mon_mon_i.
  const Case cases[] = {
      {"language=mon_i", "mon"},
      {"language=kaz_i", "kaz"},
      {"language=xmon_iy", "xmony"},
      {"language=mon_i_mon_i", "mon_mon_i"},
      {"language=mon_o", "mon_o"},
      {"language=kaz_imon_i", "kazmon"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string language = "stale";
    EXPECT_EQ(CNuveskSDKParamParser::Language(1, Parsed(c.text), language, false), 0);
    EXPECT_EQ(language, c.language);
  }

  testing::LogCapture log;
  std::string language;
  // With true as the last argument a missing language is an error. The trailing blank is trimmed,
  // so "language= " ends in its equals sign and yields no pair.
  EXPECT_EQ(CNuveskSDKParamParser::Language(1, Parsed("language= "), language, true), 12028);
  EXPECT_TRUE(log.Logged('E', "ability 1 param \"language\" is invalid"));

  const char* dir = "stale";
  EXPECT_EQ(CNuveskSDKParamParser::GetResourceDataDir(Parsed("res_dir= "), &dir), 12003);
  EXPECT_EQ(dir, nullptr);
  EXPECT_TRUE(log.Logged('E', "session param \"res_dir\" is not set"));
  const CNuveskParamParser with_dir = Parsed("res_dir=/x/y");
  EXPECT_EQ(CNuveskSDKParamParser::GetResourceDataDir(with_dir, &dir), 0);
  EXPECT_STREQ(dir, "/x/y");
}

}  // namespace
}  // namespace nuvesk::ocr
