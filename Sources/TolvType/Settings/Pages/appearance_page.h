#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QWidget>

#include "TolvType/Kit/we_binding.h"
#include "TolvType/Settings/Pages/candidate_previews.h"

namespace tolv::app {

class AppThemeCard;
class BackdropCard;
class SettingsModel;
class SkinChip;
class WePage;
class WeText;

// The page of the looks: the app theme and backdrop cards, the candidate
// skin with a live preview of the candidate window and the light or dark
// mode, the candidate text size, layout, correction marks, corner radius and
// padding, the floating status bar, the interface language, the key sound
// and its volume, then a try-out card. It keeps nothing of its own: every
// control reads one setting of the model and writes it back, and the model
// stores it. The cards' marks and the preview follow every change of the
// model.
class AppearancePage final : public QWidget {
 public:
  // The width the preview's sample list is cut into pages for.
  static constexpr double kPreviewWidth = 560;

  explicit AppearancePage(SettingsModel& model, QWidget* parent = nullptr);

  WePage* page() const { return page_; }
  const std::vector<AppThemeCard*>& themeCards() const { return themeCards_; }
  const std::vector<BackdropCard*>& backdropCards() const { return backdropCards_; }
  // The flat skins of the grid, then the bubble skins of the row.
  const std::vector<SkinChip*>& skinChips() const { return skinChips_; }
  const std::vector<SkinChip*>& bubbleChips() const { return bubbleChips_; }
  CandidateLivePreviewView* livePreview() const { return livePreview_; }
  // What the preview shows now; it follows the model on the next turn.
  const CandidateLivePreview& shownPreview() const { return *shownPreview_; }
  // The volume row's content, disabled while the key sound is off, and its
  // label.
  QWidget* volumeRow() const { return volumeRow_; }
  WeText* volumeLabel() const { return volumeLabel_; }

 private:
  QWidget* themeCard();
  QWidget* backdropCard();
  QWidget* skinCard();
  QWidget* candidateCards();
  QWidget* keySoundCard();
  // A slider 180 points wide over `value` in `lower`…`upper`, with the value
  // beside it.
  QWidget* slider(WeBinding<std::int64_t> value, std::int64_t lower, std::int64_t upper,
                  const QString& label);
  CandidateLivePreview preview() const;
  // Shows the model's choices: the marks and the volume at once, the
  // preview on the next turn.
  void follow();
  // Draws the preview again when any of its values changed.
  void showPreview();

  SettingsModel& model_;
  WePage* page_;
  std::vector<AppThemeCard*> themeCards_;
  std::vector<BackdropCard*> backdropCards_;
  std::vector<SkinChip*> skinChips_;
  std::vector<SkinChip*> bubbleChips_;
  CandidateLivePreviewView* livePreview_ = nullptr;
  std::optional<CandidateLivePreview> shownPreview_;
  bool previewQueued_ = false;
  QWidget* volumeRow_ = nullptr;
  WeText* volumeLabel_ = nullptr;
};

}  // namespace tolv::app
