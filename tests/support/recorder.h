#pragma once
// A component that writes each of its hooks to a shared journal, for order tests.

#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace lh::test {

using Journal = std::vector<std::string>;

class Recorder : public Component {
 public:
  Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {}
  int updates = 0;

 protected:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    ++updates;
    Note("Update");
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { journal_.push_back(label_ + "." + what); }
  Journal& journal_;
  std::string label_;
};

}  // namespace lh::test
