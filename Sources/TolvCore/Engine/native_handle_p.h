#pragma once

namespace tolv::core {

// Sole owner of one engine handle: releases it through its functions' release
// exactly once, when the owner goes. Shared holders keep it in a shared_ptr.
template <class Handle, class Functions>
class NativeHandle {
 public:
  NativeHandle(Handle* handle, const Functions& functions) : handle_(handle), functions_(functions) {}
  NativeHandle(const NativeHandle&) = delete;
  NativeHandle& operator=(const NativeHandle&) = delete;
  ~NativeHandle() {
    if (handle_ != nullptr) functions_.release(&handle_);
  }

  Handle* handle() const { return handle_; }
  const Functions& functions() const { return functions_; }

 private:
  Handle* handle_;
  const Functions& functions_;
};

}  // namespace tolv::core
