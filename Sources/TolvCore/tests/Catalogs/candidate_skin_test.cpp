/*
 * Checks the candidate skins from their names through the JSON catalog to the colours that are
 * drawn. A catalog is decoded as a whole and refused on a departure from its format; resolveColors
 * then turns one skin and one appearance into colours, and only there are the colour texts parsed.
 * Most tests take the shipped JSON, change a few members and send it through both steps again, so
 * their expectations rest on values they set themselves. The RGB tests cover the arithmetic that
 * the resolving uses.
 */
#include "TolvCore/Base/candidate_skin.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using nlohmann::json;
using RGB = SkinColors::RGB;

json shippedJson() { return json::parse(testing::buildBundleResource(CandidateSkinCatalog::resourceName)); }

// A refused document is recorded as a failure and replaced by an empty catalog, so the calling
// test runs on and reports its own expectations too. The reason appears in the output.
CandidateSkinCatalog decoded(const json& document) {
  auto result = CandidateSkinCatalog::decode(document.dump());
  if (!result) ADD_FAILURE() << result.error().reason;
  return result ? std::move(result).value() : CandidateSkinCatalog{};
}

// An accepted document yields a text that matches none of the expected reasons, so a check that
// wrongly lets a change through fails its case.
std::string refusal(const json& document) {
  const auto result = CandidateSkinCatalog::decode(document.dump());
  return result ? "<accepted>" : result.error().reason;
}

SkinColors resolved(const CandidateSkinCatalog& catalog, CandidateSkin skin, bool dark) {
  auto result = resolveColors(catalog, skin, dark);
  if (!result) ADD_FAILURE() << result.error().reason;
  return result ? std::move(result).value() : SkinColors{};
}

// The skin's enumerator is its index in the array, which works because the catalog demands the
// skins in that order. The reference points into the document, so changes made through it are seen
// the next time the document is decoded.
json& skinEntry(json& document, CandidateSkin skin) {
  return document["skins"][static_cast<std::size_t>(skin)];
}

TEST(CandidateSkin, NamesLabelsAndBackdropsFollowTheSkinTable) {
  struct Case {
    CandidateSkin skin;
    const char* id;
    const char* zh;
    const char* en;
    // Kept apart from zh because the bubble skins differ: the table says 云朵 where chineseName says
    // 云朵气泡.
    const char* chinese;
    std::optional<Backdrop> backdrop;
  };
  const Case cases[] = {
      {CandidateSkin::paper, "paper", "纸墨", "Paper & Ink", "纸墨", std::nullopt},
      {CandidateSkin::indigo, "indigo", "黛蓝", "Indigo", "黛蓝", std::nullopt},
      {CandidateSkin::pine, "pine", "松青", "Pine", "松青", std::nullopt},
      {CandidateSkin::sand, "sand", "暖沙", "Warm Sand", "暖沙", std::nullopt},
      {CandidateSkin::minimal, "minimal", "极简灰白", "Minimal Gray", "极简灰白", std::nullopt},
      {CandidateSkin::grassland, "grassland", "草原", "Grassland", "草原", Backdrop::grassland},
      {CandidateSkin::snowland, "snowland", "雪域", "Snowland", "雪域", Backdrop::snowland},
      {CandidateSkin::tianshan, "tianshan", "天山", "Tianshan", "天山", Backdrop::tianshan},
      {CandidateSkin::desert, "desert", "大漠", "Desert", "大漠", Backdrop::desert},
      {CandidateSkin::starry, "starry", "星空", "Starry Night", "星空", Backdrop::starry},
      {CandidateSkin::cloudBubble, "cloud_bubble", "云朵", "Cloud", "云朵气泡", std::nullopt},
      {CandidateSkin::mintBubble, "mint_bubble", "薄荷", "Mint", "薄荷气泡", std::nullopt},
      {CandidateSkin::berryBubble, "berry_bubble", "莓果", "Berry", "莓果气泡", std::nullopt},
  };
  // Asserted before the loop, which uses the same index for both lists. A new skin without a row
  // here stops the test.
  ASSERT_EQ(std::size(cases), allCases<CandidateSkin>().size());
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.id);
    EXPECT_EQ(allCases<CandidateSkin>()[i], c.skin);
    EXPECT_EQ(rawValue(c.skin), c.id);
    // The key is built from the raw value, so cloud_bubble needs the row skin.cloud_bubble in the
    // table.
    EXPECT_EQ(l10nKey(c.skin), std::string("skin.") + c.id);
    EXPECT_EQ(L10n::t(l10nKey(c.skin), UiLanguage::zh), c.zh);
    EXPECT_EQ(L10n::t(l10nKey(c.skin), UiLanguage::en), c.en);
    EXPECT_EQ(chineseName(c.skin), c.chinese);
    EXPECT_EQ(backdrop(c.skin), c.backdrop);
  }
  EXPECT_EQ(fromRawValue<CandidateSkin>("Paper"), std::nullopt);
}

