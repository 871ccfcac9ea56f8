#include "engine/core/json_text.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace lh {
namespace {

using Json = nlohmann::json;

// Builds the tree event by event and checks each key once against its object's keys so far.
class StrictReader final : public nlohmann::json_sax<Json> {
 public:
  StrictReader(std::string_view text, const std::string& origin) : text_(text), origin_(origin) {}

  Json Take() { return std::move(root_); }

  bool null() override { return Add(Json(nullptr)); }
  bool boolean(bool v) override { return Add(Json(v)); }
  bool number_integer(number_integer_t v) override { return Add(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Add(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Add(Json(v)); }
  bool string(string_t& v) override { return Add(Json(std::move(v))); }
  bool binary(binary_t& v) override { return Add(Json::binary(std::move(v))); }
  bool start_object(std::size_t) override { return Open(Json::object(), false); }
  bool start_array(std::size_t) override { return Open(Json::array(), true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    Frame& f = frames_.back();
    if (!f.keys.insert(k).second)
      throw JsonError(origin_ + ": broken JSON: the key \"" + k +
                      "\" appears twice in the object at " + Pointer());
    f.key = std::move(k);
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    // The error is at byte `position` (counted from 1); name its line and column.
    const std::size_t at = std::min<std::size_t>(position > 0 ? position - 1 : 0, text_.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < at; ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    std::string why = e.what();
    if (const std::size_t p = why.find("parse error"); p != std::string::npos) {
      if (const std::size_t colon = why.find(": ", p); colon != std::string::npos)
        why = why.substr(colon + 2);
    } else if (const std::size_t bracket = why.find("] "); bracket != std::string::npos) {
      why = why.substr(bracket + 2);  // a number beyond a double: "number overflow parsing ..."
    }
    throw JsonError(origin_ + ":" + std::to_string(line) + ":" + std::to_string(column) +
                    ": broken JSON: " + why);
  }

 private:
  struct Frame {
    Json* value;
    bool array;
    int index = -1;   // of the array's last element
    std::string key;  // the object's last key
    std::unordered_set<std::string> keys;
  };

  // Puts `v` in its place: the root, the next element of the open array, or the open key.
  bool Add(Json&& v) { return Place(std::move(v)) != nullptr; }
  Json* Place(Json&& v) {
    if (frames_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Frame& f = frames_.back();
    if (f.array) {
      ++f.index;
      f.value->push_back(std::move(v));
      return &f.value->back();
    }
    // Elements of a std::map stay where they are, and an open array grows only at its end.
    Json& slot = (*f.value)[f.key];
    slot = std::move(v);
    return &slot;
  }
  bool Open(Json&& empty, bool array) {
    if (static_cast<int>(frames_.size()) >= kMaxJsonNesting)
      throw JsonError(origin_ + ": broken JSON: nested deeper than " +
                      std::to_string(kMaxJsonNesting) + " levels at " + Pointer().substr(0, 60) +
                      "...");
    Json* at = Place(std::move(empty));
    frames_.push_back({at, array, -1, {}, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }
  // The JSON pointer of the innermost open value, "/objects/0/components/1".
  std::string Pointer() const {
    std::string p;
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i)
      p += "/" + (frames_[i].array ? std::to_string(frames_[i].index) : frames_[i].key);
    return p.empty() ? "/" : p;
  }

  std::string_view text_;
  const std::string& origin_;
  Json root_;
  std::vector<Frame> frames_;
};

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& origin) {
  StrictReader reader(text, origin);
  Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json,
                  /*strict=*/true, /*ignore_comments=*/true);
  return reader.Take();
}

}  // namespace lh
