#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// What a running recognition stream reports: partial and final carry the
// whole text recognised so far.
struct AsrStreamEvent {
  enum class Kind { partial, final, error, closed };
  Kind kind = Kind::closed;
  std::string text;
  AiError error;
  bool operator==(const AsrStreamEvent&) const = default;
};

// The wire format of cloud speech recognition over one websocket per
// dictation: JSON text frames both ways.
struct AsrProtocol {
  // What one received frame means.
  struct Incoming {
    enum class Kind { partial, final, error, closed, ignored };
    Kind kind = Kind::ignored;
    std::string text;     // partial, final; the message for error
    std::int64_t code = 0;  // error
    bool operator==(const Incoming&) const = default;
  };

  // Turns the service's sentence-by-sentence replies into cumulative text.
  // One per stream; calls must not overlap.
  class StreamDecoder {
   public:
    explicit StreamDecoder(std::string_view asrCode);
    // Frames after an error or close give nothing.
    std::vector<Incoming> receive(std::string_view frame);
    bool separateSentences() const { return separateSentences_; }

   private:
    std::string joined(std::string_view piece) const;

    std::string completed_;
    bool ended_ = false;
    bool separateSentences_;
  };

  static std::string webSocketURL(std::string_view baseURL);
  static std::string startFrame(std::string_view asrCode);
  static std::string audioFrame(std::span<const std::uint8_t> audio);
  static std::string endFrame();
  static Incoming parse(std::string_view frame);
  // The stream event of a decoded frame; ignored frames have none.
  static std::optional<AsrStreamEvent> event(const Incoming& incoming);
};

}  // namespace tolv::core
