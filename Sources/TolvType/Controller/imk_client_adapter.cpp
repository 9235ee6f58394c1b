/*
 * Lets an input session read and write the text field of a client that it refers to only weakly.
 * The operations first ask for a usable client and without one give an empty, rejected or default
 * answer. Positions and lengths are counted in UTF-16 units, while text is mostly exchanged with
 * the session as UTF-8. Writes that set or end a composition also pass it to showComposition for
 * clients that do not draw it themselves. A caret move is handed to scheduleCaretMove and checked
 * again when it runs.
 */
#include "TolvType/Controller/imk_client_adapter.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>

namespace tolv::app {

namespace {

using core::HostTextRange;
using core::HostWriteResult;
using platform::TextRange;

constexpr std::int64_t kNotFound = TextRange::kNotFound;

std::u16string utf16(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdU16String();
}

std::string utf8(const std::u16string& text) { return QString::fromStdU16String(text).toStdString(); }

HostTextRange hostRange(TextRange range) { return {range.location, range.length}; }

TextRange clientRange(std::int64_t location, std::int64_t length) { return TextRange{location, length}; }

}  // namespace

// The returned pointer keeps the client alive while the caller works with it, so a method takes it
// once and uses that one throughout.
std::shared_ptr<IMKClientAdapter::Client> IMKClientAdapter::usableClient() const {
  auto client = client_.lock();
  if (client == nullptr || !client->speaksTextInput()) return nullptr;
  return client;
}

bool IMKClientAdapter::wraps(const Client* client) const {
  // Compared by address only while ours is alive, so that a new client at a
  // freed address never passes for the old one.
  auto ours = client_.lock();
  return ours != nullptr && ours.get() == client;
}

// Empty text is rejected rather than used to clear anything. No range to replace is named, and a
// composition shown outside the client is cleared after the write.
HostWriteResult IMKClientAdapter::insertText(std::string_view text) {
  auto client = usableClient();
  if (client == nullptr || text.empty()) return HostWriteResult::rejected;
  client->insertText(utf16(text), TextRange::notFound());
  compositionChanged(*client, {});
  // A client that never reports its text cannot show what it got: what was
  // committed is taken as what it got.
  return client->reportsSurroundingText() ? HostWriteResult::unconfirmed : HostWriteResult::accepted;
}

void IMKClientAdapter::setMarkedText(std::string_view text) {
  auto client = usableClient();
  if (client == nullptr) return;
  const auto units = utf16(text);
  // The range puts the caret after the last unit, counted in UTF-16: 你好 gives (2, 0), though it
  // takes six bytes in UTF-8.
  client->setMarkedText(units, clientRange(static_cast<std::int64_t>(units.size()), 0),
                        TextRange::notFound());
  compositionChanged(*client, std::string(text));
}

void IMKClientAdapter::unmarkText() {
  // Writing empty marked text ends the composition on every host; an
  // explicit unmark is not understood by all of them.
  auto client = usableClient();
  if (client == nullptr) return;
  client->setMarkedText(u"", clientRange(0, 0), TextRange::notFound());
  compositionChanged(*client, {});
}

// Called after the writes that set or end a composition. Empty text tells the separate display
// that there is nothing left to show.
void IMKClientAdapter::compositionChanged(const Client& client, const std::string& text) const {
  if (!client.showsMarkedText() && showComposition) showComposition(text);
}

std::string IMKClientAdapter::textBeforeCursor(int maxLength) {
  auto client = usableClient();
  if (client == nullptr || maxLength <= 0) return {};
  std::int64_t caret = client->selectedRange().location;
  if (caret == kNotFound || caret <= 0) return {};
  // A caret inside (or at the end of) the marked text reads from where the
  // composition starts.
  const TextRange marked = client->markedRange();
  // With the caret at 12 and marked text at (8, 4), 12 - 8 is within 4 and the caret becomes 8. A
  // maxLength of 5 then reads (3, 5); one of 20 would start below zero and reads (0, 8).
  if (marked.location != kNotFound && marked.location >= 0 && marked.length >= 1 &&
      caret >= marked.location && caret - marked.location <= marked.length) {
    caret = marked.location;
  }
  const std::int64_t start = caret - maxLength >= 1 ? caret - maxLength : 0;
  auto text = client->substring(clientRange(start, caret - start));
  return text ? utf8(*text) : std::string();
}

// Deletes and inserts in one write: a caret at 10 and a count of 3 replace (7, 3). A selection, or
// fewer units before the caret than asked for, rejects it with nothing written.
HostWriteResult IMKClientAdapter::replaceBeforeCursor(std::int64_t deleteCount, std::string_view text) {
  if (deleteCount < 0) return HostWriteResult::rejected;
  // With nothing to delete, the rules of insertText hold: empty text is rejected. Past this point
  // empty text is a pure deletion.
  if (deleteCount == 0) return insertText(text);
  auto client = usableClient();
  if (client == nullptr) return HostWriteResult::rejected;
  const TextRange selection = client->selectedRange();
  if (selection.location == kNotFound || selection.length != 0 || selection.location < deleteCount) {
    return HostWriteResult::rejected;
  }
  client->insertText(utf16(text), clientRange(selection.location - deleteCount, deleteCount));
  compositionChanged(*client, {});
  return HostWriteResult::unconfirmed;
}

HostWriteResult IMKClientAdapter::replaceText(HostTextRange range, std::string_view text) {
  auto client = usableClient();
  if (client == nullptr || range.location == kNotFound || range.location < 0 || range.length < 0) {
    return HostWriteResult::rejected;
  }
  client->insertText(utf16(text), clientRange(range.location, range.length));
  compositionChanged(*client, {});
  return HostWriteResult::unconfirmed;
}

// The result is what scheduleCaretMove answers; the move itself returns nothing, and only
// afterMove tells that it was made. The adapter must be owned by a shared_ptr, otherwise weakSelf
// is empty and the move does nothing.
bool IMKClientAdapter::nudgeCaret(std::int64_t offset, std::function<void()> afterMove) {
  if (!isUsable() || offset == 0 || !scheduleCaretMove) return false;
  std::weak_ptr<IMKClientAdapter> weakSelf = weak_from_this();
  // Holds the adapter weakly, so a waiting move neither prolongs its life nor touches it once it
  // is gone.
  CaretMove move = [weakSelf, offset, afterMove = std::move(afterMove)](HostTextRange expected,
                                                                        std::function<bool()> isCurrent) {
    if (!isCurrent()) return;
    if (auto self = weakSelf.lock()) self->moveCaret(expected, offset, isCurrent, afterMove);
  };
  return scheduleCaretMove(std::move(move));
}

bool IMKClientAdapter::movesCaret() const {
  auto client = usableClient();
  return client != nullptr && client->movesCaret();
}

void IMKClientAdapter::moveCaret(HostTextRange expected, std::int64_t offset,
                                 const std::function<bool()>& isCurrent,
                                 const std::function<void()>& afterMove) {
  auto client = usableClient();
  if (client == nullptr) return;
  // The user clicked or typed elsewhere meanwhile: the move no longer applies.
  if (hostRange(client->selectionAfterWrites()) != expected) return;
  // Asked again because reading the selection came in between, and once more after the write, so
  // that afterMove does not run for a move that is out of date.
  if (!isCurrent()) return;
  // From (10, 0) an offset of -1 gives 9. From location 0 it gives -1, and nothing is written.
  const std::int64_t target = expected.location + offset;
  if (target < 0) return;
  // The caret is moved by writing empty marked text over the empty range at the target, which
  // replaces no text.
  client->setMarkedText(u"", clientRange(0, 0), clientRange(target, 0));
  if (isCurrent() && afterMove) afterMove();
}

std::string IMKClientAdapter::textAfterCursor(int maxLength) {
  auto client = usableClient();
  if (client == nullptr || maxLength <= 0) return {};
  const TextRange selection = client->selectedRange();
  if (selection.location == kNotFound) return {};
  // Reading starts behind a selection: with (4, 2) selected in a text of 10 units, a maxLength of
  // 20 reads (6, 4). An unknown length counts as 0 and gives no text.
  const std::int64_t start = selection.end();
  const std::int64_t total = client->length().value_or(0);
  if (start >= total) return {};
  auto text = client->substring(clientRange(start, std::min<std::int64_t>(maxLength, total - start)));
  return text ? utf8(*text) : std::string();
}

bool IMKClientAdapter::hasSelection() const {
  auto client = usableClient();
  if (client == nullptr) return false;
  const TextRange selection = client->selectedRange();
  return selection.location != kNotFound && selection.length > 0;
}

// An absent value means that there is no usable client. A selection the client does not know still
// comes back as a range, with kNotFound as its location, whereas selectedRange turns that into an
// absent value.
std::optional<HostTextRange> IMKClientAdapter::selectionUTF16() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  return hostRange(client->selectedRange());
}

