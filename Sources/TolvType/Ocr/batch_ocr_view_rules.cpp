/*
 * Turns one reading of the job model into plain values for the buttons and the progress text,
 * keeping nothing between calls, so a caller asks again after each change of the model. The
 * pending pages are looked up once and shared by the run button and the bottom prepare button, so
 * both rest on the same answer.
 */
#include "TolvType/Ocr/batch_ocr_view_rules.h"

#include <algorithm>

#include "TolvType/Ocr/batch_ocr_model.h"

namespace tolv::app {
namespace {

constexpr double kFadedOpacity = 0.45;

// The first case that fits wins, so a busy job offers stop even when the language is unavailable.
BatchOcrRunButton runButton(const BatchOcrModel& model, bool hasPending) {
  if (model.pages().empty()) return {};
  if (model.busy()) {
    return {BatchOcrRunButton::Kind::stop, model.stopping() ? "batchOcr.stopping" : "batchOcr.stop", false,
            !model.stopping(), 1.0};
  }
  if (!model.available(model.language()) && hasPending)
    return {BatchOcrRunButton::Kind::prepare, "batchOcr.prepareOffline", true, true, 1.0};
  // With 3 pages completed and others pending this is an enabled resume; with nothing pending it
  // stays visible but disabled, at opacity 0.45.
  return {BatchOcrRunButton::Kind::start, model.completed() <= 0 ? "batchOcr.start" : "batchOcr.resume", true,
          hasPending, hasPending ? 1.0 : kFadedOpacity};
}

}  // namespace

BatchOcrControls batchOcrControls(const BatchOcrModel& model) {
  const bool hasPending = !model.pending().empty();
  BatchOcrControls controls;
  controls.run = runButton(model, hasPending);
  controls.addEnabled = !model.busy();
  controls.languageEnabled = model.canChangeLanguage();
  // Covers the cases where runButton skips its prepare branch.
  controls.bottomPrepare = !model.available(model.language()) && (model.busy() || !hasPending);
  controls.copyExportShown = !model.resultText().empty();
  controls.progressShown = !model.pages().empty();
  controls.completed = model.completed();
  controls.included = static_cast<int>(model.includedPages().size());
  return controls;
}

BatchOcrPageControls batchOcrPageControls(const BatchOcrModel& model, std::string_view id) {
  const auto& pages = model.pages();
  const auto found = std::find_if(pages.begin(), pages.end(), [&](const BatchOcrPage& page) { return page.id == id; });
  if (found == pages.end()) return {};
  const bool idle = !model.busy();
  // Of three pages in an idle job, the first can only move down and the last only up; a single
  // page can do neither.
  return {.moveUp = idle && found != pages.begin(),
          .moveDown = idle && found + 1 != pages.end(),
          .remove = idle,
          .include = idle,
          .removeAsks = !found->text.empty()};
}

std::string batchOcrProgressText(const BatchOcrModel& model) {
  return std::to_string(model.completed()) + " / " + std::to_string(model.includedPages().size());
}

}  // namespace tolv::app
