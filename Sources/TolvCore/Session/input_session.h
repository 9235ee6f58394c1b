#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QRectF>

#include "TolvCore/Base/language.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Engine/native_choice_trace.h"
#include "TolvCore/Engine/native_engine_owner.h"
#include "TolvCore/Phrases/user_phrase.h"
#include "TolvCore/Session/chinese_composition_state.h"
#include "TolvCore/Session/chinese_run.h"
#include "TolvCore/Session/host_insertion_evidence.h"
#include "TolvCore/Session/index_range.h"
#include "TolvCore/Session/inline_calculation.h"
#include "TolvCore/Session/input_session_delegate.h"
#include "TolvCore/Session/key_stroke.h"
#include "TolvCore/Session/language_rules.h"
#include "TolvCore/Session/query_job.h"
#include "TolvCore/Session/text_client.h"
#include "TolvCore/Settings/candidate_policy.h"
#include "TolvCore/Settings/session_settings.h"

class QDateTime;

namespace tolv::core {

class CandidateEngine;
class QueryExecutor;
namespace testing {
class InputSessionPeer;
}

// The input method's state machine for one host text field: the language and
// settings of the current typing session, the composition, the recent
// context, the candidate list and the counters that keep asynchronous
// queries and host writes honest. Owned through a shared pointer by the
// controller of one client connection (queued work holds it weakly); main
// thread only, except the work of query jobs.
class InputSession : public std::enable_shared_from_this<InputSession> {
 public:
  // The composition a host write or a query belongs to, taken at one moment.
  struct CommitTarget {
    std::weak_ptr<TextClient> client;
    std::uint64_t editor = 0;
    std::uint64_t composition = 0;
    std::uint64_t revision = 0;
  };

  // A write the host answered with `unconfirmed` and did not yet show; its
  // follow-up work runs once the host shows it.
  struct PendingHostInsertion {
    HostInsertionEvidence evidence;
    std::function<void()> accepted;
    bool checking = false;
  };

  // What the key that ends a composition types after it (a space, a mark),
  // written together with the composition: a host may apply only the last of
  // several writes that reach it at once. `droppedScalars` leaves that many
  // scalars off the composition's end (a mark takes their place);
  // `attachesSelector` says that the text ends in a variation selector the
  // user typed.
  struct CommitTail {
    std::string text;
    std::size_t droppedScalars = 0;
    bool attachesSelector = false;
    // Set once a write carried the tail.
    bool written = false;
  };

  // The host right after a commit that ended in an automatic space, so that a
  // punctuation mark typed next can take that space's place.
  struct CandidateSpace {
    ClientIdentity clientID;
    std::int64_t caret = 0;
    std::int64_t length = 0;
    HostTextRange range;
    std::string expectedText;

    // The remembered text in the last `maxUnits` UTF-16 units up to the
    // space, without the space: what the rules see before a mark.
    std::string textBeforeSpace(int maxUnits) const;
  };

  // What the candidate window was given under one presentation id, so that
  // its clicks act on what the user saw.
  struct CandidatePresentation {
    std::uint64_t revision = 0;                 // the candidate revision it was published at
    std::optional<QUuid> queryID;               // the Chinese run that made the list
    std::optional<ChineseModelIdentity> model;  // of that run's current page
    std::vector<Candidate> candidates;          // exactly the candidates shown
    std::map<std::string, std::string> phraseIDs;
    std::optional<InlineCalculation> calculation;
  };

  // Whether a list made with nothing composed may be the inline calculation.
  enum class CalculationOffer { allowed, withheld };

  // Token learning made before a host write, to be submitted once the host
  // took or showed the text.
  struct PreparedLearning {
    std::shared_ptr<NativeEngineOwner> owner;
    NativeTokenChoice choice;
    std::vector<std::string> tokens;
  };

  // Whether the word typed straight into the host may be learned when it ends.
  struct DirectWordAcceptance {
    std::string word;
    std::shared_ptr<PreparedLearning> learning;  // null when it may not be learned
    bool confirmed = false;  // this and every earlier insertion of the word were confirmed
  };

  // A candidate chosen, and the keys typed after it, while the traditional-
  // Mongolian query it was chosen from was still running.
  struct MvfSelection {
    CommitTarget target;
    std::vector<KeyStroke> keys;
  };
  // A pending selection resolved against the ranked list; no candidate when
  // the selecting key had nothing to select.
  struct RankedMvfSelection {
    MvfSelection input;
    std::optional<Candidate> candidate;
  };

