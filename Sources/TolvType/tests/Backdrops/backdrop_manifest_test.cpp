/*
 * Checks that the backdrop catalog decodes into the right members or is refused as a whole. A
 * small valid catalog is the common base: one test reads it unchanged, and the others edit a fresh
 * copy, decode it again and look at the outcome. The last test turns to the shipped catalog, which
 * must match the bundle's resource and give the renderer scenes it can draw.
 */
#include "TolvType/Backdrops/backdrop_manifest.h"

#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/raw_values.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::Backdrop;
using nlohmann::json;

// Each call parses a new copy, so a test may change its own freely. The catalog holds edge cases
// that must still decode: a seed at the 32-bit limit, an unknown member "note", two items with the
// id "desert" and one id that differs from a backdrop's only in its capital.
json minimalCatalog() {
  return json::parse(R"({
    "default": "mist",
    "items": [
      {"id": "mist", "vector": {"kind": "mist", "palette": ["#000000", "#111111", "#222222", "#333333", "#444444"],
       "seed": 4294967295}, "focusX": 0.25, "focusY": 0.75, "stripY": 0.5, "tone": "light", "note": "ignored"},
      {"id": "desert", "file": "desert.jpg", "focusX": 0.5, "focusY": 0.5, "stripY": 0.6, "tone": "dark"},
      {"id": "desert", "file": "second.jpg", "focusX": 0, "focusY": 0, "stripY": 0, "tone": "light"},
      {"id": "Tide", "file": "tide.jpg", "focusX": 0, "focusY": 0, "stripY": 0, "tone": "light"}
    ],
    "sidebar": {"bandHeight": 1, "minBandHeight": 2, "fadeAbove": 3, "fadeBelow": 4, "darkScrim": 0.5},
    "statusBar": {"height": 1, "horizontalPadding": 2, "dragHandleWidth": 3, "gap": 4, "iconButtonWidth": 5,
                  "cornerRadius": 6, "punctMinWidth": 7, "punctPillHeight": 8, "tintLight": 0.1,
                  "tintDark": 0.2, "highlight": 0.3},
    "thumbnail": {"width": 120, "height": 80, "radius": 9}
  })");
}

TEST(BackdropManifest, DecodesEveryMemberAndFindsTheFirstItemOfABackdrop) {
  const auto manifest = BackdropManifest::decode(minimalCatalog().dump());
  // Stops the test here on failure, with the decoder's reason, because everything below
  // dereferences the result.
  ASSERT_TRUE(manifest) << manifest.error().reason;
  EXPECT_EQ(manifest->defaultId, "mist");
  ASSERT_EQ(manifest->items.size(), 4u);
  const auto* mist = manifest->item(Backdrop::mist);
  ASSERT_NE(mist, nullptr);
  ASSERT_TRUE(mist->vector);
  // The largest value 32 unsigned bits hold; one more is refused in the next test.
  EXPECT_EQ(mist->vector->seed, 4294967295u);
  EXPECT_EQ(mist->vector->palette.size(), 5u);
  EXPECT_FALSE(mist->file);
  EXPECT_EQ(mist->focusX, 0.25);
  EXPECT_EQ(mist->focusY, 0.75);
  // The second "desert" item has another file and tone, so these lines would fail if a later
  // duplicate won.
  ASSERT_NE(manifest->item(Backdrop::desert), nullptr);
  EXPECT_EQ(manifest->item(Backdrop::desert)->file, "desert.jpg");
  EXPECT_EQ(manifest->item(Backdrop::desert)->tone, "dark");
  // Ids compare exactly: "Tide" is not the tide.
  EXPECT_EQ(manifest->item(Backdrop::tide), nullptr);
  EXPECT_EQ(manifest->item(Backdrop::none), nullptr);
  // The numbers within each group all differ, so two members read in each other's place would not
  // compare equal.
  EXPECT_EQ(manifest->sidebar, (BackdropManifest::Sidebar{1, 2, 3, 4, 0.5}));
  EXPECT_EQ(manifest->statusBar, (BackdropManifest::StatusBar{1, 2, 3, 4, 5, 6, 7, 8, 0.1, 0.2, 0.3}));
  EXPECT_EQ(manifest->thumbnail, (BackdropManifest::Thumbnail{120, 80, 9}));
}

