/*
 * Interprets a small line-based language that drives a ChoiceTrace and returns a message for each
 * difference between what a line expects and what happens. ScriptRun::run parses a line, step
 * hands it to the method for its command, and that method reports through check or check_outcome.
 * Pages pass through several stages: `page` starts a draft, `row` and `syllable` fill it,
 * `capture` turns it into a page, `publication` builds on the page, and `publish` gives that to
 * the trace. Results are kept by name for later lines. A difference lets the run continue, whereas
 * a mistake in the script ends it.
 */
#include "learning/choice_event/trace_script.h"

#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "learning/choice_event/choice_trace.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_event/ui_publication.h"
#include "text/utf16.h"

namespace ime::choice_event::testing {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;

// A script mistake, as opposed to an outcome that differs.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A script line taken apart. Words with a key before an equals sign are options, the others are
// arguments in their written order.
struct Line {
  std::size_t number = 0;
  // The line without its indentation, quoted in failure messages.
  std::string text;
  std::string command;
  std::vector<std::string> args;
  // A key given twice keeps its last value. The map is ordered by key, so `expect` and `evidence`
  // check their options alphabetically, not as written.
  std::map<std::string, std::string> options;
  // A line without `=>` thereby demands success wherever its command reports an outcome.
  std::string expected = "ok";

  // Counts from zero but names the missing argument from one in the error.
  const std::string& arg(std::size_t i) const {
    if (i >= args.size()) throw ScriptError("missing argument " + std::to_string(i + 1));
    return args[i];
  }
  // Keeps an absent option apart from an empty one: `identity=""` yields an empty string that
  // replaces the default, while leaving identity out yields nullopt.
  std::optional<std::string> option(const std::string& key) const {
    const auto found = options.find(key);
    if (found == options.end()) return std::nullopt;
    return found->second;
  }
};

// Splits at blanks and tabs outside quotation marks. The marks themselves are removed and may
// stand in the middle of a word, so `logical="a b"` is the single word logical=a b.
std::vector<std::string> split_words(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < line.size()) {
        const char escaped = line[++i];
        // Backslash zero stands for a NUL; any other escaped character stands for itself, which is
        // how a quotation mark or a backslash can be written inside quotes.
        word += escaped == '0' ? '\0' : escaped;
      } else {
        word += c;
      }
    } else if (c == '"') {
      // Setting in_word at the opening mark is what makes "" count as an empty word. Without it
      // `edit append "" x` would lose its old text.
      quoted = in_word = true;
    } else if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // gathered.
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (quoted) throw ScriptError("unterminated quotation");
  if (in_word) words.push_back(std::move(word));
  return words;
}

// Expects text that is not blank, which run ensures by skipping such lines; otherwise there would
// be no first word to take as the command.
Line parse_line(std::size_t number, std::string_view text) {
  Line line;
  line.number = number;
  line.text = std::string(text);
  std::vector<std::string> words = split_words(text);
  line.command = words.at(0);
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i] == "=>") {
      // The outcome must be the last word. Neither a bare `=>` nor words after the outcome are
      // accepted.
      if (i + 2 != words.size()) throw ScriptError("one outcome after =>");
      line.expected = words[i + 1];
      break;
    }
    // Splits at the first equals sign, so a value may contain more of them. A word that begins
    // with one stays an argument. Quotation marks are gone by now, so they do not keep a word from
    // being read as an option.
    const std::size_t equals = words[i].find('=');
    if (equals != std::string::npos && equals > 0)
      line.options[words[i].substr(0, equals)] = words[i].substr(equals + 1);
    else
      line.args.push_back(words[i]);
  }
  return line;
}

// Keeps empty pieces and returns at least one: an empty text gives one empty piece, and "a," gives
// "a" and an empty piece. Callers rely on this to pass empty fields, as in whole:5:"":你好.
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A single dash is the empty list, since an empty text already means a list with one empty string.
// Thus context=- has no words, while context=我,"" has two, the second of them empty.
std::vector<std::string> list(const std::string& text, char separator = ',') {
  if (text == "-") return {};
  return split(text, separator);
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) joined += separator;
    joined += parts[i];
  }
  return joined;
}

