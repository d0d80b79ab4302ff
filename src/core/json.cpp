#include "core/json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

namespace calepa {

namespace {

// ---------------------------------------------------------------------------
// UTF-8

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence starting at p, or 0 when the bytes
// there are not one. In that case `bad` is the length of the maximal subpart
// that a decoder replaces with one U+FFFD (always at least 1), the rule every
// browser's text decoder follows.
inline int utf8Sequence(const unsigned char* p, const unsigned char* end, int& bad) {
  unsigned char c = p[0];
  int need;
  // The bounds lo and hi apply to the second byte and are narrowed for four lead bytes: E0 and F0
  // would otherwise admit overlong forms, ED the surrogates D800 to DFFF, and F4 values above
  // U+10FFFF. Later bytes get the full range 80 to BF back at the end of the loop body.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    // Continuation bytes, C0, C1 and F5 to FF cannot start a sequence, so one byte is replaced.
    bad = 1;
    return 0;
  }
  for (int i = 1; i <= need; ++i) {
    if (p + i >= end) {
      bad = i;
      return 0;
    }
    unsigned char b = p[i];
    if (b < lo || b > hi) {
      // The offending byte is not counted, because it may start a character of its own: in E2 82
      // 41 the check fails at i = 2, so E2 82 becomes one replacement and 41 is read again as "A".
      bad = i;
      return 0;
    }
    lo = 0x80;
    hi = 0xBF;
  }
  return need + 1;
}

void appendUtf8(std::string& out, std::uint32_t cp) {
  // Code points of lone surrogates are encoded like any other three-byte
  // character, so that they can be written back as the escape they came from.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+00E9 gives C3 A9: the top bits 3 go into the lead byte and the low six bits, 29, into the
    // second.
    char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 2);
  } else if (cp < 0x10000) {
    char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 3);
  } else {
    char b[4] = {
        static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    out.append(b, 4);
  }
}

// ---------------------------------------------------------------------------
// Member order

// A JavaScript engine lists the members whose names are array indices (the
// canonical decimal form of 0 .. 2^32 - 2) first, in numeric order, then the
// others in insertion order.
bool arrayIndex(std::string_view name, std::uint32_t& index) {
  // The largest index has ten digits, so this limit also keeps the sum below far from overflowing
  // 64 bits.
  if (name.empty() || name.size() > 10) return false;
  if (name[0] < '0' || name[0] > '9') return false;
  // "0" is an index but "007" is an ordinary name, since it is not how the number 7 is written.
  if (name[0] == '0' && name.size() > 1) return false;
  std::uint64_t v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 4294967294ull) return false;
  index = static_cast<std::uint32_t>(v);
  return true;
}

void orderLikeJavaScript(JsonObject& members) {
  std::uint32_t index;
  // Objects without index names are the cheap case: this first pass leaves them as they are,
  // without allocating anything.
  bool any = false;
  for (const auto& m : members) {
    if (!m.first.empty() && m.first[0] >= '0' && m.first[0] <= '9' && arrayIndex(m.first, index)) {
      any = true;
      break;
    }
  }
  if (!any) return;
  std::vector<std::pair<std::uint32_t, std::size_t>> indexed;
  std::vector<std::size_t> named;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (arrayIndex(members[i].first, index)) {
      indexed.emplace_back(index, i);
    } else {
      named.push_back(i);
    }
  }
  // Positions are sorted rather than members, so each member is moved just once below. The names
  // "b", "10", "2" come out as "2", "10", "b".
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  JsonObject ordered;
  ordered.reserve(members.size());
  for (const auto& [_, i] : indexed) ordered.push_back(std::move(members[i]));
  for (std::size_t i : named) ordered.push_back(std::move(members[i]));
  members = std::move(ordered);
}

// Keeps the first occurrence of each name with the last value given to it.
void removeRepeatedNames(JsonObject& members) {
  std::size_t n = members.size();
  if (n < 2) return;
  if (n <= 24) {
    // One bit per name, chosen by its length and three of its bytes: names
    // are compared only when their bit was seen already, which for the
    // distinct names of a record is seldom.
    const auto bit = [](std::string_view name) {
      const std::size_t size = name.size();
      const unsigned mixed = size == 0 ? 0u
                                       : static_cast<unsigned>(size) * 131u +
                                             static_cast<unsigned char>(name[0]) * 31u +
                                             static_cast<unsigned char>(name[size / 2]) * 7u +
                                             static_cast<unsigned char>(name[size - 1]);
      return std::uint64_t{1} << (mixed % 64);
    };
    std::uint64_t seen = bit(members[0].first);
    std::size_t kept = 1;
    for (std::size_t i = 1; i < n; ++i) {
      bool repeated = false;
      const std::uint64_t mine = bit(members[i].first);
      for (std::size_t j = 0; (seen & mine) != 0 && j < kept; ++j) {
        if (members[j].first == members[i].first) {
          members[j].second = std::move(members[i].second);
          repeated = true;
          break;
        }
      }
      seen |= mine;
      if (!repeated) {
        if (kept != i) members[kept] = std::move(members[i]);
        ++kept;
      }
    }
    members.resize(kept);
    return;
  }
  std::vector<std::size_t> order(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return members[a].first < members[b].first;
  });
  std::vector<bool> drop(n, false);
  bool anyDropped = false;
  for (std::size_t k = 0; k + 1 < n;) {
    std::size_t first = order[k];
    std::size_t e = k + 1;
    while (e < n && members[order[e]].first == members[first].first) ++e;
    if (e - k > 1) {
      members[first].second = std::move(members[order[e - 1]].second);
      for (std::size_t m = k + 1; m < e; ++m) drop[order[m]] = true;
      anyDropped = true;
    }
    k = e;
  }
  if (!anyDropped) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (drop[i]) continue;
    if (kept != i) members[kept] = std::move(members[i]);
    ++kept;
  }
  members.resize(kept);
}

