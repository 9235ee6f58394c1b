/*
 * Manages the life of an input session: binding it to a client, starting it anew, applying policy
 * changes and supplying the engine with context. Counters for the editor session, the composition,
 * the keys and the candidates mark each state, and work that calls out to the host compares a
 * CommitTarget taken beforehand with the current counters before it goes on. Resetting a state
 * therefore also means advancing its counter. Context is kept as a bounded token list and read
 * again from the host only when it is marked dirty.
 */
#include "TolvCore/Session/input_session.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_case.h"
#include "TolvCore/Engine/mvf_encoder.h"

namespace tolv::core {

namespace {

std::uint64_t systemUptimeNanoseconds() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

double systemUptimeSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Compares ownership rather than addresses, so it also works once a client is gone, and a new
// client at a reused address is not taken for the old one. Two empty pointers count as the same.
bool sameObject(const std::weak_ptr<TextClient>& a, const std::weak_ptr<TextClient>& b) {
  return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

// rules_ is built from settings_, so settings_ has to be declared ahead of it in the class.
InputSession::InputSession(std::weak_ptr<TextClient> client)
    : client_(std::move(client)),
      rules_(makeRules(Language::mvf, settings_)),
      nowProvider_(systemUptimeSeconds),
      uptimeNanoseconds_(systemUptimeNanoseconds) {}

bool InputSession::sameClient(const std::weak_ptr<TextClient>& other) const {
  return sameObject(client_, other);
}

void InputSession::attach(std::weak_ptr<TextClient> client) {
  candidateSpace_.reset();
  doubleSpaceArmedAt_.reset();
  // Attaching the same client again keeps the composition and its queries; only the two
  // short-lived space states above are dropped.
  if (sameClient(client)) {
    confirmPendingHostInsertion();
    return;
  }
  // The controller commits the composition before it switches clients; one
  // still open ends unmarked in its own field, never written into the next.
  if (hasComposing()) discardComposition();
  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  mvfExplicitFvs_.reset();
  chineseTypedClient_.reset();
  pendingHostInsertion_.reset();
  invalidateCandidateQuery();
  pendingMvfSelection_.reset();
  rankedMvfSelection_.reset();
  rejectedMvfSelection_.reset();
  client_ = std::move(client);
}

void InputSession::startInput(Language language, std::shared_ptr<CandidateEngine> engine,
                              SessionSettings settings, std::optional<std::string> textBefore) {
  // Taken before the confirmation so that a nested start can be noticed. In that case this call
  // returns and leaves the newer state alone.
  const CommitTarget target = currentTarget();
  confirmPendingHostInsertion();
  // The confirmation's follow-up work may itself have started something new.
  if (!isCurrent(target)) return;
  // A composition open when typing starts anew ends unmarked.
  if (hasComposing()) discardComposition();
  pendingHostInsertion_.reset();
  pendingMvfSelection_.reset();
  rankedMvfSelection_.reset();
  rejectedMvfSelection_.reset();

  // From here on, targets taken in the former editor session fail ownsEditor, and insertion
  // evidence captured under the old number no longer confirms.
  ++editorSession_;
  candidateSpace_.reset();
  sentenceTokens_.clear();
  invalidateCandidateQuery();

  language_ = language;
  rules_ = makeRules(language, settings);
  engine_ = std::move(engine);
  settings_ = settings;

  composing_.clear();
  mvfPendingGap_ = false;
  mvfPostCommit_ = false;
  mvfExplicitFvs_.reset();
  // Runs for every language, since it also advances the composition number that the ownership
  // checks use.
  beginZhComposition();

  forgetTypingMarks();
  contextTokens_.clear();
  contextDirty_ = false;
  sessionHadCommit_ = false;

  ++keyRevision_;
  slowQueryObserved_ = false;

  // A password field's text is never read, not even for context.
  std::string seed = textBefore && !isSecureInput_ ? std::move(*textBefore) : std::string();
  // The quotes are seeded from the text as the host holds it, before the conversion to Unicode
  // below.
  zhQuotes_.seed(seed);
  if (!seed.empty()) {
    if (language_ == Language::mvf) seed = MvfEncoder::toUnicode(seed);
    for (auto& token : rules_->splitContext(seed)) pushContext(std::move(token));
  }
  publish({}, CandidateSource::none, true);
}

void InputSession::setSecureInput(bool secure) {
  if (secure == isSecureInput_) return;
  // What was typed before must not become part of a password.
  if (hasComposing()) discardComposition();
  // The flag must be set before startInput, which consults it when deciding whether text may seed
  // the context.
  isSecureInput_ = secure;
  startInput(language_, engine_, settings_, std::nullopt);
}

void InputSession::applyCandidatePolicy(const CandidatePolicy& policy) {
  // The old and new values have to be compared before settings_ is overwritten. A change of either
  // one ends the collected sentence, while the context is cleared only when incognito changes.
  if (policy.learningEnabled != settings_.learningEnabled || policy.incognito != settings_.incognito) {
    sentenceTokens_.clear();
  }
  settings_.learningEnabled = policy.learningEnabled;
  if (policy.incognito != settings_.incognito) {
    contextTokens_.clear();
    sentenceTokens_.clear();
    // With the dirty flag off, resolveContext returns the emptied list instead of filling it from
    // the host again.
    contextDirty_ = false;
  }
  settings_.incognito = policy.incognito;
  if (!settings_.learningEnabled) sentenceTokens_.clear();
  settings_.zhInputEditEnabled = policy.recallFlags.contains(RecallFlags::fuzzy | RecallFlags::edit);

  ++keyRevision_;
  // With nothing composed, listed or being fetched, there is nothing to show anew, so outdating
  // the query is enough.
  const bool nothingComposed = composing_.empty() && pendingChineseSegments_.empty() && directWord_.empty();
  if (nothingComposed && lastCandidates_.empty() && !pendingQuery_) {
    invalidateCandidateQuery();
  } else {
    refreshCandidates();
  }
}

void InputSession::invalidateCandidateQuery() {
  // A result still on its way carries the old revision and can be told from a current one, even if
  // cancelling comes too late to stop it.
  ++candidateRevision_;
  ++candidatePresentationID_;
  candidatePresentationIsCurrent_ = false;
  if (pendingQuery_) pendingQuery_->cancel();
  pendingQuery_.reset();
  chineseRun_.reset();
  candidateHasMore_ = false;
  presentations_.clear();
}

void InputSession::forgetTypingMarks() {
  writtenUnseen_.clear();
  directWord_.clear();
  directWordAcceptance_.reset();
  grabbedIndex_.reset();
  stackArmed_ = false;
  expanded_ = false;
  pendingPairCloses_.clear();
  pairJustCompleted_ = false;
  autoNumberJustInserted_.reset();
  doubleSpaceArmedAt_.reset();
}

void InputSession::beginZhComposition() {
  chineseCompositionBoundary_.reset();
  chineseMarkedWrite_.reset();
  chineseTypedClient_.reset();
  chineseMarkedWriteObserved_ = false;
  pendingChineseSegments_.clear();
  chineseTrace_.reset();
  chineseTraceRefused_ = false;
  chineseInitialContext_.reset();
  ++compositionID_;
}

std::shared_ptr<const LanguageRules> InputSession::makeRules(Language language,
                                                             const SessionSettings& settings) {
  return makeLanguageRules(language, settings.ugAutoHamza, static_cast<int>(settings.zhLayoutMode));
}

void InputSession::pushContext(std::string token) {
  contextTokens_.push_back(std::move(token));
  if (contextTokens_.size() > kContextLimit) {
    // Drops the oldest tokens, so the list keeps the ones nearest the caret.
    contextTokens_.erase(contextTokens_.begin(), contextTokens_.end() - kContextLimit);
  }
}

std::vector<std::string> InputSession::resolveContext() {
  if (!contextDirty_) return contextTokens_;
  // Cleared before the host is asked, so a nested call during that read returns the tokens as they
  // stand instead of reading again.
  contextDirty_ = false;
  contextTokens_.clear();
  const CommitTarget target = currentTarget();
  const auto client = liveClient();
  std::string text = client ? client->textBeforeCursor(kContextReadLength) : std::string();
  // The host may have caused a key or a new session while answering. The text then belongs to an
  // older state and is not added.
  if (!isCurrent(target)) return contextTokens_;
  if (!text.empty()) {
    if (language_ == Language::mvf) text = MvfEncoder::toUnicode(text);
    for (auto& token : rules_->splitContext(text)) pushContext(std::move(token));
  }
  return contextTokens_;
}

std::vector<std::string> InputSession::engineContext() {
  std::vector<std::string> context = resolveContext();
  // Chosen segments precede the keys still composing but are not in the stored context, so they
  // are added to this copy. The limit is applied again because they can push it over.
  for (const auto& segment : pendingChineseSegments_) {
    const auto tokens = candidateTokens(segment.candidate);
    context.insert(context.end(), tokens.begin(), tokens.end());
  }
  if (context.size() > kContextLimit) context.erase(context.begin(), context.end() - kContextLimit);
  if (language_ == Language::mnCyrl) {
    // Lowercases only the copy for the engine; contextTokens_ keeps its spelling.
    for (auto& token : context) token = lowerCased(token);
  }
  return context;
}

std::vector<std::string> InputSession::candidateTokens(const Candidate& candidate) const {
  if (candidate.tokens) return *candidate.tokens;
  return {rules_->tokenOf(candidate.word)};
}

InputSession::CommitTarget InputSession::currentTarget() const {
  return {client_, editorSession_, compositionID_, keyRevision_};
}

// The strictest of three nested checks: ownsEditor ignores composition and keys, ownsComposition
// adds the composition, and this one also fails after a further key revision.
bool InputSession::isCurrent(const CommitTarget& target) const {
  return ownsComposition(target) && keyRevision_ == target.revision;
}

bool InputSession::ownsEditor(const CommitTarget& target) const {
  return sameClient(target.client) && editorSession_ == target.editor;
}

bool InputSession::ownsComposition(const CommitTarget& target) const {
  return ownsEditor(target) && compositionID_ == target.composition;
}

std::string InputSession::dropUTF8Prefix(std::string_view text, std::int64_t byteCount) {
  if (byteCount <= 0) return std::string(text);
  std::size_t dropped = 0;
  for (const auto& character : graphemes(text)) {
    // Drops whole characters only. A count ending inside one removes all of it: 1 byte of a
    // two-byte "é" drops both. A count past the end leaves an empty string.
    if (static_cast<std::int64_t>(dropped) >= byteCount) break;
    dropped += character.size();
  }
  return std::string(text.substr(dropped));
}

}  // namespace tolv::core