// stoull stops at the first character that is not a digit, so the used length is compared to
// refuse text such as 4x. With no digits, or a value out of range, it throws, and run reports that
// as a script error.
std::uint64_t number(const std::string& text) {
  std::size_t used = 0;
  const std::uint64_t value = std::stoull(text, &used);
  if (used != text.size()) throw ScriptError("not a number: " + text);
  return value;
}

// Other spellings are refused, so a typing mistake is not silently taken for no.
bool yes(const std::string& text) {
  if (text != "yes" && text != "no") throw ScriptError("yes or no: " + text);
  return text == "yes";
}

std::string yes_no(bool value) { return value ? "yes" : "no"; }

EditKind edit_kind(const std::string& name) {
  if (name == "append") return EditKind::kAppend;
  if (name == "truncate") return EditKind::kTruncate;
  if (name == "replace") return EditKind::kReplace;
  throw ScriptError("unknown edit kind " + name);
}

zh_lattice::ZhRowSource row_source(const std::string& name) {
  if (name == "native") return zh_lattice::ZhRowSource::kNative;
  if (name == "raw") return zh_lattice::ZhRowSource::kRaw;
  if (name == "overlay") return zh_lattice::ZhRowSource::kOverlay;
  throw ScriptError("unknown row source " + name);
}

// Turns a result into the word a script writes after `=>`. Success is lower case and the error
// names begin with a capital, a difference run uses to recognise a refusal.
template <class T>
std::string outcome(const Result<T, ChoiceEventError>& result) {
  return result.ok() ? "ok" : std::string(error_name(result.error()));
}

// Lists the outer locks alone; locks they have displaced do not appear, so a script sees those
// once an edit has restored them.
std::string locks_text(const InputSources& sources) {
  std::vector<std::string> locks;
  for (const LockSource& lock : sources.locks)
    locks.push_back(std::to_string(lock.start) + "-" + std::to_string(lock.end) + ":" + lock.typed);
  return locks.empty() ? "-" : join(locks, ",");
}

// A page being written, open to further rows and syllables until `capture` uses it up.
struct PageDraft {
  EngineStamp stamp;
  ChoiceQuery query;
  // Candidates, sources and paths are parallel lists: entry i of each belongs to row i.
  PageAnalysis analysis;
  // Left unset unless the script gives it, in which case capture asks for exactly as many rows as
  // were added.
  std::optional<std::uint64_t> demand;
};

// Holds the state of a single script run: the trace under test, the named objects and the
// differences found so far.
class ScriptRun {
 public:
  std::vector<std::string> run(std::string_view script) {
    // Counts blank lines and comments too, so the numbers match the script as written.
    std::size_t number = 0;
    for (const std::string& text : split(script, '\n')) {
      ++number;
      const std::size_t start = text.find_first_not_of(" \t");
      if (start == std::string::npos || text[start] == '#') continue;
      try {
        const Line line = parse_line(number, std::string_view(text).substr(start));
        // Has to be taken before the step, as it is the state a refused call must leave in place.
        const std::string before = snapshot();
        // Lines such as `expect` and `page` set no outcome. Without this reset they would be
        // judged by the outcome of an earlier line.
        last_outcome_.clear();
        step(line);
        // A refused call, and any prospective acceptance, leave the trace as it was.
        const bool refused =
            !last_outcome_.empty() && std::isupper(static_cast<unsigned char>(last_outcome_[0]));
        // A leading capital marks a refusal; ok, yes, no, open, accepted and selection numbers
        // have none. `prospective` is compared even on success, because it must not change the
        // trace. `trace` is exempt, as its purpose is to replace it.
        if (line.command != "trace" && (refused || line.command == "prospective"))
          check(line, "trace state", before, snapshot());
      } catch (const std::exception& error) {
        // Ends the run, because the lines that follow may need what this one failed to produce.
        // Differences gathered earlier are still returned.
        failures_.push_back("line " + std::to_string(number) + ": " + text +
                            ": script error: " + error.what());
        return failures_;
      }
    }
    return failures_;
  }

