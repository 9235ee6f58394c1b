/*
 * Checks how a BatchOcrPage travels to JSON and back, and the small rules for titles and ids. The
 * tests begin from one sample page, turn it into JSON with toJson, alter a single key or field,
 * and hand the result to fromJson. That call returns a result holding either a page or an error,
 * so a rejected document is seen through ok() instead of an exception. Since everything but the
 * altered part is valid, a refusal can be traced to that part.
 */
#include "TolvType/Ocr/batch_ocr_page.h"

#include <regex>

#include <gtest/gtest.h>

namespace tolv::app {
namespace {

using Json = nlohmann::json;
using State = BatchOcrPage::State;

// A full sample that reads back without error. It leaves the state, the included flag and the
// completion time at their defaults, so a test sets these itself when they matter. The index
// counts from zero: 2 is the third page, which is also what the text says.
BatchOcrPage pdfPage() {
  BatchOcrPage page;
  page.id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  page.source = "/home/me/batch_ocr/7c9e6679-7425-40de-944b-e07fc1f90ae7.pdf";
  page.filename = "report.pdf";
  page.fileSha256 = std::string(64, 'a');
  page.index = 2;
  page.isPDF = true;
  page.requestId = "16fd2706-8baf-433b-82eb-8c7fada847da";
  page.text = "第三页";
  return page;
}

TEST(BatchOcrPage, WritesEveryFieldAndReadsItBack) {
  BatchOcrPage page = pdfPage();
  page.state = State::failed("无法识别");
  page.completedAt = 1'700'000'000;
  const Json json = page.toJson();
  // Comparing the dumped string works because nlohmann::json keeps object keys sorted by default,
  // so the output order does not depend on the order in which toJson fills them. A renamed key or
  // a changed nesting of the state breaks this comparison even if the round trip below still
  // succeeds.
  EXPECT_EQ(json.dump(),
            R"({"completedAt":1700000000,"fileSha256":")" + std::string(64, 'a') +
                R"(","filename":"report.pdf","id":"0f8fad5b-d9cb-469f-a165-70867728950e","included":true,)"
                R"("index":2,"isPDF":true,"requestId":"16fd2706-8baf-433b-82eb-8c7fada847da",)"
                R"("source":"file:///home/me/batch_ocr/7c9e6679-7425-40de-944b-e07fc1f90ae7.pdf",)"
                R"("state":{"failed":{"_0":"无法识别"}},"text":"第三页"})");
  EXPECT_EQ(BatchOcrPage::fromJson(json).value(), page);

  // Without a completion time the key is left out and reads back as none.
  page.completedAt.reset();
  page.state = State::succeeded();
  EXPECT_FALSE(page.toJson().contains("completedAt"));
  EXPECT_EQ(BatchOcrPage::fromJson(page.toJson()).value(), page);
}

TEST(BatchOcrPage, SourcePathsTravelAsEncodedFileUrls) {
  BatchOcrPage page = pdfPage();
  page.source = "/home/me/扫描 件/a#b.pdf";
  const Json json = page.toJson();
  // Non-ASCII characters are escaped byte by byte in UTF-8, the space becomes %20 and the slashes
  // stay. The # has to become %23, because a bare one would begin a URL fragment and cut the path
  // off at "a".
  EXPECT_EQ(json["source"], "file:///home/me/%E6%89%AB%E6%8F%8F%20%E4%BB%B6/a%23b.pdf");
  EXPECT_EQ(BatchOcrPage::fromJson(json)->source, page.source);
}

TEST(BatchOcrPage, StatesReadOnlyAsObjectsOfOneKnownKey) {
  struct Case {
    const char* name;
    Json state;
    std::optional<State> expected;
  };
  // The key names the state and its value holds the payload: an empty object for the plain states,
  // and the message under "_0" for failed.
  const Case cases[] = {
      {"pending", {{"pending", Json::object()}}, State::pending()},
      {"recognizing", {{"recognizing", Json::object()}}, State::recognizing()},
      {"succeeded", {{"succeeded", Json::object()}}, State::succeeded()},
      {"failed", {{"failed", {{"_0", "x"}}}}, State::failed("x")},
      {"two keys", {{"pending", Json::object()}, {"failed", {{"_0", "x"}}}}, std::nullopt},
      {"no key", Json::object(), std::nullopt},
      {"unknown case", {{"paused", Json::object()}}, std::nullopt},
      {"failed without message", {{"failed", Json::object()}}, std::nullopt},
      {"message not a text", {{"failed", {{"_0", 3}}}}, std::nullopt},
      {"not an object", "pending", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json json = pdfPage().toJson();
    json["state"] = c.state;
    const auto read = BatchOcrPage::fromJson(json);
    // A mismatch ends the test here, so the page is never read from a failed result below.
    ASSERT_EQ(read.ok(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(read->state, *c.expected);
    }
  }
  Json twoKeys = pdfPage().toJson();
  twoKeys["state"] = {{"pending", Json::object()}, {"failed", {{"_0", "x"}}}};
  EXPECT_EQ(BatchOcrPage::fromJson(twoKeys).error(), "Invalid number of keys found, expected one.");
}

TEST(BatchOcrPage, EveryFieldButTheCompletionTimeIsRequiredWithItsType) {
  const Json complete = pdfPage().toJson();
  for (const char* key : {"id", "source", "filename", "fileSha256", "index", "isPDF", "requestId", "included",
                          "state", "text"}) {
    SCOPED_TRACE(key);
    Json missing = complete;
    missing.erase(key);
    EXPECT_FALSE(BatchOcrPage::fromJson(missing).ok());
  }
  struct Case {
    const char* key;
    Json value;
  };
  // Values are not converted: a numeric string or 2.5 is no index, and 1 or "true" is no boolean.
  // The last three sources are strings, yet still refused, since the value must be a file URL with
  // a path.
  const Case mistyped[] = {{"id", 5},
                           {"index", "2"},
                           {"index", 2.5},
                           {"isPDF", 1},
                           {"included", "true"},
                           {"completedAt", "2024"},
                           {"source", "x y:z"},
                           {"source", "https://example.com/a.pdf"},
                           {"source", "file:"}};
  for (const auto& c : mistyped) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    Json json = complete;
    json[c.key] = c.value;
    EXPECT_FALSE(BatchOcrPage::fromJson(json).ok());
  }
  // An explicit null counts as no completion time, unlike the string "2024" above, which is an
  // error.
  Json nullTime = complete;
  nullTime["completedAt"] = nullptr;
  EXPECT_EQ(BatchOcrPage::fromJson(nullTime)->completedAt, std::nullopt);
}

TEST(BatchOcrPage, TitlesNamePdfPagesFromOne) {
  BatchOcrPage page = pdfPage();
  // PDF pages show index + 1 after a middle dot, so index 2 gives 3; other pictures show the bare
  // file name.
  EXPECT_EQ(page.title(), "report.pdf \u00B7 3");
  page.isPDF = false;
  page.index = 0;
  page.filename = "photo.JPG";
  EXPECT_EQ(page.title(), "photo.JPG");
}

TEST(BatchOcrPage, NewIdsAreFreshLowerCaseUuids) {
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  const auto first = BatchOcrPage::newId();
  // regex_match must cover the whole string, so upper-case digits, braces or trailing characters
  // fail too.
  EXPECT_TRUE(std::regex_match(first, uuid)) << first;
  EXPECT_NE(first, BatchOcrPage::newId());
}

}  // namespace
}  // namespace tolv::app
