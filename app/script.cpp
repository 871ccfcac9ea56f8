#include "app/script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace lh::app {
namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

bool ParseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// 1e9 as "1000000000".
std::string Plain(double n) {
  return std::to_string(static_cast<long long>(n));
}

}  // namespace

std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string& error) {
  Script script{file, {}};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  const auto fail = [&](const std::string& why) {
    error = file + ":" + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    const auto space = line.find_first_of(" \t");
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
    ScriptCommand c{ScriptCommand::Kind::kQuit, lineNo, {}, {}, 0, false};
    const auto needName = [&](ScriptCommand::Kind kind) -> bool {
      c.kind = kind;
      c.name = rest;
      return !rest.empty();
    };
    if (verb == "wait") {
      c.kind = ScriptCommand::Kind::kWait;
      if (!ParseDouble(rest, c.number) || c.number < 0 || c.number > kMaxRunSeconds)
        return fail("wait wants a number of seconds from 0 to " + Plain(kMaxRunSeconds) +
                    ", not \"" + rest + "\"");
    } else if (verb == "frames") {
      c.kind = ScriptCommand::Kind::kFrames;
      if (!ParseDouble(rest, c.number) || c.number < 0 || c.number > kMaxFrames ||
          c.number != std::floor(c.number))
        return fail("frames wants a whole number from 0 to " + Plain(kMaxFrames) + ", not \"" +
                    rest + "\"");
    } else if (verb == "expect-no-log") {
      if (!needName(ScriptCommand::Kind::kExpectNoLog)) return fail("expect-no-log needs a text");
    } else if (verb == "where") {
      if (!needName(ScriptCommand::Kind::kWhere)) return fail("where needs an object name");
    } else if (verb == "press" || verb == "teleport" || verb == "look" || verb == "walk" ||
               verb == "expect-log") {
      const auto kind = verb == "press"      ? ScriptCommand::Kind::kPress
                        : verb == "teleport" ? ScriptCommand::Kind::kTeleport
                        : verb == "look"     ? ScriptCommand::Kind::kLook
                        : verb == "walk"     ? ScriptCommand::Kind::kWalk
                                             : ScriptCommand::Kind::kExpectLog;
      if (!needName(kind))
        return fail(verb + " needs " + (verb == "expect-log" ? "a text" : "an object name"));
    } else if (verb == "expect-active") {
      c.kind = ScriptCommand::Kind::kExpectActive;
      const auto sp = rest.find_last_of(" \t");
      const std::string value = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
      if (value != "true" && value != "false")
        return fail("expect-active wants an object name and true or false");
      c.name = Trim(rest.substr(0, sp));
      c.flag = value == "true";
    } else if (verb == "expect-pref") {
      c.kind = ScriptCommand::Kind::kExpectPref;
      const auto sp = rest.find_first_of(" \t");
      if (sp == std::string::npos) return fail("expect-pref wants a key and a value");
      c.name = rest.substr(0, sp);
      const std::string value = Trim(rest.substr(sp));
      if (!ParseDouble(value, c.number) || c.number != std::floor(c.number) ||
          c.number < std::numeric_limits<int>::min() || c.number > std::numeric_limits<int>::max())
        return fail("expect-pref wants a whole number of 32 bits, not \"" + value + "\"");
    } else if (verb == "expect-text") {
      c.kind = ScriptCommand::Kind::kExpectText;
      const auto sp = rest.find_first_of(" \t");
      if (rest.empty()) return fail("expect-text wants an object name and a text");
      c.name = rest.substr(0, sp);
      c.text = sp == std::string::npos ? std::string() : Trim(rest.substr(sp));
    } else if (verb == "expect-near" || verb == "expect-far") {
      // expect-near OBJECT TARGET [METRES]: level distance at most METRES (default 1);
      // expect-far: more than that.
      c.kind = ScriptCommand::Kind::kExpectNear;
      c.flag = verb == "expect-near";
      std::istringstream words(rest);
      std::string distance;
      words >> c.name >> c.text >> distance;
      c.number = 1;
      if (c.name.empty() || c.text.empty())
        return fail(verb + " wants an object, a target and optionally a distance");
      if (!distance.empty() && (!ParseDouble(distance, c.number) || c.number < 0))
        return fail(verb + " wants a distance >= 0 in metres, not \"" + distance + "\"");
    } else if (verb == "slide") {
      // slide SLIDER VALUE: sets the slider to VALUE, 0 at its left end to 1 at its right.
      c.kind = ScriptCommand::Kind::kSlide;
      const auto sp = rest.find_last_of(" \t");
      const std::string value = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
      c.name = sp == std::string::npos ? std::string() : Trim(rest.substr(0, sp));
      if (c.name.empty() || !ParseDouble(value, c.number) || c.number < 0 || c.number > 1)
        return fail("slide wants a slider's name and a value from 0 to 1");
    } else if (verb == "expect-caption") {
      if (!needName(ScriptCommand::Kind::kExpectCaption))
        return fail("expect-caption needs a text");
    } else if (verb == "toggle") {
      if (!needName(ScriptCommand::Kind::kToggle)) return fail("toggle needs a switch's name");
    } else if (verb == "quit") {
      if (!rest.empty()) return fail("quit takes nothing after it");
      c.kind = ScriptCommand::Kind::kQuit;
    } else {
      return fail("unknown command \"" + verb + "\"");
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

}  // namespace lh::app
