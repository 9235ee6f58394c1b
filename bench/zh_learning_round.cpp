/*
 * Drives an input-method engine's learning round for Chinese: it opens an owner over a lexicon and
 * a folder, reads candidate pages, and picks a candidate as a user would. Both page and pick build
 * their page through analyse, and pick then sends the choice through trace, publication and action
 * to the owner. Accepted choices become queued work, which drain carries through to a result
 * before pick returns. Failures in pick and drain come back as text, with an empty optional for
 * success, while the constructor throws.
 */
#include "zh_learning_round.h"

#include <stdexcept>

namespace tolv::bench {
namespace {

std::string last_error() {
  const char* message = ime_last_error();
  return message != nullptr ? message : "(no message)";
}

// The page's row texts, at most `count`.
std::vector<std::string> texts_of(const ImeOwnerPage* page, std::uint32_t count) {
  // A null or unreadable page gives an empty list. Order is kept from row 0, so an index into this
  // list is also a row index on the page; pick relies on that.
  std::vector<std::string> out;
  ImeOwnerPageView view{};
  if (page == nullptr || ime_owner_page_read(page, &view) != 0) return out;
  for (std::uint64_t i = 0; i < view.candidate_count && out.size() < count; ++i)
    out.emplace_back(view.rows[i].text);
  return out;
}

}  // namespace

LearningOwner::LearningOwner(const std::filesystem::path& lexicon, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  ImeEngine* engine = ime_engine_new_ex(lexicon.c_str(), 0);
  if (engine == nullptr) throw std::runtime_error(lexicon.string() + ": " + last_error());
  const std::string model = (folder / "zh_user.json").string();
  const std::string installation = (folder / "installation-id").string();
  // The short circuit matters: the owner is created only once the user model is attached to the
  // engine, and a failure of either call ends in the same cleanup.
  if (ime_user_attach(engine, "zh", model.c_str(), nullptr, 0) != 0 ||
      ime_owner_new(&engine, installation.c_str(), &owner_) != 0) {
    // Copied into a string before the engine is freed, so the message no longer depends on the
    // library's own buffer.
    const std::string message = last_error();
    ime_engine_free(engine);
    throw std::runtime_error("learning owner: " + message);
  }
  ime_engine_free(engine);
}

LearningOwner::~LearningOwner() {
  std::uint64_t sequence = 0;
  // Work is drained only after the owner has closed successfully, and before it is freed. A
  // destructor has no way to return drain's failure, so it is dropped.
  if (ime_owner_close(owner_, &sequence) == 0) (void)drain();
  ime_owner_free(&owner_);
}

// Returns null if no query can be had. Otherwise the query is freed here on success and failure
// alike, while the page belongs to the caller, who must free it.
ImeOwnerPage* LearningOwner::analyse(const std::string& keys, std::uint32_t count, const std::string& context) {
  ImeOwnerQuery* query = nullptr;
  if (ime_owner_query(owner_, &query) != 0) return nullptr;
  ImeOwnerPage* page = nullptr;
  const std::int32_t status =
      ime_owner_query_zh_analyze(&query, keys.c_str(), 0, 0, 0, context.c_str(), count, 0, nullptr, &page);
  ime_owner_query_free(&query);
  if (status != 0) ime_owner_page_free(&page);
  return page;
}

std::vector<std::string> LearningOwner::page(const std::string& keys, std::uint32_t count,
                                            const std::string& context) {
  ImeOwnerPage* page = analyse(keys, count, context);
  std::vector<std::string> out = texts_of(page, count);
  ime_owner_page_free(&page);
  return out;
}

// Returns an empty optional on success, else the reason. Once the page exists, every failure falls
// through to the shared frees below, where handles of steps not reached are still null.
std::optional<std::string> LearningOwner::pick(const std::string& keys, const std::string& text,
                                               std::uint32_t count) {
  ImeOwnerPage* page = analyse(keys, count, "");
  if (page == nullptr) return "no page: " + last_error();
  const std::vector<std::string> shown = texts_of(page, count);
  std::optional<std::string> failure;
  // Stops at the first match, so of two rows with equal text the upper one is picked. With no
  // match, row ends equal to shown.size(), which is tested before row is used as an index.
  std::uint64_t row = 0;
  while (row < shown.size() && shown[row] != text) ++row;
  ImeOwnerTrace* trace = nullptr;
  ImeOwnerPublication* publication = nullptr;
  ImeOwnerAction* action = nullptr;
  ImeOwnerProspective* prospective = nullptr;
  std::vector<ImeOwnerUiRow> rows(shown.size());
  // Each published row points at the page row of the same index, so the row found in shown can be
  // passed unchanged to the action call.
  for (std::uint32_t i = 0; i < rows.size(); ++i) rows[i].page_index = i;
  std::uint64_t sequence = 0;
  if (row == shown.size()) {
    failure = text + " is not on the page";
  } else if (ime_owner_trace_new(owner_, 1, 1, keys.c_str(), 0, 0, 0, "", 8, nullptr, 0, &trace) != 0 ||
             ime_owner_trace_publish(owner_, trace, page, rows.data(), rows.size(), &publication) != 0 ||
             ime_owner_publication_action(publication, row, &action) != 0) {
    failure = "trace: " + last_error();
  } else {
    const ImeOwnerTerminalRequest request{0, 0, action, text.c_str()};
    // The host's text is the pick alone, in UTF-16 units.
    std::uint64_t units = 0;
    // Continuation bytes (10xxxxxx) add nothing, a lead byte of 0xF0 or above adds 2 for a
    // surrogate pair, and other bytes add 1. Two three-byte Chinese characters are 6 bytes but 2
    // units; one four-byte character is also 2 units.
    for (const unsigned char byte : text) units += (byte & 0xC0) != 0x80 ? (byte >= 0xF0 ? 2 : 1) : 0;
    const ImeOwnerHostInsertion insertion{text.c_str(), text.c_str(), 0, units};
    if (ime_owner_trace_prospective(trace, &request, &insertion, &prospective) != 0 ||
        ime_owner_accept_choice(owner_, trace, &prospective, 1, &sequence) != 0)
      failure = "accept: " + last_error();
  }
  ime_owner_prospective_free(&prospective);
  ime_owner_action_free(&action);
  ime_owner_publication_free(&publication);
  ime_owner_trace_free(&trace);
  ime_owner_page_free(&page);
  if (failure) return failure;
  // Accepting only queues the learning, so it is run to its end here and its failure becomes the
  // pick's result.
  return drain();
}

// Loops until begin_next returns 1, meaning nothing is left; 0 means an item was begun, and other
// values are errors. The first failure ends the loop, so later items are not begun in this call.
std::optional<std::string> LearningOwner::drain() {
  for (;;) {
    DetachedOwnerWork* work = nullptr;
    const std::int32_t begun = ime_owner_begin_next(owner_, &work);
    if (begun == 1) return std::nullopt;
    if (begun != 0) return "owner work: " + last_error();
    PreparedOwnerWork* prepared = nullptr;
    ImeOwnerFinalization* finalization = nullptr;
    ImeOwnerFinished* finished = nullptr;
    ImeOwnerResult* result = nullptr;
    // The application's budgets: 10 s, 100,000 projection steps, decay 0.999.
    if (ime_owner_prepare(&work, 10000, 100000, &prepared, 0.999) != 0 ||
        ime_owner_publish(owner_, &prepared, &finalization) != 0 ||
        ime_owner_finish(&finalization, &finished) != 0 ||
        ime_owner_finish_next(owner_, &finished, &result) != 0)
      return "owner work: " + last_error();
    ImeOwnerResultSummary summary{};
    std::optional<std::string> failure;
    // An item can pass through all four steps and still carry a refusal, so the summary's error
    // code is checked as well as the read status.
    if (ime_owner_result_read(result, &summary) != 0 || summary.error_code != 0) {
      const char* error = ime_owner_result_error(result);
      // The error text is copied before the result it was read from is freed.
      failure = std::string("learning: ") + (error != nullptr ? error : "refused");
    }
    ime_owner_result_free(&result);
    if (failure) return failure;
  }
}

}  // namespace tolv::bench