// Every case spoils one member of an otherwise valid catalog, so a refusal can only come from that
// member. A path that matched nothing would leave the catalog valid and fail the check.
TEST(BackdropManifest, RefusesACatalogMissingOrMistypingAMember) {
  struct Case {
    const char* name;
    // The path of the member to change; a number in it is an index into an array, so "/items/1" is
    // the first "desert".
    json::json_pointer at;
    std::optional<json> value;  // none: the member is removed
  };
  const Case cases[] = {
      {"no default", json::json_pointer("/default"), std::nullopt},
      {"no items", json::json_pointer("/items"), std::nullopt},
      {"items not an array", json::json_pointer("/items"), json::object()},
      {"an item not an object", json::json_pointer("/items/1"), json(3)},
      {"an item without id", json::json_pointer("/items/1/id"), std::nullopt},
      {"an item without focusX", json::json_pointer("/items/1/focusX"), std::nullopt},
      {"a focus as text", json::json_pointer("/items/1/focusY"), json("0.5")},
      {"an item without stripY", json::json_pointer("/items/1/stripY"), std::nullopt},
      {"an item without tone", json::json_pointer("/items/1/tone"), std::nullopt},
      {"a file as a number", json::json_pointer("/items/1/file"), json(1)},
      {"a scene without kind", json::json_pointer("/items/0/vector/kind"), std::nullopt},
      {"a scene without seed", json::json_pointer("/items/0/vector/seed"), std::nullopt},
      {"a negative seed", json::json_pointer("/items/0/vector/seed"), json(-1)},
      {"a seed past 32 bits", json::json_pointer("/items/0/vector/seed"), json(4294967296)},
      {"a fractional seed", json::json_pointer("/items/0/vector/seed"), json(1.5)},
      {"a palette colour as a number", json::json_pointer("/items/0/vector/palette/2"), json(0x222222)},
      {"a palette not an array", json::json_pointer("/items/0/vector/palette"), json("#000000")},
      {"a vector not an object", json::json_pointer("/items/0/vector"), json("mist")},
      {"no sidebar", json::json_pointer("/sidebar"), std::nullopt},
      {"no darkScrim", json::json_pointer("/sidebar/darkScrim"), std::nullopt},
      {"no statusBar highlight", json::json_pointer("/statusBar/highlight"), std::nullopt},
      {"no thumbnail radius", json::json_pointer("/thumbnail/radius"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = minimalCatalog();
    if (c.value) {
      document[c.at] = *c.value;
    } else {
      // A member is removed through the object that holds it: for "/items/1/id" that is
      // "/items/1", from which "id" is erased. For "/default" it is the document itself.
      document[c.at.parent_pointer()].erase(c.at.back());
    }
    EXPECT_FALSE(BackdropManifest::decode(document.dump()));
  }
  // Text that ends in the middle is refused, and so is valid JSON whose root is not an object.
  EXPECT_FALSE(BackdropManifest::decode("{\"default\": "));
  EXPECT_FALSE(BackdropManifest::decode("[]"));
}

TEST(BackdropManifest, AcceptsScenesItCannotDrawAndNullOptionalMembers) {
  auto document = minimalCatalog();
  // Decoding checks only the types of a scene's members. An unknown kind and a palette of one
  // malformed colour pass here, and it is left to the renderer to refuse them.
  document["items"][0]["vector"]["kind"] = "Aurora";
  document["items"][0]["vector"]["palette"] = json::array({"#12345"});
  // A null file counts as left out. This item then has neither a picture nor a scene, and the
  // catalog is still accepted.
  document["items"][1]["file"] = nullptr;
  const auto manifest = BackdropManifest::decode(document.dump());
  ASSERT_TRUE(manifest) << manifest.error().reason;
  EXPECT_EQ(manifest->items[0].vector->kind, "Aurora");
  EXPECT_FALSE(manifest->items[1].file);
}

// The shipped catalog gives every backdrop but `none` a picture, procedural
// where it names a scene, and every scene is one the renderer draws.
TEST(BackdropManifest, TheShippedCatalogCoversEveryBackdrop) {
  core::testing::installBuildBundle();
  const auto& manifest = BackdropManifest::shared();
  // The shared catalog must equal a fresh decoding of the bundle's resource, so what is checked
  // below is the shipped content.
  EXPECT_EQ(manifest,
            *BackdropManifest::decode(core::testing::buildBundleResource(BackdropManifest::resourceName)));
  // The default is kept as plain text when decoded, so only this line shows that it names a real
  // backdrop.
  EXPECT_TRUE(core::fromRawValue<Backdrop>(manifest.defaultId));
  for (const auto backdrop : core::allCases<Backdrop>()) {
    SCOPED_TRACE(std::string(core::rawValue(backdrop)));
    const auto* item = manifest.item(backdrop);
    // `none` stands for no picture, so an item for it would be a mistake in the catalog.
    if (backdrop == Backdrop::none) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    // Ends the whole test at the first backdrop without an item, since the pointer is dereferenced
    // next.
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->vector || item->file);
    if (item->vector) {
      // A tiny 8 × 6 picture is enough to see whether the renderer accepts the kind and the
      // palette.
      EXPECT_TRUE(BackdropVectorRenderer::render(*item->vector, 8, 6, 0.5, 0.5));
    }
    // Focus values are fractions of the spare room, from 0 at the left or top edge to 1 at the
    // right or bottom.
    for (const double focus : {item->focusX, item->focusY, item->stripY}) {
      EXPECT_GE(focus, 0);
      EXPECT_LE(focus, 1);
    }
  }
}

}  // namespace
}  // namespace tolv::app
