#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/input_method_client.h"
#include "TolvCore/Session/text_client.h"
#include "TolvType/CandidatePanel/candidate_panel_client.h"

namespace tolv::app {

// The host text field of one client connection as the rest of the program
// sees it: the input session writes and reads through it, the candidate
// panel finds the caret through it, and tool panels deliver into it. It
// never keeps the client alive; once the client is gone, or stops speaking
// the text-input protocol, every operation gives its "unavailable" answer
// and touches nothing. Writes it hands to the client answer `unconfirmed`
// (the session checks the host afterwards); only an insertion into a client
// that never reports its text answers `accepted`. Positions and
// lengths count UTF-16 units, as the client does. Panels compare targets by
// the adapter's identity. Main thread only.
class IMKClientAdapter final : public core::TextClient,
                               public CandidatePanelClient,
                               public std::enable_shared_from_this<IMKClientAdapter> {
 public:
  using Client = platform::InputMethodClient;
  // A caret move made ready by nudgeCaret: run later with the selection the
  // host must still show and a check of whether the move still applies.
  using CaretMove = std::function<void(core::HostTextRange expected, std::function<bool()> isCurrent)>;
  // Installed by the controller: takes a move and answers whether it will
  // run it.
  using CaretMoveScheduler = std::function<bool(CaretMove)>;

  explicit IMKClientAdapter(std::weak_ptr<Client> client) : client_(std::move(client)) {}

  // The client while it is alive and speaks the text-input protocol.
  std::shared_ptr<Client> usableClient() const;
  bool isUsable() const { return usableClient() != nullptr; }
  // Whether this adapter wraps `client` (the same object, alive or not).
  bool wraps(const Client* client) const;

  CaretMoveScheduler scheduleCaretMove;
  // Installed by the controller: shows the marked text of a client that
  // cannot show it itself, or hides it (an empty text) once nothing is
  // marked any more.
  std::function<void(const std::string& composition)> showComposition;

  // TextClient, in the protocol's order.
  core::HostWriteResult insertText(std::string_view text) override;
  void setMarkedText(std::string_view text) override;
  void unmarkText() override;
  // Up to `maxLength` units before the caret, stopping where marked text
  // that holds the caret begins.
  std::string textBeforeCursor(int maxLength) override;
  core::HostWriteResult replaceBeforeCursor(std::int64_t deleteCount, std::string_view text) override;
  core::HostWriteResult replaceText(core::HostTextRange range, std::string_view text) override;
  // Hands a move by `offset` units to the scheduler; it runs only while the
  // caret still sits exactly where it was.
  bool nudgeCaret(std::int64_t offset, std::function<void()> afterMove) override;
  bool movesCaret() const override;
  std::string textAfterCursor(int maxLength) override;
  bool hasSelection() const override;
  std::optional<core::HostTextRange> selectionUTF16() const override;
  // The selection once the client has applied the writes handed to it.
  std::optional<core::HostTextRange> selectionAfterWrites() const;
  std::optional<core::HostTextRange> markedUTF16() const override;
  std::optional<std::int64_t> lengthUTF16() const override;
  std::optional<std::string> textUTF16(core::HostTextRange range) const override;
  std::optional<std::vector<std::uint16_t>> utf16Units(core::HostTextRange range) const override;

  // The selected text, at most `maxLength` units of it; empty without a
  // selection.
  std::string selectedText(int maxLength) const;
  // The identifier of the client's application; none when unavailable or
  // unknown.
  std::optional<std::string> applicationIdentifier() const;
  // Where a screen point falls in the client's text.
  std::optional<Client::CharacterHit> characterIndex(platform::ScreenPoint point) const;
  // False when unavailable.
  bool hostCommitsMarkedText() const override;
  // The host's own candidate window; nothing when unavailable.
  bool showsCandidateLists() const;
  // Whether the client tells where its caret is on the screen.
  bool reportsCaretOnScreen() const;
  void showCandidateList(const platform::HostCandidateList& list);
  void hideCandidateList();

  // CandidatePanelClient.
  std::optional<Range> markedRange() const override;
  std::optional<Range> selectedRange() const override;
  QRectF firstRect(Range range) const override;
  QRectF lineHeightRect(qsizetype index) const override;

 private:
  // Hands the marked text to showComposition where the client cannot show it.
  void compositionChanged(const Client& client, const std::string& text) const;
  // Runs a move made by nudgeCaret.
  void moveCaret(core::HostTextRange expected, std::int64_t offset, const std::function<bool()>& isCurrent,
                 const std::function<void()>& afterMove);

  std::weak_ptr<Client> client_;
};

}  // namespace tolv::app
