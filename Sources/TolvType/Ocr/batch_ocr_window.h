#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace tolv::app {

enum class ActivationPolicy;
class BatchOcrModel;
class BatchOcrView;
class TitledWindow;

// The batch recognition window of the process, with the one job model it
// owns. Everything that opens it goes through `shared().show()`. The window
// is made by the first show and kept, with its view and the view's choices,
// for the life of the process. It refuses to close while the job imports
// or runs, and stops the job instead. Main thread only.
class BatchOcrWindow {
 public:
  // What the controller asks of the application around it.
  struct Environment {
    std::function<void(ActivationPolicy)> setActivationPolicy;
    // Whether another visible window of the process can become main.
    std::function<bool()> otherMainWindowVisible;
    // The file chooser: the images and PDF files picked; none when cancelled.
    std::function<std::vector<std::filesystem::path>()> chooseFiles;
    // Opens the settings where a language's recognition files are prepared.
    std::function<void()> openOfflineSettings;
  };

  // Created on first use over the job folder beside the packs folder; shows
  // nothing until asked.
  static BatchOcrWindow& shared();

  BatchOcrWindow(std::unique_ptr<BatchOcrModel> model, Environment environment);
  ~BatchOcrWindow();
  BatchOcrWindow(const BatchOcrWindow&) = delete;
  BatchOcrWindow& operator=(const BatchOcrWindow&) = delete;

  // Brings the window to the front, making it the first time; the appearance
  // and the title follow the settings of the moment.
  void show();
  // Adds the files the user picks; nothing while the job is busy or before
  // the window exists.
  void chooseFiles();
  // Whether the window may close now; a busy job is stopped instead.
  bool windowShouldClose();

  BatchOcrModel& model() const { return *model_; }
  // None before the first show.
  TitledWindow* window() const { return window_.get(); }
  BatchOcrView* view() const { return view_; }

  static constexpr int kWidth = 900;
  static constexpr int kHeight = 650;
  static constexpr int kMinimumWidth = 740;
  static constexpr int kMinimumHeight = 540;

 private:
  void createWindow();
  void windowWillClose();

  std::unique_ptr<BatchOcrModel> model_;
  Environment environment_;
  std::unique_ptr<TitledWindow> window_;
  std::unique_ptr<QObject> closeGuard_;
  BatchOcrView* view_ = nullptr;  // owned by the window
};

}  // namespace tolv::app
