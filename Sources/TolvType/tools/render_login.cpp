// Renders the sign-in window into PNG files for review:
//
//   tolv_render_login OUTPUT_FOLDER
//
// writes the fresh form in the light and the dark appearance
// (login-light.png, login-dark.png), the form counting down after a code was
// sent (login-countdown.png), and a refused code in the Uyghur interface,
// laid out right to left (login-rtl.png), and prints the size of each
// image. The account calls are played by the tool itself; nothing reaches
// the service. Runs on any Qt platform, the offscreen one included; the
// bundle comes from TOLV_BUNDLE, from around the program or, run from the
// build tree, from that build (status 1 without one).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "Platform/manual_scheduler.h"
#include "Platform/tool_bundle.h"
#include "Platform/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Fonts/font_provider.h"
#include "TolvType/Panels/login_model.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Settings/ZaRI/appearance_palette.h"

namespace {

using namespace tolv::app;
using tolv::core::AiError;
using tolv::core::EndUserProfile;
using tolv::core::SmsSendResult;

// The form after `arrange` has played with it, drawn on a transparent
// background as the window shows it.
bool render(const std::filesystem::path& file, const QPalette& appearance,
            const std::function<void(LoginModel&, tolv::platform::ManualScheduler&)>& arrange) {
  tolv::platform::ManualScheduler queue;
  LoginModel model(
      [](std::string, LoginModel::Completion<SmsSendResult> done) {
        done(SmsSendResult{.ttlSeconds = 300, .resendAfter = 60, .devMode = false});
      },
      [](std::string, std::string, LoginModel::Completion<EndUserProfile> done) {
        done(AiError{tolv::core::L10n::t("login.codeRequired"), 400, std::nullopt});
      },
      &queue);
  PanelChromeWindow window;
  window.setPalette(appearance);
  window.setFixedSize(LoginWindowController::kWidth, LoginWindowController::kHeight);
  auto* chrome = LoginWindowController::makeContent(model, [] {});
  chrome->setParent(&window);
  chrome->setGeometry(0, 0, LoginWindowController::kWidth, LoginWindowController::kHeight);
  window.show();
  arrange(model, queue);
  QApplication::processEvents();
  QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  chrome->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  std::printf("%s\t%dx%d\n", file.filename().c_str(), image.width(), image.height());
  return image.save(QString::fromStdString(file.string()), "PNG");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  if (!tolv::platform::installToolBundle(argv[0])) return 1;
  const std::filesystem::path folder(argv[1]);
  if (!tolv::platform::createToolOutputFolder(folder)) return 1;
  FontProvider::shared().registerBundledFonts();
  const QPalette light = ZaRI::appearancePalette(tolv::core::AppearanceMode::light);
  const QPalette dark = ZaRI::appearancePalette(tolv::core::AppearanceMode::dark);
  const auto fresh = [](LoginModel&, tolv::platform::ManualScheduler&) {};
  const auto counting = [](LoginModel& model, tolv::platform::ManualScheduler& queue) {
    model.setPhone("13800138000");
    model.sendCode();
    queue.runPending();
    queue.advance(std::chrono::seconds(3));
    model.setCode("1234");
  };
  const auto refused = [](LoginModel& model, tolv::platform::ManualScheduler& queue) {
    model.setPhone("13800138000");
    model.setCode("123456");
    model.verify();
    queue.runPending();
  };
  tolv::core::L10n::apply(tolv::core::UiLanguage::en);
  bool written = render(folder / "login-light.png", light, fresh) &&
                 render(folder / "login-dark.png", dark, fresh) &&
                 render(folder / "login-countdown.png", light, counting);
  tolv::core::L10n::apply(tolv::core::UiLanguage::ug);
  written = written && render(folder / "login-rtl.png", light, refused);
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
