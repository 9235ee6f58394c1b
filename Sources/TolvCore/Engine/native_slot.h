#pragma once

#include <utility>

namespace tolv::core {

// Sole owner of one engine handle that the engine may take over through its
// slot (a query that an analysis consumes, a choice that acceptance takes):
// what is still in the slot when the owner goes is released with `Release`,
// exactly once. Moving hands the handle on and leaves the source empty.
template <class Handle, void (*Release)(Handle**)>
class NativeSlot {
 public:
  NativeSlot() = default;
  // Takes over `handle`; null makes an empty slot.
  explicit NativeSlot(Handle* handle) : handle_(handle) {}
  NativeSlot(NativeSlot&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  NativeSlot& operator=(NativeSlot&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  NativeSlot(const NativeSlot&) = delete;
  NativeSlot& operator=(const NativeSlot&) = delete;
  ~NativeSlot() { reset(); }

  // The handle, or null once released or taken over by the engine.
  Handle* pointer() const { return handle_; }
  // The slot itself, for the engine functions that consume or fill it.
  Handle** slot() { return &handle_; }

  void reset() {
    if (handle_ != nullptr) Release(&handle_);
  }

 private:
  Handle* handle_ = nullptr;
};

}  // namespace tolv::core
