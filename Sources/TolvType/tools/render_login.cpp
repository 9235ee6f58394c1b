// Renders the sign-in window into a PNG file for review:
//
//   tolv_render_login OUTPUT_FOLDER
//
// writes the form after a refused code in the Uyghur interface, laid out
// right to left (login-rtl.png), and prints the size of the image (the
// fresh form and its countdown, light and dark, are drawn by `TolvType
// --render-panels`). The account calls are played by the tool itself;
// nothing reaches the service. Runs on any Qt platform, the offscreen one included; the
// bundle comes from TOLV_BUNDLE, from around the program or, run from the
// build tree, from that build (status 1 without one).
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>

#include <QApplication>

#include "Platform/Bundle/tool_output_folder.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Panels/login_model.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/RenderModes/view_capture.h"

int main(int argc, char** argv) {
  using namespace tolv::app;
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  FontProvider::shared().registerBundledFonts();
  tolv::core::L10n::apply(tolv::core::UiLanguage::ug);

  tolv::platform::ManualScheduler queue;
  LoginModel model([](std::string, LoginModel::Completion<tolv::core::SmsSendResult>) {},
                   [](std::string, std::string, LoginModel::Completion<tolv::core::EndUserProfile> done) {
                     done(tolv::core::AiError{tolv::core::L10n::t("login.codeRequired"), 400, std::nullopt});
                   },
                   &queue);
  PanelChromeWindow window;
  window.setPalette(ZaRI::appearancePalette(tolv::core::AppearanceMode::light));
  window.setFixedSize(LoginWindowController::kWidth, LoginWindowController::kHeight);
  auto* chrome = LoginWindowController::makeContent(model, [] {});
  chrome->setParent(&window);
  chrome->setGeometry(0, 0, LoginWindowController::kWidth, LoginWindowController::kHeight);
  window.show();
  model.setPhone("13800138000");
  model.setCode("123456");
  model.verify();
  queue.runPending();
  QApplication::processEvents();

  const auto file = folder / "login-rtl.png";
  std::printf("%s\t%dx%d\n", file.filename().c_str(), chrome->width(), chrome->height());
  if (!captureView(*chrome, file, std::cerr)) return 1;
  return 0;
}
