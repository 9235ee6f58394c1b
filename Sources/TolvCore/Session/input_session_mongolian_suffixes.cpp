#include <algorithm>
#include <utility>

#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

using Kind = KeyStroke::Kind;

bool isAsciiLetter(std::string_view text) {
  return text.size() == 1 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

// A digit key that may name a suffix group or a shown form.
std::optional<int> groupDigit(const KeyStroke& stroke) {
  if (stroke.kind != Kind::character || stroke.shift || stroke.isKeypad || !stroke.digit) return std::nullopt;
  if (*stroke.digit < 1 || *stroke.digit > 9) return std::nullopt;
  return stroke.digit;
}

}  // namespace

std::optional<bool> InputSession::handleMvfSuffixKey(const KeyStroke& stroke) {
  if (language_ != Language::mvf || !composing_.empty()) return std::nullopt;
  if (!pendingChineseSegments_.empty()) return std::nullopt;
  if (!lastCandidates_.empty() && lastCandidates_.front().origin.kind() == CandidateOrigin::Kind::mvfSuffix) {
    return suffixListKey(stroke, lastCandidates_.front().origin.suffixKey().value_or(0));
  }
  if (mvfPostCommit_) return postCommitSuffixKey(stroke);
  const auto digit = groupDigit(stroke);
  if (!digit || grabbedIndex_ || !liveClient()) return std::nullopt;
  openMvfSuffixGroup(*digit);
  return true;
}

std::optional<int> InputSession::shownIndexOfDigit(int digit) const {
  if (digit < 1) return std::nullopt;
  if (expanded_) {
    if (digit > static_cast<int>(lastCandidates_.size())) return std::nullopt;
    return digit - 1;
  }
  const auto page = std::find_if(candidatePageRanges_.begin(), candidatePageRanges_.end(),
                                 [this](const IndexRange& range) { return range.lower == pageStart_; });
  if (page == candidatePageRanges_.end() || digit > page->count()) return std::nullopt;
  const int index = page->lower + digit - 1;
  if (index >= static_cast<int>(lastCandidates_.size())) return std::nullopt;
  return index;
}

