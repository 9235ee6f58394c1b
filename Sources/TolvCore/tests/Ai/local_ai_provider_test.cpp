/*
 * Checks how the on-device provider turns a language into a model, a resource directory and a
 * backend call, and how it turns the engine's JSON into plain text or an error. The fixture holds
 * one recording backend, and each test builds its own provider over it. The backend and
 * provisioner answer inside the call, so results are read without waiting.
 */
#include "TolvCore/Ai/local_ai_provider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/tests/Ai/fake_ai_providers.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::FakeInferenceBackend;
using testing::FakeProvisioner;
using TextResult = Result<std::string, AiError>;

// The engine's block list of one line.
std::string blockList(const std::string& text) {
  // A nested brace list becomes a JSON object when its entries are pairs that start with a string,
  // otherwise an array. blockList("x") therefore gives
  // {"content":[{"h":20,"txt":"x","w":80,"x":4,"y":2}]}, and dropping one brace level changes that
  // shape.
  return nlohmann::json{{"content", {{{"h", 20}, {"txt", text}, {"w", 80}, {"x", 4}, {"y", 2}}}}}.dump();
}

class LocalAiProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::installEdition("full"); }

  TextResult recognise(LocalAiProvider& provider, std::string_view image, std::string_view lang) {
    std::optional<TextResult> result;
    provider.ocr(image, lang, [&](TextResult r) { result = std::move(r); });
    EXPECT_TRUE(result);
    // A completion that never ran gives a parse error next to the failed expectation, rather than
    // reading an empty optional.
    return result.value_or(AiError::parse());
  }

  OfflinePaths paths{"/tmp/tolv-offline", "/tmp/tolv-cache"};
  std::shared_ptr<FakeInferenceBackend> backend = std::make_shared<FakeInferenceBackend>();
};

TEST_F(LocalAiProviderTest, RunsTheLanguagesModelFromTheCacheAndReadsItsText) {
  backend->answer = blockList("ᠮᠣᠩᠭᠣᠯ");
  LocalAiProvider provider(backend, paths);
  EXPECT_EQ(*recognise(provider, "\xff\xd8jpeg", "mvf"), "ᠮᠣᠩᠭᠣᠯ");
  ASSERT_EQ(backend->calls.size(), 1u);
  EXPECT_EQ(backend->calls[0].image, "\xff\xd8jpeg");
  EXPECT_EQ(backend->calls[0].sdkLang, "mon_i");
  // The directory lies under the second of the two offline paths and ends in the model's name, not
  // in the input language.
  EXPECT_EQ(backend->calls[0].resDir, std::filesystem::path("/tmp/tolv-cache/plain/ocr/mon_i"));
}

TEST_F(LocalAiProviderTest, FailsForWhatItCannotServe) {
  struct Case {
    const char* name;
    std::string image;
    std::string lang;
    Result<std::string, AiError> answer;
    AiError expected;
    std::size_t backendCalls;
  };
  // The last column shows where a request stops: the first two rows fail before the backend is
  // reached, the others after it has answered.
  const Case cases[] = {
      {"empty image", "", "mvf", blockList("x"), AiError::noContent(), 0},
      {"no on-device model", "img", "ug", blockList("x"), LocalAiProvider::unsupported(), 0},
      {"engine failure passes unchanged", "img", "bo", AiError{"引擎错误", 0, "E1"},
       AiError{"引擎错误", 0, "E1"}, 1},
      {"no text in the result", "img", "mn_cyrl", std::string(R"({"content":[]})"), AiError::emptyResult(),
       1},
      {"blank text only", "img", "mn_cyrl", blockList("  "), AiError::emptyResult(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The backend is shared by the cases, so calls left from an earlier one would spoil the count.
    backend->calls.clear();
    backend->answer = c.answer;
    LocalAiProvider provider(backend, paths);
    EXPECT_EQ(recognise(provider, c.image, c.lang).error(), c.expected);
    EXPECT_EQ(backend->calls.size(), c.backendCalls);
  }
}

TEST_F(LocalAiProviderTest, AsksTheProvisionerForTheModelFirst) {
  backend->answer = blockList("བོད");
  auto provisioner = std::make_shared<FakeProvisioner>();
  LocalAiProvider provider(backend, paths, provisioner);

  provisioner->ready = false;
  EXPECT_EQ(recognise(provider, "img", "bo").error(), LocalAiProvider::notProvisioned());
  // A refusal from the provisioner ends the request before any inference.
  EXPECT_TRUE(backend->calls.empty());

  provisioner->ready = true;
  EXPECT_EQ(*recognise(provider, "img", "bo"), "བོད");
  // The provisioner is asked on both requests, so the earlier answer is not remembered, while the
  // backend sees only the second one.
  EXPECT_EQ(provisioner->asked, (std::vector<std::vector<std::string>>{{"tib"}, {"tib"}}));
  EXPECT_EQ(backend->calls.size(), 1u);
}

}  // namespace
}  // namespace tolv::core
