/*
 * Connects the audio system to the device and disconnects it again; Close acts only after an Open
 * that succeeded, so calling it twice is harmless.
 */
#include "engine/desktop/window_sound.h"

#include "engine/audio/audio_system.h"
#include "engine/openal/openal_audio.h"

namespace lh::desktop {

void WindowSound::Open(std::FILE* err) {
  if (AudioSystem* system = AudioSystem::Of(runtime_.Engine()))
    open_ = openal::PlayThrough(*system, openal::Output::kDevice, err) != nullptr;
}

void WindowSound::Close() {
  if (!open_) return;
  if (AudioSystem* a = AudioSystem::Of(runtime_.Engine())) a->SetBackend(nullptr);
  open_ = false;
}

}  // namespace lh::desktop
