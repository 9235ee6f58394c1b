#pragma once

#include <functional>
#include <memory>

namespace tolv::app {

class LoginModel;
class LoginView;
class PanelChrome;
class PanelChromeWindow;

// The one sign-in window of the process. Every feature that needs an account
// opens it through `shared().show(onDone)`; `onDone` runs on the main thread
// after a successful sign-in (the account service has stored the session by
// then), and the window closes itself. Main thread only.
class LoginWindowController {
 public:
  static LoginWindowController& shared();

  // `model` defaults to one over the account service.
  explicit LoginWindowController(std::unique_ptr<LoginModel> model = nullptr);
  ~LoginWindowController();
  LoginWindowController(const LoginWindowController&) = delete;
  LoginWindowController& operator=(const LoginWindowController&) = delete;

  // Resets the form (the phone stays), makes `onDone` the one callback
  // (replacing an earlier caller's), and brings the window to the front,
  // creating it the first time; an open window stays where it is.
  void show(std::function<void()> onDone);

  LoginModel& model() const { return *model_; }
  // None before the first show; afterwards kept, hidden while closed.
  PanelChromeWindow* window() const { return window_.get(); }
  // The window's frame and form; none before the first show.
  PanelChrome* chrome() const { return chrome_; }
  LoginView* view() const;

  // The window's content: the form of `model` in the panel frame, whose
  // close control calls `onClose`.
  static PanelChrome* makeContent(LoginModel& model, std::function<void()> onClose);

  static constexpr int kWidth = 380;
  static constexpr int kHeight = 304;

 private:
  void createWindow();

  std::unique_ptr<LoginModel> model_;
  std::unique_ptr<PanelChromeWindow> window_;
  PanelChrome* chrome_ = nullptr;  // owned by the window
};

}  // namespace tolv::app
