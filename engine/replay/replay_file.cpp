/*
 * Writes and reads the bytes of a recorded run. On the writing side EncodeReplayHead makes the
 * head, TapeEncoder::Add gathers a step's records in step_, TakeStep closes them and hands them
 * over, and EncodeEnd makes the last record. ParseReplay goes the other way through a Reader,
 * sorting the records into objects, inputs and steps. An input record carries no length, so both
 * sides must put its fields in the same order and ask the same InputHasObject, HasFinger and
 * HasValue; a change on one side alone shifts whatever follows.
 */
#include "engine/replay/replay_file.h"

#include <bit>
#include <cstring>

#include "engine/core/json_text.h"
#include "engine/core/text_file.h"

namespace lh {
namespace {

constexpr char kMagic[8] = {'L', 'H', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::uint8_t kStepEnd = 0x00, kObjectPath = 0x01, kInputBase = 0x10, kEnd = 0x7F;
// The highest kind ParseReplay accepts. A kind numbered after it can be written but not read until
// this constant moves, and input tags must stay below kEnd.
constexpr auto kLastKind = PlayerInput::Kind::kCursor;

// Seven bits to a byte, lowest first, the top bit saying that more follow: 300 becomes 0xAC 0x02,
// and 0 is still one byte.
void PutVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
void PutSigned(std::string& out, std::int64_t v) {
  // Zigzag keeps small negative numbers short: 0, -1, 1, -2 become 0, 1, 2, 3. Without it -1 would
  // have all 64 bits set and take ten bytes.
  PutVarint(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void PutFloat(std::string& out, float f) {
  // The bits are stored as they are, not as decimal text, so a value comes back exactly; going
  // through shifts makes the byte order the same on any machine.
  const auto bits = std::bit_cast<std::uint32_t>(f);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool HasValue(PlayerInput::Kind k) {
  using K = PlayerInput::Kind;
  return k == K::kMove || k == K::kLook || k == K::kTouchBegin || k == K::kTouchMove;
}
bool HasFinger(PlayerInput::Kind k) {
  using K = PlayerInput::Kind;
  return k == K::kTouchBegin || k == K::kTouchMove || k == K::kTouchEnd || k == K::kTouchCancel;
}

// Reads the records; "needs more" (the file ends) is told apart from a wrong byte.
class Reader {
 public:
  Reader(std::string_view bytes, const std::string& origin) : bytes_(bytes), origin_(origin) {}

  // Counted from the start of the bytes the Reader was given. ParseReplay gives it the part after
  // the header, and so adds bodyAt before it reports a place.
  std::size_t At() const { return at_; }
  bool AtEnd() const { return at_ >= bytes_.size(); }
  bool Short() const { return short_; }
  std::string Where(std::size_t at) const { return origin_ + ": byte " + std::to_string(at); }

  bool Byte(std::uint8_t& out) {
    if (at_ >= bytes_.size()) return Ran();
    out = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool Varint(std::uint64_t& out, std::string& why) {
    out = 0;
    // Ten bytes at most, with shifts 0 to 63. A false with why still empty means the bytes ran
    // out; a false with why set means the number itself is wrong, and callers tell the two apart
    // by this.
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    why = "a number longer than 64 bits";
    return false;
  }
  bool Float(float& out) {
    // The subtraction cannot wrap, because at_ never passes the size. Comparing at_ + length
    // instead could overflow in Text, where the length comes from the file.
    if (bytes_.size() - at_ < 4) return Ran();
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
      bits |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += 4;
    out = std::bit_cast<float>(bits);
    return true;
  }
  bool Text(std::size_t length, std::string_view& out) {
    if (bytes_.size() - at_ < length) return Ran();
    out = bytes_.substr(at_, length);
    at_ += length;
    return true;
  }

 private:
  // Records that a field was cut short and moves to the end, so that nothing more is read from a
  // half-written record.
  bool Ran() {
    short_ = true;
    at_ = bytes_.size();
    return false;
  }
  std::string_view bytes_;
  const std::string& origin_;
  std::size_t at_ = 0;
  bool short_ = false;
};

}  // namespace

bool InputHasObject(PlayerInput::Kind k) {
  using K = PlayerInput::Kind;
  return k == K::kMove || k == K::kLook || k == K::kJump || k == K::kPress || k == K::kSlide;
}

std::string EncodeReplayHead(const nlohmann::json& header) {
  const std::string text = header.dump();
  // The fixed part is 14 bytes: 8 of magic, 2 of format and 4 of length, which are the offsets 8
  // to 13 that ParseReplay picks apart.
  std::string out(kMagic, sizeof kMagic);
  out.push_back(static_cast<char>(kReplayFormat & 0xFF));
  out.push_back(static_cast<char>(kReplayFormat >> 8));
  PutU32(out, static_cast<std::uint32_t>(text.size()));
  return out + text;
}

void TapeEncoder::Add(const PlayerInput& input, std::string_view objectPath) {
  std::uint32_t number = 0;
  if (InputHasObject(input.kind)) {
    auto it = numbers_.find(objectPath);
    if (it == numbers_.end()) {
      const std::string_view path = objectPath.substr(0, kMaxObjectPathBytes);
      // The number is the size of the map before the insertion: the first path gets 0, the next 1.
      // The reader numbers paths by their place in Replay::objects, so path records must reach the
      // file in the order they are numbered here.
      it = numbers_.emplace(std::string(path), static_cast<std::uint32_t>(numbers_.size())).first;
      // The path record goes in ahead of the input that uses it, because the reader refuses a
      // number it has not met yet.
      step_.push_back(static_cast<char>(kObjectPath));
      PutVarint(step_, path.size());
      step_.append(path);
    }
    number = it->second;
  }
  step_.push_back(static_cast<char>(kInputBase + static_cast<std::uint8_t>(input.kind)));
  using K = PlayerInput::Kind;
  if (InputHasObject(input.kind)) PutVarint(step_, number);
  if (HasFinger(input.kind)) PutSigned(step_, input.a);
  if (HasValue(input.kind)) {
    PutFloat(step_, input.value.x);
    PutFloat(step_, input.value.y);
  }
  if (input.kind == K::kSlide) PutFloat(step_, input.value.x);
  if (input.kind == K::kScreen) {
    PutSigned(step_, input.a);
    PutSigned(step_, input.b);
  }
  if (input.kind == K::kCursor) PutSigned(step_, input.a);
}

std::string TapeEncoder::TakeStep() {
  // The end byte is added even when no input came, so a frame without inputs still counts as a
  // step. numbers_ is kept, as object numbers hold for the whole file.
  step_.push_back(static_cast<char>(kStepEnd));
  return std::exchange(step_, std::string());
}

std::string TapeEncoder::EncodeEnd(const nlohmann::json& end) {
  const std::string text = end.dump();
  std::string out(1, static_cast<char>(kEnd));
  PutVarint(out, text.size());
  return out + text;
}

bool ParseReplay(std::string_view bytes, const std::string& origin, Replay& out,
                 std::string& error) {
  out = Replay{};
  if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    error = origin + ": not a replay of this game (it does not begin with \"LHREPLAY\")";
    return false;
  }
  // The magic was tested first, so a foreign file is told apart from a replay that was cut short
  // in its 14-byte head.
  if (bytes.size() < sizeof kMagic + 6) {
    error = origin + ": the replay ends inside its header (cut off before any step)";
    return false;
  }
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const unsigned format = byte(8) | (byte(9) << 8);
  if (format != kReplayFormat) {
    error = origin + ": a replay of format " + std::to_string(format) +
            "; this game reads format " + std::to_string(kReplayFormat) +
            " (record it again with this version)";
    return false;
  }
  const std::size_t headerBytes = static_cast<std::size_t>(byte(10)) | (byte(11) << 8) |
                                  (byte(12) << 16) | (static_cast<std::size_t>(byte(13)) << 24);
  // Tested before the length is used, so a damaged length is reported as such and not as a file
  // that ends too soon.
  if (headerBytes > kMaxReplayHeaderBytes) {
    error = origin + ": the header says it is " + std::to_string(headerBytes) +
            " bytes long, more than a header can be (" + std::to_string(kMaxReplayHeaderBytes) +
            ")";
    return false;
  }
  const std::size_t bodyAt = 14 + headerBytes;
  if (bytes.size() < bodyAt) {
    error = origin + ": the replay ends inside its header (cut off before any step)";
    return false;
  }
  try {
    out.header = ParseJsonText(bytes.substr(14, headerBytes), origin + " (header)");
  } catch (const JsonError& e) {
    error = e.what();
    return false;
  }
  if (!out.header.is_object()) {
    error = origin + ": the header is not a JSON object";
    return false;
  }

  Reader r(bytes.substr(bodyAt), origin);
  // The step named is the one being read, counted from 1: with 4 whole steps in out.steps the
  // message says step 5.
  const auto fail = [&](std::size_t at, const std::string& why) {
    error = r.Where(bodyAt + at) + " (step " + std::to_string(out.steps.size() + 1) + "): " + why;
    return false;
  };
  std::size_t stepInputs = 0;  // inputs read of the step being read
  std::size_t stepObjects = 0;
  while (!r.AtEnd()) {
    const std::size_t at = r.At();
    std::uint8_t tag = 0;
    r.Byte(tag);
    std::string why;
    if (tag == kStepEnd) {
      // A step's inputs are the last ones appended: with 5 inputs read, 2 of them in this step, it
      // gets first 3 and count 2. A step without inputs gets count 0.
      out.steps.push_back({static_cast<std::uint32_t>(out.inputs.size() - stepInputs),
                           static_cast<std::uint32_t>(stepInputs)});
      stepInputs = stepObjects = 0;
      continue;
    }
    if (tag == kObjectPath) {
      std::uint64_t length = 0;
      std::string_view path;
      // The limit is tested before Text, so an overlong path is an error even when the file also
      // ends early. Short() then separates a cut file, which is accepted, from wrong bytes, which
      // are not.
      if (!r.Varint(length, why) || length > kMaxObjectPathBytes || !r.Text(length, path)) {
        if (r.Short()) break;
        return fail(at, why.empty() ? "an object's path longer than " +
                                          std::to_string(kMaxObjectPathBytes) + " bytes"
                                    : why);
      }
      if (path.find(':') == std::string_view::npos)
        return fail(at, "an object's path without its scene (\"Scene:Path\")");
      out.objects.emplace_back(path);
      ++stepObjects;
      continue;
    }
    if (tag == kEnd) {
      std::uint64_t length = 0;
      std::string_view text;
      if (!r.Varint(length, why) || length > kMaxReplayHeaderBytes || !r.Text(length, text)) {
        if (r.Short()) break;
        return fail(at, why.empty() ? "an end record longer than a replay's" : why);
      }
      // The recorder writes the end only after a whole step, so open inputs or paths here mean
      // damaged bytes.
      if (stepInputs > 0 || stepObjects > 0) return fail(at, "the end comes inside a step");
      try {
        out.end = ParseJsonText(text, origin + " (end)");
      } catch (const JsonError& e) {
        error = e.what();
        return false;
      }
      if (!out.end->is_object()) return fail(at, "the end record is not a JSON object");
      if (!r.AtEnd()) return fail(r.At(), "bytes after the end of the run");
      return true;
    }
    if (tag <= kInputBase || tag > kInputBase + static_cast<std::uint8_t>(kLastKind)) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", tag);
      return fail(at, std::string("no record is tagged ") + hex);
    }
    TapeInput in;
    in.kind = static_cast<PlayerInput::Kind>(tag - kInputBase);
    using K = PlayerInput::Kind;
    bool ok = true;
    std::uint64_t v = 0;
    // Reads one zigzagged integer into a field, and does nothing once ok is false, so calls can
    // follow one another and the first failure keeps its reason.
    const auto signedInt = [&](int& field, const char* what) {
      if (!ok || !(ok = r.Varint(v, why))) return;
      // Undoes PutSigned: 3 gives 1 ^ -1 = -2, and 4 gives 2 ^ 0 = 2.
      const std::int64_t s = static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
      if (s < INT32_MIN || s > INT32_MAX) {
        why = std::string(what) + " beyond a 32-bit number";
        ok = false;
        return;
      }
      field = static_cast<int>(s);
    };
    if (InputHasObject(in.kind) && (ok = r.Varint(v, why))) {
      // Checked here because TapePlayer indexes Replay::objects with this number without a test of
      // its own.
      if (v >= out.objects.size()) {
        return fail(at, "an input on object " + std::to_string(v) + ", and only " +
                            std::to_string(out.objects.size()) + " are named before it");
      }
      in.object = static_cast<std::uint32_t>(v);
    }
    if (HasFinger(in.kind)) signedInt(in.a, "a finger");
    if (ok && HasValue(in.kind)) ok = r.Float(in.value.x) && r.Float(in.value.y);
    if (ok && in.kind == K::kSlide) ok = r.Float(in.value.x);
    if (in.kind == K::kScreen) {
      signedInt(in.a, "a width");
      signedInt(in.b, "a height");
      if (ok && (in.a < 1 || in.b < 1 || in.a > 65536 || in.b > 65536))
        return fail(at,
                    "a screen of " + std::to_string(in.a) + "x" + std::to_string(in.b) + " pixels");
    }
    if (in.kind == K::kCursor) {
      signedInt(in.a, "a cursor lock");
      if (ok && (in.a < 0 || in.a > 2))
        return fail(at, "no cursor lock is numbered " + std::to_string(in.a));
    }
    // An input is appended only when its fields were read whole. Running out of bytes leaves the
    // loop and keeps the steps before it; another failure refuses the replay.
    if (!ok) {
      if (r.Short()) break;
      return fail(at, why);
    }
    out.inputs.push_back(in);
    ++stepInputs;
  }
  // The file ends: whatever follows the last whole step was being written when the run stopped.
  out.cut = r.Short() || stepInputs > 0 || stepObjects > 0;
  // Drops the inputs and paths of the unfinished step, so what is left matches the last whole
  // step. A file that stops exactly between two steps is not cut, though it has no end record
  // either.
  out.inputs.resize(out.steps.empty() ? 0 : out.steps.back().first + out.steps.back().count);
  out.objects.resize(out.objects.size() - stepObjects);
  return true;
}

bool ReadReplayFile(const std::filesystem::path& file, Replay& out, std::string& error) {
  std::string bytes, why;
  if (!ReadTextFile(file, kMaxReplayBytes, bytes, why)) {
    error = "cannot read the replay \"" + file.string() + "\": " + why;
    return false;
  }
  return ParseReplay(bytes, file.string(), out, error);
}

}  // namespace lh
