/*
 * Writes dictated text into the client as marked text and replaces it with the final text at the
 * end. start() takes a snapshot of the selection, the marked range and the selected text. Each
 * update() and finish() first compares the client with the last confirmed snapshot, and update()
 * moves the snapshot on once the client shows the new text. A mismatch ends the dictation for good
 * through refuse(), so no later call writes.
 */
#include "TolvType/Controller/active_client_dictation.h"

#include <utility>

#include <QString>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/Session/host_insertion_evidence.h"
#include "TolvType/Controller/imk_client_adapter.h"

namespace tolv::app {
namespace {

using core::HostTextRange;
using core::HostWriteResult;
using core::Log;

std::string describe(HostTextRange range) {
  return "{" + std::to_string(range.location) + ", " + std::to_string(range.length) + "}";
}

std::string describe(const std::optional<HostTextRange>& range) { return range ? describe(*range) : "nil"; }

std::string describe(bool value) { return value ? "true" : "false"; }

bool isNone(const std::optional<HostTextRange>& marked) { return !core::holdsMarkedText(marked); }

// Ranges count UTF-16 units, not bytes: a character of four UTF-8 bytes gives two units.
std::vector<std::uint16_t> unitsOf(std::string_view text) {
  const QString string = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return std::vector<std::uint16_t>(string.utf16(), string.utf16() + string.size());
}

}  // namespace

// Only reads, and gives null when an answer is lacking or does not fit the others, so a failed
// start has written nothing.
std::unique_ptr<ActiveClient::Dictation> ActiveClient::Dictation::start(InputTarget target) {
  if (!target.isCurrent()) return nullptr;
  const auto adapter = target.adapter();
  if (adapter == nullptr) return nullptr;
  const auto selection = adapter->selectionUTF16();
  const auto marked = adapter->markedUTF16();
  const auto length = adapter->lengthUTF16();
  if (!selection || !marked || !length || *length < 0) return nullptr;
  // The length is compared by subtraction, so large values cannot overflow a sum: in a text of 10,
  // location 8 and length 5 fail, as 2 is less than 5.
  if (selection->location == HostTextRange::kNotFound || selection->location < 0 || selection->length < 0 ||
      selection->location > *length || *length - selection->location < selection->length) {
    return nullptr;
  }
  // Never in the middle of a composition of another input method.
  if (core::holdsMarkedText(marked)) return nullptr;
  auto units = adapter->utf16Units(*selection);
  if (!units || static_cast<std::int64_t>(units->size()) != selection->length) return nullptr;
  // The answers came from separate calls; a second reading that differs shows that the client
  // moved between them.
  if (adapter->selectionUTF16() != selection || adapter->markedUTF16() != marked || !target.isCurrent()) {
    return nullptr;
  }
  // A lone surrogate does not survive the round trip: it could not be put
  // back as it was.
  const QString decoded = QString::fromUtf16(reinterpret_cast<const char16_t*>(units->data()),
                                             static_cast<qsizetype>(units->size()));
  std::string original = decoded.toStdString();
  if (unitsOf(original) != *units) return nullptr;
  return std::make_unique<Dictation>(std::move(target), *selection, *marked, std::move(*units),
                                     std::move(original));
}

ActiveClient::Dictation::Dictation(InputTarget target, HostTextRange selection, HostTextRange marked,
                                   std::vector<std::uint16_t> units, std::string original)
    : target_(std::move(target)),
      range_(selection),
      expectedSelection_(selection),
      expectedMarked_(marked),
      expectedUnits_(std::move(units)),
      original_(std::move(original)) {}

bool ActiveClient::Dictation::refuse(std::string_view message) {
  Log::debug(Log::Category::panel, message);
  ended_ = true;
  return false;
}

// The client is asked before ended_ and the target are tested, so a change that happens during
// those calls is still seen.
bool ActiveClient::Dictation::ownsState(const IMKClientAdapter& adapter) const {
  return adapter.utf16Units(range_) == expectedUnits_ && adapter.selectionUTF16() == expectedSelection_ &&
         adapter.markedUTF16() == expectedMarked_ && !ended_ && target_.isCurrent();
}

std::shared_ptr<IMKClientAdapter> ActiveClient::Dictation::currentAdapter() {
  const bool current = target_.isCurrent();
  if (ended_ || !current) {
    refuse("Dictation update rejected stage=target ended=" + describe(ended_) +
           " current=" + describe(current));
    return nullptr;
  }
  auto adapter = target_.adapter();
  const auto selection = adapter->selectionUTF16();
  if (selection != expectedSelection_) {
    refuse("Dictation update rejected stage=selection expected=" + describe(expectedSelection_) +
           " actual=" + describe(selection));
    return nullptr;
  }
  const auto marked = adapter->markedUTF16();
  if (marked != expectedMarked_) {
    refuse("Dictation update rejected stage=marked expected=" + describe(expectedMarked_) +
           " actual=" + describe(marked));
    return nullptr;
  }
  if (!ownsState(*adapter)) {
    refuse("Dictation update rejected stage=ownedState");
    return nullptr;
  }
  return adapter;
}

bool ActiveClient::Dictation::update(std::string_view text) {
  const auto adapter = currentAdapter();
  if (adapter == nullptr) return false;
  // text_ is unset until an update is confirmed. Before that, empty text is not sent, as it would
  // replace the selection with nothing; later it clears what was dictated.
  if (text_ ? text == *text_ : text.empty()) return true;

  const auto units = unitsOf(text);
  const auto written = static_cast<std::int64_t>(units.size());
  const std::int64_t start = range_.location;
  // The client replaces its marked text, or the first time the selection,
  // and puts the caret after the text.
  adapter->setMarkedText(text);

  const auto receiptFails = [&] { return refuse("Dictation update rejected stage=markedReceipt"); };
  if (ended_ || !target_.isCurrent()) return receiptFails();
  // The caret or selection must lie inside the new text: with start 5 and 4 units written,
  // location 7 allows a length of up to 2.
  const auto selection = adapter->selectionUTF16();
  if (!selection || selection->location == HostTextRange::kNotFound || selection->location < start ||
      selection->length < 0 || selection->location - start > written ||
      written - (selection->location - start) < selection->length) {
    return receiptFails();
  }
  const auto marked = adapter->markedUTF16();
  if (!marked || (written == 0 ? !isNone(marked) : *marked != HostTextRange{start, written})) {
    return receiptFails();
  }
  if (adapter->utf16Units({start, written}) != units) return receiptFails();
  if (adapter->selectionUTF16() != selection || adapter->markedUTF16() != marked || ended_ ||
      !target_.isCurrent()) {
    return receiptFails();
  }

  // Moved on only after every check has passed; the next call measures the client against these
  // values.
  range_ = {start, written};
  expectedSelection_ = *selection;
  expectedMarked_ = *marked;
  expectedUnits_ = units;
  text_ = std::string(text);
  Log::debug(Log::Category::panel, "Dictation marked confirmed length=" + std::to_string(written) +
                                       " selection=" + describe(*selection) + " marked=" + describe(*marked));
  return true;
}

HostWriteResult ActiveClient::Dictation::finish(std::string_view text) {
  // Puts the final text in as marked text first, so the write below replaces a range already
  // confirmed to hold it.
  if (!update(text)) return HostWriteResult::rejected;
  const auto adapter = currentAdapter();
  if (adapter == nullptr) return HostWriteResult::rejected;
  if (text.empty()) {
    ended_ = true;
    return HostWriteResult::accepted;
  }
  // The marked text is what the write replaces.
  const auto evidence = core::HostInsertionEvidence::capture(adapter, text, 0, 0);
  // The evidence is captured through the adapter, so the state is checked once more just before
  // the write.
  if (currentAdapter() != adapter) return HostWriteResult::rejected;
  // Set before the write, so this dictation writes its result at most once, even when the write is
  // rejected.
  ended_ = true;
  const HostWriteResult result = adapter->replaceText(range_, text);
  if (result == HostWriteResult::rejected) return result;
  // From here the text may already be in the client, so the answer is no longer rejected but
  // unconfirmed.
  if (!target_.isCurrent()) return HostWriteResult::unconfirmed;
  // An accepted write stands by itself; an unconfirmed one is raised to accepted only if the
  // evidence confirms it.
  if (result == HostWriteResult::unconfirmed && (!evidence || !evidence->isConfirmed(adapter, 0))) {
    return HostWriteResult::unconfirmed;
  }
  if (!target_.isCurrent()) return HostWriteResult::unconfirmed;
  Log::debug(Log::Category::panel,
             "Dictation finish confirmed length=" + std::to_string(unitsOf(text).size()));
  return HostWriteResult::accepted;
}

}  // namespace tolv::app