TEST(CandidateSkin, ShippedCatalogResolvesEverySkinInBothAppearances) {
  // The bundle must be in place before shared() is called, since the program stops when the
  // shipped catalog cannot be read.
  testing::installBuildBundle();
  const auto& catalog = CandidateSkinCatalog::shared();
  for (const auto skin : allCases<CandidateSkin>()) {
    SCOPED_TRACE(rawValue(skin));
    const bool isBubble = skin == CandidateSkin::cloudBubble || skin == CandidateSkin::mintBubble ||
                          skin == CandidateSkin::berryBubble;
    EXPECT_EQ(bubble(skin).has_value(), isBubble);
    for (const bool dark : {false, true}) {
      // The qualified name is needed: the variable being declared is already in scope and would
      // hide the function.
      const auto colors = tolv::core::colors(skin, dark);
      EXPECT_EQ(colors, resolved(catalog, skin, dark));
      // Text must stay readable on its background and on the selection.
      EXPECT_GE(RGB::contrast(colors.text, colors.background), 4.5);
      EXPECT_GE(RGB::contrast(colors.selectedText, colors.highlight), 3.0);
    }
  }
  EXPECT_EQ(surface(), catalog.surface);
}

TEST(CandidateSkinCatalog, DecodesEveryMemberOfTheFormat) {
  auto document = shippedJson();
  // The whole numbers run from 1 to 21 without a repeat, so a member read from the wrong place
  // shows up as a wrong value. An unknown member is ignored, not refused.
  document["surface"] = {
      {"radius", 1},
      {"inset", 2},
      {"bgAlpha", 0.5},
      {"sheen", {{"light", {{"top", 3}, {"bottom", 4}}}, {"dark", {{"top", 5}, {"bottom", 6}}}}},
      {"highlight", {{"light", 7}, {"dark", 8}}},
      {"shadow", {{"offsetY", 9}, {"blur", 10}, {"light", 11}, {"dark", 12}}},
      {"hover", {{"light", 13}, {"dark", 14}}},
      {"selection", {{"inset", 15}, {"shade", 16}, {"highlight", 17}}},
      {"strip", {{"width", 18}, {"anchorSpan", 19}, {"heightStep", 20}, {"darkScrim", 21}}},
      {"unknown", "ignored"}};
  skinEntry(document, CandidateSkin::mintBubble)["bubble"] = {
      {"style", "glass"}, {"radius", 1},       {"tailWidth", 2},        {"tailHeight", 3},
      {"edgeInset", 4},   {"ornamentSize", 5}, {"restingOpacity", 0.5}, {"minVerticalPadding", 6},
      {"minItemGap", 7}};
  skinEntry(document, CandidateSkin::paper)["light"]["frost"] = nullptr;  // null reads as absent

  const auto catalog = decoded(document);
  // The values are given by position, so they follow the order in which the struct declares its
  // fields, not the names in the JSON. Reordering the fields would break this expectation.
  CandidateSurfaceSpec surfaceSpec{
      1, 2, 0.5, {{3, 4}, {5, 6}}, {7, 8}, {9, 10, 11, 12}, {13, 14}, {15, 16, 17}, {18, 19, 20, 21}};
  EXPECT_EQ(catalog.surface, surfaceSpec);
  // True picks the dark side, whose top was set to 5; the light side has 3.
  EXPECT_EQ(catalog.surface.sheen.get(true).top, 5);
  const CandidateBubbleSpec bubbleSpec{CandidateBubbleSpec::Style::glass, 1, 2, 3, 4, 5, 0.5, 6, 7};
  EXPECT_EQ(catalog.entry(CandidateSkin::mintBubble)->bubble, bubbleSpec);
  EXPECT_EQ(catalog.entry(CandidateSkin::paper)->light.frost, std::nullopt);
  // A skin without a bubble member is accepted and simply has no bubble.
  EXPECT_EQ(catalog.entry(CandidateSkin::paper)->bubble, std::nullopt);
}