 private:
  void check(const Line& line, const std::string& what, const std::string& expected,
             const std::string& actual) {
    if (expected != actual)
      failures_.push_back("line " + std::to_string(line.number) + ": " + line.text + ": " + what +
                          " expected " + expected + ", got " + actual);
  }
  // Remembers the actual outcome, not the expected one, so a refusal the script did not foresee is
  // also checked for leaving the trace unchanged.
  void check_outcome(const Line& line, const std::string& actual) {
    last_outcome_ = actual;
    check(line, "outcome", line.expected, actual);
  }

  // Everything a caller can see of the trace.
  std::string snapshot() const {
    // Before the first trace there is nothing to compare, and an empty text stands for that.
    if (!trace_) return "";
    const ChoiceTrace& t = *trace_;
    std::ostringstream out;
    // Lists enter by their size, while the tail, the counters and the outer locks enter by value.
    // With no syllables published 99 is written in place of a count, so that state differs from a
    // published empty list, which gives 0.
    out << t.text() << '|' << t.sequence() << '|' << t.next_selection() << '|' << t.operations().size() << '|'
        << t.publications().size() << '|' << t.selections().size() << '|' << locks_text(t.locks()) << '|'
        << t.locks().counter << '|' << t.accepted() << '|'
        << (t.syllables() ? t.syllables()->indices.size() : 99);
    return out.str();
  }

  // Throws instead of dereferencing an empty optional, so a script that forgets its `trace` line
  // gets a script error.
  ChoiceTrace& trace() {
    if (!trace_) throw ScriptError("no trace");
    return *trace_;
  }
  // The reference stays good while other names are added, since a std::map does not move its
  // entries, but not after its own entry is erased.
  template <class T>
  static T& named(std::map<std::string, T>& things, const std::string& name) {
    const auto found = things.find(name);
    if (found == things.end()) throw ScriptError("unknown name " + name);
    return found->second;
  }

  // Starts from the given stamp and replaces just the fields the line mentions. A page with
  // generation=1 thus differs from the trace's authority in that one respect.
  EngineStamp stamp_from(EngineStamp stamp, const Line& line) const {
    if (auto v = line.option("identity")) stamp.identity = *v;
    if (auto v = line.option("revision")) stamp.choice_revision = number(*v);
    if (auto v = line.option("generation")) stamp.generation = number(*v);
    if (auto v = line.option("recall")) stamp.recall_flags = static_cast<std::uint32_t>(number(*v));
    return stamp;
  }

  // The context a page for the present tail is asked with: the trace's
  // context, then the words of every selected row, the newest that fit.
  std::vector<std::string> implied_context() {
    std::vector<std::string> context = trace().config().query.context;
    for (const SelectedSegment& segment : trace().selections())
      for (const std::string& word : segment.published_row().tokens()) context.push_back(word);
    const std::size_t limit = trace().config().context_limit;
    // Drops words from the front, where the oldest are: with a limit of 2, the words a, b, c
    // become b, c. The size test keeps the subtraction from wrapping around when there are fewer
    // words than the limit.
    if (context.size() > limit)
      context.erase(context.begin(), context.end() - static_cast<std::ptrdiff_t>(limit));
    return context;
  }

  // Each command returns from here at once, so reaching the end means the command is unknown.
  void step(const Line& line) {
    const std::string& c = line.command;
    if (c == "trace") return start_trace(line);
    if (c == "page") return draft_page(line);
    if (c == "row") return add_row(line);
    if (c == "syllable") return add_syllable(line);
    if (c == "capture") return capture(line);
    if (c == "publication") return build_publication(line);
    if (c == "same") return same_action(line);
    if (c == "publish")
      return check_outcome(line, outcome(trace().publish(named(publications_, line.arg(0)))));
    if (c == "syllables") return publish_syllables(line);
    if (c == "edit")
      return check_outcome(line,
                           outcome(trace().edit_tail(edit_kind(line.arg(0)), line.arg(1), line.arg(2))));
    if (c == "select") return select(line);
    if (c == "undo") return check_outcome(line, outcome(trace().undo_select(number(line.arg(0)))));
    if (c == "lock") return lock(line);
    if (c == "prospective") return prospective(line);
    if (c == "accept") return accept(line);
    if (c == "expect") return expect(line);
    if (c == "evidence") return evidence(line);
    throw ScriptError("unknown command " + c);
  }

