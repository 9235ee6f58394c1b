// Renders the voice panel into PNG files for review:
//
//   tolv_render_voice_panel OUTPUT_FOLDER
//
// writes the panel in each of its phases (ready, recording, finishing, a
// failure with and without the sign-in action, a traditional Mongolian
// failure, completed with and without a status, and an over-long status), in the light and the dark
// appearance, as OUTPUT_FOLDER/voice-panel-<case>-<appearance>.png. Prints
// one JSON document: for each image its file, case, phase, appearance, size
// the width the panel asks for and the width of its status line. Exits with 1 when an image cannot be
// written. Runs on the offscreen Qt platform in the English interface; the
// bundle comes from TOLV_BUNDLE or beside the program.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <variant>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Platform/Bundle/tool_output_folder.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Voice/voice_panel_model.h"
#include "TolvType/Voice/voice_panel_view.h"

namespace {

using namespace tolv;
using Phase = app::VoiceModel::Phase;

struct Case {
  const char* name;
  const char* phaseName;
  Phase phase;
  std::string status;
  core::AiErrorAction action = core::AiErrorAction::retryOnly;
  bool clickActive = false;
  // A status longer than the widest panel, to show where it is cut.
  bool overflows = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  app::FontProvider::shared().registerBundledFonts();
  core::L10n::apply(core::UiLanguage::en);

  const Case cases[] = {
      {"ready", "ready", Phase::ready, "Voice Input"},
      {"recording", "recording", Phase::recording, "Listening…"},
      {"recording-click", "recording", Phase::recording, "Listening…", core::AiErrorAction::retryOnly, true},
      {"finishing", "finishing", Phase::finishing, "Recognizing…"},
      {"failed-signin", "failed", Phase::failed,
       "Your session has expired. Sign in again to use voice input.", core::AiErrorAction::reLogin},
      {"failed-retry", "failed", Phase::failed, "The network connection was lost."},
      {"failed-mongolian", "failed", Phase::failed, "ᠰᠦᠯᠵᠢᠶ᠎ᠡ ᠲᠠᠰᠤᠷᠠᠪᠠ"},
      {"completed", "completed", Phase::completed, "Inserted"},
      {"hidden", "completed", Phase::completed, ""},
      {"long", "completed", Phase::completed,
       "Insertion not confirmed · the application did not report what it shows after the dictation",
       core::AiErrorAction::retryOnly, false, true},
  };
  QJsonArray renders;
  bool written = true;
  for (const bool dark : {false, true}) {
    for (const auto& c : cases) {
      app::VoiceModel model;
      model.setStatus(c.status);
      model.setErrorAction(c.action);
      model.setClickActive(c.clickActive);
      model.setLevels({0.1, 0.4, 0.8, 1, 0.6, 0.3, 0.05});
      model.setPhase(c.phase);
      app::VoicePanelView view(model, {}, false);
      view.setPalette(
          app::ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
      view.show();
      QApplication::processEvents();
      const std::string file =
          std::string("voice-panel-") + c.name + "-" + (dark ? "dark" : "light") + ".png";
      if (!app::captureView(view, folder / file, std::cerr,
                            c.overflows ? app::CutTexts::allowed : app::CutTexts::refused)) {
        written = false;
        continue;
      }
      renders.append(QJsonObject{
          {"file", QString::fromStdString(file)},
          {"case", c.name},
          {"phase", c.phaseName},
          {"appearance", dark ? "dark" : "light"},
          {"size", QJsonArray{view.width(), view.height()}},
          {"panelWidth", app::VoicePanelView::panelWidth(model)},
          {"statusWidth", std::ceil(app::HudText(app::VoicePanelView::status(model),
                                                 core::HudStyle::shared().typography.size)
                                        .measuredSize()
                                        .width())},
      });
    }
  }
  std::printf("%s", QJsonDocument(QJsonObject{{"renders", renders}}).toJson().constData());
  return written ? 0 : 1;
}