// ---------------------------------------------------------------------------
// Parser

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
// These two constants let eight bytes be tested at once in a 64-bit word: one has the lowest bit
// of each byte set, the other the highest, where the tests leave their answer.
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// kPlain has to be 0, because the table below starts out zeroed and sets just the bytes that need
// attention.
enum : unsigned char { kPlain = 0, kQuote, kBackslash, kControl, kHigh };

constexpr auto kStringClass = [] {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = kControl;
  t['"'] = kQuote;
  t['\\'] = kBackslash;
  for (int c = 0x80; c < 0x100; ++c) t[c] = kHigh;
  return t;
}();

// Reads one document text in a single pass. Equal short texts and equal names
// share one stored text; the names and texts of a record are first compared
// with those at the same place in the record before it, which for a list of
// records spares looking them up.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        texts_(kMostTexts, text.size()),
        names_(kMostNames, text.size()) {}

  Json parseDocument() {
    // Spaces are allowed around the value, but anything else left over is an error, so "1 2" and
    // "truex" are refused here even though their first value reads well.
    skipSpace();
    Json value = parseValue(0);
    skipSpace();
    if (p_ != end_) fail("unexpected text after the value");
    return value;
  }

 private:
  // What the last object at one depth had at the first places.
  static constexpr std::size_t kPlaces = 24;
  struct Place {
    JsonName name;            // only a name read without escapes or repairs
    Json text;                // the same: its last text value
    std::uint8_t misses = 0;  // how many of its last texts were new
  };
  struct Places {
    std::size_t size = 0;
    std::array<Place, kPlaces> at;
  };

  [[noreturn]] void fail(const char* what) const {
    // The offset counts bytes, not characters, from the start of the text to p_. Callers therefore
    // leave p_ at the fault before they call this.
    throw JsonSyntaxError(std::string("JSON syntax error at offset ") +
                          std::to_string(p_ - begin_) + ": " + what);
  }

  // A written document is mostly indentation: runs of spaces are skipped a
  // word at a time.
  void skipSpace() {
    while (p_ != end_) {
      const char c = *p_;
      if (c == '\n' || c == '\r' || c == '\t') {
        ++p_;
        continue;
      }
      if (c != ' ') return;
      while (end_ - p_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        const std::uint64_t other = w ^ (kOnes * ' ');
        if (other != 0) {
          // The first byte in memory is the word's lowest.
          static_assert(std::endian::native == std::endian::little);
          p_ += static_cast<unsigned>(std::countr_zero(other)) / 8;
          break;
        }
        p_ += 8;
      }
      while (p_ != end_ && *p_ == ' ') ++p_;
    }
  }

  void expectWord(const char* word, std::size_t n) {
    // The length is compared first so that a text cut short, such as "tru", is not read past its
    // end.
    if (static_cast<std::size_t>(end_ - p_) < n || std::memcmp(p_, word, n) != 0) {
      fail("unexpected character");
    }
    p_ += n;
  }

  Json parseValue(int depth) {
    // Past this check p_ can be read, which parseNumber relies on for its first character.
    if (p_ == end_) fail("unexpected end of text");
    switch (*p_) {
      case '{':
        return parseObject(depth + 1);
      case '[':
        return parseArray(depth + 1);
      case '"':
        return parseStringValue();
      case 't':
        expectWord("true", 4);
        return Json(true);
      case 'f':
        expectWord("false", 5);
        return Json(false);
      case 'n':
        expectWord("null", 4);
        return Json();
      default:
        // Whatever starts no other kind of value is tried as a number, so a stray character is
        // reported there. This is also how the trailing comma of "[1,]" is refused: parseNumber
        // meets the bracket.
        return Json(parseNumber());
    }
  }

  Json parseArray(int depth) {
    // Arrays and objects share one depth count, checked before going deeper, so that hostile or
    // broken nesting ends in a syntax error instead of exhausting the call stack.
    if (depth > kMaxJsonDepth) fail("nesting too deep");
    ++p_;
    skipSpace();
    JsonArray items;
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return Json(std::move(items));
    }
    // All open arrays collect their items on the one itemStack_; those from base up belong to this
    // array. An inner array takes its own items off again before its value is pushed, so for
    // [1,[2,3]] the stack holds 1, then 1 2 3, then 1 and the finished inner array.
    std::size_t base = itemStack_.size();
    for (;;) {
      skipSpace();
      itemStack_.push_back(parseValue(depth));
      skipSpace();
      if (p_ == end_) fail("unexpected end of text");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == ']') {
        ++p_;
        break;
      }
      fail("expected , or ]");
    }
    // The number of items is known by now, so the array gets its storage in a single allocation.
    items.reserve(itemStack_.size() - base);
    for (std::size_t i = base; i < itemStack_.size(); ++i)
      items.push_back(std::move(itemStack_[i]));
    // Drops the moved-from items and gives the enclosing array its top of the stack back; the
    // capacity stays for the next array.
    itemStack_.resize(base);
    return Json(std::move(items));
  }

  Json parseObject(int depth) {
    if (depth > kMaxJsonDepth) fail("nesting too deep");
    ++p_;
    skipSpace();
    JsonObject members;
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return Json(std::move(members));
    }
    // The objects at one depth are mostly the records of one list, which have
    // the same members: each takes the size of the one before it, and its
    // names and texts are first compared with those at the same place in it.
    if (places_.size() <= static_cast<std::size_t>(depth)) places_.resize(depth + 1);
    Places& places = places_[depth];
    members.reserve(places.size != 0 ? places.size : 4);
    for (;;) {
      skipSpace();
      if (p_ == end_ || *p_ != '"') fail("expected a member name");
      Place* place = members.size() < kPlaces ? &places.at[members.size()] : nullptr;
      JsonName name = parseName(place);
      skipSpace();
      if (p_ == end_ || *p_ != ':') fail("expected :");
      ++p_;
      skipSpace();
      const Place* previous = place != nullptr && !members.empty() ? place - 1 : nullptr;
      Json value = p_ != end_ && *p_ == '"' ? parseStringValue(place, previous) : parseValue(depth);
      members.emplace_back(std::move(name), std::move(value));
      skipSpace();
      if (p_ == end_) fail("unexpected end of text");
      if (*p_ == ',') {
        ++p_;
        continue;
      }
      if (*p_ == '}') {
        ++p_;
        break;
      }
      fail("expected , or }");
    }
    places.size = std::min<std::size_t>(members.size(), kMaxSizeHint);
    removeRepeatedNames(members);
    return Json(std::move(members));
  }

  unsigned hex4() {
    // Checked once for all four digits, so the loop can read without looking at end_.
    if (end_ - p_ < 4) fail("bad \\u escape");
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = p_[i];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<unsigned>(c - 'A' + 10);
      } else {
        // Moves to the offending digit so that the reported offset points at it.
        p_ += i;
        fail("bad \\u escape");
      }
    }
    p_ += 4;
    return v;
  }

  // Scans a string from just past its opening quote. When it holds neither
  // escapes nor invalid bytes, returns true with p_ past the closing quote;
  // otherwise returns false with p_ on the first byte that needs work.
  bool scanPlain() {
    for (;;) {
      while (end_ - p_ >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p_, 8);
        // For a zero byte the subtraction borrows and sets its high bit, while ~v discards bytes
        // that had that bit already. A borrow can mark a neighbour wrongly, but only when a real
        // zero byte exists, so the yes-or-no answer for the whole word is right.
        auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
        // Four tests in one: bytes below 20, bytes from 80 up, quotation marks and backslashes.
        // The exclusive or turns the wanted character into a zero byte: 22 against 22 gives 0,
        // whereas "A" gives 63.
        std::uint64_t special = ((w - kOnes * 0x20) & ~w & kHighBits) | (w & kHighBits) |
                                zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\'));
        // The word is known to hold a special byte but not where, so the code below goes byte by
        // byte until it reaches it. The last seven bytes or fewer of the text are handled the same
        // way.
        if (special) break;
        p_ += 8;
      }
      if (p_ == end_) fail("unterminated string");
      unsigned char c = static_cast<unsigned char>(*p_);
      unsigned char cls = kStringClass[c];
      if (cls == kPlain) {
        ++p_;
        continue;
      }
      if (cls == kQuote) {
        ++p_;
        return true;
      }
      // A valid sequence is skipped whole and the string stays plain; an invalid one falls through
      // to return false with p_ still on its lead byte, where finishString replaces it.
      if (cls == kHigh) {
        int bad;
        int n = utf8Sequence(reinterpret_cast<const unsigned char*>(p_),
                             reinterpret_cast<const unsigned char*>(end_), bad);
        if (n) {
          p_ += n;
          continue;
        }
      }
      return false;
    }
  }

  // Whether the text at p_ is exactly that plain text and its closing quote;
  // when it is, p_ moves past the quote.
  bool readsAs(std::string_view plain) {
    const std::size_t n = plain.size();
    if (static_cast<std::size_t>(end_ - p_) <= n || p_[n] != '"' || !sameBytes(plain, p_, n)) {
      return false;
    }
    p_ += n + 1;
    return true;
  }

  // Names and short texts are compared a word at a time: a call of memcmp
  // costs more than the comparison itself.
  static bool sameBytes(std::string_view text, const char* p, std::size_t n) {
    if (text.size() != n) return false;
    const char* a = text.data();
    for (; n >= 8; n -= 8, a += 8, p += 8) {
      std::uint64_t x, y;
      std::memcpy(&x, a, 8);
      std::memcpy(&y, p, 8);
      if (x != y) return false;
    }
    for (; n != 0; --n) {
      if (*a++ != *p++) return false;
    }
    return true;
  }

  // p_ is on the opening quote. The names of one reading are shared: the
  // records of a list repeat the same dozen names, mostly in the same order.
  JsonName parseName(Place* place) {
    const char* start = ++p_;
    if (place != nullptr && !place->name.empty() && readsAs(place->name.view())) {
      return place->name;
    }
    if (scanPlain()) {
      JsonName name = names_.get(start, static_cast<std::size_t>(p_ - 1 - start));
      // Only a name read as it stands can be compared with the raw text.
      if (place != nullptr) place->name = name;
      return name;
    }
    std::string s = finishString(start);
    return names_.get(s.data(), s.size());
  }

  // String values of up to this length are shared between equal texts of one
  // document: dates, account and category identifiers, timestamps and labels
  // repeat across thousands of records.
  static constexpr std::size_t kSharedTextMax = 40;

  // After this many new texts in a row at one place, the member is taken for
  // an identifier or a timestamp: looking its texts up among the shared ones
  // would only evict one. A text equal to the last one there takes it back.
  static constexpr std::uint8_t kUniqueAfter = 4;

  Json parseStringValue(Place* place = nullptr, const Place* previous = nullptr) {
    const char* start = ++p_;
    if (place != nullptr && place->text.isString() && readsAs(place->text.asString())) {
      place->misses = 0;
      return place->text;
    }
    // A timestamp often repeats the one before it (a record changed when it
    // was made): the text at the place before, mostly this object's own.
    if (previous != nullptr && place->misses >= kUniqueAfter && previous->text.isString() &&
        readsAs(previous->text.asString())) {
      place->text = previous->text;
      return previous->text;
    }
    if (scanPlain()) {
      std::size_t n = static_cast<std::size_t>(p_ - 1 - start);
      if (n > kSharedTextMax) return Json(std::string_view(start, n));
      if (place == nullptr) return texts_.get(start, n);
      bool found = false;
      Json text = place->misses >= kUniqueAfter ? Json(std::string_view(start, n))
                                                : texts_.get(start, n, &found);
      if (found) {
        place->misses = 0;
      } else if (place->misses < kUniqueAfter) {
        ++place->misses;
      }
      place->text = text;
      return text;
    }
    std::string s = finishString(start);
    if (s.size() <= kSharedTextMax) return texts_.get(s.data(), s.size());
    return Json(std::string_view(s));
  }

  static std::uint64_t hashText(const char* p, std::size_t n) {
    // Starting from the length keeps apart texts that differ only in trailing zero bytes, which
    // the padded last word would otherwise make alike.
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
    while (n >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
      p += 8;
      n -= 8;
    }
    // The remaining 0 to 7 bytes are copied into a zeroed word, so nothing beyond the text is
    // read.
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h ^= w;
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    // The slot is chosen from the low bits of the result, so these shifts and multiplications
    // spread the influence of all input bytes down to them.
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
  }

  // Builds the rest of a string that needs unescaping or repair.
  std::string finishString(const char* start) {
    // Starts with the part scanPlain already accepted, then carries on from p_. For "ab\ncd" this
    // copies ab and the loop begins at the backslash.
    std::string s(start, p_);
    for (;;) {
      if (p_ == end_) fail("unterminated string");
      unsigned char c = static_cast<unsigned char>(*p_);
      switch (kStringClass[c]) {
        case kPlain: {
          // Plain bytes are appended as a whole run instead of one at a time.
          const char* run = p_;
          while (p_ != end_ && kStringClass[static_cast<unsigned char>(*p_)] == kPlain) ++p_;
          s.append(run, p_);
          break;
        }
        case kQuote:
          ++p_;
          return s;
        case kControl:
          fail("control character in string");
        case kHigh: {
          int bad;
          int n = utf8Sequence(reinterpret_cast<const unsigned char*>(p_),
                               reinterpret_cast<const unsigned char*>(end_), bad);
          if (n) {
            s.append(p_, n);
            p_ += n;
          } else {
            s.append(kReplacement, 3);
            // Skips just the bytes that this one replacement stands for; bad is at least 1, so the
            // loop advances.
            p_ += bad;
          }
          break;
        }
        case kBackslash:
          ++p_;
          parseEscape(s);
          break;
      }
    }
  }

  // p_ is just past the backslash.
  void parseEscape(std::string& s) {
    if (p_ == end_) fail("unterminated string");
    char e = *p_++;
    switch (e) {
      case '"':
        s.push_back('"');
        return;
      case '\\':
        s.push_back('\\');
        return;
      case '/':
        s.push_back('/');
        return;
      case 'b':
        s.push_back('\b');
        return;
      case 'f':
        s.push_back('\f');
        return;
      case 'n':
        s.push_back('\n');
        return;
      case 'r':
        s.push_back('\r');
        return;
      case 't':
        s.push_back('\t');
        return;
      case 'u': {
        unsigned cp = hex4();
        // Characters above U+FFFF are written as two escapes, a high and a low surrogate. The
        // length check covers the six characters of the second one before any is read.
        if (cp >= 0xD800 && cp <= 0xDBFF && end_ - p_ >= 6 && p_[0] == '\\' && p_[1] == 'u') {
          const char* save = p_;
          p_ += 2;
          unsigned low = hex4();
          if (low >= 0xDC00 && low <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 10000 + F400 + 200 = 1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else {
            // The second escape is no low surrogate, so it is left for the next round to read by
            // itself, and the first is stored as a lone surrogate.
            p_ = save;
          }
        }
        appendUtf8(s, cp);
        return;
      }
      default:
        // Steps back so that the reported offset is that of the unknown escape letter.
        --p_;
        fail("bad escape");
    }
  }

  double parseNumber() {
    const char* start = p_;
    bool negative = false;
    if (*p_ == '-') {
      negative = true;
      ++p_;
    }
    if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("unexpected character");
    const char* digits = p_;
    std::uint64_t mantissa = 0;
    // A leading zero ends the integer part. In "012" the number read is 0, and the caller then
    // refuses the 1 that follows.
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') {
        // May wrap around for very long numbers, which does no harm: the value is used only up to
        // 15 digits.
        mantissa = mantissa * 10 + static_cast<unsigned>(*p_ - '0');
        ++p_;
      }
    }
    std::size_t intDigits = static_cast<std::size_t>(p_ - digits);
    bool plainInteger = true;
    if (p_ != end_ && *p_ == '.') {
      plainInteger = false;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("expected a digit after the decimal point");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      plainInteger = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') fail("expected a digit in the exponent");
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (plainInteger && intDigits <= 15) {
      // Below 2^53 every integer is exact, so no rounding is involved.
      double v = static_cast<double>(mantissa);
      // Negating the double rather than the integer lets "-0" read as negative zero.
      return negative ? -v : v;
    }
    double value = 0;
    // Fractions, exponents and long integers are read again from the sign on. from_chars rounds
    // correctly and does not depend on the locale.
    auto result = std::from_chars(start, p_, value);
    if (result.ec == std::errc::result_out_of_range) {
      // from_chars leaves value untouched when the result does not fit and does not tell which way
      // it failed, so that is worked out from the text.
      value = outOfRange(start, p_);
    } else if (result.ec != std::errc() || result.ptr != p_) {
      fail("bad number");
    }
    return value;
  }

  // The value of a number too large or too small for a double: an infinity or
  // a zero of its sign, decided by the position of its first significant digit.
  static double outOfRange(const char* start, const char* stop) {
    bool negative = *start == '-';
    const char* p = negative ? start + 1 : start;
    long long position = 0;  // decimal exponent of the first significant digit, plus one
    bool seenPoint = false, seenDigit = false;
    // Worked on 0.001e-400: the two zeros after the point bring position to -2, and the exponent
    // makes -402, so the result is 0. For 1e400 position is 1 and the sum 401, giving infinity.
    for (; p != stop && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        seenPoint = true;
      } else if (!seenDigit && *p == '0') {
        if (seenPoint) --position;
      } else {
        seenDigit = true;
        if (!seenPoint) ++position;
      }
    }
    long long exponent = 0;
    if (p != stop) {
      ++p;
      bool negExp = false;
      if (*p == '+' || *p == '-') negExp = *p++ == '-';
      for (; p != stop; ++p) {
        // Stops growing after about ten digits, so an absurdly long exponent cannot overflow and
        // its sign still decides the result.
        if (exponent < 1000000000) exponent = exponent * 10 + (*p - '0');
      }
      if (negExp) exponent = -exponent;
    }
    double magnitude =
        (seenDigit && position + exponent > 0) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  std::vector<Json> itemStack_;
  static constexpr std::size_t kMaxSizeHint = 64;
  // A deque: growing it for a deeper object keeps the places of the outer
  // objects where they are.
  std::deque<Places> places_;
  // A direct-mapped cache of recent texts, values or names: repeated ones
  // hit it, unique ones (record identifiers) just take a slot over. Its slots
  // are made at its first use, as many as the text being read can fill, up to
  // `most`: a request's body takes a few, a large document the most.
  template <typename T>
  class RecentTexts {
   public:
    RecentTexts(std::size_t most, std::size_t textSize)
        : count_(std::bit_ceil(std::clamp<std::size_t>(textSize / 64, 16, most))) {}

    // The kept text of those bytes; `found` tells whether it was kept already.
    T get(const char* p, std::size_t n, bool* found = nullptr) {
      if (slots_.empty()) slots_.resize(count_);
      const std::uint64_t hash = hashText(p, n);
      Slot& slot = slots_[hash & (count_ - 1)];
      // The stored hash spares following the pointer for texts seen only once.
      if (slot.hash != hash || !sameBytes(bytesOf(slot.text), p, n)) {
        slot.hash = hash;
        slot.text = T(std::string_view(p, n));
      } else if (found != nullptr) {
        *found = true;
      }
      return slot.text;
    }

   private:
    static std::string_view bytesOf(const Json& text) { return text.asString(); }
    static std::string_view bytesOf(const JsonName& name) { return name.view(); }
    struct Slot {
      std::uint64_t hash = 0;
      T text;
    };
    std::size_t count_;  // a power of two
    std::vector<Slot> slots_;
  };
  static constexpr std::size_t kMostTexts = 4096;
  static constexpr std::size_t kMostNames = 1024;
  RecentTexts<Json> texts_;
  RecentTexts<JsonName> names_;
};