  void start_trace(const Line& line) {
    TraceConfig config;
    config.authority = stamp_from(EngineStamp{"n:writer"}, line);
    config.query.keys = line.option("keys").value_or("");
    config.query.layout = static_cast<std::uint32_t>(number(line.option("layout").value_or("0")));
    config.query.fuzzy_mask = static_cast<std::uint32_t>(number(line.option("fuzzy").value_or("0")));
    config.query.traditional = yes(line.option("traditional").value_or("no"));
    config.query.context = list(line.option("context").value_or("-"));
    config.tokens = list(line.option("tokens").value_or("-"));
    config.context_limit = number(line.option("limit").value_or("8"));
    auto created = ChoiceTrace::create(std::move(config));
    check_outcome(line, outcome(created));
    // A refused configuration keeps the trace that was there. Pages, publications and prospectives
    // are kept even when a new trace replaces the old, which lets a script offer the new trace
    // something made for another.
    if (created.ok()) trace_.emplace(std::move(created).value());
  }

  // Whatever the line leaves out is taken from the trace as it is now, so a bare `page P` fits the
  // present tail and each option makes it depart in one point.
  void draft_page(const Line& line) {
    const TraceConfig& config = trace().config();
    PageDraft draft;
    draft.stamp = stamp_from(config.authority, line);
    ChoiceQuery& query = draft.query;
    query.keys = line.option("keys").value_or(trace().text());
    query.layout = static_cast<std::uint32_t>(
        number(line.option("layout").value_or(std::to_string(config.query.layout))));
    query.fuzzy_mask = static_cast<std::uint32_t>(
        number(line.option("fuzzy").value_or(std::to_string(config.query.fuzzy_mask))));
    query.traditional = yes(line.option("traditional").value_or(yes_no(config.query.traditional)));
    // `context=-` asks with no words at all, while leaving the option out asks with the context
    // that fits the trace.
    query.context = line.option("context") ? list(*line.option("context")) : implied_context();
    query.characters_only = static_cast<std::uint8_t>(number(line.option("mode").value_or("0")));
    if (auto demand = line.option("demand")) draft.demand = number(*demand);
    draft.analysis.composition.keys = query.keys;
    draft.analysis.has_more = yes(line.option("more").value_or("no"));
    // Using a name again replaces a draft that was not captured.
    drafts_.insert_or_assign(line.arg(0), std::move(draft));
  }

  void add_row(const Line& line) {
    PageDraft& draft = named(drafts_, line.arg(0));
    zh_lattice::ZhCand candidate;
    candidate.w = line.arg(2);
    // Takes the whole query by default, counted in bytes: nihao gives 5 and 你好 gives 6. With 你好 as
    // keys, n=3 ends after the first character, while n=1 ends inside it and the page is refused.
    candidate.n = number(line.option("n").value_or(std::to_string(draft.query.keys.size())));
    candidate.p = line.option("p");
    // The script separates tokens with a bar; the candidate carries them in one string joined by
    // the control character 0x1f.
    if (auto tokens = line.option("t")) candidate.t = join(list(*tokens, '|'), "\x1f");
    // stod also reads nan, which CapturedPagesAreChecked uses to have a page refused.
    candidate.s = std::stod(line.option("s").value_or("-1"));

    std::optional<NativeChoicePath> path;
    // Each arc is text:reading, so 你:ni,哈:ha gives two arcs. A missing colon makes at(1) throw,
    // which ends the run as a script error.
    if (auto arcs = line.option("path")) {
      std::vector<proof_search::Arc> path_arcs;
      for (const std::string& spec : list(*arcs)) {
        const std::vector<std::string> parts = split(spec, ':');
        proof_search::Arc arc;
        arc.text = parts.at(0);
        arc.reading = parts.at(1);
        path_arcs.push_back(std::move(arc));
      }
      zh_lattice::ZhCand action = candidate;
      // Moves the score to the next larger double once per unit of drift. With path_drift=1 the
      // path's action differs from its row by the smallest possible step, and the script expects
      // capture to refuse even that.
      for (std::uint64_t drift = number(line.option("path_drift").value_or("0")); drift > 0; --drift)
        action.s = std::nextafter(action.s, INFINITY);
      path = NativeChoicePath::create(std::move(action), ChoiceOrigin::kSentence,
                                      draft.query.characters_only != 0, std::move(path_arcs), {}, candidate.s,
                                      candidate.s, std::nullopt);
      ChoiceQuery bound = draft.query;
      if (!path->bind_query(bound).ok()) throw ScriptError("path binding failed");
    }
    // All three lists grow together, a row without a path adding an empty one; otherwise the later
    // rows would be paired with the wrong source or path.
    draft.analysis.candidates.push_back(std::move(candidate));
    draft.analysis.sources.push_back(row_source(line.arg(1)));
    draft.analysis.paths.push_back(std::move(path));
  }

