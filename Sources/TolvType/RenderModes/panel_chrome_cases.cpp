/*
 * Builds the tool panels with made-up content, each as a view plus the fixture it draws from.
 * Account and translation calls are replaced by functions that do nothing or answer on the spot,
 * so the pictures need no service. Panels that use settings or stores share one Scratch folder,
 * which keeping() ties to their fixture. Lifetime is the rule throughout: the view goes first,
 * then its model or panel, then the store, and the folder last.
 */
#include "TolvType/RenderModes/panel_chrome_cases.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include <QHBoxLayout>
#include <QTemporaryDir>

#include "Platform/Files/file_writing.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/ai_panel_model.h"
#include "TolvType/Panels/ai_panel_view.h"
#include "TolvType/Panels/clipboard_panel.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Panels/login_model.h"
#include "TolvType/Panels/login_view.h"
#include "TolvType/Panels/panel_chrome.h"
#include "TolvType/Panels/phrase_panel.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/Translate/translate_view.h"

namespace tolv::app::PanelChromeRenderer {
namespace {

using core::AccountSessionState;
using TranslateMode = TranslateModel::Mode;

// The traditional Mongolian texts carry U+180E before every detached final
// "ᠠ", as typed text does.
constexpr const char* kChineseInput = "今天天气很好,我们一起去草原上放羊。";
// Paired with kChineseInput: the text mode of the translate panel shows the two as one finished
// translation.
constexpr const char* kMongolianTranslation =
    "ᠥᠨᠥᠳᠥᠷ ᠲᠡᠩᠷᠢ ᠰᠠᠶᠢᠬᠠᠨ ᠪᠠᠶᠢᠨ\u180Eᠠ᠂ ᠪᠢᠳᠡ ᠬᠠᠮᠲᠤ ᠲᠠᠯ\u180Eᠠ ᠳᠤ ᠬᠣᠨᠢ ᠬᠠᠷᠢᠭᠤᠯᠬᠤ ᠪᠠᠷ ᠶᠠᠪᠤᠶ\u180Eᠠ᠃";
constexpr const char* kWritingInput = "明天下午三点开会,请大家准时参加";
constexpr const char* kWritingOutput = "各位好:明天(周三)下午 3:00 召开例会,请大家准时参加。";
constexpr const char* kPhone = "13912345678";
constexpr const char* kCode = "284615";

// What the fixtures of one call of `cases()` share: a private folder for
// the stores and settings they write, so the user's own stay untouched.
struct Scratch {
  // Declared first so that it is destroyed last: the settings go before the center they point to,
  // and the folder is removed after both.
  QTemporaryDir folder;
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings;

