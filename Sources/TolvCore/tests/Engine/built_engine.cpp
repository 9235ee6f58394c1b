/*
 * Gives tests an owner over an engine opened from a lexicon on disk. The constructor opens the
 * engine, attaches a user model and creates the owner from it. Learning queues an import and then
 * drains the queue, so the words are published by the time it returns. Destruction closes, drains
 * and frees in that order, and errors show up as test failures carrying the library's last
 * message.
 */
#include "TolvCore/tests/Engine/built_engine.h"

#include <gtest/gtest.h>

namespace tolv::core::testing {
namespace {

// A null message becomes "(none)", because building a std::string from a null pointer is
// undefined.
std::string lastError() {
  const char* message = ime_last_error();
  return message != nullptr ? message : "(none)";
}

}  // namespace

std::filesystem::path builtLexicon(std::string_view code) {
  return std::filesystem::path(TOLV_TEST_LANGDATA) / code / (std::string(code) + ".imlx");
}

// When the engine cannot be opened, the constructor records a failure and leaves `owner_` null,
// which turns the destructor into a no-op.
BuiltOwner::BuiltOwner(std::string_view code, const std::filesystem::path& userFolder) {
  std::filesystem::create_directories(userFolder);
  ImeEngine* engine = ime_engine_new_ex(builtLexicon(code).c_str(), 0);
  if (engine == nullptr) {
    ADD_FAILURE() << "cannot open " << builtLexicon(code) << ": " << lastError();
    return;
  }
  const std::string model = (userFolder / (std::string(code) + "_user.json")).string();
  EXPECT_EQ(ime_user_attach(engine, std::string(code).c_str(), model.c_str(), nullptr, 0), 0) << lastError();
  const std::string installation = (userFolder / "installation-id").string();
  // EXPECT, not ASSERT, so that the free below is reached even when creating the owner fails.
  EXPECT_EQ(ime_owner_new(&engine, installation.c_str(), &owner_), 0) << lastError();
  ime_engine_free(engine);
}

BuiltOwner::~BuiltOwner() {
  if (owner_ == nullptr) return;
  std::uint64_t sequence = 0;
  EXPECT_EQ(ime_owner_close(owner_, &sequence), 0) << lastError();
  drain();
  EXPECT_EQ(ime_owner_free(&owner_), 0) << lastError();
}

ImeOwnerQuery* BuiltOwner::query() const {
  ImeOwnerQuery* query = nullptr;
  EXPECT_EQ(ime_owner_query(owner_, &query), 0) << lastError();
  return query;
}

std::uint64_t BuiltOwner::viewRevision() const {
  std::uint64_t revision = 0;
  EXPECT_EQ(ime_owner_view_revision(owner_, &revision), 0) << lastError();
  return revision;
}

void BuiltOwner::learn(const std::vector<std::string>& words) {
  std::vector<const char*> texts;
  for (const std::string& word : words) texts.push_back(word.c_str());
  std::uint64_t sequence = 0;
  // The pointers borrow from `words`, which outlives the call. A failed ASSERT leaves this helper
  // but not the calling test.
  ASSERT_EQ(ime_owner_import_single_words(owner_, texts.data(), texts.size(), &sequence), 0) << lastError();
  drain();
}

void BuiltOwner::drain() {
  for (;;) {
    DetachedOwnerWork* work = nullptr;
    // 0 hands out work, 1 ends the loop, and other codes are failures.
    const std::int32_t begun = ime_owner_begin_next(owner_, &work);
    if (begun == 1) return;
    ASSERT_EQ(begun, 0) << lastError();
    PreparedOwnerWork* prepared = nullptr;
    // Each stage takes the address of the handle before it and yields the next one, so the calls
    // cannot be reordered.
    ASSERT_EQ(ime_owner_prepare(&work, 10000, 100000, &prepared, 0.999), 0) << lastError();
    ImeOwnerFinalization* finalization = nullptr;
    ASSERT_EQ(ime_owner_publish(owner_, &prepared, &finalization), 0) << lastError();
    ImeOwnerFinished* finished = nullptr;
    ASSERT_EQ(ime_owner_finish(&finalization, &finished), 0) << lastError();
    ImeOwnerResult* result = nullptr;
    ASSERT_EQ(ime_owner_finish_next(owner_, &finished, &result), 0) << lastError();
    ImeOwnerResultSummary summary{};
    EXPECT_EQ(ime_owner_result_read(result, &summary), 0);
    // A command can fail although the calls around it returned 0, so its own error code is checked
    // too.
    EXPECT_EQ(summary.error_code, 0) << ime_owner_result_error(result);
    ime_owner_result_free(&result);
  }
}

}  // namespace tolv::core::testing
