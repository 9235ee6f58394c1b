#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/input_method_client.h"

namespace tolv::platform {

class Scheduler;

// A host text field driven by a script, for tests and the terminal host: a
// UTF-16 document with a selection and marked text. Insertions can land on
// a later turn of the main queue, or never (a host that takes text without
// showing it), as some real hosts do; marked text shows at once. It records
// every insertion it was asked for.
class ScriptedTextField final : public InputMethodClient {
 public:
  enum class Delivery { immediate, nextTurn, never };

  // `mainQueue` outlives the field; a later-turn insertion posted there
  // holds no reference to a field that is gone.
  explicit ScriptedTextField(Scheduler& mainQueue);
  ~ScriptedTextField() override;
  ScriptedTextField(const ScriptedTextField&) = delete;
  ScriptedTextField& operator=(const ScriptedTextField&) = delete;

  Delivery delivery = Delivery::immediate;
  // False: selection, marked range and length are reported as unknown.
  bool reportsState = true;
  std::string applicationId;
  ScreenRect caretRect;
  // A host that answers every range with `caretRect` and, inside the marked
  // text, means the marked text's start by it.
  bool placesMarkedAtStart = false;
  // What a point anywhere answers.
  CharacterHit hit;
  // A host that commits the marked text itself when a composition ends
  // without the input method (it keeps the marked text as text).
  bool commitsMarkedText = false;
  // False: a host that cannot show marked text (it keeps it all the same).
  bool showsMarked = true;
  // A host with a candidate window of its own, which shows `shownList`.
  bool showsLists = false;
  std::optional<HostCandidateList> shownList;

  // The user's own edits, outside the input method.
  void setText(std::string_view text);  // caret at the end, nothing marked
  void select(TextRange range);
  // The connection ended: the field stops speaking the protocol.
  void disconnect() { connected_ = false; }

  std::string text() const;
  std::string markedText() const;
  // The document with "|" at an empty selection, "<...>" around a selection
  // and "[...]" around the marked text.
  std::string rendering() const;
  // The text of every insertion asked for, in order, whether or not it
  // landed yet.
  const std::vector<std::string>& insertions() const { return insertions_; }
  int markedWrites() const { return markedWrites_; }

  bool speaksTextInput() const override { return connected_; }
  void insertText(std::u16string_view text, TextRange replacementRange) override;
  void setMarkedText(std::u16string_view text, TextRange selectionRange, TextRange replacementRange) override;
  TextRange selectedRange() const override;
  TextRange markedRange() const override;
  std::optional<std::int64_t> length() const override;
  std::optional<std::u16string> substring(TextRange range) const override;
  ScreenRect firstRect(TextRange range) const override;
  bool placesMarkedTextAtItsStart() const override { return placesMarkedAtStart; }
  CharacterHit characterIndex(ScreenPoint point) const override;
  std::string applicationIdentifier() const override { return applicationId; }
  bool showsMarkedText() const override { return showsMarked; }
  bool commitsMarkedTextItself() const override { return commitsMarkedText; }
  bool showsCandidateLists() const override { return showsLists; }
  void showCandidateList(const HostCandidateList& list) override { shownList = list; }
  void hideCandidateList() override { shownList.reset(); }
  // A host that commits the marked text itself ends the composition (its
  // focus moved, it reset the field): the marked text stays as text.
  void endCompositionByHost();

 private:
  // The range a write replaces: the given one when found, else the marked
  // text, else the selection; none when it lies outside the document.
  std::optional<TextRange> target(TextRange replacementRange) const;
  void replace(TextRange range, std::u16string_view text);

  Scheduler& mainQueue_;
  std::u16string document_;
  TextRange selection_{0, 0};
  TextRange marked_ = TextRange::notFound();
  bool connected_ = true;
  std::vector<std::string> insertions_;
  int markedWrites_ = 0;
  // Shared with insertions posted for a later turn, which skip a field
  // that is gone.
  std::shared_ptr<bool> alive_;
};

}  // namespace tolv::platform
