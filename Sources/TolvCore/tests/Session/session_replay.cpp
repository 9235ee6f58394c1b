#include "TolvCore/tests/Session/session_replay.h"

#include <istream>
#include <ostream>
#include <sstream>

#include <map>

#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core::testing {

namespace {

std::vector<std::string> wordsOf(std::string_view line) {
  std::istringstream stream{std::string(line.substr(0, line.find('#')))};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::string joined(const std::vector<std::string>& words, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < words.size(); ++i) text += (i > from ? " " : "") + words[i];
  return text;
}

std::optional<std::int64_t> offsetOf(const std::string& word) {
  try {
    std::size_t used = 0;
    const auto value = std::stoll(word, &used);
    return used == word.size() && value >= 0 ? std::optional(value) : std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

SessionReplay::SessionReplay() {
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

std::string SessionReplay::step(std::string_view line) {
  const auto words = wordsOf(line);
  if (words.empty()) return describe();
  const std::string& command = words[0];
  ScriptedTextClient& host = *harness_.client;
  InputSession& session = *harness_.session;
  if (command == "engine" && words.size() >= 2) {
    fake_->completions[words[1]] = {words.begin() + 2, words.end()};
  } else if (command == "busy-engine" && words.size() == 1) {
    fake_->readyForSynchronousQuery = false;
  } else if (command == "open" && words.size() == 3) {
    return open(words);
  } else if (command == "start" &&
             (words.size() == 2 || (words.size() == 3 && (words[2] == "direct" || words[2] == "t9")))) {
    return start(words);
  } else if (command == "host") {
    host.setText(joined(words, 1));
  } else if (command == "caret" && words.size() == 2 && offsetOf(words[1])) {
    host.placeCaret(*offsetOf(words[1]));
  } else if (command == "edit" && words.size() >= 3 && offsetOf(words[1])) {
    host.typeAt(*offsetOf(words[1]), joined(words, 2));
  } else if (command == "key" && words.size() == 2) {
    return key(words);
  } else if (command == "write" && words.size() == 4) {
    return write(words);
  } else if (command == "nested" && words.size() == 2) {
    nested_ = words[1];
  } else if (command == "type" && words.size() == 2) {
    for (const char32_t key : toScalars(words[1])) {
      session.handle(
          KeyStroke::character(toUtf8(std::u32string(1, key)), std::nullopt, false, false, std::nullopt));
      settle();
    }
  } else if (command == "press" && words.size() == 2) {
    return press(words[1]);
  } else if (command == "click" && words.size() == 2 && offsetOf(words[1])) {
    session.selectCandidate(static_cast<int>(*offsetOf(words[1])), session.candidatePresentationID());
    settle();
  } else if (command == "more" && words.size() == 2 && offsetOf(words[1])) {
    if (!session.chineseQueryID()) return "no Chinese query is running\n" + describe();
    session.requestChineseCandidates(*offsetOf(words[1]), *session.chineseQueryID());
    settle();
  } else if (command == "run" && words.size() == 1) {
    if (!executor_->runNext()) return "no query is waiting\n" + describe();
  } else if (command == "pump" && words.size() == 1) {
    harness_.mainQueue.runPending();
  } else {
    return "not understood: " + std::string(line) + "\n";
  }
  return describe();
}

std::string SessionReplay::open(const std::vector<std::string>& words) {
  const auto language = languageFrom(words[1]);
  if (!language) return "unknown language " + words[1] + "\n";
  if (opened_) opened_->close();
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
  if (words.size() == 3 && words[2] == "direct") settings.commitMode = CommitMode::direct;
  if (words.size() == 3 && words[2] == "t9") settings.zhLayoutMode = 1;
  std::shared_ptr<CandidateEngine> engine = opened_;
  if (!engine) engine = fake_;
  ScriptedTextClient& host = *harness_.client;
  harness_.start(*language, std::move(engine), settings,
                 host.textBeforeCursor(InputSession::kContextReadLength));
  return describe();
}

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

std::string SessionReplay::press(const std::string& name) {
  static const std::map<std::string, KeyStroke> keys = {
      {"space", KeyStroke::space},
      {"enter", KeyStroke::enter},
      {"backspace", KeyStroke::backspace},
      {"escape", KeyStroke::escape},
      {"tab", KeyStroke::tab},
      {"pageup", KeyStroke::pagePrev},
      {"pagedown", KeyStroke::pageNext},
      {"up", KeyStroke::arrowUp},
      {"down", KeyStroke::arrowDown},
      {"left", KeyStroke::arrowLeft},
      {"right", KeyStroke::arrowRight},
  };
  std::optional<KeyStroke> stroke;
  if (const auto named = keys.find(name); named != keys.end()) {
    stroke = named->second;
  } else if (name.size() == 1 && name[0] >= '1' && name[0] <= '9') {
    stroke = digitKey(name[0] - '0');
  }
  if (!stroke) return "unknown key " + name + "\n";
  const bool consumed = harness_.session->handle(*stroke);
  settle();
  return std::string(consumed ? "" : "key passed on\n") + describe();
}

void SessionReplay::settle() {
  while (executor_->runNext()) harness_.mainQueue.runPending();
  harness_.mainQueue.runPending();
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
    host.duringWrite = [this, &host, &notes, text = std::exchange(nested_, {})] {
      host.duringWrite = nullptr;
      const bool written = harness_.session->observedInsert(text, 0, std::nullopt, [this] { ++followUps_; });
      notes += std::string("nested write ") + (written ? "went through" : "refused") + "\n";
    };
  }
  const bool written = harness_.session->observedInsert(words[1], 0, std::nullopt, [this] { ++followUps_; });
  host.duringWrite = nullptr;
  return notes + "write " + (written ? "went through" : "failed") + "\n" + describe();
}

std::string SessionReplay::describe() const {
  const InputSession& session = *harness_.session;
  std::string page;
  for (const auto& candidate : session.visibleCandidates())
    page += (page.empty() ? "" : " | ") + candidate.word;
  std::ostringstream out;
  out << "host: " << harness_.client->rendering() << "\n"
      << "marked: " << harness_.client->markedText() << "\n"
      << "page: " << page << "\n"
      << "follow-ups: " << followUps_ << (session.hasPendingHostInsertion() ? " (one write unconfirmed)" : "")
      << "  queries off the main thread: " << session.asyncQueriesDispatched()
      << "  dropped: " << session.asyncResultsDropped() << "\n";
  return out.str();
}

}  // namespace tolv::core::testing