std::optional<HostTextRange> IMKClientAdapter::selectionAfterWrites() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  return hostRange(client->selectionAfterWrites());
}

std::optional<HostTextRange> IMKClientAdapter::markedUTF16() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  return hostRange(client->markedRange());
}

std::optional<std::int64_t> IMKClientAdapter::lengthUTF16() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  return client->length();
}

// Follows utf16Units in giving the whole range or nothing: for (8, 5) in a text of 10 units, a
// client that answers the last 2 leads to an absent value, not to a short text.
std::optional<std::string> IMKClientAdapter::textUTF16(HostTextRange range) const {
  auto units = utf16Units(range);
  if (!units) return std::nullopt;
  return utf8(std::u16string(units->begin(), units->end()));
}

std::optional<std::vector<std::uint16_t>> IMKClientAdapter::utf16Units(HostTextRange range) const {
  auto client = usableClient();
  if (client == nullptr || range.location == kNotFound || range.location < 0 || range.length < 0) {
    return std::nullopt;
  }
  if (range.length == 0) return std::vector<std::uint16_t>();
  // A client that answers fewer units than asked (past the end, say) gave
  // no faithful text of the range.
  auto text = client->substring(clientRange(range.location, range.length));
  if (!text || static_cast<std::int64_t>(text->size()) != range.length) return std::nullopt;
  return std::vector<std::uint16_t>(text->begin(), text->end());
}

