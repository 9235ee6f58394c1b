#pragma once

#include <string_view>

#include <QString>
#include <QWidget>

#include "TolvCore/Offline/offline_feature.h"

namespace tolv::app {

class OfflineModelManager;
class SettingsModel;
struct LanguageInfo;

// The pieces of the offline recognition page that show the offline
// languages and the Tibetan dialect.

// The dialect dropdown that speech and text recognition share: every
// dialect in order; choosing one sets the model's dialect and, unless the
// model is loading, the stored setting. Pages show it only in an edition
// that offers Tibetan.
QWidget* offlineDialectRow(SettingsModel& model);

// A card with one row per language the edition lets the user download,
// rebuilt whenever the manager or the model publishes a change.
QWidget* offlineLanguagesCard(SettingsModel& model, OfflineModelManager& manager);

// One language: its name over a chip for every feature it supports.
QWidget* offlineLanguageRow(const OfflineModelManager& manager, std::string_view code);

// The state of one feature of a language, as a small rounded label.
class OfflineFeatureChip final : public QWidget {
 public:
  enum class Look {
    ready,      // accent fill: the device can recognise the language now
    installed,  // chip fill: the models are downloaded but cannot serve
    absent,     // outlined: nothing downloaded
  };

  OfflineFeatureChip(core::OfflineFeature feature, const LanguageInfo& info, bool localOcrAvailable,
                     QWidget* parent = nullptr);

  // Ready only when the models' files are there and this build can
  // recognise on the device.
  static Look look(core::OfflineFeature feature, const LanguageInfo& info, bool localOcrAvailable);
  // The feature's name, with " · " and "Ready" or "Downloaded" after it.
  static QString text(core::OfflineFeature feature, Look look);

  Look look() const { return look_; }
  const QString& text() const { return text_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static constexpr qreal kPaddingX = 8;
  static constexpr qreal kPaddingY = 3;
  static constexpr qreal kRadius = 6;

  Look look_;
  QString text_;
  QFont font_;
};

}  // namespace tolv::app
