#pragma once
// Objects shared by reference. Everything the program shares "by reference" derives from Object,
// which carries an intrusive count; Ref<T> holds one. The empty Ref is Null: reading through it
// throws the Null-object fault. Cast<T> gives Null for an object that is not a T.
//
// Ownership rule: a Ref owns one count; a raw pointer owns nothing (a child's Parent is raw).
// New<T>(...) makes an object and hands back its first Ref.
//
// Every registered class (platform/Rtti.h) answers GetClass() with its own class information;
// Object itself is registered as "Object".
#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/Fault.h"

namespace platform {

class ClassInfo;
template <typename T>
class ClassBuilder;

// The root of every object shared by reference.
class Object {
public:
  using QtSelf = Object;
  Object() = default;
  Object(const Object&) : refs_(0) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  void Retain() const { ++refs_; }
  void Release() const {
    if (--refs_ == 0) delete this;
  }
  int RefCount() const { return refs_; }

  // Run-time class of the object: its most derived registered class; never nullptr.
  virtual const ClassInfo* GetClass() const;
  static const ClassInfo& StaticClass();
  static void DescribeClass(ClassBuilder<Object>& c);

private:
  mutable int refs_ = 0;
};

template <typename T>
class Ref {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  explicit Ref(T* p) : p_(p) {
    if (p_) p_->Retain();
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_) p_->Retain();
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : p_(o.Get()) {
    if (p_) p_->Retain();
  }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(Ref<U>&& o) noexcept : p_(o.Detach()) {}
  ~Ref() {
    if (p_) p_->Release();
  }

  Ref& operator=(const Ref& o) {
    Ref(o).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Ref().Swap(*this);
    return *this;
  }

  T* Get() const { return p_; }
  T* operator->() const {
    if (!p_) ThrowNullObject();
    return p_;
  }
  T& operator*() const {
    if (!p_) ThrowNullObject();
    return *p_;
  }
  explicit operator bool() const { return p_ != nullptr; }
  bool IsNull() const { return p_ == nullptr; }

  // Gives up ownership without releasing; the caller takes the count.
  T* Detach() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  template <typename U>
  bool operator==(const Ref<U>& o) const { return p_ == o.Get(); }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

private:
  T* p_ = nullptr;
};

template <typename T, typename... Args>
Ref<T> New(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// A Ref to an object already held elsewhere (from a raw pointer such as this or Parent).
template <typename T>
Ref<T> RefTo(T* p) {
  return Ref<T>(p);
}

// Checked cast: Null when the object is not a T.
template <typename T, typename U>
Ref<T> Cast(const Ref<U>& from) {
  return Ref<T>(dynamic_cast<T*>(from.Get()));
}
template <typename T, typename U>
T* CastPtr(U* from) {
  return dynamic_cast<T*>(from);
}

}  // namespace platform

using platform::Cast;
using platform::New;
using platform::Object;
using platform::Ref;
