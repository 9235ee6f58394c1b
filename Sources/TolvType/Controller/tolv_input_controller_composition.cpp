// The composition of a client that cannot show it (a terminal typing through
// X's input methods): the controller shows it in the composition window at
// the caret, for as long as it owns that client and the composition lasts.
#include "TolvType/CandidatePanel/composition_window.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/tolv_input_controller_p.h"

namespace tolv::app {

void TolvInputController::bindCompositionDisplay(const std::shared_ptr<IMKClientAdapter>& adapter) {
  auto weak = weakSelf();
  std::weak_ptr<IMKClientAdapter> weakAdapter = adapter;
  adapter->showComposition = [weak, weakAdapter](const std::string& composition) {
    auto* self = Anchor::resolve(weak);
    auto target = weakAdapter.lock();
    if (self != nullptr && target != nullptr) self->showComposition(target, composition);
  };
}

void TolvInputController::showComposition(const std::shared_ptr<IMKClientAdapter>& adapter,
                                          const std::string& composition) {
  if (env_.compositionWindow == nullptr || !isOwning()) return;
  if (composition.empty() || !ownsCurrentTarget() || adapter_ != adapter) {
    env_.compositionWindow->hide();
    return;
  }
  env_.compositionWindow->show(composition, language_, env_.candidatePanel->caretAnchor(adapter.get()));
}

void TolvInputController::hideComposition() {
  if (env_.compositionWindow != nullptr && isOwning()) env_.compositionWindow->hide();
}

}  // namespace tolv::app
