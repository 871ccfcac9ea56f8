#pragma once
// Weak references to scene objects and components. The scene owns every object; the game holds
// Ref<T>. A reference to something that was destroyed (or whose scene was unloaded) reads as null,
// the way a missing scene reference does.

#include <memory>

namespace lh {

struct LifeToken {
  bool alive = true;
};

class Lifetime {
 public:
  Lifetime() = default;
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  ~Lifetime() { token_->alive = false; }

  bool IsAlive() const { return token_->alive; }
  const std::shared_ptr<LifeToken>& Token() const { return token_; }

 protected:
  void EndLife() { token_->alive = false; }

 private:
  std::shared_ptr<LifeToken> token_ = std::make_shared<LifeToken>();
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), token_(p ? p->Token() : nullptr) {}  // NOLINT: references convert freely
  Ref(T& p) : Ref(&p) {}                                    // NOLINT
  template <class U>
  Ref(const Ref<U>& o) : ptr_(o.Raw()), token_(o.TokenPtr()) {}  // NOLINT: upcasts

  T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

  // For conversions between reference types; game code uses get().
  T* Raw() const { return ptr_; }
  const std::shared_ptr<LifeToken>& TokenPtr() const { return token_; }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<LifeToken> token_;
};

}  // namespace lh