TEST(CandidateSkinCatalog, RefusesAnyDeparture) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    const char* reason;
  };
  // The reasons name the path to the member, counting skins from zero: skins[3] is sand and
  // skins[11] is mintBubble. An optional member may be absent, but if present it must have the
  // right type.
  const Case cases[] = {
      {"skins in another order", [](json& d) { std::swap(d["skins"][0], d["skins"][1]); }, "顺序"},
      {"a skin missing", [](json& d) { d["skins"].erase(d["skins"].size() - 1); }, "顺序"},
      {"an extra skin", [](json& d) { d["skins"].push_back(d["skins"][0]); }, "顺序"},
      {"a surface number missing", [](json& d) { d["surface"]["strip"].erase("darkScrim"); },
       "surface.strip.darkScrim: 缺少"},
      {"a number given as text", [](json& d) { d["surface"]["sheen"]["dark"]["top"] = "0.1"; },
       "surface.sheen.dark.top: 需要数字"},
      {"a palette colour missing", [](json& d) { d["skins"][3]["dark"].erase("accentText"); },
       "skins[3].dark.accentText: 缺少"},
      {"an optional member of the wrong type", [](json& d) { d["skins"][0]["stripY"] = "high"; },
       "skins[0].stripY: 需要数字"},
      {"a bubble style outside the set", [](json& d) { d["skins"][10]["bubble"]["style"] = "foam"; }, "foam"},
      {"a bubble number missing", [](json& d) { d["skins"][11]["bubble"].erase("minItemGap"); },
       "skins[11].bubble.minItemGap: 缺少"},
      {"skins not an array", [](json& d) { d["skins"] = json::object(); }, "skins: 需要数组"},
      {"a top-level array", [](json& d) { d = json::array(); }, "对象"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes a fresh copy, so that one departure cannot hide another.
    auto document = shippedJson();
    c.change(document);
    // Only a part of the reason is compared, which leaves the rest of its wording free.
    EXPECT_NE(refusal(document).find(c.reason), std::string::npos) << refusal(document);
  }
  // Text that is not JSON fails before there is a member to name, so this reason carries no path
  // and is compared in full.
  EXPECT_EQ(CandidateSkinCatalog::decode("{\"surface\":").error().reason, "JSON 无法解析");
}

TEST(SkinColorsRGB, ParsesOnlyHashAndSixHexDigits) {
  EXPECT_EQ(RGB::fromHex("#FF8000"), RGB(0xFF8000u));
  EXPECT_EQ(RGB::fromHex("#ff8000"), RGB::fromHex("#FF8000"));
  EXPECT_EQ(RGB::fromHex("#aBcDeF"), RGB(0xABCDEFu));
  const auto orange = *RGB::fromHex("#FF8000");
  EXPECT_EQ(orange.r, 1.0);
  // Channels are divided by 255, not 256, so that FF gives exactly 1; 80 is 128 and gives 128/255.
  EXPECT_EQ(orange.g, 128 / 255.0);
  EXPECT_EQ(orange.b, 0.0);
  // A sign or a space may pass a general number parser, so a check of the length alone would let
  // "#+F8000" and "# F8000" through.
  for (const char* bad : {"FF8000", "#FF800", "#FF80000", "#GG8000", "#+F8000", "# F8000", "", "#"}) {
    EXPECT_EQ(RGB::fromHex(bad), std::nullopt) << bad;
  }
  EXPECT_EQ(orange.components(), (std::array<double, 4>{1.0, 128 / 255.0, 0.0, 1.0}));
}