std::string IMKClientAdapter::selectedText(int maxLength) const {
  auto client = usableClient();
  if (client == nullptr || maxLength <= 0) return {};
  const TextRange selection = client->selectedRange();
  if (selection.location == kNotFound || selection.length <= 0) return {};
  auto text =
      client->substring(clientRange(selection.location, std::min<std::int64_t>(maxLength, selection.length)));
  return text ? utf8(*text) : std::string();
}

std::optional<std::string> IMKClientAdapter::applicationIdentifier() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  auto identifier = client->applicationIdentifier();
  if (identifier.empty()) return std::nullopt;
  return identifier;
}

std::optional<IMKClientAdapter::Client::CharacterHit> IMKClientAdapter::characterIndex(
    platform::ScreenPoint point) const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  return client->characterIndex(point);
}

bool IMKClientAdapter::hostCommitsMarkedText() const {
  auto client = usableClient();
  return client != nullptr && client->commitsMarkedTextItself();
}

// Without a client the answer is true, whereas hostCommitsMarkedText and showsCandidateLists
// answer false.
bool IMKClientAdapter::reportsCaretOnScreen() const {
  auto client = usableClient();
  return client == nullptr || client->reportsCaretOnScreen();
}

bool IMKClientAdapter::showsCandidateLists() const {
  auto client = usableClient();
  return client != nullptr && client->showsCandidateLists();
}

void IMKClientAdapter::showCandidateList(const platform::HostCandidateList& list) {
  if (auto client = usableClient()) client->showCandidateList(list);
}

void IMKClientAdapter::hideCandidateList() {
  if (auto client = usableClient()) client->hideCandidateList();
}

std::optional<CandidatePanelClient::Range> IMKClientAdapter::markedRange() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  const TextRange marked = client->markedRange();
  if (marked.location == kNotFound) return std::nullopt;
  return Range{static_cast<qsizetype>(marked.location), static_cast<qsizetype>(marked.length)};
}

std::optional<CandidatePanelClient::Range> IMKClientAdapter::selectedRange() const {
  auto client = usableClient();
  if (client == nullptr) return std::nullopt;
  const TextRange selection = client->selectedRange();
  if (selection.location == kNotFound) return std::nullopt;
  return Range{static_cast<qsizetype>(selection.location), static_cast<qsizetype>(selection.length)};
}

QRectF IMKClientAdapter::firstRect(Range range) const {
  auto client = usableClient();
  if (client == nullptr) return {};
  const auto rect = client->firstRect(clientRange(range.location, range.length));
  QRectF result(rect.x, rect.y, rect.width, rect.height);
  const TextRange marked = client->markedRange();
  // The shift is for clients that place the rectangle at the start of the marked text, and only
  // for a position behind that start and within the marked text. At the start itself the rectangle
  // already fits.
  if (!client->placesMarkedTextAtItsStart() || !marked.isFound() || range.location <= marked.location ||
      range.location > marked.end() || !(rect.height > 0)) {
    return result;
  }
  // The caret stands where the marked text before it ends, in a font of the
  // line's height.
  const auto before = client->substring(clientRange(marked.location, range.location - marked.location));
  if (!before) return result;
  QFont font = QGuiApplication::font();
  font.setPixelSize(100);
  const QFontMetricsF metrics(font);
  const double width =
      metrics.horizontalAdvance(QString::fromStdU16String(*before)) * rect.height / metrics.height();
  result.translate(width, 0);
  return result;
}

QRectF IMKClientAdapter::lineHeightRect(qsizetype index) const { return firstRect({index, 0}); }

}  // namespace tolv::app
