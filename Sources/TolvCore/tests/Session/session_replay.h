#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/tests/Session/session_fakes.h"
#include "TolvCore/tests/Session/session_keyboard.h"

namespace tolv::core {
class EngineHandle;
}

namespace tolv::core::testing {

// Plays a script against an input session in a scripted host, one line at a
// time, and describes the host text, the marked text, the candidate page and
// the list after every line. Lines (words separated by spaces; "#" starts a
// comment):
//   engine KEYS WORD...        the engine completes KEYS with the words
//   busy-engine                the engine wants its queries off the main thread
//   hold                       the queries off the main thread (every Chinese
//                              one, and every one after busy-engine) wait for
//                              run lines from here on; before, each is answered
//                              as soon as it is asked
//   open LANG FOLDER           the starts that follow type on the real engine of
//                              LANG, opened from its language folder, instead
//                              of the engine of the lines above; a start in
//                              another language is refused
//   start LANG [direct|intercept|t9]  starts typing in a language (code as in
//                              the settings), in its own commit mode or the one
//                              given, or Chinese on the keypad layout
//   host TEXT...               the host holds the text, caret at its end
//   blind                      from here on the host tells nothing of its text,
//                              caret or selection (a terminal)
//   secure on|off              the field turns into a password field, or back
//   caret OFFSET               the user puts the caret at a UTF-16 offset
//   edit OFFSET TEXT...        the user types into the host outside the session
//                              (an offset past the host's text is refused)
//   press KEY...               the user presses the keys one after another, each
//                              translated by the language's shipped layout and
//                              handled as the input-method controller does; KEY
//                              is Return, Enter (keypad), Tab, space, BackSpace,
//                              Delete, Escape, Left, Right, Up, Down, PageUp,
//                              PageDown, Home, End, KP_0...KP_9 or a printing key
//                              by its US character (a, 1, [), each with an
//                              optional "Shift+"; a key the session passes on
//                              does in the host what an application does with it
//   type TEXT...               the user types TEXT key by key on the language's
//                              layout (a key that types a character unshifted,
//                              else shifted; a space is the space bar)
//   panel none|N               the candidate window pages N candidates at a time
//                              (5 at first) and lays the shown ones out in a row,
//                              or in rows of N when expanded; none: no window, the
//                              session pages by 9 itself
//   click N [on PRESENTATION]  clicks the N-th candidate the window shows, of the
//                              presentation given (the current one by default)
//   more N                     the window asks the running Chinese query for N
//                              candidates
//   key KEYS                   a key leaves KEYS composing: checks a pending
//                              write, discards a Chinese composition edited
//                              outside, marks the keys, looks for them in
//                              place and asks for candidates; in direct mode
//                              KEYS is only the word typed so far (the host's
//                              own text is set by host and edit lines)
//   write TEXT ANSWER DELIVERY a write with follow-up work; ANSWER accepted,
//                              unconfirmed or rejected; DELIVERY now, later or never
//   nested TEXT                the host writes TEXT again from inside the next write
//   run                        the query executor runs the next query held,
//                              whose result arrives at the next pump
//   pump                       one turn of the main queue
// The rest of the line of a replay's description that starts with `label`
// ("host: ", "page: " ...), or a note that there is none.
std::string descriptionLine(const std::string& description, const std::string& label);
// The words of the page a replay's description shows.
std::vector<std::string> pageWords(const std::string& description);

class SessionReplay {
 public:
  SessionReplay();
  // Closes the engine opened, if any.
  ~SessionReplay();
  SessionReplay(const SessionReplay&) = delete;
  SessionReplay& operator=(const SessionReplay&) = delete;

  // The description after the line, or the reason the line was not understood.
  std::string step(std::string_view line);
  // Each of the lines in turn; the description after the last.
  std::string steps(std::string_view lines);
  // Every line of the script with its description.
  void play(std::istream& script, std::ostream& out);
  // Applied to the settings of every start that follows.
  void changeSettings(std::function<void(SessionSettings&)> change) { changeSettings_ = std::move(change); }
  const InputSession& session() const { return *harness_.session; }

 private:
  // Lays out what the window shows, as the panel does after every list, then describes.
  std::string describe();
  // Why a caret or an edit at `offset` cannot be, or none when it lies in the host's text.
  std::optional<std::string> outsideHostText(std::int64_t offset) const;
  std::string key(const std::vector<std::string>& words);
  std::string press(const std::vector<std::string>& words);
  std::string type(const std::vector<std::string>& words);
  // One key, with a note when the session passed it on.
  std::string press(const SessionKeyboard::Press& key);
  // What the application does with a key the session passed on.
  void passOn(const RawKey& raw, const std::optional<KeyStroke>& stroke);
  std::string panel(const std::vector<std::string>& words);
  std::string click(const std::vector<std::string>& words);
  void layOutPanel();
  std::string open(const std::vector<std::string>& words);
  std::string start(const std::vector<std::string>& words);
  std::string write(const std::vector<std::string>& words);

  SessionHarness harness_;
  std::shared_ptr<FakeCandidateEngine> fake_ = std::make_shared<FakeCandidateEngine>();
  std::shared_ptr<EngineHandle> opened_;
  std::shared_ptr<ScriptedQueryExecutor> executor_ =
      std::make_shared<ScriptedQueryExecutor>(harness_.mainQueue);
  std::shared_ptr<RecordingSessionDelegate> delegate_ = std::make_shared<RecordingSessionDelegate>();
  bool panelShown_ = true;
  SessionKeyboard keyboard_;
  int followUps_ = 0;
  std::string nested_;
  std::function<void(SessionSettings&)> changeSettings_;
};

}  // namespace tolv::core::testing
