#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvType/Settings/Pages/candidate_previews.h"

namespace tolv::app {

class CandidateChromeView;
class CandidateContentView;

// The live preview: the candidate window's own bar (`panel`) on its own
// surface (`chrome`), at real size and centred, showing the first page of
// nine sample candidates in several scripts, each in its own script's font,
// exactly as the candidate window would cut them into pages. The container
// owns the surface and the surface the bar; the container only finds them
// again, and does nothing once either is gone.
class CenteringContainer final : public CandidateLivePreviewView {
 public:
  explicit CenteringContainer(QWidget* parent = nullptr);

  // Each none once it is gone.
  CandidateContentView* panel() const;
  CandidateChromeView* chrome() const;

  void apply(const CandidateLivePreview& preview, const core::ImeSettings& settings) override;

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
