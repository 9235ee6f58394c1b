#pragma once

#include <QWidget>

namespace tolv::app {

class SettingsModel;

// The page of voice input: the key that starts it while that shortcut is
// enabled, then the microphone, the recognition language, the Tibetan dialect
// where the edition offers Tibetan, the shaping of the recognised text and AI
// polishing. Every control is bound to one setting of the model, which
// stores it; the page keeps nothing of its own.
class VoicePage final : public QWidget {
 public:
  explicit VoicePage(SettingsModel& model, QWidget* parent = nullptr);
};

}  // namespace tolv::app