  Scratch() {
    // Leaves `settings` null; cases() checks the folder itself and returns before a builder could
    // use them.
    if (!folder.isValid()) return;
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(path("settings.ini")),
                                                   false, &center);
    // Switched on in the private settings, so the pictures do not depend on what the user has
    // chosen.
    settings->set(core::SettingsKey::clipboardEnabled, true);
  }
  std::filesystem::path path(const char* name) const {
    return std::filesystem::path(folder.path().toStdString()) / name;
  }
};

// `object` with the scratch folder it uses, which goes after it.
template <class T>
std::shared_ptr<void> keeping(std::shared_ptr<Scratch> scratch, std::shared_ptr<T> object) {
  // A pair destroys its second member first, so the object goes while the scratch folder still
  // exists. The result can be a shared_ptr<void> because the deleter remembers the real type.
  return std::make_shared<std::pair<std::shared_ptr<Scratch>, std::shared_ptr<T>>>(std::move(scratch),
                                                                                   std::move(object));
}

std::unique_ptr<QWidget> framed(const char* titleKey, QWidget* content) {
  // Used for views that have no frame of their own; the emoji, phrase and clipboard panels make
  // theirs with makeChrome(). Its callback is empty, as nobody operates the picture.
  return std::make_unique<PanelChrome>(
      titleKey, PanelSurface::card, [] {}, nullptr, content);
}

std::shared_ptr<AiPanelModel> aiPanelModel(AiPanelModel::Mode mode) {
  auto model = std::make_shared<AiPanelModel>(
      [] { return AccountSessionState::signedOut(); },
      AiPanelModel::Environment{
          .translate = [](std::string, std::string, std::string, AiPanelModel::Completion) {},
          .writing = [](core::AiAssistant::Action, std::string, std::string, AiPanelModel::Completion) {},
          .showSignIn = [](std::function<void()>) {},
      });
  model->refreshLoginState();
  model->setMode(mode);
  // The translate picture shows an input still without a result, the writing picture an input
  // together with its output.
  if (mode == AiPanelModel::Mode::translate) {
    model->setInput(kChineseInput);
  } else {
    model->setInput(kWritingInput);
    model->setOutput(kWritingOutput);
  }
  return model;
}

PanelCase aiPanelCase(const char* name, AiPanelModel::Mode mode) {
  auto model = aiPanelModel(mode);
  // The view keeps referring to the model by reference. Moving the shared pointer into the case
  // afterwards leaves the model at the same address.
  auto view = framed("hotkey.ai", new AiPanelView(*model, [] { return std::string(); }));
  return {name, {520, 500}, std::move(model), std::move(view)};
}

std::shared_ptr<TranslateModel> translationFixture(const Scratch& scratch, TranslateMode mode) {
  TranslateModel::Environment environment;
  environment.settings = scratch.settings;
  environment.historyFile = scratch.path("translate_history.json");
  // Never answers: the picture shows the state below, not a reply.
  environment.translate = [](std::string, std::string, std::string, TranslateModel::SourcedCompletion) {};
  auto model = std::make_shared<TranslateModel>([] { return AccountSessionState::signedOut(); },
                                                std::move(environment));
  // Replaced before setHistory() is called, so that the made-up entries are not saved through this
  // hook.
  model->persistHistory = [](const std::vector<TranslateHistoryItem>&) {};
  model->refreshAccountState();
  model->setMode(mode);
  model->setSourceLang("zh");
  model->setTargetLang("mvf");
  // One moment serves all entries, so they cannot differ in age.
  const double now = TranslateHistoryItem::now();
  // One entry is marked "local" and one "cloud", so both origins appear in the list.
  model->setHistory({
      {TranslateHistoryItem::newID(), now, "zh", "mvf", "今天天气很好", "ᠥᠨᠥᠳᠥᠷ ᠲᠡᠩᠷᠢ ᠰᠠᠶᠢᠬᠠᠨ ᠪᠠᠶᠢᠨ\u180Eᠠ",
       "local"},
      {TranslateHistoryItem::newID(), now, "ug", "zh", "ياخشىمۇسىز", "你好", "cloud"},
  });
  if (mode == TranslateMode::text) {
    // Shows the input with its translation without scheduling one.
    model->restore(
        {TranslateHistoryItem::newID(), now, "zh", "mvf", kChineseInput, kMongolianTranslation, "local"});
  }
  // Comes last, so that no message left by the calls above shows in the picture.
  model->setStatus("");
  return model;
}

PanelCase translateCase(const std::shared_ptr<Scratch>& scratch, const char* name, TranslateMode mode) {
  auto model = translationFixture(*scratch, mode);
  auto view = framed("translate.title", new TranslateView(*model, true));
  // The model uses the settings and a history path from the scratch folder, so the folder has to
  // stay as long as the model does.
  return {name, {680, 560}, keeping(scratch, std::move(model)), std::move(view)};
}

// A sign-in form whose account calls never reach the service. Its countdown
// runs on a queue of its own that nobody advances, so a picture shows the
// seconds it was given.
struct LoginFixture {
  // Declared before the model, which is given its address and so has to be destroyed first.
  platform::ManualScheduler queue;
  LoginModel model;

