/*
 * Checks the decoder of the HUD style document and the meter that turns 16-bit audio samples into
 * a level from 0 to 1. The style tests take the shipped JSON, change some members and pass the
 * text through HudStyle::decode(), so the untouched members stay valid and the change alone
 * explains the result. The meter tests build raw byte buffers with samples() and compare the level
 * with decibel values worked out by hand.
 */
#include "TolvCore/Catalogs/hud_style.h"

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Catalogs/voice_audio_meter.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using nlohmann::json;

// Parses the resource anew on each call, so a caller can alter its copy freely.
json shippedJson() { return json::parse(testing::buildBundleResource(HudStyle::resourceName)); }

// Folds both outcomes into one string. "<accepted>" contains none of the expected reasons, so a
// document let through by mistake fails the search and shows up in the message.
std::string refusal(const json& document) {
  const auto result = HudStyle::decode(document.dump());
  return result ? "<accepted>" : result.error().reason;
}

TEST(HudStyle, ShippedStyleLoadsAndDecodesEveryMember) {
  testing::installBuildBundle();
  const auto& style = HudStyle::shared();
  EXPECT_EQ(&style, &HudStyle::shared());
  EXPECT_EQ(style.version, 1);
  EXPECT_GT(style.recording.height, 0);
  EXPECT_GT(style.motion.enterMs, 0);

  auto document = shippedJson();
  // Every number set below is different, so a decoder that swapped two members would fail the
  // comparisons.
  document["recording"] = {{"height", 1},        {"radius", 2},         {"inset", 3},
                           {"waveformWidth", 4}, {"waveformHeight", 5}, {"stopSize", 6}};
  document["language"] = {{"height", 7}, {"radius", 8}, {"inset", 9}};
  document["typography"] = {{"size", 10}, {"weight", 11.5}};
  document["motion"] = {{"enterMs", 12}, {"exitMs", 13}, {"transitionMs", 14}, {"offset", 15}};
  document["material"] = {
      {"opacity", 0.1}, {"borderOpacity", 0.2}, {"shadowLight", 0.3}, {"shadowDark", 0.4}};
  document["extra"] = {{"ignored", true}};
  const auto decoded = HudStyle::decode(document.dump()).value();
  EXPECT_EQ(decoded.recording, (HudStyle::Recording{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(decoded.language, (HudStyle::LanguageHint{7, 8, 9}));
  EXPECT_EQ(decoded.typography, (HudStyle::Typography{10, 11.5}));
  EXPECT_EQ(decoded.motion, (HudStyle::Motion{12, 13, 14, 15}));
  EXPECT_EQ(decoded.material, (HudStyle::Material{0.1, 0.2, 0.3, 0.4}));
  EXPECT_EQ(decoded.colorSource, "appTheme");
}

TEST(HudStyle, RefusesAnotherVersionSourceOrShape) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    const char* reason;
  };
  // A null counts as missing and gets the same wording as an erased member. The version isn't
  // rounded (1.5 is refused), and true isn't taken for the number 1.
  const Case cases[] = {
      {"version 2", [](json& d) { d["version"] = 2; }, "版本 2"},
      {"a fractional version", [](json& d) { d["version"] = 1.5; }, "version: 需要整数"},
      {"a version as text", [](json& d) { d["version"] = "1"; }, "version: 需要整数"},
      {"another colour source", [](json& d) { d["colorSource"] = "system"; }, "appTheme"},
      {"material without shadowDark", [](json& d) { d["material"].erase("shadowDark"); },
       "material.shadowDark: 缺少"},
      {"a null member", [](json& d) { d["motion"]["offset"] = nullptr; }, "motion.offset: 缺少"},
      {"a group that is no object", [](json& d) { d["typography"] = 15; }, "typography: 需要对象"},
      {"a boolean for a number", [](json& d) { d["recording"]["height"] = true; },
       "recording.height: 需要数字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = shippedJson();
    c.change(document);
    // Searches for a fragment, because the full reason may say more than the part that matters
    // here.
    EXPECT_NE(refusal(document).find(c.reason), std::string::npos) << refusal(document);
  }
  auto document = shippedJson();
  document["version"] = 1.0;  // a whole number is the integer
  EXPECT_EQ(refusal(document), "<accepted>");
  EXPECT_EQ(HudStyle::decode("").error().reason, "JSON 无法解析");
}

// Writes each sample low byte first. The cast to unsigned keeps the bit pattern for negative
// values: -1024 becomes 0xFC00, stored as 00 FC.
std::vector<unsigned char> samples(const std::vector<std::int16_t>& values) {
  std::vector<unsigned char> bytes;
  for (const auto value : values) {
    const auto bits = static_cast<std::uint16_t>(value);
    bytes.push_back(static_cast<unsigned char>(bits & 0xFF));
    bytes.push_back(static_cast<unsigned char>(bits >> 8));
  }
  return bytes;
}

TEST(VoiceAudioMeter, MapsDecibelsOntoZeroToOne) {
  using VoiceAudioMeter::level;
  EXPECT_EQ(level({}), 0);
  // One byte is less than a sample, so it reads like an empty buffer.
  EXPECT_EQ(level(std::vector<unsigned char>{0x7F}), 0);
  EXPECT_EQ(level(samples(std::vector<std::int16_t>(160, 0))), 0);
  // Full scale is 32768, which only the negative end reaches; 32767 lies a fraction of a decibel
  // below and must stay under 1.
  EXPECT_EQ(level(samples(std::vector<std::int16_t>(160, -32768))), 1);
  const double nearFull = level(samples(std::vector<std::int16_t>(160, 32767)));
  EXPECT_LT(nearFull, 1);
  EXPECT_GT(nearFull, 0.9999);
  // 1024 / 32768 is 1/32, about -30.1 dB, and (-30.1 + 60) / 60 gives 0.498.
  EXPECT_NEAR(level(samples(std::vector<std::int16_t>(160, 1024))), 0.498, 0.001);
  // Opposite signs must not cancel out: the plain mean of these two samples is 0, but the level
  // equals that of a steady 1024.
  EXPECT_NEAR(level(samples({1024, -1024})), (20 * std::log10(1024 / 32768.0) + 60) / 60, 1e-12);
  // −60 dBFS and below is silence on the meter.
  EXPECT_EQ(level(samples(std::vector<std::int16_t>(160, 32))), 0);
  // A trailing odd byte is ignored.
  auto odd = samples({1024, 1024});
  odd.push_back(0x7F);
  EXPECT_EQ(level(odd), level(samples({1024, 1024})));
}

}  // namespace
}  // namespace tolv::core
