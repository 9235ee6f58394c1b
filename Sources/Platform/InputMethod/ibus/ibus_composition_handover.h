#pragma once

#include <map>
#include <string>
#include <vector>

namespace tolv::platform {

// IBus replaces the engine instance of a field when the field (or the
// desktop, for every field) selects the engine again: keys typed moments
// before reach the instance being replaced, and its composition would go
// with it. The keys that made a composition still open when an instance
// lost a field's focus therefore wait for the next instance of the same
// engine that gains that field's focus, which types them again. Keys typed
// for another engine are not. Main thread only.
class IBusCompositionHandover {
 public:
  // An engine instance, as the host tells them apart.
  using Instance = const void*;
  struct Key {
    unsigned keyval = 0;
    unsigned keycode = 0;
    unsigned modifiers = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };

  // `instance` handled `key` in the field it has the focus of; `composing`:
  // whether a composition is open there after it.
  void keyHandled(Instance instance, const Key& key, bool composing);
  // The focus left `instance`, an instance of `engine`, in field `context`.
  void focusLeft(Instance instance, const std::string& engine, const std::string& context);
  // `instance` of `engine` gained the focus of `context`: the keys to type
  // there again, left by another instance of the same engine.
  std::vector<Key> focusCame(Instance instance, const std::string& engine, const std::string& context);
  // The instance is gone.
  void forget(Instance instance);

 private:
  struct Left {
    Instance instance = nullptr;
    std::string engine;
    std::vector<Key> keys;
  };

  // The keys of each instance's open composition; a composition of more
  // keys than are kept is handed over by nobody.
  std::map<Instance, std::vector<Key>> composing_;
  std::map<Instance, bool> overflowed_;
  std::map<std::string, Left> left_;
};

}  // namespace tolv::platform
