// The audio source as a scene file writes it.

#include "engine/audio/audio_system.h"
#include "platform/audio.h"
#include "platform/registry.h"

namespace lh {

void RegisterAudioTypes(Registry& registry) {
  registry.Add<AudioSource>("AudioSource")
      .Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("music", &AudioSource::music)
      .Field("pitch", &AudioSource::pitch)
      .Field("loop", &AudioSource::loop)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Field("spatial", &AudioSource::spatial)
      .Field("referenceDistance", &AudioSource::referenceDistance)
      .Field("rolloff", &AudioSource::rolloff)
      .Field("maxDistance", &AudioSource::maxDistance);
}

}  // namespace lh
