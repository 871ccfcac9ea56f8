/*
 * Turns a script's text into a list of commands ready to run, or into one error naming the file
 * and line. ParseScript takes the text line by line, drops comments and blanks, and hands what is
 * left to ParseCommand, which looks the first word up in the runner's table. The table entry's
 * argument shape then picks the ArgumentReader method that checks the rest of the line and fills
 * the ScriptCommand. Ranges are checked here, so the commands' code can convert the numbers
 * without checking again.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace lh::app {
namespace {

std::string Trim(const std::string& s) {
  // The carriage return counts as a blank because getline removes only the newline: in a file with
  // Windows line ends, "wait 2" arrives with one at its end, and the number would not parse.
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The number must fill the whole string: an empty text, "2s" and "+2" all fail, while "1e3" is
// read as 1000. The isfinite test refuses "inf" and "nan", which from_chars accepts.
bool ParseDouble(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// 1e9 as "1000000000".
std::string Plain(double n) {
  // Without the cast, to_string would add six decimals. It suits whole numbers within the range of
  // long long, as the limits passed here are.
  return std::to_string(static_cast<long long>(n));
}

// The line without its comment and the blanks around it.
std::string Content(const std::string& raw) {
  // A # cuts the line wherever it stands, even inside quotes, so no argument can contain one.
  std::string line = raw;
  if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
  return Trim(line);
}

// The command's name, and the rest of the line after it.
void SplitVerb(const std::string& line, std::string& verb, std::string& rest) {
  const auto space = line.find_first_of(" \t");
  verb = line.substr(0, space);
  rest = space == std::string::npos ? std::string() : Trim(line.substr(space));
}

// The match is exact, capitals included. The pointer leads into the static table, so it stays good
// for as long as the program runs.
const RunnerCommand* FindCommand(std::string_view verb) {
  for (const RunnerCommand& command : RunnerCommands())
    if (command.name == verb) return &command;
  return nullptr;
}

// The arguments' readers: each fills `c` from `rest`, or says why it cannot.
struct ArgumentReader {
  std::string verb;
  const std::string& rest;
  ScriptCommand& c;
  std::string& why;

  // Returns false in every case, so that a reader can end with "test || Fail(...)" or return it
  // directly.
  bool Fail(const std::string& what) {
    why = verb + " " + what;
    return false;
  }
  bool Nothing() { return rest.empty() || Fail("takes nothing after it"); }
  bool Seconds() {
    if (!ParseDouble(rest, c.number) || c.number < 0 || c.number > kMaxRunSeconds)
      return Fail("wants a number of seconds from 0 to " + Plain(kMaxRunSeconds) + ", not \"" +
                  rest + "\"");
    return true;
  }
  bool Frames() {
    // Up to kMaxFrames a double holds whole numbers exactly, so the later cast to an integer loses
    // nothing.
    if (!ParseDouble(rest, c.number) || c.number < 0 || c.number > kMaxFrames ||
        c.number != std::floor(c.number))
      return Fail("wants a whole number from 0 to " + Plain(kMaxFrames) + ", not \"" + rest + "\"");
    return true;
  }
  bool Rest(const char* noun) {
    c.name = rest;
    return !rest.empty() || Fail(std::string("needs ") + noun);
  }
  bool ObjectAndFlag() {
    // Splits at the last blank, so the object's name may itself hold blanks: "Front Door false"
    // gives the name "Front Door" and the flag false.
    const auto sp = rest.find_last_of(" \t");
    const std::string value = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
    if (value != "true" && value != "false") return Fail("wants an object name and true or false");
    c.name = Trim(rest.substr(0, sp));
    c.flag = value == "true";
    return true;
  }
  bool KeyAndWhole() {
    // Splits at the first blank, so a key is one word: "a b 3" gives the key "a" and the value "b
    // 3", which is refused.
    const auto sp = rest.find_first_of(" \t");
    if (sp == std::string::npos) return Fail("wants a key and a value");
    c.name = rest.substr(0, sp);
    const std::string value = Trim(rest.substr(sp));
    if (!ParseDouble(value, c.number) || c.number != std::floor(c.number) ||
        c.number < std::numeric_limits<int>::min() || c.number > std::numeric_limits<int>::max())
      return Fail("wants a whole number of 32 bits, not \"" + value + "\"");
    return true;
  }
  bool ObjectAndText() {
    if (rest.empty()) return Fail("wants an object name and a text");
    const auto sp = rest.find_first_of(" \t");
    c.name = rest.substr(0, sp);
    // A name alone is allowed and leaves the text empty, which lets expect-text ask for an empty
    // label.
    c.text = sp == std::string::npos ? std::string() : Trim(rest.substr(sp));
    return true;
  }
  bool ObjectTargetAndDistance() {
    std::istringstream words(rest);
    std::string distance;
    words >> c.name >> c.text >> distance;
    // Set before the third word is looked at, so the distance stays 1 when there is none.
    c.number = 1;
    if (c.name.empty() || c.text.empty())
      return Fail("wants an object, a target and optionally a distance");
    if (!distance.empty() && (!ParseDouble(distance, c.number) || c.number < 0))
      return Fail("wants a distance >= 0 in metres, not \"" + distance + "\"");
    return true;
  }
  bool ObjectAndFraction() {
    const auto sp = rest.find_last_of(" \t");
    const std::string value = sp == std::string::npos ? std::string() : rest.substr(sp + 1);
    c.name = sp == std::string::npos ? std::string() : Trim(rest.substr(0, sp));
    if (c.name.empty() || !ParseDouble(value, c.number) || c.number < 0 || c.number > 1)
      return Fail("wants an object name and a value from 0 to 1");
    return true;
  }

  bool Read(ScriptArgs args) {
    switch (args) {
      case ScriptArgs::kNothing:
        return Nothing();
      case ScriptArgs::kSeconds:
        return Seconds();
      case ScriptArgs::kFrames:
        return Frames();
      case ScriptArgs::kObject:
        return Rest("an object name");
      case ScriptArgs::kText:
        return Rest("a text");
      case ScriptArgs::kObjectAndFlag:
        return ObjectAndFlag();
      case ScriptArgs::kKeyAndWhole:
        return KeyAndWhole();
      case ScriptArgs::kObjectAndText:
        return ObjectAndText();
      case ScriptArgs::kObjectTargetAndDistance:
        return ObjectTargetAndDistance();
      case ScriptArgs::kObjectAndFraction:
        return ObjectAndFraction();
    }
    // Reached only by a value outside the cases above. With no default in the switch, compilers
    // that warn about unhandled enumerators can point out a newly added shape.
    return Fail("has arguments of no known shape");
  }
};

// One line that holds a command: the command with its arguments, or why not.
bool ParseCommand(const std::string& line, ScriptCommand& c, std::string& why) {
  std::string verb, rest;
  SplitVerb(line, verb, rest);
  c.command = FindCommand(verb);
  if (!c.command) {
    why = "unknown command \"" + verb + "\"";
    return false;
  }
  return ArgumentReader{verb, rest, c, why}.Read(c.command->args);
}

}  // namespace

std::optional<Script> ParseScript(const std::string& text, const std::string& file,
                                  std::string& error) {
  Script script{file, {}};
  std::istringstream in(text);
  std::string raw;
  // Counts blank and comment lines too, so that the number in an error is the line's place in the
  // file.
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Content(raw);
    if (line.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    std::string why;
    // The first bad line ends the parse, and the commands read before it are dropped. A script
    // without any commands is no error and gives an empty list.
    if (!ParseCommand(line, c, why)) {
      error = file + ":" + std::to_string(lineNo) + ": " + why;
      return std::nullopt;
    }
    script.commands.push_back(std::move(c));
  }
  return script;
}

}  // namespace lh::app