// ---------------------------------------------------------------------------
// Writer

constexpr char kHex[] = "0123456789abcdef";

// Whether any of the eight bytes needs a look: a control character, a
// quotation mark, a backslash, or the lead byte 0xED of a possible surrogate.
inline bool wordNeedsCare(std::uint64_t w) {
  // The same test as in scanPlain, except that bytes from 80 up pass unless they are ED: text in
  // memory is copied as it is, apart from lone surrogates.
  auto zeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighBits; };
  std::uint64_t below = (w - kOnes * 0x20) & ~w & kHighBits;
  return (below | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\')) |
          zeroByte(w ^ (kOnes * 0xED))) != 0;
}

inline bool smallInteger(double v) {
  // The range is tested before the cast, since converting a double that does not fit an integer is
  // undefined. NaN fails the comparisons, and 2.5 fails the last one.
  return v >= -2147483648.0 && v <= 2147483647.0 &&
         v == static_cast<double>(static_cast<std::int32_t>(v));
}

constexpr std::size_t kIndentMax = 256;
constexpr auto kSpaces = [] {
  std::array<char, kIndentMax + 1> t{};
  t[0] = '\n';
  for (std::size_t i = 1; i <= kIndentMax; ++i) t[i] = ' ';
  return t;
}();

// The exact length of the written value, so that the output is allocated once.
class Measure {
 public:
  std::size_t value(const Json& value, std::size_t indent) {
    switch (value.kind()) {
      case Json::Kind::Null:
        return 4;
      case Json::Kind::Bool:
        return value.asBool() ? 4 : 5;
      case Json::Kind::Number: {
        double v = value.asNumber();
        if (smallInteger(v)) {
          // The longest result, -2147483648, has 11 characters.
          char d[12];
          return static_cast<std::size_t>(
              std::to_chars(d, d + 12, static_cast<std::int32_t>(v)).ptr - d);
        }
        // Other numbers have no simple length formula, so they are written out once here and again
        // by Writer; the scratch string keeps its memory between them.
        scratch_.clear();
        writeJsNumber(scratch_, v);
        return scratch_.size();
      }
      case Json::Kind::String:
        return string(value.asString());
      case Json::Kind::Array: {
        const JsonArray& items = value.asArray();
        if (items.empty()) return 2;
        // Brackets, commas, and a line break with indentation before each item
        // and before the closing bracket.
        std::size_t n = 2 + (items.size() - 1) + items.size() * (indent + 3) + indent + 1;
        for (const Json& item : items) n += this->value(item, indent + 2);
        return n;
      }
      case Json::Kind::Object: {
        const JsonObject& members = value.asObject();
        if (members.empty()) return 2;
        // Like the array formula, with 2 more per member for the colon and space after its name.
        std::size_t n = 2 + (members.size() - 1) + members.size() * (indent + 5) + indent + 1;
        for (const auto& [name, item] : members) {
          n += string(name) + this->value(item, indent + 2);
        }
        return n;
      }
    }
    return 0;
  }

