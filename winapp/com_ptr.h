#pragma once
// An owned reference to a COM object: released when it goes.

#include <unknwn.h>

#include <utility>

namespace winapp {

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() {
    if (object_ != nullptr) object_->Release();
  }

  Interface* get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Where a function that gives a new reference stores it.
  Interface** out() {
    *this = ComPtr();
    return &object_;
  }
  void** out_void() { return reinterpret_cast<void**>(out()); }

 private:
  Interface* object_ = nullptr;
};

}  // namespace winapp
