#include "engine/desktop/window_sound.h"

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/desktop/sdl_audio.h"

namespace lh::desktop {

void WindowSound::Open(const std::filesystem::path& content, std::FILE* err) {
  std::string why;
  auto audio = SdlAudio::Open(content, err, why);
  if (audio) {
    audio_ = audio.get();
    if (AudioSystem* a = AudioSystem::Of(runtime_.Engine())) a->SetBackend(std::move(audio));
  } else {
    std::fprintf(err, "lockhouse: playing without sound: %s\n", why.c_str());
  }
}

void WindowSound::Close() {
  if (!audio_) return;
  if (AudioSystem* a = AudioSystem::Of(runtime_.Engine())) a->SetBackend(nullptr);
  audio_ = nullptr;
}

void WindowSound::Hear(const Vec3& position, const Vec3& right) {
  if (audio_) audio_->SetListener({position, right});
}

}  // namespace lh::desktop