  // The most recent tokens kept as context, and how much host text is read for them.
  static constexpr std::size_t kContextLimit = 8;
  // The accepted tokens of the current sentence kept as the words before a learned one.
  static constexpr std::size_t kSentenceLimit = 48;
  static constexpr int kContextReadLength = 64;
  // Candidates asked of the engine for one list.
  static constexpr std::uint32_t kExpandedTopK = 30;
  // Posted in-process after accepted tokens were learned, with "lang" (the
  // language code) and "count" (the items learned, decimal).
  static constexpr std::string_view learnActivityNotification =
      "cn.sarvelun.inputmethod.TolvType.learnActivity";

  // `client` is held weakly.
  explicit InputSession(std::weak_ptr<TextClient> client = {});

  // --- Hooks the owner sets after construction.
  void setDelegate(std::weak_ptr<InputSessionDelegate> delegate) { delegate_ = std::move(delegate); }
  // Where queries run off the main thread; results must come back on the main queue.
  void setAsyncExecutor(std::shared_ptr<QueryExecutor> executor) { asyncExecutor_ = std::move(executor); }
  void setSlowQueryThresholdMillis(double millis) { slowQueryThresholdMillis_ = millis; }
  double slowQueryThresholdMillis() const { return slowQueryThresholdMillis_; }
  // The monotonic clock that times synchronous queries (system uptime by default).
  void setUptimeNanoseconds(std::function<std::uint64_t()> clock) { uptimeNanoseconds_ = std::move(clock); }
  // The clock, in seconds, that times a double space (system uptime by default).
  void setNowProvider(std::function<double()> now) { nowProvider_ = std::move(now); }
  // The user's phrases for a typed text, in the order they are offered.
  using PhraseProvider = std::function<std::vector<UserPhrase>(std::string_view typed)>;
  void setPhraseProvider(PhraseProvider provider) { phraseProvider_ = std::move(provider); }
  // Told the phrase id of every user phrase the host took from the list.
  void setPhraseUsedHandler(std::function<void(const std::string& phraseID)> handler) {
    onPhraseUsed_ = std::move(handler);
  }
  // Whether the system can draw an emoji; every emoji by default.
  void setEmojiRenderable(std::function<bool(const std::string& emoji)> renderable) {
    emojiRenderable_ = std::move(renderable);
  }

  // --- Life cycle.
  // The controller calls this when a client connection begins editing.
  void attach(std::weak_ptr<TextClient> client);
  // Starts a typing session: `textBefore` is up to 64 characters before the caret.
  void startInput(Language language, std::shared_ptr<CandidateEngine> engine, SessionSettings settings,
                  std::optional<std::string> textBefore);
  void setSecureInput(bool secure);
  void applyCandidatePolicy(const CandidatePolicy& policy);

  Language language() const { return language_; }
  const SessionSettings& settings() const { return settings_; }
  CommitMode commitMode() const { return settings_.commitMode; }
  bool isSecureInput() const { return isSecureInput_; }
  // A private field (a browser's private window, a password manager's
  // search) takes composed text, but nothing typed there is learned.
  void setPrivateInput(bool isPrivate) { isPrivateInput_ = isPrivate; }
  bool stackArmed() const { return stackArmed_; }
  std::uint64_t keyRevision() const { return keyRevision_; }
  std::uint64_t candidateRevision() const { return candidateRevision_; }
  std::uint64_t editorSession() const { return editorSession_; }
  std::uint64_t compositionID() const { return compositionID_; }
  bool hasComposing() const { return !composing_.empty() || !pendingChineseSegments_.empty(); }
  const std::string& composingText() const { return composing_; }
  const std::vector<std::string>& contextTokens() const { return contextTokens_; }
  const std::vector<std::string>& sentenceTokens() const { return sentenceTokens_; }
  bool contextDirty() const { return contextDirty_; }
  // Direct mode: the word typed so far, unencoded.
  const std::string& directWordText() const { return directWord_; }

  // --- Keys.
  // Handles one translated key; false hands it on to the application.
  bool handle(const KeyStroke& stroke);
  // The caret moved without the input method.
  void cursorMoved();
  // Ends the composition as it stands: writes the typed keys (`commitComposing`)
  // or drops them, and starts afresh.
  void commitComposition(bool commitComposing);
  // The kind of the last key as the commit paths read it: 1 Space, 2 Enter, else 0.
  int terminalActionKind() const { return terminalActionKind_; }

