/*
 * Splits a page's text into requests of limited length and translates them one after another,
 * joining the answers with line breaks. FakeService holds each request's completion, so a test
 * decides when and how a part is answered and can check that the next one is not sent earlier. The
 * chain ends with the last answer, with the first failure, or silently once the owner object has
 * gone. The outcome also carries the source that answered.
 */
#include "TolvType/Panels/pdf_translation_parts.h"

#include <optional>

#include <gtest/gtest.h>

#include "TolvCore/Base/graphemes.h"

namespace tolv::app {
namespace {

using core::AiSource;
using TextResult = core::Result<std::string, core::AiError>;

// A translation service the test answers request by request.
struct FakeService {
  struct Request {
    std::string text;
    std::string from;
    std::string to;
    PdfTranslationParts::Completion completion;
  };

  // The returned function captures this, so the FakeService must outlive whatever translate keeps
  // of it.
  PdfTranslationParts::TranslateService function() {
    return [this](std::string text, std::string from, std::string to,
                  PdfTranslationParts::Completion completion) {
      requests.push_back({std::move(text), std::move(from), std::move(to), std::move(completion)});
    };
  }

  std::vector<Request> requests;
};

struct Outcome {
  TextResult result;
  AiSource source;
};

// count is a number of characters, not bytes: the Chinese character used below takes three bytes
// in UTF-8.
std::string repeated(std::string_view character, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += character;
  return text;
}

TEST(PdfTranslationParts, ALongLineIsSentAsRequestsOfFiveThousandCharacters) {
  // 12,000 characters without a line break have to be cut inside the line, giving 5,000 + 5,000 +
  // 2,000. The limit applies to graphemes; counted in bytes, the same text would be 36,000 long.
  const std::string page = repeated("字", 12'000);
  const auto parts = PdfTranslationParts::requests(page);
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(core::graphemes(parts[0]).size(), 5'000u);
  EXPECT_EQ(core::graphemes(parts[1]).size(), 5'000u);
  EXPECT_EQ(core::graphemes(parts[2]).size(), 2'000u);

  FakeService service;
  // The owner's value is irrelevant; its lifetime tells translate whether anyone still waits for
  // the result.
  auto owner = std::make_shared<int>(0);
  std::optional<Outcome> outcome;
  PdfTranslationParts::translate(parts, "zh", "mvf", AiSource::cloud, service.function(), owner,
                                 [&](TextResult result, AiSource source) {
                                   outcome = Outcome{result, source};
                                 });
  // Strictly one after another.
  const AiSource sources[] = {AiSource::cloud, AiSource::cloud, AiSource::local};
  // In round i exactly i + 1 requests exist, so a part is sent from within the completion of the
  // one before it. The outcome stays empty until the third answer.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(service.requests.size(), i + 1);
    EXPECT_EQ(service.requests[i].text, parts[i]);
    EXPECT_EQ(service.requests[i].from, "zh");
    EXPECT_EQ(service.requests[i].to, "mvf");
    EXPECT_FALSE(outcome);
    service.requests[i].completion(std::string("T") + std::to_string(i), sources[i]);
  }
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome->result, "T0\nT1\nT2");
  // The first two answers came from the cloud and the last from the local source; the page as a
  // whole reports local.
  EXPECT_EQ(outcome->source, AiSource::local);
}

TEST(PdfTranslationParts, LinesArePackedWholeUpToTheLimit) {
  const std::string first = repeated("a", 3'000);
  // 3,000 + 1 for the line break + 1,999 makes exactly 5,000, so both lines still fit in one
  // request. The third line would exceed it and starts a new one, and the break between the two
  // requests is dropped.
  const std::string second = repeated("b", 1'999);
  const std::string third = repeated("c", 10);
  EXPECT_EQ(PdfTranslationParts::requests(first + "\n" + second + "\n" + third),
            (std::vector<std::string>{first + "\n" + second, third}));
}

TEST(PdfTranslationParts, TheFirstFailureEndsThePage) {
  FakeService service;
  auto owner = std::make_shared<int>(0);
  std::optional<Outcome> outcome;
  PdfTranslationParts::translate({"one", "two", "three"}, "zh", "en", AiSource::cloud, service.function(),
                                 owner, [&](TextResult result, AiSource source) {
                                   outcome = Outcome{result, source};
                                 });
  service.requests[0].completion(std::string("1"), AiSource::cloud);
  const core::AiError failure{"翻译失败", 500, std::nullopt};
  service.requests[1].completion(failure, AiSource::cloud);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->result.error(), failure);
  // The third part is not sent after the second fails, and the first part's translation is not
  // delivered as a partial result.
  EXPECT_EQ(service.requests.size(), 2u);
}

TEST(PdfTranslationParts, NothingMoreIsSentOnceTheOwnerIsGone) {
  FakeService service;
  auto owner = std::make_shared<int>(0);
  bool completed = false;
  PdfTranslationParts::translate({"one", "two"}, "zh", "en", AiSource::cloud, service.function(), owner,
                                 [&](TextResult, AiSource) { completed = true; });
  // This drops the last strong reference, which works as a signal because translate does not keep
  // the owner alive itself.
  owner.reset();
  service.requests[0].completion(std::string("1"), AiSource::cloud);
  EXPECT_EQ(service.requests.size(), 1u);
  EXPECT_FALSE(completed);

  std::optional<Outcome> outcome;
  // With no parts there is nothing to wait for: the completion runs before translate returns, with
  // an empty text and the source passed in. The owner is already null here and that does not
  // prevent it.
  PdfTranslationParts::translate({}, "zh", "en", AiSource::local, service.function(), owner,
                                 [&](TextResult result, AiSource source) {
                                   outcome = Outcome{result, source};
                                 });
  ASSERT_TRUE(outcome);
  EXPECT_EQ(*outcome->result, "");
  EXPECT_EQ(outcome->source, AiSource::local);
}

}  // namespace
}  // namespace tolv::app
