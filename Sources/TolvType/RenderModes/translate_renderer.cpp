/*
 * Takes pictures of one TranslateView while its model is moved through three states. Each entry of
 * kShots pairs a file name with a function that changes the model; run() applies it, lets the main
 * loop and the layouts catch up, and captures the view. The model is never reset between pictures,
 * so each state builds on the one before. A failed capture makes the result false without ending
 * the loop.
 */
#include "TolvType/RenderModes/translate_renderer.h"

#include <array>
#include <filesystem>

#include "Platform/Scheduling/main_loop_wait.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/RenderModes/offscreen_host.h"
#include "TolvType/RenderModes/render_output.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"

namespace tolv::app::TranslateRenderer {
namespace {

using Mode = TranslateModel::Mode;

constexpr int kWidth = 680;
constexpr int kHeight = 540;
constexpr std::chrono::milliseconds kShotSettling{350};
constexpr int kFileColumn = 24;

constexpr std::string_view kChineseInput = "今天天气很好,我们一起去草原上放羊。";
// U+180E stands before every detached final "ᠠ".
constexpr std::string_view kMongolianTranslation =
    "ᠥᠨᠥᠳᠥᠷ ᠲᠡᠩᠷᠢ ᠰᠠᠶᠢᠬᠠᠨ ᠪᠠᠶᠢᠨ\u180Eᠠ᠂ ᠪᠢᠳᠡ ᠬᠠᠮᠲᠤ ᠲᠠᠯ\u180Eᠠ ᠳᠤ ᠬᠣᠨᠢ ᠬᠠᠷᠢᠭᠤᠯᠬᠤ ᠪᠠᠷ ᠶᠠᠪᠤᠶ\u180Eᠠ᠃";
constexpr std::string_view kMongolianGreeting = "ᠰᠠᠢᠨ ᠪᠠᠶᠢᠨ\u180Eᠠ ᠤᠤ";

// The id and the time are made anew in each run; everything else in the item is fixed by the
// arguments or here.
TranslateHistoryItem historyItem(std::string from, std::string to, std::string_view input,
                                 std::string_view output) {
  return {TranslateHistoryItem::newID(),
          TranslateHistoryItem::now(),
          std::move(from),
          std::move(to),
          std::string(input),
          std::string(output),
          "local"};
}

// Sets everything the first picture shows, including an emptied status. The languages, the input
// and the history stay in the model for the later pictures.
void showText(TranslateModel& model) {
  model.setMode(Mode::text);
  model.setSourceLang("zh");
  model.setTargetLang("mvf");
  model.setInput(std::string(kChineseInput));
  model.setOutput(std::string(kMongolianTranslation));
  model.setHistory({historyItem("zh", "mvf", kChineseInput, kMongolianTranslation),
                    historyItem("mvf", "zh", kMongolianGreeting, "你好")});
  model.setSource(core::AiSource::local);
  model.setStatus({});
}

// Clears the output and its source, which showText() left behind, so the translated text doesn't
// carry over into the voice picture.
void showVoice(TranslateModel& model) {
  model.setMode(Mode::voice);
  model.setOutput({});
  model.setSource(std::nullopt);
}

// No picture has been given to the model, so the drop zone shows its hint.
void showImage(TranslateModel& model) { model.setMode(Mode::image); }

// A plain function pointer, not std::function, lets the table below be constexpr.
struct Shot {
  std::string_view file;
  void (*apply)(TranslateModel&);
};

// The order counts: the voice and image entries change only part of the model and rely on the text
// entry having run first.
constexpr std::array<Shot, 3> kShots{{
    {"translate_text.png", showText},
    {"translate_voice.png", showVoice},
    {"translate_image.png", showImage},
}};

}  // namespace

bool run(std::span<const std::string> args, std::ostream& out) {
  const auto argument = renderFolderArgument(args, "用法: TolvType --render-translate <输出目录>", out);
  if (!argument) return false;
  const std::filesystem::path& folder = *argument;
  // Fonts and language are in place before the view is created, so it is built with them.
  FontProvider::shared().registerBundledFonts();
  core::L10n::apply(core::ImeSettings::shared()->uiLanguage());

  // Lives longer than the view, which is declared after it. Its persistHistory is replaced before
  // showText() first sets a history.
  TranslateModel model;
  // The sample history must never replace the user's.
  model.persistHistory = [](const std::vector<TranslateHistoryItem>&) {};
  TranslateView view(model, true);
  view.setPalette(ZaRI::appearancePalette(core::AppearanceMode::light));
  view.resize(kWidth, kHeight);
  view.move(-10000, -10000);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.setAttribute(Qt::WA_ShowWithoutActivating);
  view.show();

  bool ok = true;
  for (const auto& shot : kShots) {
    shot.apply(model);
    // Gives the view time to follow the model's changes; capturing at once could still show the
    // previous mode.
    platform::runMainLoopFor(kShotSettling);
    layOutPending();
    const std::string file(shot.file);
    if (!captureView(view, folder / file, out)) {
      ok = false;
      continue;
    }
    out << renderedLine(file, kFileColumn, view.size()) << '\n';
  }
  printRenderFolder(out, folder);
  view.hide();
  return ok;
}

}  // namespace tolv::app::TranslateRenderer