  void add_syllable(const Line& line) {
    PageDraft& draft = named(drafts_, line.arg(0));
    // The two numbers are the start and end within the keys: `syllable P ni 0 2` covers the first
    // two keys of nihao.
    draft.analysis.syllables.push_back({line.arg(1), 0.5, number(line.arg(2)), number(line.arg(3))});
  }

  void capture(const Line& line) {
    PageDraft& draft = named(drafts_, line.arg(0));
    // Must come before the analysis is moved into capture, since it counts the candidates.
    draft.query.desired_count = draft.demand.value_or(draft.analysis.candidates.size());
    auto page = NativePageRef::capture(draft.stamp, draft.query, std::move(draft.analysis));
    // The draft has given up its contents, so its name is released whether or not the capture
    // succeeds, and the reference above must not be used from here on.
    drafts_.erase(line.arg(0));
    check_outcome(line, outcome(page));
    if (page.ok()) pages_.insert_or_assign(line.arg(0), std::move(page).value());
  }

  // "Q:i", or one of the host rows.
  Result<PublishedRow, ChoiceEventError> published_row(const std::string& spec) {
    // The words whole, text and pair are taken by the host rows and looked at first, so a page
    // with one of those names could not be reached. Otherwise P:2 means row 2 of page P, counted
    // from zero.
    const std::vector<std::string> parts = split(spec, ':');
    if (parts.at(0) == "whole")
      return PublishedRow{PublishedRow::HostWhole{number(parts.at(1)), parts.at(2), parts.at(3)}};
    if (parts.at(0) == "text") return PublishedRow{PublishedRow::HostText{parts.at(1)}};
    if (parts.at(0) == "pair") return PublishedRow{PublishedRow::HostPair{parts.at(1), parts.at(2)}};
    return named(pages_, parts.at(0)).published_row(number(parts.at(1)));
  }

  Result<NativeActionRef, ChoiceEventError> native_action(const std::string& spec) {
    const std::vector<std::string> parts = split(spec, ':');
    return named(pages_, parts.at(0)).action(number(parts.at(1)));
  }

  void build_publication(const Line& line) {
    std::vector<PublishedRow> rows;
    // The first argument names the publication and the second its page, so rows begin at index 2.
    // With no rows given, an empty publication is attempted.
    for (std::size_t i = 2; i < line.args.size(); ++i) {
      auto row = published_row(line.args[i]);
      // A refused row becomes the outcome of the whole line, and no publication is stored under
      // the name.
      if (!row.ok()) return check_outcome(line, std::string(error_name(row.error())));
      rows.push_back(std::move(row).value());
    }
    auto publication = UiPublicationRef::publish(named(pages_, line.arg(1)), std::move(rows));
    check_outcome(line, outcome(publication));
    if (publication.ok()) publications_.insert_or_assign(line.arg(0), std::move(publication).value());
  }

  void same_action(const Line& line) {
    auto a = native_action(line.arg(0));
    auto b = native_action(line.arg(1));
    // A wrong row number is a mistake in the script here, not an outcome, because this command
    // answers just yes or no.
    if (!a.ok() || !b.ok()) throw ScriptError("no such row");
    check_outcome(line, yes_no(*a == *b));
  }

  void publish_syllables(const Line& line) {
    std::vector<std::size_t> indices;
    // Without indices the list stays empty, so `syllables P` publishes a list that offers nothing
    // to lock.
    for (std::size_t i = 1; i < line.args.size(); ++i) indices.push_back(number(line.args[i]));
    check_outcome(line, outcome(trace().publish_syllables(named(pages_, line.arg(0)), std::move(indices))));
  }