  // --- Candidate list.
  const std::vector<Candidate>& candidates() const { return lastCandidates_; }
  CandidateSource candidateSource() const { return lastSource_; }
  std::uint64_t candidatePresentationID() const { return candidatePresentationID_; }
  bool candidatePresentationIsCurrent() const { return candidatePresentationIsCurrent_; }
  const std::vector<IndexRange>& candidatePageRanges() const { return candidatePageRanges_; }
  int pageStart() const { return pageStart_; }
  std::optional<int> grabbedIndex() const { return grabbedIndex_; }
  bool expanded() const { return expanded_; }
  bool candidateHasMore() const { return candidateHasMore_; }
  // The whole list when expanded, else the page that starts at pageStart.
  std::vector<Candidate> visibleCandidates() const;
  // The user's phrases for `typed` in front of `candidates`, which lose their equal words.
  std::vector<Candidate> injectPhrases(std::string_view typed, std::vector<Candidate> candidates);
  // Up to three emoji for the first word and `typed`, each not already listed.
  std::vector<Candidate> appendEmojiSuggestions(std::string_view typed,
                                                std::vector<Candidate> candidates) const;
  // The date, time or weekday words for the pinyin `keys` in front of
  // `candidates`, which keep every word; intercept mode only.
  std::vector<Candidate> injectQuickDateTime(std::string_view keys, std::vector<Candidate> candidates) const;
  // The moment the quick date and time words tell; the system's local time by default.
  void setQuickDateTimeNow(std::function<QDateTime()> now) { quickDateTimeNow_ = std::move(now); }
  // The engine's inline-mix rows (English words, emoji) among the Chinese
  // `candidates` of `keys` typed on `layout`, no emoji among the first three
  // rows; the list as it is without a plan.
  std::vector<Candidate> mixInline(std::string_view keys, std::int64_t layout,
                                   std::vector<Candidate> candidates) const;
  // Phrase text to phrase id, for the phrase candidates of the current list.
  const std::map<std::string, std::string>& phraseHitIds() const { return phraseHitIds_; }
  // Makes the list for the current composition again, from the engine;
  // `showSuffixes`: with nothing composed, offer the traditional-Mongolian
  // suffixes that may follow the word just committed.
  void refreshCandidates(bool showSuffixes = false, CalculationOffer calculation = CalculationOffer::allowed);
  // The one way a list becomes visible.
  void publish(std::vector<Candidate> candidates, CandidateSource source, bool resetPage);

  // --- Candidate window: paging, highlight and the panel's actions, checked
  // against the presentation the panel was given.
  bool canInteractWithPresentation(std::uint64_t presentation);
  // The frames the panel laid the shown candidates out in, y growing upwards.
  void updateCandidateLayout(std::vector<QRectF> frames, bool verticalList, std::uint64_t presentation);
  const std::vector<QRectF>& candidateFrames() const { return candidateFrames_; }
  bool candidateUsesVerticalList() const { return candidateUsesVerticalList_; }
  void pageCandidates(bool next, std::uint64_t presentation);
  std::optional<std::string> candidateWord(int visibleIndex, std::uint64_t presentation);
  // Commits a candidate the panel was clicked on; nothing when the click no
  // longer applies to what is shown.
  void selectCandidate(int visibleIndex, std::uint64_t presentation);
  // Makes the engine forget a shown engine word and drops it from the list;
  // the word, or none when the click no longer applies.
  std::optional<std::string> unlearn(int visibleIndex, std::uint64_t presentation);
  // False when nothing changed.
  bool setExpanded(bool expand);
  bool toggleExpanded() { return setExpanded(!expanded_); }
  // The list index of a shown candidate.
  std::optional<int> absoluteIndex(int visibleIndex) const;
  // Key handling: false when the key had nothing to do.
  bool turnPage(bool next);
  bool navigateCandidate(KeyStroke::Kind arrow);
  bool stepCandidate(bool forward);
  // Shows the page that holds `index`.
  void alignPage(int index);

