/*
 * Plays scripted steps against an input session and answers each with a text picture of the host
 * and the session. A line is split into words and step() picks the action: some change the fake
 * engine, the host or the executor, others press keys, click or write. Named and typed keys go
 * through the keyboard to the session, and those it does not consume are carried out on the host
 * as an application would. The steps share one host, one session and one executor, so their order
 * matters.
 */
#include "TolvCore/tests/Session/session_replay.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <sstream>

#include <QRectF>

#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Session/physical_key.h"

namespace tolv::core::testing {

namespace {

// `#` starts a comment anywhere in a line, so no word can contain it. Without one, find gives npos
// and the whole line is read; runs of blanks count as one separator.
std::vector<std::string> wordsOf(std::string_view line) {
  std::istringstream stream{std::string(line.substr(0, line.find('#')))};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Puts single spaces between the words, so wider gaps of the script line are lost. When `from` is
// past the end the result is empty, which is how a bare `host` clears the text.
std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

// stoll stops at the first character it cannot read, so the length check turns "12x" away; "abc"
// and numbers too large for it throw, and "-1" fails the sign check. 0 passes: callers that count
// from 1 test for that themselves.
std::optional<std::int64_t> offsetOf(const std::string& word) {
  try {
    std::size_t used = 0;
    const auto value = std::stoll(word, &used);
    return used == word.size() && value >= 0 ? std::optional(value) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// How many candidates there are, the page shown, the highlighted word and
// the presentation the window was given.
std::string listLine(const InputSession& session) {
  const auto& candidates = session.candidates();
  if (candidates.empty()) return "empty";
  const auto& pages = session.candidatePageRanges();
  const auto page = std::find_if(pages.begin(), pages.end(),
                                 [&](const IndexRange& range) { return range.lower == session.pageStart(); });
  const std::size_t pageIndex = page == pages.end() ? 0 : static_cast<std::size_t>(page - pages.begin());
  // In direct mode nothing is highlighted until a candidate is grabbed; otherwise the first
  // candidate of the page stands in.
  const auto highlight = session.commitMode() == CommitMode::direct
                             ? session.grabbedIndex()
                             : std::optional(session.grabbedIndex().value_or(session.pageStart()));
  std::ostringstream line;
  line << candidates.size() << " candidates  page " << pageIndex + 1 << " of "
       << std::max<std::size_t>(pages.size(), 1) << "  highlight "
       << (highlight && *highlight < static_cast<int>(candidates.size()) ? candidates[*highlight].word
                                                                         : "none")
       << "  presentation " << session.candidatePresentationID() << (session.expanded() ? "  expanded" : "");
  return line.str();
}

}  // namespace

std::string descriptionLine(const std::string& description, const std::string& label) {
  // With a newline put in front, a label on the first line is found the same way as on the others,
  // and one in the middle of a line is not.
  const std::string text = "\n" + description;
  const auto at = text.find("\n" + label);
  if (at == std::string::npos) return "(no " + label + "line)";
  const auto from = at + 1 + label.size();
  return text.substr(from, text.find('\n', from) - from);
}

std::vector<std::string> pageWords(const std::string& description) {
  const std::string line = descriptionLine(description, "page: ");
  std::vector<std::string> words;
  // For "a | b" the bar is at 1, then `from` is 4; the end of the line is taken as the last bar,
  // `from` becomes 8 and the loop stops. An empty page gives no words, not one empty word.
  for (std::size_t from = 0; !line.empty() && from <= line.size();) {
    const auto bar = std::min(line.find(" | ", from), line.size());
    words.push_back(line.substr(from, bar - from));
    from = bar + 3;
  }
  return words;
}

SessionReplay::SessionReplay() {
  // Queries are not held back until a `hold` step asks for it; after that each `run` lets one
  // through.
  executor_->holds = false;
  harness_.session->setDelegate(delegate_);
  harness_.session->setAsyncExecutor(executor_);
}

SessionReplay::~SessionReplay() {
  if (opened_) opened_->close();
}

void SessionReplay::play(std::istream& script, std::ostream& out) {
  for (std::string line; std::getline(script, line);) {
    if (wordsOf(line).empty()) continue;
    out << "> " << line << "\n" << step(line);
  }
}

// Returns what the last line answered; the answers before it are dropped. A final newline adds no
// empty step, and empty input gives an empty string.
std::string SessionReplay::steps(std::string_view lines) {
  std::string last;
  for (std::size_t from = 0; from < lines.size();) {
    const auto end = std::min(lines.find('\n', from), lines.size());
    last = step(lines.substr(from, end - from));
    from = end + 1;
  }
  return last;
}

// A branch is taken when the command and the number of its words both fit, so a known command with
// a wrong count ends up as not understood. Steps that just set something fall through to the
// description at the end.
std::string SessionReplay::step(std::string_view line) {
  const auto words = wordsOf(line);
  if (words.empty()) return describe();
  const std::string& command = words[0];
  ScriptedTextClient& host = *harness_.client;
  if (command == "engine" && words.size() >= 2) {
    // `engine he hello help` makes the fake engine answer `he` with two words, and `engine he`
    // with none. A session started on an opened engine does not use it.
    fake_->completions[words[1]] = {words.begin() + 2, words.end()};
  } else if (command == "busy-engine" && words.size() == 1) {
    fake_->readyForSynchronousQuery = false;
  } else if (command == "hold" && words.size() == 1) {
    executor_->holds = true;
  } else if (command == "secure" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
    harness_.session->setSecureInput(words[1] == "on");
  } else if (command == "open" && words.size() == 3) {
    return open(words);
  } else if (command == "start" &&
             (words.size() == 2 ||
              (words.size() == 3 && (words[2] == "direct" || words[2] == "intercept" || words[2] == "t9")))) {
    return start(words);
  } else if (command == "host") {
    host.setText(joined(words, 1));
  } else if (command == "blind" && words.size() == 1) {
    host.reportsState = false;
    host.reportsText = false;
  } else if (command == "caret" && words.size() == 2 && offsetOf(words[1])) {
    if (const auto outside = outsideHostText(*offsetOf(words[1]))) return *outside;
    host.placeCaret(*offsetOf(words[1]));
  } else if (command == "edit" && words.size() >= 3 && offsetOf(words[1])) {
    if (const auto outside = outsideHostText(*offsetOf(words[1]))) return *outside;
    host.typeAt(*offsetOf(words[1]), joined(words, 2));
  } else if (command == "press" && words.size() >= 2) {
    return press(words);
  } else if (command == "type" && words.size() >= 2) {
    return type(words);
  } else if (command == "panel" && words.size() == 2) {
    return panel(words);
  } else if (command == "click" && (words.size() == 2 || (words.size() == 4 && words[2] == "on"))) {
    return click(words);
  } else if (command == "more" && words.size() == 2 && offsetOf(words[1])) {
    const auto query = harness_.session->chineseQueryID();
    if (!query) return "no Chinese query is running\n";
    harness_.session->requestChineseCandidates(*offsetOf(words[1]), *query);
  } else if (command == "key" && words.size() == 2) {
    return key(words);
  } else if (command == "write" && words.size() == 4) {
    return write(words);
  } else if (command == "nested" && words.size() == 2) {
    nested_ = words[1];
  } else if (command == "run" && words.size() == 1) {
    if (!executor_->runNext()) return "no query is waiting\n" + describe();
  } else if (command == "pump" && words.size() == 1) {
    harness_.mainQueue.runPending();
  } else {
    return "not understood: " + std::string(line) + "\n";
  }
  return describe();
}

std::optional<std::string> SessionReplay::outsideHostText(std::int64_t offset) const {
  // The offset right after the last character is allowed. A host that gives no length counts as
  // empty, so 0 is then the one offset accepted.
  const std::int64_t length = harness_.client->lengthUTF16().value_or(0);
  if (offset <= length) return std::nullopt;
  return "offset " + std::to_string(offset) + " lies outside the host's text, which ends at offset " +
         std::to_string(length) + "\n";
}

std::string SessionReplay::open(const std::vector<std::string>& words) {
  const auto language = languageFrom(words[1]);
  if (!language) return "unknown language " + words[1] + "\n";
  if (opened_) opened_->close();
  // The old engine is closed before the new one is opened. If that fails, opened_ is null and the
  // next `start` falls back to the fake engine.
  opened_ = EngineHandle::open(*language, words[2], false, false, false);
  if (!opened_) {
    return "cannot open " + words[2] + ": " + EngineHandle::lastError().value_or("no reason given") + "\n";
  }
  return describe();
}

std::string SessionReplay::start(const std::vector<std::string>& words) {
  const auto language = languageFrom(words[1]);
  if (!language) return "unknown language " + words[1] + "\n";
  if (opened_ && opened_->language() != *language) {
    return "the engine opened is for " + std::string(languageCode(opened_->language())) + "\n";
  }
  auto settings = SessionSettings::factory(*language);
  if (words.size() == 3 && words[2] == "t9") {
    settings.zhLayoutMode = 1;
  } else if (words.size() == 3) {
    settings.commitMode = words[2] == "direct" ? CommitMode::direct : CommitMode::intercept;
  }
  // Runs after the script's choices, so the hook can override them.
  if (changeSettings_) changeSettings_(settings);
  std::shared_ptr<CandidateEngine> engine = opened_;
  if (!engine) engine = fake_;
  ScriptedTextClient& host = *harness_.client;
  // The host's text before the caret goes in with the start, so `host` and `caret` steps have to
  // come before `start` to count here.
  harness_.start(*language, std::move(engine), settings,
                 host.textBeforeCursor(InputSession::kContextReadLength));
  return describe();
}

// Sets the whole composition, or the direct word, in one go instead of sending strokes through
// handle(). The steps around it are therefore made here, in order: begin the key, look after the
// Chinese boundary, mark the text and refresh the candidates.
std::string SessionReplay::key(const std::vector<std::string>& words) {
  InputSession& session = *harness_.session;
  std::string notes;
  harness_.peer.beginKey();
  if (session.settings().commitMode == CommitMode::direct) {
    harness_.peer.setDirectWord(words[1]);
    session.refreshCandidates();
    return describe();
  }
  if (session.language() == Language::zh && session.hasComposing()) {
    using Comparison = ChineseCompositionBoundary::Comparison;
    if (session.compareChineseCompositionBoundary(session.chineseCompositionBoundary()) ==
        Comparison::edited) {
      session.discardChineseCompositionAfterExternalEdit();
      notes += "composition edited outside the session: discarded\n";
    }
  }
  // Asked anew rather than as an else, because once an edited composition is discarded this same
  // key has to begin a new one. The boundary is captured before the new letters are set, so it
  // describes the host without them.
  if (session.language() == Language::zh && !session.hasComposing()) {
    session.beginZhComposition();
    harness_.peer.captureChineseBoundary();
  }
  harness_.peer.setComposing(words[1]);
  session.markCurrentComposition(true);
  // Seeing the new marked text in place is what lets the next key tell an
  // edit outside the composition.
  if (session.language() == Language::zh) {
    session.compareChineseCompositionBoundary(session.chineseCompositionBoundary());
  }
  session.refreshCandidates();
  return notes + describe();
}

std::string SessionReplay::press(const std::vector<std::string>& words) {
  std::vector<SessionKeyboard::Press> keys;
  for (std::size_t i = 1; i < words.size(); ++i) {
    // All names are looked up before any key is pressed, so a typo in the last one leaves the
    // session untouched.
    auto key = SessionKeyboard::named(words[i]);
    if (!key) return "unknown key " + words[i] + "\n";
    keys.push_back(std::move(*key));
  }
  std::string notes;
  for (const auto& key : keys) notes += press(key);
  return notes + describe();
}

std::string SessionReplay::type(const std::vector<std::string>& words) {
  const std::string text = joined(words, 1);
  const Language language = harness_.session->language();
  const auto keys = keyboard_.typing(language, text);
  if (!keys) return "the " + std::string(languageCode(language)) + " layout cannot type " + text + "\n";
  std::string notes;
  for (const auto& key : *keys) notes += press(key);
  return notes + describe();
}

std::string SessionReplay::press(const SessionKeyboard::Press& key) {
  InputSession& session = *harness_.session;
  const auto stroke = keyboard_.stroke(session.language(), key.raw);
  bool consumed = false;
  if (stroke) {
    consumed = session.handle(*stroke);
  } else {
    // The controller ends the composition before the application has the key.
    session.commitComposition(true);
  }
  // The key may have changed the list, and the next key of the same step needs frames that match
  // it. describe() does this again, but not between keys.
  layOutPanel();
  if (consumed) return {};
  passOn(key.raw, stroke);
  return key.name + " went to the application\n";
}

void SessionReplay::passOn(const RawKey& raw, const std::optional<KeyStroke>& stroke) {
  ScriptedTextClient& host = *harness_.client;
  switch (raw.keyCode) {
    case PhysicalKey::returnKey:
    case PhysicalKey::keypadEnter:
      host.typeAtCaret("\n");
      return;
    case PhysicalKey::tab:
      host.typeAtCaret("\t");
      return;
    case PhysicalKey::space:
      host.typeAtCaret(" ");
      return;
    case PhysicalKey::deleteKey:
      host.deleteBackward();
      return;
    case PhysicalKey::forwardDelete:
      host.deleteForward();
      return;
    case PhysicalKey::leftArrow:
    case PhysicalKey::rightArrow:
      host.stepCaret(raw.keyCode == PhysicalKey::rightArrow);
      return;
    // A field of one line: up and down go to its ends.
    case PhysicalKey::upArrow:
    case PhysicalKey::home:
      host.placeCaret(0);
      return;
    case PhysicalKey::downArrow:
    case PhysicalKey::end:
      host.placeCaret(host.lengthUTF16().value_or(0));
      return;
    case PhysicalKey::escape:
    case PhysicalKey::pageUp:
    case PhysicalKey::pageDown:
      return;
    default:
      // A printing key types what the layout gives it, or its own character.
      host.typeAtCaret(stroke && !stroke->text.empty() ? stroke->text : raw.characters.value_or(""));
  }
}

std::string SessionReplay::panel(const std::vector<std::string>& words) {
  if (words[1] == "none") {
    panelShown_ = false;
    // Takes the delegate away from the session, and layOutPanel() stops giving it frames until a
    // page size is set again.
    harness_.session->setDelegate({});
    return describe();
  }
  const auto size = offsetOf(words[1]);
  if (!size || *size < 1) return "not a page size: " + words[1] + "\n";
  panelShown_ = true;
  delegate_->pageSize = static_cast<int>(*size);
  harness_.session->setDelegate(delegate_);
  return describe();
}

std::string SessionReplay::click(const std::vector<std::string>& words) {
  InputSession& session = *harness_.session;
  const auto position = offsetOf(words[1]);
  // Without `on` the click belongs to the list now shown. `click 2 on 5` stands for a click on
  // presentation 5, which may since have been replaced.
  const auto presentation =
      words.size() == 4 ? offsetOf(words[3]) : std::optional<std::int64_t>(session.candidatePresentationID());
  if (!position || *position < 1 || !presentation) return "not understood: " + joined(words, 0) + "\n";
  const auto id = static_cast<std::uint64_t>(*presentation);
  // Asked before the selection, which can itself change the presentation. A stale click is still
  // passed on, so it is the session that has to ignore it.
  const std::string notes =
      session.canInteractWithPresentation(id) ? "" : "the click no longer applies: ignored\n";
  session.selectCandidate(static_cast<int>(*position) - 1, id);
  return notes + describe();
}

void SessionReplay::layOutPanel() {
  InputSession& session = *harness_.session;
  if (!panelShown_ || !session.candidatePresentationIsCurrent()) return;
  // A collapsed list is one row. Expanded with a page size of 5, index 7 falls in row 1, column 2,
  // so its frame starts at x 20, y -10.
  const int columns =
      session.expanded() ? delegate_->pageSize : static_cast<int>(session.candidates().size());
  std::vector<QRectF> frames;
  for (int i = 0; i < static_cast<int>(session.visibleCandidates().size()); ++i) {
    // Rows from the top down, in coordinates whose y grows upwards.
    frames.emplace_back(10.0 * (i % columns), -10.0 * (i / columns), 10.0, 10.0);
  }
  session.updateCandidateLayout(std::move(frames), false, session.candidatePresentationID());
}

std::string SessionReplay::write(const std::vector<std::string>& words) {
  ScriptedTextClient& host = *harness_.client;
  const std::string& answer = words[2];
  const std::string& delivery = words[3];
  if (answer == "accepted") {
    host.answer = HostWriteResult::accepted;
  } else if (answer == "unconfirmed") {
    host.answer = HostWriteResult::unconfirmed;
  } else if (answer == "rejected") {
    host.answer = HostWriteResult::rejected;
  } else {
    return "unknown answer " + answer + "\n";
  }
  if (delivery == "now") {
    host.delivery = ScriptedTextClient::Delivery::immediate;
  } else if (delivery == "later") {
    host.delivery = ScriptedTextClient::Delivery::nextTurn;
  } else if (delivery == "never") {
    host.delivery = ScriptedTextClient::Delivery::never;
  } else {
    return "unknown delivery " + delivery + "\n";
  }
  std::string notes;
  if (!nested_.empty()) {
    // exchange empties nested_, so one `nested` step serves one write. The hook runs while the
    // outer insertion is under way and records whether the session let a second one in.
    host.duringWrite = [this, &host, &notes, text = std::exchange(nested_, {})] {
      host.duringWrite = nullptr;
      const bool written = harness_.session->observedInsert(text, 0, std::nullopt, [this] { ++followUps_; });
      notes += std::string("nested write ") + (written ? "went through" : "refused") + "\n";
    };
  }
  const bool written = harness_.session->observedInsert(words[1], 0, std::nullopt, [this] { ++followUps_; });
  // Dropped even if it was not called: it refers to `notes`, which is gone after this function.
  host.duringWrite = nullptr;
  return notes + "write " + (written ? "went through" : "failed") + "\n" + describe();
}

std::string SessionReplay::describe() {
  // Comes first because it changes the session; what is printed below is then the state with the
  // frames in place.
  layOutPanel();
  const InputSession& session = *harness_.session;
  std::string page;
  for (const auto& candidate : session.visibleCandidates())
    page += (page.empty() ? "" : " | ") + candidate.word;
  std::string host = harness_.client->rendering();
  // Each replacement makes one character into two, so the search goes on 2 further. It keeps the
  // host on one line, which descriptionLine() relies on.
  for (std::size_t at = 0; (at = host.find_first_of("\n\t", at)) != std::string::npos; at += 2)
    host.replace(at, 1, host[at] == '\n' ? "\\n" : "\\t");
  std::ostringstream out;
  out << "host: " << host << "\n"
      << "marked: " << harness_.client->markedText() << "\n"
      << "page: " << page << "\n"
      << "list: " << listLine(session) << "\n"
      << "follow-ups: " << followUps_ << (session.hasPendingHostInsertion() ? " (one write unconfirmed)" : "")
      << "  queries off the main thread: " << session.asyncQueriesDispatched()
      << "  dropped: " << session.asyncResultsDropped() << "\n";
  return out.str();
}

}  // namespace tolv::core::testing
