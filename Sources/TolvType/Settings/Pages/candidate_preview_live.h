#pragma once

#include <cstdint>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class CandidateChromeView;
class CandidateContentView;

// What the live candidate preview shows: the appearance settings being
// edited. The corner radius and padding are not read (the metrics come from
// the store, which has them already); they are here so that a change of
// either shows.
struct CandidateLivePreview {
  core::CandidateSkin skin = core::CandidateSkin::paper;
  core::AppearanceMode appearance = core::AppearanceMode::system;
  std::int64_t fontSize = 18;
  std::int64_t cornerRadius = 8;
  std::int64_t padding = 10;
  // The width the sample list is cut into pages for, in points.
  double availableWidth = 560;
  bool showCorrectionMark = true;
  core::CandidateLayout layout = core::CandidateLayout::horizontal;

  bool operator==(const CandidateLivePreview&) const = default;
};

// The live preview: the candidate window's own bar (`panel`) on its own
// surface (`chrome`), at real size and centred, showing the first page of
// nine sample candidates in several scripts, each in its own script's font,
// exactly as the candidate window would cut them into pages. The container
// owns the surface and the surface the bar; the container only finds them
// again, and does nothing once either is gone.
class CenteringContainer final : public QWidget {
 public:
  explicit CenteringContainer(QWidget* parent = nullptr);

  // Each none once it is gone.
  CandidateContentView* panel() const;
  CandidateChromeView* chrome() const;

  // Shows `preview` with the padding, corner radius and other metrics of
  // `settings` and the preview's font size.
  void apply(const CandidateLivePreview& preview, const core::ImeSettings& settings);

  // No width of its own; 24 points taller than the surface, at least 56; 120
  // once the surface is gone.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  // The skin's colours for the surface's appearance now.
  void recolor();

  QPointer<CandidateContentView> panel_;
  QPointer<CandidateChromeView> chrome_;
  std::optional<core::CandidateSkin> skin_;
};

}  // namespace tolv::app