TEST(SkinColorsRGB, LuminanceContrastAndMixFollowTheSRGBFormulas) {
  EXPECT_EQ(RGB::white.luminance(), 1.0);
  EXPECT_EQ(RGB::black.luminance(), 0.0);
  // Contrast is the lighter luminance plus 0.05 over the darker plus 0.05: 1.05 / 0.05 = 21. The
  // order of the arguments makes no difference.
  EXPECT_DOUBLE_EQ(RGB::contrast(RGB::white, RGB::black), 21.0);
  EXPECT_DOUBLE_EQ(RGB::contrast(RGB::black, RGB::white), 21.0);
  EXPECT_EQ(RGB::contrast(RGB::white, RGB::white), 1.0);
  // Below the knee the channel is divided by 12.92; above it, the power curve.
  EXPECT_DOUBLE_EQ(RGB(0.04, 0, 0).luminance(), 0.2126 * 0.04 / 12.92);
  // The channel is shifted by 0.055 and divided by 1.055 before the power: 0.5 becomes 0.555 /
  // 1.055. Green then weighs 0.7152.
  EXPECT_DOUBLE_EQ(RGB(0, 0.5, 0).luminance(), 0.7152 * std::pow(0.555 / 1.055, 2.4));
  EXPECT_EQ(RGB::mix(RGB::black, RGB::white, 0.25), RGB(0.25, 0.25, 0.25));
  // The share is clamped to 0…1, so -1 gives the first colour and 7 the second, never a channel
  // out of range.
  EXPECT_EQ(RGB::mix(RGB::black, RGB::white, -1), RGB::black);
  EXPECT_EQ(RGB::mix(RGB::black, RGB::white, 7), RGB::white);
}

// Holds an editable copy of the shipped catalog in which the shade, the scrim and the background
// alpha are fixed, so that changing those shipped numbers does not upset the expectations.
class ResolvingSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    document = shippedJson();
    document["surface"]["selection"]["shade"] = 0.5;
    document["surface"]["strip"]["darkScrim"] = 0.4;
    document["surface"]["bgAlpha"] = 0.9;
  }
  // Decodes the document anew on each call, so a test can change it between two calls and see the
  // effect. Colours returned earlier stay as they were.
  SkinColors colorsOf(CandidateSkin skin, bool dark) { return resolved(decoded(document), skin, dark); }

  json document;
};

TEST_F(ResolvingSkin, BackdropSkinsAreOpaqueAndScrimmedOnlyInTheDark) {
  const auto dark = colorsOf(CandidateSkin::desert, true);
  // A skin with a backdrop ignores the 0.9 from the surface and is opaque, while the flat skin
  // below takes it. The scrim of 0.4 needs both a backdrop and the dark appearance.
  EXPECT_EQ(dark.backgroundAlpha, 1);
  EXPECT_EQ(dark.scrim, 0.4);
  EXPECT_EQ(dark.backdrop, Backdrop::desert);
  const auto light = colorsOf(CandidateSkin::desert, false);
  EXPECT_EQ(light.backgroundAlpha, 1);
  EXPECT_EQ(light.scrim, 0);
  for (const bool isDark : {false, true}) {
    const auto flat = colorsOf(CandidateSkin::indigo, isDark);
    EXPECT_EQ(flat.backgroundAlpha, 0.9);
    EXPECT_EQ(flat.scrim, 0);
    EXPECT_EQ(flat.backdrop, std::nullopt);
  }
}

TEST_F(ResolvingSkin, OptionalMembersTakeTheirDefaults) {
  auto& entry = skinEntry(document, CandidateSkin::snowland);
  // stripY belongs to the skin and serves both appearances, while frost and its alpha belong to
  // each palette. Removing them from light alone therefore leaves dark to show that given values
  // pass through.
  entry.erase("stripY");
  entry["light"].erase("frost");
  entry["light"].erase("frostAlpha");
  entry["dark"]["frost"] = "#102030";
  entry["dark"]["frostAlpha"] = 0.3;
  const auto light = colorsOf(CandidateSkin::snowland, false);
  EXPECT_EQ(light.stripY, 0.5);
  EXPECT_EQ(light.frost, std::nullopt);
  EXPECT_EQ(light.frostAlpha, 0);
  const auto dark = colorsOf(CandidateSkin::snowland, true);
  EXPECT_EQ(dark.frost, RGB(0x102030u));
  EXPECT_EQ(dark.frostAlpha, 0.3);
}