 private:
  static std::size_t string(std::string_view s) {
    std::size_t n = s.size() + 2;
    const char* p = s.data();
    const char* end = p + s.size();
    while (p != end) {
      if (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (!wordNeedsCare(w)) {
          p += 8;
          continue;
        }
      }
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20 && c != '"' && c != '\\' && c != 0xED) {
        ++p;
      } else if (c == 0xED) {
        if (end - p >= 3 && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) {
          n += 3;  // three bytes become six
          p += 3;
        } else {
          ++p;
        }
      } else {
        switch (c) {
          case '"':
          case '\\':
          case '\b':
          case '\t':
          case '\n':
          case '\f':
          case '\r':
            n += 1;
            break;
          default:
            n += 5;
        }
        ++p;
      }
    }
    return n;
  }

  std::string scratch_;
};

// Writes straight into the output string's buffer: growing it geometrically
// and checking room once per token costs far less than an append per piece.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out), used_(out.size()) {}
  // A writer that hands its text to `take` whenever it holds `piece` bytes.
  Writer(std::string& out, std::size_t piece, const JsonPieceSink* take)
      : out_(out), used_(out.size()), piece_(piece), take_(take) {}
  ~Writer() { out_.resize(used_); }

  void value(const Json& value, std::size_t indent) {
    switch (value.kind()) {
      case Json::Kind::Null:
        put("null", 4);
        return;
      case Json::Kind::Bool:
        if (value.asBool()) {
          put("true", 4);
        } else {
          put("false", 5);
        }
        return;
      case Json::Kind::Number:
        number(value.asNumber());
        return;
      case Json::Kind::String:
        string(value.asString());
        return;
      case Json::Kind::Array: {
        const JsonArray& items = value.asArray();
        if (items.empty()) {
          put("[]", 2);
          return;
        }
        put("[", 1);
        bool first = true;
        for (const Json& item : items) {
          if (!first) put(",", 1);
          first = false;
          // Items sit two spaces deeper than their bracket, on a line each; empty arrays and
          // objects stay on one line.
          newline(indent + 2);
          this->value(item, indent + 2);
        }
        newline(indent);
        put("]", 1);
        return;
      }
      case Json::Kind::Object: {
        const JsonObject& members = value.asObject();
        if (members.empty()) {
          put("{}", 2);
          return;
        }
        put("{", 1);
        bool first = true;
        for (const auto& [name, item] : members) {
          if (!first) put(",", 1);
          first = false;
          newline(indent + 2);
          string(name);
          put(": ", 2);
          this->value(item, indent + 2);
        }
        newline(indent);
        put("}", 1);
        return;
      }
    }
  }

 private:
  char* room(std::size_t n) {
    if (out_.size() - used_ < n) makeRoom(n);
    return out_.data() + used_;
  }

  // A writer in pieces hands on what it holds rather than grow past a piece.
  [[gnu::noinline]] void makeRoom(std::size_t n) {
    if (take_ != nullptr && used_ >= piece_) {
      (*take_)(std::string_view(out_.data(), used_));
      used_ = 0;
      if (out_.size() >= n) return;
    }
    if (out_.capacity() - used_ >= n) {
      out_.resize(out_.capacity());
      return;
    }
    out_.resize(std::max(used_ + n, out_.size() + out_.size() / 2 + 4096));
  }

  void put(const char* text, std::size_t n) {
    std::memcpy(room(n), text, n);
    used_ += n;
  }

  void newline(std::size_t indent) {
    while (indent > kIndentMax) {
      put(kSpaces.data(), kIndentMax + 1);
      indent -= kIndentMax;
    }
    put(kSpaces.data(), indent + 1);
  }

  void number(double v) {
    if (smallInteger(v) && !(v == 0 && std::signbit(v))) {
      // Asks for the longest possible integer, writes in place, then counts only the characters
      // produced.
      char* d = room(12);
      used_ +=
          static_cast<std::size_t>(std::to_chars(d, d + 12, static_cast<std::int32_t>(v)).ptr - d);
      return;
    }
    scratch_.clear();
    writeJsNumber(scratch_, v);
    put(scratch_.data(), scratch_.size());
  }

  void string(std::string_view s) {
    // Room for the text as it stands; each escape makes sure of its own.
    char* d = room(s.size() + 2);
    char* limit = out_.data() + out_.size();
    *d++ = '"';
    const char* p = s.data();
    const char* end = p + s.size();
    while (p != end) {
      if (limit - d < (end - p) + 7) {
        used_ = static_cast<std::size_t>(d - out_.data());
        d = room(static_cast<std::size_t>(end - p) + 7);
        limit = out_.data() + out_.size();
      }
      if (end - p >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (!wordNeedsCare(w)) {
          std::memcpy(d, p, 8);
          d += 8;
          p += 8;
          continue;
        }
      }
      unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20 && c != '"' && c != '\\' && c != 0xED) {
        *d++ = *p++;
        continue;
      }
      if (c == 0xED) {
        // A three-byte form of U+D800 .. U+DFFF is a lone surrogate kept by the
        // reader; it is written back as its escape.
        if (end - p >= 3 && (static_cast<unsigned char>(p[1]) & 0xE0) == 0xA0) {
          unsigned cp = 0xD000u | ((static_cast<unsigned char>(p[1]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(p[2]) & 0x3Fu);
          *d++ = '\\';
          *d++ = 'u';
          *d++ = kHex[cp >> 12];
          *d++ = kHex[(cp >> 8) & 0xF];
          *d++ = kHex[(cp >> 4) & 0xF];
          *d++ = kHex[cp & 0xF];
          p += 3;
        } else {
          *d++ = *p++;
        }
        continue;
      }
      *d++ = '\\';
      switch (c) {
        case '"':
          *d++ = '"';
          break;
        case '\\':
          *d++ = '\\';
          break;
        case '\b':
          *d++ = 'b';
          break;
        case '\t':
          *d++ = 't';
          break;
        case '\n':
          *d++ = 'n';
          break;
        case '\f':
          *d++ = 'f';
          break;
        case '\r':
          *d++ = 'r';
          break;
        default:
          *d++ = 'u';
          *d++ = '0';
          *d++ = '0';
          *d++ = kHex[c >> 4];
          *d++ = kHex[c & 0xF];
      }
      ++p;
    }
    *d++ = '"';
    used_ = static_cast<std::size_t>(d - out_.data());
  }

  std::string& out_;
  std::size_t used_;
  std::size_t piece_ = 0;
  const JsonPieceSink* take_ = nullptr;
  std::string scratch_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Json

namespace json_detail {

TextNode* makeText(std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("JSON text too long");
  }
  void* block = ::operator new(sizeof(TextNode) + text.size());
  auto* node = new (block) TextNode;
  node->size = static_cast<std::uint32_t>(text.size());
  if (!text.empty()) std::memcpy(node->data(), text.data(), text.size());
  return node;
}

}  // namespace json_detail