  explicit LoginFixture(LoginModel::SendSms sendSms)
      : model(
            std::move(sendSms), [](std::string, std::string, LoginModel::Completion<core::EndUserProfile>) {},
            &queue) {}
};

PanelCase loginCase(const char* name, bool codeSent) {
  std::shared_ptr<LoginFixture> fixture;
  if (!codeSent) {
    // This sender never answers; the form is drawn untouched, with no phone number or code.
    fixture = std::make_shared<LoginFixture>([](std::string, LoginModel::Completion<core::SmsSendResult>) {});
  } else {
    // Stands in for the service's answer: a code valid for 300 seconds,
    // another one in 42.
    fixture =
        std::make_shared<LoginFixture>([](std::string, LoginModel::Completion<core::SmsSendResult> done) {
          done(core::SmsSendResult{.ttlSeconds = 300, .resendAfter = 42, .devMode = false});
        });
    // The order matters: sendCode() needs the number, the answer comes back inside that call, and
    // runPending() then carries out what the model has put on the queue. Time on the queue does
    // not move on, so the countdown stays where the answer set it.
    fixture->model.setPhone(kPhone);
    fixture->model.sendCode();
    fixture->queue.runPending();
    fixture->model.setCode(kCode);
  }
  auto view = framed("login.title", new LoginView(fixture->model));
  return {name, {380, 304}, std::move(fixture), std::move(view)};
}

NonActivatingToolPanel::Environment panelEnvironment(const Scratch& scratch) {
  // Starts from the standard environment and changes only the settings, so the panel reads the
  // private ones.
  auto environment = NonActivatingToolPanel::Environment::standard();
  environment.settings = scratch.settings;
  return environment;
}

// A tool panel over a store of its own.
template <class Panel, class Store>
struct PanelFixture {
  // The panel's services hold a plain pointer to the store, so the store is declared first and
  // outlives the panel.
  std::unique_ptr<Store> store;
  std::unique_ptr<Panel> panel;
};

PanelCase emojiCase(const std::shared_ptr<Scratch>& scratch) {
  // This panel gets no store here; the fixture is the panel itself, kept alive together with the
  // folder that holds its settings.
  auto panel = std::make_shared<EmojiPanel>(panelEnvironment(*scratch), EmojiPanel::Services::standard());
  auto view = panel->makeChrome([] {});
  return {"panel_emoji", {420, 400}, keeping(scratch, std::move(panel)), std::move(view)};
}

PanelCase phraseCase(const std::shared_ptr<Scratch>& scratch) {
  auto fixture = std::make_shared<PanelFixture<PhrasePanel, core::PhraseStore>>();
  fixture->store = std::make_unique<core::PhraseStore>(scratch->path("user_phrases.json"), &scratch->center);
  // The entries cover a pinned phrase and unpinned ones, with and without a shortcut, in several
  // scripts. Sort order and last use are equal throughout, so neither sets one entry apart.
  fixture->store->upsertAll({
      {.id = "1",
       .text = "您好,我稍后回复您。",
       .shortcut = "hh",
       .sortOrder = 0,
       .pinned = true,
       .lastUsedAt = 0},
      {.id = "2",
       .text = "ᠰᠠᠢᠨ ᠪᠠᠶᠢᠨ\u180Eᠠ ᠤᠤ",
       .shortcut = "",
       .sortOrder = 0,
       .pinned = false,
       .lastUsedAt = 0},
      {.id = "3", .text = "收到,谢谢!", .shortcut = "sd", .sortOrder = 0, .pinned = false, .lastUsedAt = 0},
      {.id = "4", .text = "رەھمەت سىزگە", .shortcut = "", .sortOrder = 0, .pinned = false, .lastUsedAt = 0},
  });
  PhrasePanel::Services services;
  // Both are plain pointers: the store lives in the fixture and the center in the scratch folder's
  // struct, and keeping() holds on to both.
  services.store = fixture->store.get();
  services.center = &scratch->center;
  // Empty answers for the selection and the clipboard keep whatever the user has there out of the
  // picture.
  services.selectedText = [](int) { return std::string(); };
  services.clipboardText = [] { return std::string(); };
  services.flash = [](const std::string&) {};
  services.latinModeOn = [] { return false; };
  services.openPhrasesPage = [](const std::optional<core::UserPhrase>&) {};
  fixture->panel = std::make_unique<PhrasePanel>(panelEnvironment(*scratch), std::move(services));
  auto view = fixture->panel->makeChrome([] {});
  return {"panel_phrase", {380, 360}, keeping(scratch, std::move(fixture)), std::move(view)};
}

PanelCase clipboardCase(const std::shared_ptr<Scratch>& scratch) {
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  const auto file = scratch->path("clipboard_history.json");
  // Written before the store is made, because the store is given only the path and takes its
  // entries from that file.
  platform::writeFileAtomically(file,
                                core::ClipboardHistory::encode({
                                    {"https://example.com/download", now - 30, std::nullopt, std::nullopt},
                                    {"会议纪要:下周一前提交方案初稿", now - 600, "iPhone", std::nullopt},
                                    {"ཞབས་ཏོག་ལ་ཐུགས་རྗེ་ཆེ།", now - 7200, std::nullopt, std::nullopt},
                                }));
  auto fixture = std::make_shared<PanelFixture<ClipboardPanel, core::ClipboardHistory>>();
  fixture->store = std::make_unique<core::ClipboardHistory>(file, &scratch->center);
  ClipboardPanel::Services services;
  services.history = fixture->store.get();
  // The clock stands still at the moment the entries were dated from. Their ages are therefore
  // exactly 30 seconds, 10 minutes (600 s) and 2 hours (7200 s), however long the drawing takes.
  services.now = [now] { return now; };
  services.pullClips = [] {};
  services.openClipboardSettings = [] {};
  fixture->panel = std::make_unique<ClipboardPanel>(panelEnvironment(*scratch), std::move(services));
  auto view = fixture->panel->makeChrome([] {});
  return {"panel_clipboard", {380, 360}, keeping(scratch, std::move(fixture)), std::move(view)};
}

}  // namespace

std::vector<PanelCase> cases() {
  // Shared by the translate, emoji, phrase and clipboard cases. The local pointer ends with this
  // function, so the folder is removed when the last of those cases is destroyed.
  const auto scratch = std::make_shared<Scratch>();
  // Without a private folder the stores would write beside the program.
  if (!scratch->folder.isValid()) return {};
  std::vector<PanelCase> list;
  list.push_back(aiPanelCase("panel_ai_translate", AiPanelModel::Mode::translate));
  list.push_back(aiPanelCase("panel_ai_writing", AiPanelModel::Mode::writing));
  list.push_back(translateCase(scratch, "panel_translate_text", TranslateMode::text));
  list.push_back(translateCase(scratch, "panel_translate_voice", TranslateMode::voice));
  list.push_back(translateCase(scratch, "panel_translate_image", TranslateMode::image));
  list.push_back(loginCase("panel_login", false));
  list.push_back(loginCase("panel_login_countdown", true));
  list.push_back(emojiCase(scratch));
  list.push_back(phraseCase(scratch));
  list.push_back(clipboardCase(scratch));
  return list;
}

}  // namespace tolv::app::PanelChromeRenderer
