#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
class EngineHandle;
}

namespace tolv::core::testing {

// Plays a script against an input session in a scripted host, one line at a
// time, and describes the host text, the marked text and the candidate page
// after every line. Lines (words separated by spaces; "#" starts a comment):
//   engine KEYS WORD...        the engine completes KEYS with the words
//   busy-engine                the engine wants its queries off the main thread
//   open LANG FOLDER           the starts that follow type on the real engine of
//                              LANG, opened from its language folder, instead
//                              of the engine of the lines above; a start in
//                              another language is refused
//   start LANG [direct|t9]     starts typing in a language (code as in the
//                              settings), in direct mode or on the keypad layout
//   host TEXT...               the host holds the text, caret at its end
//   caret OFFSET               the user puts the caret at a UTF-16 offset
//   edit OFFSET TEXT...        the user types into the host outside the session
//   key KEYS                   a key leaves KEYS composing: checks a pending
//                              write, discards a Chinese composition edited
//                              outside, marks the keys, looks for them in
//                              place and asks for candidates; in direct mode
//                              KEYS is only the word typed so far (the host's
//                              own text is set by host and edit lines)
//   write TEXT ANSWER DELIVERY a write with follow-up work; ANSWER accepted,
//                              unconfirmed or rejected; DELIVERY now, later or never
//   nested TEXT                the host writes TEXT again from inside the next write
//   type KEYS                  types KEYS key by key, each key's queries
//                              answered before the next key
//   press KEY                  presses space, enter, backspace, escape, tab,
//                              pageup, pagedown, up, down, left, right or a
//                              digit 1-9, and lets its queries answer
//   click N                    clicks the Nth shown candidate (from 0)
//   more N                     the window asks the Chinese query for N candidates
//   run                        the query executor runs the next query
//   pump                       one turn of the main queue
class SessionReplay {
 public:
  SessionReplay();
  // Closes the engine opened, if any.
  ~SessionReplay();
  SessionReplay(const SessionReplay&) = delete;
  SessionReplay& operator=(const SessionReplay&) = delete;

  // The description after the line, or the reason the line was not understood.
  std::string step(std::string_view line);
  // Every line of the script with its description.
  void play(std::istream& script, std::ostream& out);

 private:
  std::string describe() const;
  std::string key(const std::vector<std::string>& words);
  std::string open(const std::vector<std::string>& words);
  std::string start(const std::vector<std::string>& words);
  std::string write(const std::vector<std::string>& words);
  std::string press(const std::string& name);
  // Answers every query asked, as a user typing slower than the engine sees.
  void settle();

  SessionHarness harness_;
  std::shared_ptr<FakeCandidateEngine> fake_ = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<EngineHandle> opened_;
  std::shared_ptr<ScriptedQueryExecutor> executor_ =
      std::make_shared<ScriptedQueryExecutor>(harness_.mainQueue);
  std::shared_ptr<RecordingSessionDelegate> delegate_ = std::make_shared<RecordingSessionDelegate>();
  int followUps_ = 0;
  std::string nested_;
};

}  // namespace tolv::core::testing
