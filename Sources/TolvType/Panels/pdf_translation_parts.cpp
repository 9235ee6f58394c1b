/*
 * Sends one page's parts through the service as a chain: each successful result stores its
 * translation and starts the next request. A shared Run holds the chain's state and is kept alive
 * by the callback in flight, so nothing else has to own it. With one request out at a time, the
 * parts and results stay in the same order.
 */
#include "TolvType/Panels/pdf_translation_parts.h"

#include <cstddef>
#include <utility>

#include "TolvCore/Translation/pdf_translation_pages.h"

namespace tolv::app {
namespace {

// One page's requests in flight: what is left to send and what came back.
struct Run {
  std::vector<std::string> parts;
  std::size_t next = 0;
  std::string from;
  std::string to;
  std::vector<std::string> done;
  PdfTranslationParts::TranslateService service;
  std::weak_ptr<const void> owner;
  PdfTranslationParts::Completion completion;
};

// Empty pieces keep their line feed: "a", "", "b" gives "a\n\nb".
std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) text += '\n';
    text += pieces[i];
  }
  return text;
}

void sendNext(const std::shared_ptr<Run>& run) {
  // The index moves on before the service is called, so a completion that runs at once already
  // sees the next part.
  const std::string& part = run->parts[run->next++];
  run->service(part, run->from, run->to,
               [run](core::Result<std::string, core::AiError> result, core::AiSource source) {
                 if (!result) return run->completion(result.takeError(), source);
                 run->done.push_back(std::move(*result));
                 if (run->owner.expired()) return;
                 if (run->next < run->parts.size()) return sendNext(run);
                 run->completion(joined(run->done), source);
               });
}

}  // namespace

std::vector<std::string> PdfTranslationParts::requests(std::string_view text) {
  return core::PdfTranslationPages::chunks(text, kRequestLimit);
}

void PdfTranslationParts::translate(std::vector<std::string> parts, std::string from, std::string to,
                                    core::AiSource source, TranslateService service,
                                    std::weak_ptr<const void> owner, Completion completion) {
  if (parts.empty()) return completion(std::string(), source);
  // The values follow the field order of Run; reordering its fields means reordering them here.
  auto run = std::make_shared<Run>(Run{std::move(parts),
                                       0,
                                       std::move(from),
                                       std::move(to),
                                       {},
                                       std::move(service),
                                       std::move(owner),
                                       std::move(completion)});
  sendNext(run);
}

}  // namespace tolv::app
