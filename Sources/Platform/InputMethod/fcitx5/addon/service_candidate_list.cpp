#include "Platform/InputMethod/fcitx5/addon/service_candidate_list.h"

#include <string>
#include <utility>
#include <vector>

#include <fcitx/text.h>

namespace tolv::fcitx5addon {
namespace {

// A row of the list: a click chooses it.
class ServiceCandidateWord final : public fcitx::CandidateWord {
 public:
  ServiceCandidateWord(std::string text, int row, ServiceCandidateList::Act act)
      : fcitx::CandidateWord(fcitx::Text(std::move(text))), row_(row), act_(std::move(act)) {}

  void select(fcitx::InputContext*) const override { act_(platform::fcitx5::CandidateAction::choose, row_); }

 private:
  int row_;  // of its page
  ServiceCandidateList::Act act_;
};

}  // namespace

// The page is checked (readUpdate): fcitx5 throws on an index outside it.
ServiceCandidateList::ServiceCandidateList(const CandidatePage& page, Act act)
    : act_(std::move(act)), moreRows_(page.moreRows) {
  setPageSize(page.pageSize);
  for (std::size_t index = 0; index < page.rows.size(); ++index)
    append<ServiceCandidateWord>(page.rows[index], static_cast<int>(index) % page.pageSize, act_);
  // Labels as fcitx5 writes its own ("1. "), one for every row of a page:
  // fcitx5 keeps ten unless given more, and throws when its panel asks for
  // the label of a row past them.
  std::vector<std::string> labels;
  for (const auto& label : page.labels) labels.push_back(label.empty() ? label : label + ". ");
  labels.resize(static_cast<std::size_t>(page.pageSize));
  setLabels(labels);
  setLayoutHint(page.vertical ? fcitx::CandidateLayoutHint::Vertical
                              : fcitx::CandidateLayoutHint::Horizontal);
  setPage(page.page());
  setGlobalCursorIndex(page.cursorVisible ? page.cursor : -1);
}

}  // namespace tolv::fcitx5addon