  // --- Query jobs.
  // Whether `stroke` acts on the list of the pending query, which must then be brought up to date first.
  bool needsCurrentCandidates(const KeyStroke& stroke) const;
  // Waits for, or runs here, the pending query of the current candidate state and shows its list.
  void resolvePendingCandidates();
  void dispatch(std::shared_ptr<QueryJob> job);
  void publishScheduledResult(const std::shared_ptr<QueryJob>& job, RawQueryResult result);
  void finish(const QueryJob& job, RawQueryResult result);
  const std::shared_ptr<QueryJob>& pendingQuery() const { return pendingQuery_; }
  bool slowQueryObserved() const { return slowQueryObserved_; }
  int asyncQueriesDispatched() const { return asyncQueriesDispatched_; }
  int asyncResultsDropped() const { return asyncResultsDropped_; }

  // --- Chinese queries.
  // Starts the query of the current Chinese composition state, replacing any
  // earlier one.
  void beginChineseQuery(std::string prefix, std::vector<std::string> context,
                         std::shared_ptr<CandidateEngine> engine, ChineseInputIdentity input);
  // The id of the running Chinese query; none without one.
  std::optional<QUuid> chineseQueryID() const;
  bool isFetchingChineseCandidates() const { return chineseRun_ && pendingQuery_; }
  // Asks the Chinese query `queryID` for at least `count` candidates.
  void requestChineseCandidates(std::int64_t count, const QUuid& queryID);
  // Whether `run` still belongs to the session's state; `checkModel` also
  // asks for the same model epoch. May discard a composition the host edited.
  bool isCurrent(const ChineseRun& run, bool checkModel);
  // Writes the Chinese marked text for `run`; false when it must not or
  // the run stopped being current.
  bool applyChineseDisplay(const std::string& text, const ChineseRun& run);
  // The engine, or a generation of its Chinese input assets, became
  // available while the keys of `expectedKeyRevision` were shown; true when
  // the candidates or the marked text were refreshed.
  bool refreshAfterEngineAvailability(std::uint64_t expectedKeyRevision);
  bool refreshAfterChineseInputAvailability(std::uint64_t expectedKeyRevision, const QUuid& generation);

  // --- Chinese choice traces.
  // The trace of the current composition, made on demand; none when there
  // must not or cannot be one.
  std::shared_ptr<NativeChoiceTrace> ensureChineseTrace();
  // Reports a change of the composing keys to the trace.
  void editChineseTail(const std::string& before, const std::string& after);
  // How the keys changed, as the trace counts it: 0 keys added at the end
  // (equal keys too), 1 keys removed from the end, 2 anything else.
  static std::uint32_t chineseEditKind(std::string_view before, std::string_view after);
  // Commits the chosen segments once no keys remain.
  void commitSelectedChinese();

  // --- Inline calculation.
  // The calculation on offer, which the list shows alone.
  const std::optional<InlineCalculation>& calculation() const { return calculation_; }
  // The expression right before the caret, when nothing is composed or selected.
  std::optional<InlineCalculation> readCalculation() const;
  // Writes the value of the calculation shown as `candidate`, if the host
  // still holds its expression.
  void commitCalculation(const Candidate& candidate);
  // A key went to the host: the calculation no longer applies.
  void dismissCalculationIfShown();

  // --- Punctuation and pairs.
  // Opening mark → the closing mark pair completion writes after it.
  static const std::map<std::string, std::string, std::less<>>& pairTable();
  // Whether typing `typed` steps over the closing mark `close` that pair
  // completion wrote.
  static bool typeOverTriggers(std::string_view close, std::string_view typed);
  // One ASCII letter or digit as its full-width form.
  static std::optional<std::string> zhFullwidthAlnum(std::string_view text);
  // A panel wrote `text`: an opening mark gets its closing partner.
  void completePairAfterPanelInsert(std::string_view text);
  const std::vector<std::string>& pendingPairCloses() const { return pendingPairCloses_; }

  // --- Typing automation.
  // A second space within 0.35 s of the first ends the sentence; counted in
  // whole nanoseconds, so that two spaces exactly 0.35 s apart on any clock
  // reading still do.
  static constexpr std::int64_t kDoubleSpaceWindowNanoseconds = 350'000'000;
  // Chinese marks that turn ASCII between digits.
  static const std::map<std::string, std::string, std::less<>>& zhDigitPunct();
  struct NumberingPrefix {
    int number = 0;
    std::string separator;
    bool operator==(const NumberingPrefix&) const = default;
  };
  // A line that is only a list number and its mark, such as "12." or "1、".
  static std::optional<NumberingPrefix> numberingPrefix(std::string_view line);

