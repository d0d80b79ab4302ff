#pragma once

// The JSON value used for everything read from or written to a document file.
// Values are immutable once built and cheap to copy: arrays, objects and long
// texts are shared between copies, so a document version that changes one
// record shares every other record with the version before it.
//
// Numbers follow the file format's reader: every number is a double, exactly as
// a JavaScript engine reads it (2^70 loses its low digits, 1e400 becomes
// infinity and is written back as null).

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace calepa {

class Json;
using JsonArray = std::vector<Json>;
using JsonMember = std::pair<std::string, Json>;
// Members keep their stored order; a repeated name keeps its last value, in
// the place of its first occurrence, as a JavaScript reader does.
using JsonObject = std::vector<JsonMember>;

class Json {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : value_(value) {}
  Json(double value) : value_(value) {}
  Json(int value) : value_(static_cast<double>(value)) {}
  Json(std::int64_t value) : value_(static_cast<double>(value)) {}
  Json(std::string value);
  Json(std::string_view value) : Json(std::string(value)) {}
  Json(const char* value) : Json(std::string(value)) {}
  Json(JsonArray value);
  Json(JsonObject value);

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }

  // Accessors of the wrong kind give the empty value of their kind (false, 0,
  // "", [] or {}), so tolerant readers need no checks of their own.
  bool asBool() const;
  double asNumber() const;
  // The text of a string value lives at one address shared by every copy of
  // the value, for as long as one copy lives: records keep string_views into
  // their json, so this must hold for short texts too.
  const std::string& asString() const;
  const JsonArray& asArray() const;
  const JsonObject& asObject() const;

  // The member of that name of an object, or nullptr (also for non-objects).
  const Json* find(std::string_view name) const;

  // A copy of this object with the member set: replaced where it stands, or
  // appended. A non-object becomes an object holding that one member.
  Json with(std::string_view name, Json value) const;
  // A copy of this object without the member (unchanged when it is absent).
  Json without(std::string_view name) const;

  // Deep equality; numbers compare as doubles.
  friend bool operator==(const Json& a, const Json& b);

 private:
  friend class JsonParser;
  using Text = std::shared_ptr<const std::string>;
  using Items = std::shared_ptr<const JsonArray>;
  using Members = std::shared_ptr<const JsonObject>;
  std::variant<std::monostate, bool, double, Text, Items, Members> value_;
};

// Raised by parseJson for a text that is not one JSON value.
class JsonSyntaxError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects that parseJson accepts; deeper texts
// are refused rather than exhausting the stack.
inline constexpr int kMaxJsonDepth = 512;

// Parses one JSON value surrounded by optional white space. The text is UTF-8;
// invalid byte sequences inside strings become U+FFFD. Throws JsonSyntaxError.
Json parseJson(std::string_view text);

// Decodes file bytes as UTF-8: skips a leading byte-order mark and replaces
// invalid sequences with U+FFFD.
std::string decodeUtf8(std::string_view bytes);

// Writes the value as JSON.stringify(value, null, 2) does, with no final line
// feed. Appends to out.
void writeJson(std::string& out, const Json& value);
// The same, for a value that stands nested at that indentation: its inner lines
// start with indent + 2 spaces and its closing bracket with indent spaces.
void writeJson(std::string& out, const Json& value, std::size_t indent);
std::string writeJson(const Json& value);

// Writes a number as a JavaScript engine does (shortest round trip, 1e+21,
// 1.5e-7, 100, -0 as 0); infinities and NaN as null.
void writeJsNumber(std::string& out, double value);

}  // namespace calepa
