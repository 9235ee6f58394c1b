/*
 * Builds the engine owners that the owner and trace tests run against, and wraps the calls they
 * repeat. An owner starts as a plain engine made from a built lexicon, optionally gets a user
 * model, and is then handed to `NativeEngineOwner`, which takes commands as submit functions and
 * gives back tickets to wait on. The command makers return such submit functions, the stray
 * helpers put the writer out of step on purpose, and the analysis helpers turn a query into a page
 * and its candidates. Setup problems are thrown as `std::runtime_error`, so a test stops at the
 * helper that failed.
 */
#include "TolvCore/tests/Engine/langdata_owner.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "TolvCore/Engine/engine_json.h"
#include "TolvCore/Engine/owner_page_functions.h"
#include "TolvCore/tests/Engine/built_engine.h"

namespace tolv::core {

void PrintTo(const NativeEngineOwner::Failure& failure, std::ostream* out) {
  *out << failure.code << " \"" << failure.detail << '"';
}

}  // namespace tolv::core

namespace tolv::core::testing {
namespace {

constexpr std::uint32_t kFullLayout = 0;
constexpr std::uint32_t kRowsAsked = 9;
// Enough passes to get past any stray count a test uses.
constexpr int kPassLimit = 64;

}  // namespace

LangdataOwner::LangdataOwner(std::string_view code, const std::filesystem::path& modelFolder) {
  ImeEngine* engine = ime_engine_new(builtLexicon(code).c_str());
  if (engine == nullptr)
    throw std::runtime_error(std::string("cannot open the built language: ") + ime_last_error());
  // Stays empty without a model folder; the owner is then created with no installation identity.
  std::string installation;
  // The model has to be attached while the engine is still a plain pointer held here, because
  // `create` takes the engine over.
  if (!modelFolder.empty()) {
    std::filesystem::create_directories(modelFolder);
    const std::string model = (modelFolder / (std::string(code) + "_user.json")).string();
    if (ime_user_attach(engine, std::string(code).c_str(), model.c_str(), nullptr, 0) != 0)
      throw std::runtime_error(std::string("cannot attach a user model: ") + ime_last_error());
    installation = (modelFolder / "installation-id").string();
  }
  auto created = NativeEngineOwner::create(&engine, installation);
  if (!created) {
    // A refused `create` leaves `engine` with the caller, so it is freed here before throwing.
    ime_engine_free(engine);
    throw std::runtime_error("cannot own the engine: " + created.error().detail);
  }
  owner_ = std::move(created).value();
}

LangdataOwner::~LangdataOwner() { closeAndWait(*owner_); }

void closeAndWait(NativeEngineOwner& owner) {
  owner.requestClose();
  // There may be no close ticket to wait on, in which case there is nothing to check. Waiting on a
  // close already carried out returns its stored result, so a test may close by hand before the
  // destructor does.
  if (const std::shared_ptr<NativeEngineOwner::Ticket> ticket = owner.closeTicket()) {
    auto closed = owner.wait(ticket);
    EXPECT_TRUE(closed) << closed.error().detail;
  }
}

NativeEngineOwner::Submit snapshotCommand() {
  return [](ImeEngineOwner* owner, std::uint64_t* sequence) { return ime_owner_snapshot(owner, sequence); };
}

NativeEngineOwner::Submit cacheGammaCommand(double gamma) {
  return [gamma](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_set_cache_gamma(owner, gamma, sequence);
  };
}

NativeEngineOwner::Submit overlayCommand(std::string id, std::string text) {
  // The strings are moved into the lambda so that the command owns them; the pointers from
  // `c_str()` are taken only when it is run.
  return [id = std::move(id), text = std::move(text)](ImeEngineOwner* owner, std::uint64_t* sequence) {
    return ime_owner_load_overlay(owner, id.c_str(), text.c_str(), sequence);
  };
}

// With `strays` = 2, three snapshots enter the engine's queue, but only the third one's sequence
// number reaches the owner. The owner therefore expects result three while the engine still has
// one and two to deliver.
std::shared_ptr<NativeEngineOwner::Ticket> ticketBehindStrays(NativeEngineOwner& owner, int strays) {
  auto ticket = owner.enqueue(false, false, [strays](ImeEngineOwner* engineOwner, std::uint64_t* sequence) {
    for (int stray = 0; stray < strays; ++stray) {
      std::uint64_t unseen = 0;
      // A stray that the engine refuses fails the whole submission, so no ticket is left with
      // fewer strays ahead of it than asked for.
      if (const std::int32_t status = ime_owner_snapshot(engineOwner, &unseen); status != 0) return status;
    }
    return ime_owner_snapshot(engineOwner, sequence);
  });
  if (!ticket) throw std::runtime_error("cannot queue behind strays: " + ticket.error().detail);
  return std::move(ticket).value();
}

NativeEngineOwner::Result waitPastStrays(NativeEngineOwner& owner,
                                         const std::shared_ptr<NativeEngineOwner::Ticket>& ticket) {
  for (int pass = 0; pass < kPassLimit; ++pass) {
    // Each failed wait counts as one more paused pass, whatever its error was. A ticket whose own
    // command failed therefore also ends in the throw after 64 tries.
    if (auto waited = owner.wait(ticket)) return std::move(waited).value();
  }
  throw std::runtime_error("the writer never got past its strays");
}

NativeChoicePage analyze(NativeEngineOwner& owner, const std::string& keys) {
  auto query = owner.query();
  if (!query) throw std::runtime_error("no query: " + query.error().detail);
  ImeOwnerPage* page = nullptr;
  if (ime_owner_query_zh_analyze(query->slot(), keys.c_str(), kFullLayout, 0, 0, "", kRowsAsked, 0, nullptr,
                                 &page) != 0)
    throw std::runtime_error(std::string("analysis failed: ") + ime_last_error());
  return NativeChoicePage(page, engineOwnerPageFunctions);
}

std::vector<Candidate> pageCandidates(const NativeChoicePage& page) {
  ImeOwnerPageView view{};
  if (ime_owner_page_read(page.pointer(), &view) != 0) throw std::runtime_error("unreadable page");
  auto rows = EngineJson::parseChineseCandidates(view.candidates);
  if (!rows) throw std::runtime_error("unreadable rows: " + rows.error().description());
  std::vector<Candidate> candidates = std::move(rows).value();
  // Row numbers are positions in the parsed list, so the list must keep the page's order up to
  // here. Each candidate holds the page itself, which keeps the page alive for as long as a
  // candidate refers to it.
  for (std::size_t index = 0; index < candidates.size(); ++index)
    candidates[index].nativeChoiceRow = NativeChoiceRow{page, static_cast<std::int64_t>(index)};
  return candidates;
}

}  // namespace tolv::core::testing
