/*
 * Records a live run into sinks. The constructor writes the head and hooks the recorder into the
 * runtime as its input tap; Took then encodes inputs as they come, and StepBegins sends what has
 * gathered as one step. Finish unhooks it and writes the end record. The sinks are borrowed
 * pointers and must outlive the recording.
 */
#include "engine/replay/tape_recorder.h"

#include <cerrno>
#include <cstring>

#include "engine/replay/object_path.h"

namespace lh {

ReplayFileSink::~ReplayFileSink() {
  if (file_) std::fclose(file_);
}

bool ReplayFileSink::Open(const std::filesystem::path& file, std::string& error) {
  path_ = file;
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    error = "cannot write the replay \"" + file.string() + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void ReplayFileSink::Write(std::string_view bytes) {
  if (!file_ || !good_) return;
  // Once a write fails good_ stays false and nothing more is written, so no later step can land
  // after a broken one.
  good_ =
      std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
}

TapeRecorder::TapeRecorder(Runtime& runtime, const nlohmann::json& header,
                           std::vector<TapeSink*> sinks)
    : runtime_(runtime), sinks_(std::move(sinks)) {
  const std::string head = EncodeReplayHead(header);
  for (TapeSink* s : sinks_) s->Write(head);
  runtime_.SetInputTap(this);
}

TapeRecorder::~TapeRecorder() {
  Stop();
}

void TapeRecorder::Stop() {
  if (!listening_) return;
  listening_ = false;
  // Another tap may have been set since; that one is left in place.
  if (runtime_.Engine().inputTap == this) runtime_.SetInputTap(nullptr);
}

void TapeRecorder::Finish(const nlohmann::json& end) {
  if (!listening_) return;
  Stop();
  nlohmann::json e = end;
  e["steps"] = steps_;
  const std::string bytes = TapeEncoder::EncodeEnd(e);
  for (TapeSink* s : sinks_) s->Write(bytes);
}

void TapeRecorder::StepBegins() {
  // Inputs that came before the first frame belong to step 1, because the bytes are taken as the
  // frame begins.
  const std::string step = encoder_.TakeStep();
  for (TapeSink* s : sinks_) s->Write(step);
  ++steps_;
}

void TapeRecorder::Took(const PlayerInput& input) {
  std::string path;
  if (InputHasObject(input.kind)) {
    const Scene* scene = runtime_.ActiveScene();
    if (!scene || !input.object) return;
    // The path is made at once, while the object still stands where the input found it.
    path = ObjectPath(*scene, *input.object);
  }
  encoder_.Add(input, path);
}

}  // namespace lh
