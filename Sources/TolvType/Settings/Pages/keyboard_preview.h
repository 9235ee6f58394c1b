#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <QRectF>
#include <QString>
#include <QWidget>

#include "TolvCore/Base/language.h"
#include "TolvCore/Session/key_layout.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {
class KeyLayoutStore;
}  // namespace tolv::core

namespace tolv::app {

// A picture of what a language's key layout types on a US keyboard: four rows
// of 44-point key caps, each with the text of the key without Shift in the
// middle and, in its upper trailing corner, the text with Shift when that
// differs. A key the layout leaves out (or every key, without a layout) shows
// its US character dimmed. Read only; the layout is asked of the store at
// every paint, so a layout the store read afresh shows at once.
class KeyboardPreview final : public QWidget {
 public:
  // One row of the US keyboard: its indent in key widths, and its keys named
  // by the character each types on a US keyboard.
  struct Row {
    double indent;
    std::span<const std::string_view> keys;
  };
  // What a key cap shows.
  struct Face {
    QString base = {};   // empty when the cap shows its US character instead
    QString shift = {};  // empty when no shift text is shown
    QString placeholder = {};
    bool operator==(const Face&) const = default;
  };
  struct Cap {
    std::string_view physical;
    QRectF frame;  // in the preview's own points
    Face face;
  };

  static constexpr int kHeight = 191;
  static constexpr double kCapHeight = 44;
  static constexpr double kGap = 5;

  static const std::array<Row, 4>& rows();
  // The width of a key cap for an available width; never below 0.
  static double keyWidth(double availableWidth);
  // The face of the key `physical` for the layout's entry of it.
  static Face face(std::string_view physical, const std::optional<core::KeyOutput>& output);

  // `variant` is the Tibetan scheme the store took from the settings; it is
  // part of what the preview shows, so a change of scheme repaints it. The
  // store must outlive the preview.
  KeyboardPreview(core::Language language, core::BoKeyboardVariant variant, core::KeyLayoutStore& store,
                  QWidget* parent = nullptr);
  KeyboardPreview(core::Language language, core::BoKeyboardVariant variant, QWidget* parent = nullptr);

  core::Language language() const { return language_; }
  core::BoKeyboardVariant variant() const { return variant_; }
  // The caps as they are drawn now, row by row.
  std::vector<Cap> caps() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::Language language_;
  core::BoKeyboardVariant variant_;
  core::KeyLayoutStore& store_;
};

}  // namespace tolv::app
