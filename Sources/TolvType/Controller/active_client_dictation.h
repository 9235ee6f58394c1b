#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Session/text_client.h"
#include "TolvType/Controller/active_client.h"

namespace tolv::app {

// Dictated text written live at the insertion point of a captured client:
// each partial text replaces the previous one as marked text, and the final
// text is committed in its place. Before every step the client must still
// show exactly what the dictation last wrote (same selection, same marked
// range, same units in the dictated range, same target); the first mismatch
// (the user clicked, typed or left) ends the dictation for good, so that it
// never writes over text it does not own. Positions count UTF-16 units.
// Main thread only.
class ActiveClient::Dictation {
 public:
  // None unless the target is current and shows a readable selection inside
  // its text without marked text of its own.
  static std::unique_ptr<Dictation> start(InputTarget target);

  // Shows `text`, the whole utterance so far, in place of the previous one;
  // false when the dictation refused and has ended.
  bool update(std::string_view text);
  // Commits `text` in place of the marked text and ends the dictation.
  core::HostWriteResult finish(std::string_view text);

  // What was selected when dictation began: finishing with it puts it back.
  const std::string& original() const { return original_; }
  // What the dictation last wrote into the client; none before its first
  // write.
  const std::optional<std::string>& text() const { return text_; }
  bool ended() const { return ended_; }
  // Ends it without writing anything.
  void end() { ended_ = true; }

  Dictation(InputTarget target, core::HostTextRange selection, core::HostTextRange marked,
            std::vector<std::uint16_t> units, std::string original);

 private:
  // The adapter while the client shows exactly the owned state; otherwise
  // logs the failing stage, ends the dictation and answers none.
  std::shared_ptr<IMKClientAdapter> currentAdapter();
  bool ownsState(const IMKClientAdapter& adapter) const;
  bool refuse(std::string_view message);

  InputTarget target_;
  core::HostTextRange range_;
  core::HostTextRange expectedSelection_;
  core::HostTextRange expectedMarked_;
  std::vector<std::uint16_t> expectedUnits_;
  std::string original_;
  std::optional<std::string> text_;
  bool ended_ = false;
};

}  // namespace tolv::app