  // --- Host writes.
  CommitTarget currentTarget() const;
  // Same client object (both gone counts as the same), editor, composition and key revision.
  bool isCurrent(const CommitTarget& target) const;
  bool ownsEditor(const CommitTarget& target) const;
  bool ownsComposition(const CommitTarget& target) const;
  // Writes `text`, replacing `replacing` units before the caret (0: at the
  // caret, over the marked text), for `target` (the current composition when
  // none). `accepted` runs once the host took or showed the write: now, at a
  // later confirmation, or never; it may outlive the session, so it holds the
  // session weakly. True when the write went through and the session still
  // holds the same client, editor, composition and words.
  bool observedInsert(std::string_view text, std::int64_t replacing, std::optional<CommitTarget> target,
                      std::function<void()> accepted);
  void confirmPendingHostInsertion();
  bool hostConfirmed(const HostInsertionEvidence& evidence) const;
  bool hasPendingHostInsertion() const { return pendingHostInsertion_ != nullptr; }
  std::optional<CandidateSpace> candidateSpaceTransaction(const std::shared_ptr<TextClient>& client,
                                                          std::string_view text,
                                                          std::int64_t replacing) const;
  // Hands out the remembered space when `before` is a mark that may take its
  // place and the host still shows it; forgets it either way.
  std::optional<CandidateSpace> takeCandidateSpace(std::string_view before);
  void invalidateCandidateSpace() { candidateSpace_.reset(); }

  // --- Context.
  void pushContext(std::string token);
  std::vector<std::string> resolveContext();
  // The context handed to the engine with every query.
  std::vector<std::string> engineContext();
  // The candidate's own tokens, or the token of its word.
  std::vector<std::string> candidateTokens(const Candidate& candidate) const;

  // --- Learning from what the host confirmed.
  // Learning is allowed with the language's learning on, outside incognito,
  // secure input and private fields.
  bool learningAllowed() const;
  // The learning of the non-empty `tokens` after the current sentence; null
  // when it is not allowed or the engine cannot make it.
  std::shared_ptr<PreparedLearning> prepareTokenLearning(std::vector<std::string> tokens);
  // Queues the learning on its engine owner without waiting; false when the
  // owner did not take it.
  bool submitLearning(PreparedLearning& learning);
  // Keeps the non-empty tokens as context and sentence; `notified`: they were
  // learned, which the rest of the application is told.
  void recordAcceptedTokens(std::vector<std::string> tokens, bool notified);
  // Numbers (and Latin runs in Chinese) typed key by key become one context token.
  void recordTypedLiteralBoundary(std::string_view written);

  // --- Direct mode: letters go straight into the host.
  void directInsert(std::string text);
  // Ends the direct word; it is learned unless `hardBreak`.
  void flushDirectWord(bool hardBreak);
  void directPunct(std::string text);

  // --- Traditional-Mongolian suffixes.
  // None: the key is not one of the suffix keys; else whether it was consumed.
  std::optional<bool> handleMvfSuffixKey(const KeyStroke& stroke);
  // Shows the forms of suffix group `key` (1 to 9) for the word before the caret, best first.
  void openMvfSuffixGroup(int key);
  // The space a new traditional-Mongolian word needs after the host's text
  // (in a host that reports none, after what the session wrote), or "".
  std::string mvfWordGap();
  // Keeps the end of `text`, just written, for a host that reports no text.
  void rememberWritten(std::string_view text);
  // Whether a traditional-Mongolian selection waits for the query it was made on.
  bool hasPendingMvfSelection() const { return pendingMvfSelection_.has_value(); }
  void applyRankedMvfSelection(const RankedMvfSelection& selection);
  void commitRankedMvfCandidate(const Candidate& candidate);
  void replayMvfKeys(std::span<const KeyStroke> keys, const CommitTarget& owner);