namespace {

struct ItemsNode : json_detail::Node {
  explicit ItemsNode(JsonArray value) : items(std::move(value)) {}
  JsonArray items;
};

struct MembersNode : json_detail::Node {
  explicit MembersNode(JsonObject value) : members(std::move(value)) {}
  JsonObject members;
};

}  // namespace

Json::Json(JsonArray value) : kind_(Kind::Array) {
  payload_.node = new ItemsNode(std::move(value));
}

Json::Json(JsonObject value) : kind_(Kind::Object) {
  orderLikeJavaScript(value);
  payload_.node = new MembersNode(std::move(value));
}

void Json::release() noexcept {
  const json_detail::Node* node = payload_.node;
  if (!json_detail::letGo(node)) return;
  switch (kind_) {
    case Kind::String:
      ::operator delete(const_cast<json_detail::Node*>(node));
      return;
    case Kind::Array:
      delete static_cast<const ItemsNode*>(node);
      return;
    case Kind::Object:
      delete static_cast<const MembersNode*>(node);
      return;
    default:
      return;
  }
}

const JsonArray& Json::asArray() const {
  static const JsonArray empty;
  return kind_ == Kind::Array ? static_cast<const ItemsNode*>(payload_.node)->items : empty;
}

const JsonObject& Json::asObject() const {
  static const JsonObject empty;
  return kind_ == Kind::Object ? static_cast<const MembersNode*>(payload_.node)->members : empty;
}