std::optional<bool> InputSession::suffixListKey(const KeyStroke& stroke, int group) {
  const int count = static_cast<int>(lastCandidates_.size());
  const int current = grabbedIndex_.value_or(pageStart_);
  const auto commitAt = [this](int index) {
    commitCandidate(lastCandidates_[static_cast<std::size_t>(index)]);
  };
  if (stroke.kind == Kind::tab) return false;
  if (stroke.kind == Kind::character && stroke.isKeypad) return false;
  if (stroke.shift) return std::nullopt;
  switch (stroke.kind) {
    case Kind::character:
      if (stroke.digit) {
        if (isSecureInput_) return true;
        if (const auto index = shownIndexOfDigit(*stroke.digit)) commitAt(*index);
        return true;
      }
      if (isAsciiLetter(stroke.text)) return true;
      return std::nullopt;
    case Kind::space:
      commitAt(std::clamp(current, 0, count - 1));
      return true;
    case Kind::backspace:
    case Kind::escape:
      grabbedIndex_.reset();
      publish({}, CandidateSource::none, true);
      return true;
    case Kind::enter: {
      // The digit itself, as if no suffix had been offered.
      const CommitTarget target = currentTarget();
      grabbedIndex_.reset();
      publish({}, CandidateSource::none, true);
      if (!isCurrent(target)) return true;
      if (observedInsert(applyEncoding(mvfWordGap() + std::to_string(group)), 0, std::nullopt, nullptr)) {
        sessionHadCommit_ = true;
      }
      return true;
    }
    case Kind::arrowUp:
    case Kind::arrowLeft:
      grabbedIndex_ = std::max(current - 1, 0);
      republish();
      return true;
    case Kind::arrowDown:
    case Kind::arrowRight:
      grabbedIndex_ = std::min(current + 1, count - 1);
      republish();
      return true;
    case Kind::pagePrev:
    case Kind::pageNext:
      if (turnPage(stroke.kind == Kind::pageNext)) republish();
      return true;
    case Kind::tab:
    case Kind::cursorMove:
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<bool> InputSession::postCommitSuffixKey(const KeyStroke& stroke) {
  const bool listShown = !lastCandidates_.empty();
  const bool highlighted = grabbedIndex_.has_value();
  if (const auto digit = groupDigit(stroke)) {
    if (highlighted && !isSecureInput_) {
      if (const auto index = shownIndexOfDigit(*digit)) {
        commitCandidate(lastCandidates_[static_cast<std::size_t>(*index)]);
        return true;
      }
    }
    if (liveClient()) {
      openMvfSuffixGroup(*digit);
      return true;
    }
  } else if ((stroke.kind == Kind::space || stroke.kind == Kind::enter) && highlighted && listShown) {
    const int index = std::clamp(*grabbedIndex_, 0, static_cast<int>(lastCandidates_.size()) - 1);
    commitCandidate(lastCandidates_[static_cast<std::size_t>(index)]);
    return true;
  } else if (stroke.kind == Kind::escape) {
    endMvfPostCommit();
    return listShown;
  } else if (stroke.kind == Kind::arrowDown && !stroke.shift && !highlighted && listShown) {
    grabbedIndex_ = pageStart_;
    republish();
    return true;
  } else if ((stroke.kind == Kind::arrowUp || stroke.kind == Kind::arrowDown ||
              stroke.kind == Kind::arrowLeft || stroke.kind == Kind::arrowRight) &&
             !stroke.shift && highlighted && listShown) {
    return navigateCandidate(stroke.kind);
  } else if ((stroke.kind == Kind::pagePrev || stroke.kind == Kind::pageNext) && listShown) {
    if (!turnPage(stroke.kind == Kind::pageNext)) return std::nullopt;
    republish();
    return true;
  }
  endMvfPostCommit();
  return std::nullopt;
}

void InputSession::endMvfPostCommit() {
  mvfPostCommit_ = false;
  grabbedIndex_.reset();
  invalidateCandidateQuery();
  publish({}, CandidateSource::none, true);
}

void InputSession::openMvfSuffixGroup(int key) {
  const auto client = liveClient();
  const std::string before =
      MvfEncoder::toUnicode(client ? client->textBeforeCursor(kContextReadLength) : "");
  const std::vector<std::string> forms = MvfRules::mvfSuffixForms(key, before);
  if (forms.empty()) return;
  mvfPostCommit_ = false;
  invalidateCandidateQuery();
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    candidates.emplace_back(std::string(MvfRules::nnbsp) + forms[i], 1.0, -1, std::nullopt, std::nullopt,
                            CandidateOrigin::mvfSuffix(key, static_cast<int>(i) + 1), std::nullopt,
                            std::nullopt);
  }
  grabbedIndex_ = 0;
  publish(std::move(candidates), CandidateSource::complete, true);
}

std::string InputSession::mvfWordGap() {
  const auto client = liveClient();
  if (language_ != Language::mvf || !client) return {};
  const CommitTarget target = currentTarget();
  const auto selection = client->selectionUTF16();
  const bool reportsText = selection && selection->location != HostTextRange::kNotFound;
  const std::string read = reportsText ? client->textBeforeCursor(kContextReadLength) : writtenUnseen_;
  if (!isCurrent(target)) return {};
  const std::string before = MvfEncoder::toUnicode(read);
  // A variation selector the user typed stays with the word before it.
  const auto last = lastScalar(before);
  if (mvfExplicitFvs_ && hostConfirmed(*mvfExplicitFvs_) && last && MvfRules::isVariationSelector(*last)) {
    return {};
  }
  if (!isCurrent(target)) return {};
  mvfExplicitFvs_.reset();
  return MvfRules::needsGapBefore(std::string_view(before)) ? " " : "";
}

void InputSession::rememberWritten(std::string_view text) {
  writtenUnseen_ += text;
  const std::u32string scalars = toScalars(writtenUnseen_);
  if (scalars.size() > static_cast<std::size_t>(kContextReadLength)) {
    writtenUnseen_ = toUtf8(
        std::u32string_view(scalars).substr(scalars.size() - static_cast<std::size_t>(kContextReadLength)));
  }
}

}  // namespace tolv::core