  // --- Chinese composition.
  std::string pendingChineseText() const;
  const std::vector<PendingChineseSegment>& pendingChineseSegments() const { return pendingChineseSegments_; }
  // Writes the current composition as the host's marked text; false when it
  // could not or must not. `recordTypedTarget`: the call follows a key or a
  // segment choice and may bind the Chinese composition to this client.
  bool markCurrentComposition(bool recordTypedTarget);
  std::optional<ChineseEditorSnapshot> captureChineseEditor() const;
  ChineseCompositionBoundary::Observation captureChineseCompositionBoundary() const;
  ChineseCompositionBoundary::Comparison compareChineseCompositionBoundary(
      const std::optional<ChineseCompositionBoundary>& boundary);
  void discardChineseCompositionAfterExternalEdit();
  // Takes the leading keys an engine candidate covers as a chosen segment and
  // goes on composing the rest; false when the candidate covers none or all
  // of the keys. `commitStart` is the target taken when the commit began.
  bool chooseChineseSegment(const Candidate& candidate, const CommitTarget& commitStart);
  // Backspace after a choice: puts the last segment's keys back. False when
  // keys were edited after that choice, so backspace deletes a key instead.
  bool undoChineseSegment();
  const std::optional<ChineseCompositionBoundary>& chineseCompositionBoundary() const {
    return chineseCompositionBoundary_;
  }
  // The identity a Chinese query of the current state is bound to.
  std::optional<ChineseInputIdentity> chineseInputIdentity() const;

  // --- Internal steps shared by the session's operations.
  void invalidateCandidateQuery();
  void beginZhComposition();
  // Forgets the direct word and its acceptance, the highlight, the armed stack key, the open
  // grid and what the last key left to undo (pairs, list numbers, the
  // double-space period).
  void forgetTypingMarks();
  static std::shared_ptr<const LanguageRules> makeRules(Language language, const SessionSettings& settings);
  // `text` without its leading whole characters that make up `byteCount` bytes.
  static std::string dropUTF8Prefix(std::string_view text, std::int64_t byteCount);

 private:
  friend class testing::InputSessionPeer;  // test support: sets the state that key handling would

  std::shared_ptr<TextClient> liveClient() const { return client_.lock(); }
  bool sameClient(const std::weak_ptr<TextClient>& other) const;
  void runSynchronously(const std::shared_ptr<QueryJob>& job);
  void completeExecutorJob(const std::shared_ptr<QueryJob>& job, RawQueryResult result);
  std::optional<std::string> composeChineseMarkedText();
  // The marked text of a host that commits it itself; none for other hosts.
  std::optional<std::string> typedChineseMarkedText() const;
  void dispatchChinese(const std::shared_ptr<ChineseRun>& run);
  void finishChinese(const QueryJob& job, RawQueryResult result);
  void publishChinese(const std::shared_ptr<ChineseRun>& run);
  // The shown Chinese rows with their native choice rows from the trace.
  std::vector<Candidate> publishChineseRows(std::vector<Candidate> visible);
  // What committing `inserted` (`gap` then `text`) would teach the trace;
  // none without a trace or when it refuses, which is logged with `refusal`
  // unless that is empty.
  std::shared_ptr<NativeChoiceProspective> recordChineseProspective(
      std::uint32_t actionKind, std::uint32_t targetKind, const NativeChoiceAction* action,
      const std::string& literal, const std::string& logical, const std::string& gap, const std::string& text,
      const std::string& inserted, std::string_view refusal);
  // Queues the learning of a confirmed Chinese commit; false when there is
  // nothing to queue or the owner refused (logged with `refusal` unless empty).
  bool acceptChineseProspective(const std::shared_ptr<NativeChoiceTrace>& trace,
                                const std::shared_ptr<NativeChoiceProspective>& prospective,
                                std::string_view refusal);
  bool handleIntercept(const KeyStroke& stroke);
  bool handleDirect(const KeyStroke& stroke);
  void onChar(std::string text);
  // Backspace right after an automatic insertion; none when it is not one.
  std::optional<bool> undoAutomaticInsertion(const KeyStroke& stroke);
  std::optional<bool> undoPairClose();
  bool beginComposition();
  void eraseComposingKey();
  void discardComposition();
  void clearContextAfterEnter();
  bool handleInterceptSpace(const KeyStroke& stroke);
  // The typed keys and a space after them, in one write; false when the
  // composition could not be written.
  bool writeSpaceAfterComposition();
  bool handleInterceptEnter();
  // Commits the candidate a digit key names; false when it names none and is typed.
  bool selectByDigit(int digit);
  // Whether the digit key composes instead of choosing a candidate.
  bool composesDigit(const KeyStroke& stroke) const;
  // After the Tibetan stack key, what a key of the layout's upper levels
  // types (a digit key its mark, not a pick); disarms the stack key.
  std::optional<std::string> takeStackedText(const KeyStroke& stroke);
  bool commitWordCharacter(KeyStroke::WordCharacter which);
  // Digit 1 takes a calculation that ends in "=".
  bool commitCalculationByDigit(const KeyStroke& stroke);

