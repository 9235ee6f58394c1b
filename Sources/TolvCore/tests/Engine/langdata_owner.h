#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/native_choice_page.h"
#include "TolvCore/Engine/native_engine_owner.h"

namespace tolv::core {

// How test failures print an owner failure.
void PrintTo(const NativeEngineOwner::Failure& failure, std::ostream* out);

}  // namespace tolv::core

namespace tolv::core::testing {

// An owner of a built language's engine. With a model folder, the engine
// gets a user-model file and the owner an installation identity there, so
// that its writes are durable; without, its model lives in memory. Going out
// of scope closes the owner and waits for the close, which is what frees the
// engine owner.
class LangdataOwner {
 public:
  explicit LangdataOwner(std::string_view code, const std::filesystem::path& modelFolder = {});
  LangdataOwner(const LangdataOwner&) = delete;
  LangdataOwner& operator=(const LangdataOwner&) = delete;
  ~LangdataOwner();

  const std::shared_ptr<NativeEngineOwner>& operator->() const { return owner_; }
  const std::shared_ptr<NativeEngineOwner>& get() const { return owner_; }

 private:
  std::shared_ptr<NativeEngineOwner> owner_;
};

// Closes the owner and waits until the close has been carried out.
void closeAndWait(NativeEngineOwner& owner);

// A command with the sequence number the engine gave it.
NativeEngineOwner::Submit snapshotCommand();
NativeEngineOwner::Submit cacheGammaCommand(double gamma);
NativeEngineOwner::Submit overlayCommand(std::string id, std::string text);

// A snapshot ticket whose submit function first slips `strays` further
// snapshots into the engine's queue without telling the owner. Every pass of
// the writer then carries out one stray, finds that its result is not the
// head ticket's and pauses: the writer stays paused for exactly `strays`
// passes (each submission, kick or wait makes one) and then goes on.
std::shared_ptr<NativeEngineOwner::Ticket> ticketBehindStrays(NativeEngineOwner& owner, int strays);

// Waits on `ticket` until the writer has got past every stray.
NativeEngineOwner::Result waitPastStrays(NativeEngineOwner& owner,
                                         const std::shared_ptr<NativeEngineOwner::Ticket>& ticket);

// A Chinese analysis of `keys` on the owner's current view.
NativeChoicePage analyze(NativeEngineOwner& owner, const std::string& keys);
// The rows of a page as candidates that point at their page row.
std::vector<Candidate> pageCandidates(const NativeChoicePage& page);

}  // namespace tolv::core::testing
