#pragma once

#include <string>
#include <string_view>

namespace tolv::app {

class BatchOcrModel;

// What the batch window's buttons offer for the model's state right now;
// the view draws it and tests check it without widgets.
struct BatchOcrRunButton {
  enum class Kind { none, stop, prepare, start };
  Kind kind = Kind::none;
  std::string titleKey;  // localisation key; empty for none
  bool primary = false;
  bool enabled = false;
  // A start button with nothing left to do is drawn faded.
  double opacity = 1.0;

  bool operator==(const BatchOcrRunButton&) const = default;
};

struct BatchOcrControls {
  BatchOcrRunButton run;
  bool addEnabled = false;
  bool languageEnabled = false;
  // The bottom bar's own prepare button, shown when the run button cannot
  // offer one, so that exactly one is visible while the language cannot be
  // recognised here.
  bool bottomPrepare = false;
  bool copyExportShown = false;
  bool progressShown = false;
  int completed = 0;
  int included = 0;

  bool operator==(const BatchOcrControls&) const = default;
};

// The header buttons of the selected page.
struct BatchOcrPageControls {
  bool moveUp = false;
  bool moveDown = false;
  bool remove = false;
  bool include = false;
  // Removing a page with recognised text asks first.
  bool removeAsks = false;

  bool operator==(const BatchOcrPageControls&) const = default;
};

BatchOcrControls batchOcrControls(const BatchOcrModel& model);
// For the page `id`; all disabled when the job has no such page.
BatchOcrPageControls batchOcrPageControls(const BatchOcrModel& model, std::string_view id);
// Completed over included pages, as "3 / 10".
std::string batchOcrProgressText(const BatchOcrModel& model);

}  // namespace tolv::app