  Result<PublishedActionRef, ChoiceEventError> action(const std::string& publication,
                                                      const std::string& row) {
    return named(publications_, publication).action(number(row));
  }

  void select(const Line& line) {
    auto chosen = action(line.arg(0), line.arg(1));
    if (!chosen.ok()) return check_outcome(line, std::string(error_name(chosen.error())));
    // Passes the present tail unless the script gives another text, as text=nihaO does to provoke
    // a refusal.
    const std::string text = line.option("text").value_or(trace().text());
    auto selection = trace().select(*chosen, text, line.arg(2));
    // Success is reported as the selection's number, so a script has to write `=> 1` where other
    // commands need nothing.
    check_outcome(line,
                  selection.ok() ? std::to_string(*selection) : std::string(error_name(selection.error())));
  }

  void lock(const Line& line) {
    // The page has the syllable whether or not it was published; whether it may be locked is left
    // to the trace.
    auto syllable = named(pages_, line.arg(0)).syllable(number(line.arg(1)));
    if (!syllable.ok()) return check_outcome(line, std::string(error_name(syllable.error())));
    check_outcome(line, outcome(trace().lock_syllable(*syllable, line.arg(2), line.arg(3))));
  }

  void prospective(const Line& line) {
    std::optional<TerminalTarget> target;
    // The first target found wins, in the order action, raw, plain, finish. An option counts when
    // it is present, so raw="" is a raw target with empty text and not a missing one.
    if (auto spec = line.option("action")) {
      const std::vector<std::string> parts = split(*spec, ':');
      auto chosen = action(parts.at(0), parts.at(1));
      if (!chosen.ok()) return check_outcome(line, std::string(error_name(chosen.error())));
      target = TerminalTarget{TerminalTarget::Action{*chosen}};
    } else if (auto raw = line.option("raw")) {
      target = TerminalTarget{TerminalTarget::RawText{*raw}};
    } else if (auto plain = line.option("plain")) {
      target = TerminalTarget{TerminalTarget::PlainText{*plain}};
    } else if (line.args.size() == 2 && line.args[1] == "finish") {
      target = TerminalTarget{TerminalTarget::Finish{}};
    } else {
      throw ScriptError("no target");
    }
    HostInsertion host;
    host.literal = line.option("literal").value_or("");
    host.logical = line.option("logical").value_or(host.literal);
    // Positions are in UTF-16 units, not bytes or characters. For 𠀀 the end is 2, and in x𠀀y the
    // same text has the range 1:3. By default the host's text is the literal alone, covered from
    // end to end.
    host.end = utf16::from_utf8(host.literal).size();
    if (auto range = line.option("range")) {
      const std::vector<std::string> bounds = split(*range, ':');
      host.start = number(bounds.at(0));
      host.end = number(bounds.at(1));
    }
    const auto gesture = static_cast<std::uint8_t>(number(line.option("gesture").value_or("0")));
    auto made = trace().prospective(gesture, *target, host);
    check_outcome(line, outcome(made));
    // Kept by name for later `accept` and `evidence` lines, also after the tail has moved on and
    // the prospective has become stale.
    if (made.ok()) prospectives_.insert_or_assign(line.arg(0), std::move(made).value());
  }

  void accept(const Line& line) {
    const ProspectiveAcceptance& prospective = named(prospectives_, line.arg(0));
    const EngineStamp current = stamp_from(trace().config().authority, line);
    const std::uint64_t command = number(line.option("command").value_or("1"));
    // The stamp is the trace's own unless the line overrides a field, so `accept B recall=4`
    // offers an authority that differs in its flags.
    auto accepted = trace().accept(prospective, yes(line.option("learn").value_or("yes")), current, command);
    if (!accepted.ok()) return check_outcome(line, std::string(error_name(accepted.error())));
    // A successful call can still return nothing: with learn=no the trace stays open, and a later
    // accept of the same prospective can go through.
    if (!*accepted) return check_outcome(line, "open");
    check_outcome(line, "accepted");
    // An acceptance must carry the evidence of its prospective, not evidence gathered anew when it
    // is accepted.
    check(line, "evidence", "the prospective's",
          (*accepted)->evidence == prospective.evidence ? "the prospective's" : "another");
    check(line, "command", std::to_string(command), std::to_string((*accepted)->command_sequence));
    // The revision is the one current at acceptance: `accept B revision=5` has to report 5
    // although the trace began with another.
    check(line, "revision", std::to_string(current.choice_revision),
          std::to_string((*accepted)->choice_revision));
  }

