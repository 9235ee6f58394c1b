/*
 * Connects the zh_choice learning functions to the state that an engine holds. With a user model
 * attached, choice data is read and changed there; otherwise the runtime's own copy serves.
 * Registration hands register_reading a context of facts about the word and a store that forwards
 * to this engine, while the queries pass the currently selected model straight on.
 */
#include "engine/engine/engine.h"

#include <string>
#include <unordered_map>

#include "learning/zh_choice/choice_store.h"
#include "user/user_model/zh_user_words.h"

namespace ime::engine {
namespace {

// The engine's choice store: the attached user model, else the runtime.
class EngineChoiceStore final : public zh_choice::ChoiceStore {
 public:
  // Only a reference is kept, so the engine must outlive the store.
  explicit EngineChoiceStore(Engine& engine) : engine_(engine) {}

  const choice_model::ChoiceModel& choice() const override { return engine_.zh_choice_model(); }
  const std::unordered_map<std::string, double>& word_counts() const override {
    const user_model::UserModel* user = engine_.user();
    return user ? user->model().uni : engine_.runtime().personal.words;
  }
  choice_model::ChoiceModel& choice_mut() override { return engine_.zh_choice_model_mut(); }
  void refresh_choice_words() override { engine_.refresh_choice_words(); }

 private:
  Engine& engine_;
};

}  // namespace

const choice_model::ChoiceModel& Engine::zh_choice_model() const {
  return user_ ? user_->model().choice : runtime_->choice;
}

choice_model::ChoiceModel& Engine::zh_choice_model_mut() {
  return user_ ? user_->choice_mut() : runtime_mut().choice;
}

void Engine::refresh_choice_words() {
  if (user_) {
    user_->refresh_choice_words();
    return;
  }
  EngineRuntime& runtime = runtime_mut();
  // The word list is derived from `registered_readings` and rebuilt whole, so it lags behind a
  // change to them until this runs.
  runtime.choice_words = user_model::ZhUserWords::from_reading_support(runtime.choice.registered_readings);
}

// An empty surface or a block in the side tables refuses first. Incognito mode and the user's
// block list can refuse only when a user model is attached.
bool Engine::zh_choice_learning_allowed(std::string_view surface) const {
  if (surface.empty()) return false;
  if (assets_->side.block_words.contains(std::string(surface))) return false;
  if (!user_) return true;
  const user_model::PublishedModel& model = user_->model();
  if (model.incognito) return false;
  return !model.block_list.block_word.contains(model.key(surface));
}

Result<zh_choice::RegistrationOutcome> Engine::zh_choice_register_reading(std::string_view surface,
                                                                          std::string_view reading) {
  zh_choice::RegistrationContext context;
  // Null tells the registration that no Chinese assets are loaded.
  context.static_readings = assets_->zh ? &assets_->zh->readings : nullptr;
  context.learning_allowed = zh_choice_learning_allowed(surface);
  // The callback captures this engine, so the context must not outlive it.
  context.lexicon_lists_reading = [this](std::string_view word, std::string_view code) {
    return lexicon_lists_reading(word, code);
  };
  EngineChoiceStore store(*this);
  return zh_choice::register_reading(surface, reading, context, store);
}

bool Engine::zh_choice_arc_registered(std::string_view text) const {
  return zh_choice::arc_registered(zh_choice_model(), text);
}

bool Engine::zh_choice_word_admitted(std::string_view word) const {
  return zh_choice::word_admitted(zh_choice_model(), word);
}

bool Engine::zh_candidate_rejected(std::string_view text) const {
  return zh_choice::candidate_rejected(zh_choice_model(), text);
}

}  // namespace ime::engine
