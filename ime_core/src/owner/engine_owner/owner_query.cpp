#include "owner/engine_owner/owner_query.h"

#include <mutex>
#include <utility>

#include "owner/engine_owner/engine_owner.h"

namespace ime::engine_owner {

Result<choice_event::PageAnalysis> OwnerQuery::analyze(const choice_receipt::ChoiceQuery& request,
                                                       const ImeQueryToken* token, bool full_spelling) {
  if (!full_spelling && zh_session_) {
    std::unique_lock lock(zh_session_->mutex, std::try_to_lock);
    if (lock.owns_lock()) {
      if (!zh_session_->engine || zh_session_->stamp != stamp_ || zh_session_->view_revision != view_revision_) {
        zh_session_->session.clear();
        zh_session_->engine = engine_;
        zh_session_->stamp = stamp_;
        zh_session_->view_revision = view_revision_;
      }
      return zh_session_->engine->zh_analyze_realtime_in(zh_session_->session, request, token);
    }
  }
  return engine_.zh_analyze_realtime_observed(request, token, nullptr, full_spelling);
}

Result<OwnerPage, OwnerError> OwnerQuery::analyze_spelling(const choice_receipt::ChoiceQuery& request,
                                                           const ImeQueryToken* token,
                                                           bool full_spelling) && {
  auto analysis = analyze(request, token, full_spelling);
  if (!analysis) return OwnerError::query(analysis.error().message);
  auto page = choice_event::NativePageRef::capture(stamp_, request, *analysis);
  if (!page) return OwnerError::event(page.error());
  return OwnerPage(std::move(analysis).value(), std::move(owner_), std::move(page).value(), view_revision_);
}

Result<EngineOwner, OwnerError> OwnerQuery::successor(
    bool read_only, const std::optional<std::filesystem::path>& installation) const {
  auto made = read_only ? EngineOwner::create_read_only(engine_) : EngineOwner::create(engine_, installation);
  if (!made) return made.take_error();
  made->set_incognito_view(incognito_);
  return made;
}

Result<choice_event::PublishedRow, OwnerError> OwnerPage::row(std::size_t index) const {
  auto row = page_.published_row(index);
  if (!row) return OwnerError::event(row.error());
  return std::move(row).value();
}

Result<choice_event::NativeSyllableRef, OwnerError> OwnerPage::syllable(std::size_t index) const {
  auto syllable = page_.syllable(index);
  if (!syllable) return OwnerError::event(choice_event::ChoiceEventError::kInvalidSyllable);
  return std::move(syllable).value();
}

}  // namespace ime::engine_owner