  // --- Punctuation: a typed character the rules do not take into a word.
  void onPunct(const std::string& typed);
  // The open composition and the mark after it, in one write.
  void commitCompositionWithMark(const std::string& typed);
  // The mark `typed` written where nothing is composed, and what follows it
  // (the pair's closing half, the end of a sentence).
  void typeMark(const std::string& typed);
  // After a mark `commit` (typed as `out`) was written.
  void finishMark(const std::string& commit, const std::string& out);
  // Whether the mark `typed` ends the open Chinese composition with its highlighted candidate.
  bool commitsHighlightBefore(std::string_view typed) const;
  // Commits the highlighted candidate, and after one that covers only the
  // leading keys the highlight for the rest, until no keys are left, `tail`
  // in the write that ends the composition; true when the composition ended.
  bool commitChineseHighlight(CommitTail* tail = nullptr);
  std::string zhPunctOutput(std::string_view typed);
  // Whether `typed` may step over the closing mark the last pair left after the caret.
  bool mayTypeOver(std::string_view typed) const;
  bool typeOverApplied(std::string_view typed);
  // May advance the Chinese quote state.
  std::optional<std::string> pairRight(std::string_view left, std::string_view raw);
  // The closing half that completes the pair the mark `left` opens, when
  // pairs are completed; may advance the Chinese quote state.
  std::optional<std::string> pairCloseFor(std::string_view left, std::string_view raw);
  // Puts the caret back in front of `close`, the closing half just written after it.
  void stepIntoPair(const std::shared_ptr<TextClient>& client, const std::string& close);
  void attemptPairComplete(std::string_view left, std::string_view raw);

  // --- Typing automation: each answers whether it handled the key.
  bool doubleSpacePeriodApplied();
  bool autoNumberOnEnter();
  bool symbolAutoconvertApplied(std::string_view typed);
  bool zhFullwidthSpaceApplied();
  // What Space (or Shift+Space) types in Tibetan; none elsewhere.
  std::optional<std::string> boSpaceOutput(bool shift) const;
  // The language's sentence end that a double space writes.
  std::string doubleSpacePeriodText() const;

  // The traditional-Mongolian suffix keys while a list of forms is shown,
  // and right after a committed word.
  std::optional<bool> suffixListKey(const KeyStroke& stroke, int group);
  std::optional<bool> postCommitSuffixKey(const KeyStroke& stroke);
  void endMvfPostCommit();
  // The list index digit `digit` names on the shown page (the whole list when expanded).
  std::optional<int> shownIndexOfDigit(int digit) const;
  // A traditional-Mongolian selection made on a query still running; none
  // when `stroke` selects nothing there.
  std::optional<bool> queueMvfSelection(const KeyStroke& stroke);
  // The keys that come while a selection waits: queued behind it, or after
  // the query's result; none when the key goes on as usual.
  std::optional<bool> handleKeyDuringMvfSelection(const KeyStroke& stroke, const CommitTarget& keyTarget);
  // Chooses the candidate the selection's first key named in the ranked list and commits it.
  void rankMvfSelection(const QueryJob& job, RawQueryResult result, MvfSelection selection);
  // The job's list as shown: composing case, phrases, emoji; and its source.
  std::pair<std::vector<Candidate>, CandidateSource> assembleList(const QueryJob& job, RawQueryResult result);

  // --- Commits.
  // `tail`, when given, goes after the candidate in the same write.
  void commitCandidate(const Candidate& candidate, CommitTail* tail = nullptr);
  // Writes (`commit`) or drops the typed keys, `tail` after them in the same
  // write; true when the composition is gone.
  bool commitComposingRaw(bool hardBreak, bool commit, CommitTail* tail = nullptr);
  // Direct mode: `candidate` takes the place of the word typed into the host.
  void commitGrabbed(const Candidate& candidate);
  std::string leadingGap(std::string_view text, bool isAppend);
  std::string mixedScriptGap(std::optional<char32_t> before, std::optional<char32_t> first) const;
  std::string commitSuffixText() const;
  std::string applyEncoding(std::string_view text) const;
  std::optional<char32_t> lastScalarBeforeCaret(int maxLength) const;
  // Whether `text` stands right before an empty selection in the host.
  bool hostShowsBeforeCaret(std::string_view text) const;
  std::optional<std::string> phraseIDOf(const Candidate& candidate) const;
  void republish() { publish(lastCandidates_, lastSource_, false); }

