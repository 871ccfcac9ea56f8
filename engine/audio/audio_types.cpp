// The audio source and a room's sound as a scene file writes them.

#include <utility>

#include "engine/audio/audio_system.h"
#include "platform/audio.h"
#include "platform/registry.h"

namespace lh {
namespace {

// A reverb's figure within its range (EFX's own: the device takes nothing else).
template <std::size_t I>
bool InRange(const float& v) {
  return v >= kReverbFields[I].least && v <= kReverbFields[I].most;
}

bool Positive(const Vec3& size) {
  return size.x > 0 && size.y > 0 && size.z > 0;
}

template <std::size_t... I>
void AddReverbFields(TypeBuilder<AudioRoom>& room, std::index_sequence<I...>) {
  (room.Field(kReverbFields[I].name, kReverbFields[I].member, &InRange<I>, kReverbFields[I].rule),
   ...);
}

}  // namespace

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
  auto room = registry.Add<AudioRoom>("AudioRoom");
  room.Field("size", &AudioRoom::size, &Positive, "a room's size is above 0 along every axis");
  AddReverbFields(room, std::make_index_sequence<kReverbFields.size()>{});
}

}  // namespace lh
