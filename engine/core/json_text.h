#pragma once
// JSON as the game's own files are written (scene files, ad settings): comments are allowed; a key
// given twice in one object, nesting deeper than kMaxJsonNesting and a number beyond a double are
// refused. Reading takes time in proportion to the text.

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lh {

// What a JSON file of the game may not be: the text, where it is, and why.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deeper files are refused: what reads them walks the tree recursively.
inline constexpr int kMaxJsonNesting = 200;

// Reads `text`; `origin` names it in messages. Throws JsonError, "ORIGIN:LINE:COLUMN: broken JSON:
// why", or "ORIGIN: broken JSON: why" with the place in the tree for a key given twice.
nlohmann::json ParseJsonText(std::string_view text, const std::string& origin);

}  // namespace lh
