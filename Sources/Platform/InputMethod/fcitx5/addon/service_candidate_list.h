#pragma once

#include <functional>

#include <fcitx/candidatelist.h>

#include "Platform/InputMethod/fcitx5/addon/client_update.h"
#include "Platform/InputMethod/fcitx5/fcitx5_protocol.h"

namespace tolv::fcitx5addon {

// The service's candidate list in fcitx5's panel: all its rows, the page
// that holds the cursor shown. What the user does there (page arrows, the
// panel's cursor keys, a click on a row) goes to `act` with the row of the
// shown page; the service then sends the list anew, so the list itself never
// turns a page.
class ServiceCandidateList final : public fcitx::CommonCandidateList {
 public:
  using Act = std::function<void(platform::fcitx5::CandidateAction action, int row)>;

  ServiceCandidateList(const CandidatePage& page, Act act);

  bool hasNext() const override { return moreRows_ || fcitx::CommonCandidateList::hasNext(); }
  void prev() override { act_(platform::fcitx5::CandidateAction::pagePrevious, 0); }
  void next() override { act_(platform::fcitx5::CandidateAction::pageNext, 0); }
  void prevCandidate() override { act_(platform::fcitx5::CandidateAction::cursorPrevious, 0); }
  void nextCandidate() override { act_(platform::fcitx5::CandidateAction::cursorNext, 0); }

 private:
  Act act_;
  bool moreRows_;
};

}  // namespace tolv::fcitx5addon
