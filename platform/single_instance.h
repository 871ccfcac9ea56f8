#pragma once
// The managers' static single instances. A manager registers itself when it is created; a second
// one while a live one is registered destroys its own scene object. An instance whose component
// was destroyed, or whose scene was unloaded, counts as none.

#include "platform/object_ref.h"
#include "platform/scene_object.h"

namespace lh {

template <class T>
class SingleInstance {
 public:
  // The live instance, or null.
  static T* Get() { return instance_.get(); }

  // True when `self` is (now) the instance; otherwise its object is marked for destruction.
  static bool Register(T& self) {
    T* current = instance_.get();
    if (current && current != &self) {
      self.Object().Destroy();
      return false;
    }
    instance_ = Ref<T>(&self);
    return true;
  }

 private:
  static inline Ref<T> instance_;
};

}  // namespace lh
