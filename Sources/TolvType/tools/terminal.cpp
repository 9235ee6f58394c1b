// Tries the input method by hand in a terminal: type as in a text field;
// the line shows the text with "[...]" around the composition and "|" at the
// caret, then the candidates while the candidate panel would show them.
// Control-T stands for Shift pressed alone; Control-D ends and prints the
// text. The current language is the settings' one.
//   tolv_terminal
#include <cstdio>
#include <string>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "Platform/Bundle/tool_bundle.h"
#include "Platform/InputMethod/terminal/terminal_host.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Controller/input_service.h"

namespace {

// The candidates the panel shows, numbered, or nothing while it is hidden.
std::string shownCandidates() {
  auto& panel = tolv::app::CandidatePanel::shared();
  if (panel.window() == nullptr || !panel.window()->isVisible()) return {};
  std::string line;
  const auto& candidates = panel.content().state().candidates;
  for (std::size_t i = 0; i < candidates.size() && i < 9; ++i) {
    line += std::to_string(i + 1) + "." + candidates[i].word + " ";
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: tolv_terminal\n");
    return 2;
  }
  // The candidate panel is drawn nowhere, whatever the terminal's display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (!tolv::platform::installToolBundle("tolv_terminal")) return 1;
  const auto connectionName = tolv::app::prepareInputService();
  if (!connectionName) return 1;
  tolv::platform::InputMethodServer server(*connectionName, tolv::app::inputControllerFactory());
  tolv::platform::TerminalHost host(server, tolv::platform::QtScheduler::main());
  host.onFinished = [] { QCoreApplication::quit(); };
  // Candidates arrive on later turns of the loop, after the key that asked.
  QTimer candidates;
  std::string status;
  QObject::connect(&candidates, &QTimer::timeout, &application, [&host, &status] {
    if (auto shown = shownCandidates(); shown != status) {
      status = shown;
      host.setStatus(std::move(shown));
    }
  });
  candidates.start(50);
  host.start();
  return QApplication::exec();
}
