#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Ai/ai_source.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::app {

// The translation of one PDF page's text as the service takes it: cut at
// line breaks into requests of at most 5,000 characters, sent strictly one
// after another, their translations joined with line feeds.
class PdfTranslationParts {
 public:
  PdfTranslationParts() = delete;

  using Completion = std::function<void(core::Result<std::string, core::AiError>, core::AiSource)>;
  // Translates one request; the completion runs once, on any thread.
  using TranslateService =
      std::function<void(std::string text, std::string from, std::string to, Completion)>;

  // The most characters (user-perceived) one translation request carries.
  static constexpr int kRequestLimit = 5000;

  // The requests of a page's trimmed text.
  static std::vector<std::string> requests(std::string_view text);

  // Translates `parts` in order, each only after the one before succeeded,
  // and completes with the translations joined with "\n" and the source of
  // the last request, or at once with the first failure (later parts are not
  // sent). No parts complete with the empty text and `source`. Once `owner`
  // has expired, a translation that arrives ends the work silently: nothing
  // more is sent and the completion never runs.
  static void translate(std::vector<std::string> parts, std::string from, std::string to,
                        core::AiSource source, TranslateService service, std::weak_ptr<const void> owner,
                        Completion completion);
};

}  // namespace tolv::app