const Json* Json::find(std::string_view name) const {
  if (kind_ != Kind::Object) return nullptr;
  for (const auto& member : asObject()) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

Json Json::with(std::string_view name, Json value) const {
  JsonObject members = asObject();
  for (auto& member : members) {
    if (member.first == name) {
      member.second = std::move(value);
      return Json(std::move(members));
    }
  }
  members.emplace_back(JsonName(name), std::move(value));
  return Json(std::move(members));
}

Json Json::without(std::string_view name) const {
  const JsonObject& members = asObject();
  auto it = std::find_if(members.begin(), members.end(),
                         [&](const JsonMember& m) { return m.first == name; });
  // Nothing to remove: the same value comes back, sharing its storage, and this includes values
  // that are not objects.
  if (it == members.end()) return *this;
  JsonObject rest;
  rest.reserve(members.size() - 1);
  for (const auto& member : members) {
    // Compares addresses instead of names, as the position is already known.
    if (&member != &*it) rest.push_back(member);
  }
  return Json(std::move(rest));
}

bool operator==(const Json& a, const Json& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Json::Kind::Null:
      return true;
    case Json::Kind::Bool:
      return a.asBool() == b.asBool();
    case Json::Kind::Number:
      return a.asNumber() == b.asNumber();
    case Json::Kind::String:
      return a.asString() == b.asString();
    case Json::Kind::Array: {
      const JsonArray& x = a.asArray();
      const JsonArray& y = b.asArray();
      // Two values sharing one storage need no walk through their contents, which makes comparing
      // mostly unchanged trees cheap.
      if (&x == &y) return true;
      return x == y;
    }
    case Json::Kind::Object: {
      const JsonObject& x = a.asObject();
      const JsonObject& y = b.asObject();
      if (&x == &y) return true;
      // Members are compared in their order, so a:1, b:2 and b:2, a:1 are different objects here.
      return x == y;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Text

Json parseJson(std::string_view text) { return JsonParser(text).parseDocument(); }

std::string decodeUtf8(std::string_view bytes) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB &&
      static_cast<unsigned char>(bytes[2]) == 0xBF) {
    // Drops a leading byte order mark, which parseJson would refuse as an unexpected character.
    bytes.remove_prefix(3);
  }
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = begin + bytes.size();
  const auto* p = begin;
  // Most files are valid: find the first invalid sequence before copying.
  int bad = 0;
  while (p != end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    int n = utf8Sequence(p, end, bad);
    if (!n) break;
    p += n;
  }
  // Copies the valid part, which for a fully valid text is all of it. Otherwise the second loop
  // goes on from the first invalid sequence.
  std::string out(reinterpret_cast<const char*>(begin), reinterpret_cast<const char*>(p));
  if (p == end) return out;
  // A replacement takes three bytes and may stand for a single one, so the result can outgrow this
  // reserve; the string then grows by itself.
  out.reserve(bytes.size() + 16);
  while (p != end) {
    if (*p < 0x80) {
      out.push_back(static_cast<char>(*p++));
      continue;
    }
    int n = utf8Sequence(p, end, bad);
    if (n) {
      out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
      p += n;
    } else {
      out.append(kReplacement, 3);
      p += bad;
    }
  }
  return out;
}

void writeJson(std::string& out, const Json& value, std::size_t indent) {
  // The 16 spare bytes cover the margins that Writer asks for beyond the real length: 12 for an
  // integer and 7 in a string.
  out.reserve(out.size() + Measure().value(value, indent) + 16);
  // The Writer is a temporary, so its destructor trims out to the written length at the end of
  // this statement.
  Writer(out).value(value, indent);
}

void writeJson(std::string& out, const Json& value) { writeJson(out, value, 0); }

void writeJsonInPieces(const Json& value, std::size_t piece, const JsonPieceSink& take) {
  std::string buffer;
  buffer.reserve(piece + 4096);
  {
    Writer writer(buffer, piece, &take);
    writer.value(value, 0);
  }
  if (!buffer.empty()) take(buffer);
}

std::string writeJson(const Json& value) {
  std::string out;
  writeJson(out, value);
  return out;
}

void writeJsNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    // JSON has no infinity or NaN; JavaScript's JSON.stringify writes null for them too.
    out.append("null", 4);
    return;
  }
  if (value == 0) {
    // Negative zero compares equal to 0 and loses its sign here.
    out.push_back('0');
    return;
  }
  char buf[64];
  // Whole numbers this small are exact in 64 bits and need no exponent, so they skip the digit
  // layout below.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(value));
    out.append(buf, r.ptr);
    return;
  }
  // Shortest round-trip digits in scientific form, laid out as ECMAScript's
  // Number::toString does.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  const char* p = buf;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  char digits[32];
  int k = 0;
  // Collects the digits without the point: 1.25e+02 gives 125, so k is 3. At most 17 digits are
  // needed for a double, well within the array.
  for (; p != r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[k++] = *p;
  }
  int exponent = 0;
  // p is on the e. from_chars does not accept a plus sign, so it is stepped over; a minus sign is
  // read as part of the number.
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exponent);
  // n is the place of the decimal point counted from the first digit: 125 with n = 1 is 1.25, with
  // n = 3 it is 125 and with n = 0 it is 0.125.
  int n = exponent + 1;
  if (k <= n && n <= 21) {
    out.append(digits, static_cast<std::size_t>(k));
    // The point lies at or after the last digit: 1e20 has k = 1 and n = 21, so 20 zeros follow.
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits + n, static_cast<std::size_t>(k - n));
  } else if (-6 < n && n <= 0) {
    out.append("0.", 2);
    // For 0.000001 n is -5, which puts five zeros after the point; 1e-7 has n = -6 and takes the
    // exponent form.
    out.append(static_cast<std::size_t>(-n), '0');
    out.append(digits, static_cast<std::size_t>(k));
  } else {
    // Exponent form, as in 1e+21 or 1.5e-7: the plus sign is written and the exponent has no
    // leading zeros, unlike in the text from to_chars.
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(k - 1));
    }
    out.push_back('e');
    out.push_back(n - 1 < 0 ? '-' : '+');
    // buf can be used again, because its digits and exponent have been taken out already.
    auto e = std::to_chars(buf, buf + sizeof buf, n - 1 < 0 ? 1 - n : n - 1);
    out.append(buf, e.ptr);
  }
}

}  // namespace calepa