  std::weak_ptr<TextClient> client_;
  std::weak_ptr<InputSessionDelegate> delegate_;
  Language language_ = Language::mvf;
  // Before rules_, which the constructor makes from it.
  SessionSettings settings_ = SessionSettings::factory(Language::mvf);
  std::shared_ptr<const LanguageRules> rules_;
  std::shared_ptr<CandidateEngine> engine_;
  std::string composing_;
  bool mvfPendingGap_ = false;
  bool mvfPostCommit_ = false;
  std::optional<HostInsertionEvidence> mvfExplicitFvs_;
  // What this session wrote since the caret last moved, its last characters,
  // for a host that reports no text: the word gap of traditional Mongolian
  // reads it there.
  std::string writtenUnseen_;
  std::string directWord_;
  std::shared_ptr<DirectWordAcceptance> directWordAcceptance_;
  std::optional<std::uint64_t> literalRunRevision_;
  std::optional<MvfSelection> pendingMvfSelection_;
  std::optional<RankedMvfSelection> rankedMvfSelection_;
  std::optional<std::pair<CommitTarget, Candidate>> rejectedMvfSelection_;
  std::vector<std::string> contextTokens_;
  std::vector<std::string> sentenceTokens_;
  bool contextDirty_ = false;
  std::vector<PendingChineseSegment> pendingChineseSegments_;
  std::shared_ptr<NativeChoiceTrace> chineseTrace_;
  // The engine refused a trace of this composition, or one of its edits.
  bool chineseTraceRefused_ = false;
  std::optional<std::vector<std::string>> chineseInitialContext_;
  // Waits, once, for the last Chinese learning queued to be applied; the
  // queries after it call it before they read the model.
  std::function<void()> awaitLearning_;
  std::uint64_t editorSession_ = 1;
  std::uint64_t compositionID_ = 0;
  // Shared so that a check still holds it when a re-entrant write replaces it.
  std::shared_ptr<PendingHostInsertion> pendingHostInsertion_;
  std::optional<CommitTarget> writingComposition_;
  std::vector<Candidate> lastCandidates_;
  CandidateSource lastSource_ = CandidateSource::none;
  std::optional<std::string> lastCandidatePrefix_;
  std::uint64_t candidatePresentationID_ = 0;
  bool candidatePresentationIsCurrent_ = false;
  int pageStart_ = 0;
  std::vector<IndexRange> candidatePageRanges_;
  std::map<std::uint64_t, CandidatePresentation> presentations_;
  std::vector<QRectF> candidateFrames_;
  bool candidateUsesVerticalList_ = false;
  std::optional<int> grabbedIndex_;
  bool stackArmed_ = false;
  bool expanded_ = false;
  ZhQuoteState zhQuotes_;
  bool isSecureInput_ = false;
  bool isPrivateInput_ = false;
  std::vector<std::string> pendingPairCloses_;
  bool pairJustCompleted_ = false;
  std::optional<std::string> autoNumberJustInserted_;
  bool sessionHadCommit_ = false;
  std::optional<double> doubleSpaceArmedAt_;
  std::function<double()> nowProvider_;
  std::optional<CandidateSpace> candidateSpace_;
  std::optional<InlineCalculation> calculation_;
  int terminalActionKind_ = 0;
  std::uint64_t keyRevision_ = 0;
  std::uint64_t candidateRevision_ = 0;
  std::shared_ptr<QueryJob> pendingQuery_;
  std::shared_ptr<ChineseRun> chineseRun_;
  std::optional<ChineseCompositionBoundary> chineseCompositionBoundary_;
  std::optional<std::string> chineseMarkedWrite_;
  bool chineseMarkedWriteObserved_ = false;
  std::optional<ClientIdentity> chineseTypedClient_;
  bool candidateHasMore_ = false;
  std::shared_ptr<QueryExecutor> asyncExecutor_;
  double slowQueryThresholdMillis_ = 8.0;
  bool slowQueryObserved_ = false;
  int asyncQueriesDispatched_ = 0;
  int asyncResultsDropped_ = 0;
  std::function<std::uint64_t()> uptimeNanoseconds_;
  PhraseProvider phraseProvider_;
  std::map<std::string, std::string> phraseHitIds_;
  std::function<void(const std::string&)> onPhraseUsed_;
  std::function<bool(const std::string&)> emojiRenderable_;
  std::function<QDateTime()> quickDateTimeNow_;
};

}  // namespace tolv::core
