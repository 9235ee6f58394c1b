#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QWidget>

#include "TolvType/Settings/Pages/pages_environment.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

class SettingsModel;
class WeText;

// One question of the FAQ: a button with a chevron and the question that
// shows or hides the answer below it; starts closed.
class FaqRow final : public QAbstractButton {
 public:
  FaqRow(QString question, QString answer, QWidget* parent = nullptr);

  bool isOpen() const { return open_; }
  WeText* answerText() const { return answer_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  void toggle();

  bool open_ = false;
  QWidget* chevron_;
  WeText* answer_;
};

// The page of who the program is and how to reach its makers: icon, name,
// version and build; the update check with its automatic switch, feedback,
// the diagnostics export and the crash log; a short FAQ; the supported
// languages; the licence and privacy notes with the legal links, folded
// until asked for; and the reset of all settings. Every action is the
// model's; the page shows the model's outcome lines.
class AboutPage final : public QWidget {
 public:
  AboutPage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent = nullptr);

  // "2.3.1(412)": the bundle's version name directly followed by its build
  // number in parentheses.
  static std::string version();
  // The display names of the edition's input languages joined by " / ".
  static std::string supportedLanguages();
  // The diagnostics message and the crash-log size line, each when there is
  // something to say, one per line; none when neither is.
  static std::optional<std::string> diagnosticsStatus(const SettingsModel& model);

  WeState<bool>& showLicenses() const { return *showLicenses_; }

 private:
  std::shared_ptr<WeState<bool>> showLicenses_ = std::make_shared<WeState<bool>>(false);
};

}  // namespace tolv::app