  void expect(const Line& line) {
    const ChoiceTrace& t = trace();
    // Several values can be checked on one line and each difference is reported by itself. An
    // unknown key throws, so a misspelt expectation cannot pass unnoticed.
    for (const auto& [key, value] : line.options) {
      if (key == "tail")
        check(line, key, value, t.text());
      else if (key == "sequence")
        check(line, key, value, std::to_string(t.sequence()));
      else if (key == "next")
        check(line, key, value, std::to_string(t.next_selection()));
      else if (key == "locks")
        check(line, key, value, locks_text(t.locks()));
      else if (key == "selections")
        check(line, key, value, std::to_string(t.selections().size()));
      else if (key == "publications")
        check(line, key, value, std::to_string(t.publications().size()));
      else if (key == "operations")
        check(line, key, value, std::to_string(t.operations().size()));
      else if (key == "accepted")
        check(line, key, value, yes_no(t.accepted()));
      else
        throw ScriptError("unknown expectation " + key);
    }
  }

  void evidence(const Line& line) {
    // Read from the stored prospective, not from the trace, so it shows the state at the time the
    // prospective was made.
    const ChoiceEvidence& e = *named(prospectives_, line.arg(0)).evidence;
    for (const auto& [key, value] : line.options) {
      if (key == "default") {
        check(line, key, value, yes_no(e.is_default));
      } else if (key == "native") {
        // Written as text/arc text/reading, for example 西安/西安/xi'an, or none when the evidence has
        // no native word.
        check(line, key, value,
              e.native ? e.native->text + "/" + e.native->arc_text + "/" + e.native->reading : "none");
      } else if (key == "tokens") {
        check(line, key, value, e.tokens.empty() ? "-" : join(e.tokens, "|"));
      } else if (key == "keys") {
        // The keys are recorded both in the input and in the query, and the two have to agree; the
        // typed keys are treated the same way below.
        check(line, key, value, e.input.keys);
        check(line, "query keys", value, e.query.keys);
      } else if (key == "typed") {
        check(line, key, value, e.input.typed);
        check(line, "typed query keys", value, e.typed_query.keys);
      } else if (key == "spans") {
        // Each span pairs a range of the keys with a range of the typed text: 0-5/0-4 says that
        // the five keys XIAN' came from the four typed keys xian.
        std::vector<std::string> spans;
        for (const LockSpan& span : e.input.spans)
          spans.push_back(std::to_string(span.keys_start) + "-" + std::to_string(span.keys_end) + "/" +
                          std::to_string(span.typed_start) + "-" + std::to_string(span.typed_end));
        check(line, key, value, spans.empty() ? "-" : join(spans, ","));
      } else if (key == "kind") {
        check(line, key, value, std::to_string(e.row_kind));
      } else if (key == "gesture") {
        check(line, key, value, std::to_string(e.gesture));
      } else if (key == "selections") {
        check(line, key, value, std::to_string(e.selections.size()));
      } else if (key == "operations") {
        check(line, key, value, std::to_string(e.operations.size()));
      } else {
        throw ScriptError("unknown evidence field " + key);
      }
    }
  }

  // Empty until a `trace` line succeeds; a later success replaces the value.
  std::optional<ChoiceTrace> trace_;
  std::map<std::string, PageDraft> drafts_;
  std::map<std::string, NativePageRef> pages_;
  std::map<std::string, UiPublicationRef> publications_;
  std::map<std::string, ProspectiveAcceptance> prospectives_;
  std::vector<std::string> failures_;
  // The outcome of the current line alone, or empty if it has reported none.
  std::string last_outcome_;
};

}  // namespace

// Uses a fresh ScriptRun each time, so neither names nor the trace carry over from one script to
// the next.
std::vector<std::string> run_trace_script(std::string_view script) { return ScriptRun().run(script); }

}  // namespace ime::choice_event::testing
