#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace tolv::app {

// A value kept by a caller for the controls bound to it. Every write notifies
// the live observers, even when the value stays the same, as a declarative
// binding re-evaluates its views on every write.
template <class T>
class WeState {
 public:
  explicit WeState(T value = T{}) : value_(std::move(value)) {}
  WeState(const WeState&) = delete;
  WeState& operator=(const WeState&) = delete;

  const T& value() const { return value_; }
  void set(T value) {
    value_ = std::move(value);
    ++writes_;
    // An observer may add or drop observers; run over a copy.
    auto observers = observers_;
    for (const auto& [context, onChange] : observers)
      if (context) onChange();
    std::erase_if(observers_, [](const auto& entry) { return entry.first.isNull(); });
  }
  // How many writes the value has had: tests tell a write of an equal value
  // from none.
  int writeCount() const { return writes_; }
  // Calls `onChange` after every write until `context` is destroyed.
  void observe(QObject* context, std::function<void()> onChange) {
    observers_.emplace_back(context, std::move(onChange));
  }

 private:
  T value_;
  int writes_ = 0;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> observers_;
};

// How a control reads and writes a value it does not own: a state of the
// caller, or any getter and setter (a setting), optionally observable.
template <class T>
class WeBinding {
 public:
  using Getter = std::function<T()>;
  using Setter = std::function<void(const T&)>;
  using Observer = std::function<void(QObject* context, std::function<void()> onChange)>;

  WeBinding(Getter get, Setter set, Observer observe = {})
      : get_(std::move(get)), set_(std::move(set)), observe_(std::move(observe)) {}

  static WeBinding to(std::shared_ptr<WeState<T>> state) {
    return WeBinding([state] { return state->value(); }, [state](const T& value) { state->set(value); },
                     [state](QObject* context, std::function<void()> onChange) {
                       state->observe(context, std::move(onChange));
                     });
  }

  T get() const { return get_(); }
  void set(const T& value) const { set_(value); }
  // Calls `onChange` when the value is written, while `context` lives; a
  // binding without an observer shows a new value at the control's next paint.
  void observe(QObject* context, std::function<void()> onChange) const {
    if (observe_) observe_(context, std::move(onChange));
  }

 private:
  Getter get_;
  Setter set_;
  Observer observe_;
};

// The shown labels of a control's options (value and label pairs), in order.
template <class Value>
QStringList optionLabels(const std::vector<std::pair<Value, QString>>& options) {
  QStringList labels;
  for (const auto& option : options) labels.push_back(option.second);
  return labels;
}

}  // namespace tolv::app