TEST_F(ResolvingSkin, SelectionGradientDarkensUnderLightTextAndLightensUnderDarkText) {
  auto& palette = skinEntry(document, CandidateSkin::pine)["light"];
  palette["accent"] = "#204060";
  palette["accentText"] = "#FFFFFF";
  // Light text needs a darker ground, so the top keeps the accent and the bottom moves towards
  // black: half of #204060 is #102030. Dark text turns this round, with the top moving towards
  // white and the bottom keeping the accent.
  const auto accent = RGB(0x204060u);
  auto colors = colorsOf(CandidateSkin::pine, false);
  EXPECT_EQ(colors.selectionTop, accent);
  EXPECT_EQ(colors.selectionBottom, RGB::mix(accent, RGB::black, 0.5));
  EXPECT_EQ(colors.highlight, accent);
  EXPECT_EQ(colors.selectedText, RGB::white);

  palette["accentText"] = "#000000";
  colors = colorsOf(CandidateSkin::pine, false);
  EXPECT_EQ(colors.selectionTop, RGB::mix(accent, RGB::white, 0.5));
  EXPECT_EQ(colors.selectionBottom, accent);

  // Equal luminance counts as dark text; the shade is clamped to 0…1.
  palette["accentText"] = "#204060";
  // The text now has the accent's own colour, so the top is the end that changes. A shade of 3
  // acts as 1 and makes it white; -2 acts as 0 and leaves the accent.
  document["surface"]["selection"]["shade"] = 3;
  colors = colorsOf(CandidateSkin::pine, false);
  EXPECT_EQ(colors.selectionTop, RGB::white);
  document["surface"]["selection"]["shade"] = -2;
  EXPECT_EQ(colorsOf(CandidateSkin::pine, false).selectionTop, accent);
}

TEST_F(ResolvingSkin, TakesTheAppearancesSideOfTheSurface) {
  // Light and dark get different numbers, so a value taken from the wrong side cannot pass.
  document["surface"]["sheen"] = {{"light", {{"top", 0.1}, {"bottom", 0.2}}},
                                  {"dark", {{"top", 0.3}, {"bottom", 0.4}}}};
  document["surface"]["shadow"]["light"] = 0.15;
  document["surface"]["shadow"]["dark"] = 0.45;
  document["surface"]["hover"] = {{"light", 0.25}, {"dark", 0.75}};
  auto& palette = skinEntry(document, CandidateSkin::sand)["dark"];
  palette["bg"] = "#000000";
  palette["accent"] = "#FFFFFF";
  const auto dark = colorsOf(CandidateSkin::sand, true);
  EXPECT_EQ(dark.sheenTop, 0.3);
  EXPECT_EQ(dark.sheenBottom, 0.4);
  EXPECT_EQ(dark.shadowAlpha, 0.45);
  // The hover colour lies between background and accent by the hover alpha: from black to white by
  // 0.75 gives 0.75 in each channel.
  EXPECT_EQ(dark.hover(), RGB(0.75, 0.75, 0.75));
  const auto light = colorsOf(CandidateSkin::sand, false);
  EXPECT_EQ(light.sheenTop, 0.1);
  EXPECT_EQ(light.shadowAlpha, 0.15);
  EXPECT_EQ(light.hoverAlpha, 0.25);
}

TEST_F(ResolvingSkin, RefusesABadColourOfTheResolvedPaletteOnly) {
  // Decoding asks only that a colour be text, so both bad values get through it. They are refused
  // when the palette that holds them is resolved.
  skinEntry(document, CandidateSkin::minimal)["dark"]["border"] = "#12345";
  skinEntry(document, CandidateSkin::starry)["light"]["frost"] = "white";
  const auto catalog = decoded(document);
  EXPECT_NE(resolveColors(catalog, CandidateSkin::minimal, true).error().reason.find("border"),
            std::string::npos);
  // The light palette of the same skin still resolves, because the dark one is not parsed for it.
  EXPECT_TRUE(resolveColors(catalog, CandidateSkin::minimal, false).ok());
  // An optional colour that is present but malformed is an error, not treated as absent.
  EXPECT_NE(resolveColors(catalog, CandidateSkin::starry, false).error().reason.find("frost"),
            std::string::npos);
}

}  // namespace
}  // namespace tolv::core
