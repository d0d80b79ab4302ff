#pragma once

// The JSON value used for everything read from or written to a document file.
// Values are immutable once built and cheap to copy: texts, arrays and
// objects are shared between copies, so a document version that changes one
// record shares every other record with the version before it.
//
// A value takes sixteen bytes: its kind and its number, or a pointer to its
// shared part, which counts its holders itself (one block per text, its bytes
// included, rather than a shared_ptr's count beside a std::string beside its
// bytes). A large document is mostly small records, so the blocks' size and
// number decide how long it takes to read.
//
// Numbers follow the file format's reader: every number is a double, exactly as
// a JavaScript engine reads it (2^70 loses its low digits, 1e400 becomes
// infinity and is written back as null).

#include <atomic>
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calepa {

class Json;
class JsonName;

namespace json_detail {

// Every shared part of a value starts with its count of holders.
struct Node {
  mutable std::atomic<std::uint32_t> holders{1};
};

// A text and its bytes, in one block: the bytes follow the header.
struct TextNode : Node {
  std::uint32_t size = 0;
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  char* data() { return reinterpret_cast<char*>(this + 1); }
};

// A new text holding those bytes, held once. Throws std::length_error for a
// text of 4 GiB or more.
TextNode* makeText(std::string_view text);
inline void hold(const Node* node) { node->holders.fetch_add(1, std::memory_order_relaxed); }
// True when that was the last holder.
inline bool letGo(const Node* node) {
  return node->holders.fetch_sub(1, std::memory_order_acq_rel) == 1;
}
inline void releaseText(const TextNode* node) {
  if (node != nullptr && letGo(node)) ::operator delete(const_cast<TextNode*>(node));
}

}  // namespace json_detail

// The name of an object's member: a text shared by every member of that name
// that one reading met, so that a list of records holds each name once.
class JsonName {
 public:
  JsonName() = default;
  JsonName(std::string_view name) : text_(json_detail::makeText(name)) {}
  JsonName(const std::string& name) : JsonName(std::string_view(name)) {}
  JsonName(const char* name) : JsonName(std::string_view(name)) {}
  JsonName(const JsonName& other) : text_(other.text_) {
    if (text_ != nullptr) json_detail::hold(text_);
  }
  JsonName(JsonName&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  JsonName& operator=(JsonName other) noexcept {
    std::swap(text_, other.text_);
    return *this;
  }
  ~JsonName() { json_detail::releaseText(text_); }

  std::string_view view() const {
    return text_ == nullptr ? std::string_view() : std::string_view(text_->data(), text_->size);
  }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return text_ == nullptr ? 0 : text_->size; }
  bool empty() const { return size() == 0; }
  const char* data() const { return view().data(); }
  char operator[](std::size_t i) const { return view()[i]; }

  friend bool operator==(const JsonName& a, const JsonName& b) {
    return a.text_ == b.text_ || a.view() == b.view();
  }
  friend bool operator==(const JsonName& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const JsonName& a, const std::string& b) { return a.view() == b; }
  friend bool operator==(const JsonName& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const JsonName& a, const JsonName& b) { return a.view() <=> b.view(); }

 private:
  json_detail::TextNode* text_ = nullptr;
};

using JsonArray = std::vector<Json>;
using JsonMember = std::pair<JsonName, Json>;
// Members keep their stored order; a repeated name keeps its last value, in
// the place of its first occurrence, as a JavaScript reader does.
using JsonObject = std::vector<JsonMember>;

class Json {
 public:
  enum class Kind : std::uint8_t { Null, Bool, Number, String, Array, Object };

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool value) : kind_(Kind::Bool), bool_(value) {}
  Json(double value) : kind_(Kind::Number) { payload_.number = value; }
  Json(int value) : Json(static_cast<double>(value)) {}
  Json(std::int64_t value) : Json(static_cast<double>(value)) {}
  // A value type that is written as a number (an amount) says so with a
  // `double jsonNumber(T)` found beside it.
  template <typename T>
  requires requires(const T& value) {
    { jsonNumber(value) } -> std::same_as<double>;
  }
  Json(const T& value) : Json(jsonNumber(value)) {}
  Json(std::string_view value) : kind_(Kind::String) {
    payload_.node = json_detail::makeText(value);
  }
  Json(const std::string& value) : Json(std::string_view(value)) {}
  Json(const char* value) : Json(std::string_view(value)) {}
  Json(JsonArray value);
  Json(JsonObject value);

  Json(const Json& other) : kind_(other.kind_), bool_(other.bool_), payload_(other.payload_) {
    if (holdsNode()) json_detail::hold(payload_.node);
  }
  Json(Json&& other) noexcept : kind_(other.kind_), bool_(other.bool_), payload_(other.payload_) {
    other.kind_ = Kind::Null;
  }
  Json& operator=(const Json& other) {
    Json copy(other);
    swap(copy);
    return *this;
  }
  Json& operator=(Json&& other) noexcept {
    Json taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~Json() {
    if (holdsNode()) release();
  }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::Bool; }
  bool isNumber() const { return kind_ == Kind::Number; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isObject() const { return kind_ == Kind::Object; }

  // Accessors of the wrong kind give the empty value of their kind (false, 0,
  // "", [] or {}), so tolerant readers need no checks of their own.
  bool asBool() const { return kind_ == Kind::Bool && bool_; }
  double asNumber() const { return kind_ == Kind::Number ? payload_.number : 0.0; }
  // The text of a string value lives at one address shared by every copy of
  // the value, for as long as one copy lives: records keep string_views into
  // their json, so this holds for short texts too.
  std::string_view asString() const {
    if (kind_ != Kind::String) return {};
    const auto* text = static_cast<const json_detail::TextNode*>(payload_.node);
    return {text->data(), text->size};
  }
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
  bool holdsNode() const { return kind_ >= Kind::String; }
  void release() noexcept;
  void swap(Json& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(bool_, other.bool_);
    std::swap(payload_, other.payload_);
  }

  // Sixteen bytes: the kind, and the number or the shared part (a text, the
  // items or the members), each shared part counting its holders.
  Kind kind_ = Kind::Null;
  bool bool_ = false;
  union Payload {
    double number;
    const json_detail::Node* node;
  };
  Payload payload_{0.0};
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

// Receives the written text piece by piece; what it throws stops the writing.
using JsonPieceSink = std::function<void(std::string_view)>;
// Writes the value as writeJson(value) does, handing the text to `take` in
// pieces of about `piece` bytes as it goes, so that a large text is never held
// whole nor measured first.
void writeJsonInPieces(const Json& value, std::size_t piece, const JsonPieceSink& take);

// Writes a number as a JavaScript engine does (shortest round trip, 1e+21,
// 1.5e-7, 100, -0 as 0); infinities and NaN as null.
void writeJsNumber(std::string& out, double value);

}  // namespace calepa
