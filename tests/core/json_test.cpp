/*
 * Checks that the JSON reader and writer behave as JavaScript's do, from number formats and member
 * order to the repair of broken UTF-8, and that malformed text throws JsonSyntaxError. Most tests
 * parse a text, look at the value and write it back, so reader and writer are checked against
 * fixed expectations rather than only against each other. The later tests cover what is particular
 * to this reader: its comparison with the preceding record, its skipping of spaces and its depth
 * limit. The last one covers the value type, whose edits return a new value and leave the old one
 * as it was.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace calepa {
namespace {

// A file that can't be opened gives an empty string, not an error, so callers must check for that.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The compact form used by the tables below: the two-space layout with its
// line breaks and indentation removed is enough to compare values.
std::string roundTrip(std::string_view text) { return writeJson(parseJson(text)); }

TEST(JsonTest, MatchesJavaScriptOnTheGoldenText) {
  // The expected text was written by JSON.stringify(JSON.parse(text), null, 2)
  // after TextDecoder read the input bytes (see make_golden.js beside it).
  std::string input = readFile(CALEPA_TEST_DATA "/json/golden_input.json");
  std::string expected = readFile(CALEPA_TEST_DATA "/json/golden_expected.json");
  // A missing data file would read as empty; stopping here names that cause instead of failing
  // later in the parser.
  ASSERT_FALSE(input.empty());
  ASSERT_FALSE(expected.empty());
  // decodeUtf8 drops a leading byte order mark, which parseJson refuses. The second comparison
  // therefore cuts the first three bytes off by hand.
  EXPECT_EQ(writeJson(parseJson(decodeUtf8(input))), expected);
  // Invalid bytes are replaced the same way without decoding first.
  EXPECT_EQ(writeJson(parseJson(std::string_view(input).substr(3))), expected);
}

TEST(JsonTest, ReadsNumbersAsJavaScriptDoes) {
  struct Case {
    const char* text;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // 9007199254740993 is 2^53 + 1, halfway between two doubles, and rounds to the even one, ...992.
  // Values too large become infinity and values too small become zero instead of being refused.
  // Digits and exponent have to be weighed together: in the row ending in e283 neither part is out
  // of range alone, but their product is.
  const Case cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"42", 42.0},
      {"-17", -17.0},
      {"999999999999999", 999999999999999.0},
      {"9007199254740993", 9007199254740992.0},
      {"1180591620717411303424", 1180591620717411303424.0},
      {"0.1", 0.1},
      {"1e2", 100.0},
      {"1E-2", 0.01},
      {"1e+2", 100.0},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"0.0000000000000000000000000001e-400", 0.0},
      {"100000000000000000000000000e283", inf},
      {"5e-324", 5e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    Json value = parseJson(c.text);
    ASSERT_TRUE(value.isNumber()) << c.text;
    EXPECT_EQ(value.asNumber(), c.value) << c.text;
    // -0.0 == 0.0 is true, so only the sign bit shows that the minus was kept.
    EXPECT_EQ(std::signbit(value.asNumber()), std::signbit(c.value)) << c.text;
  }
  EXPECT_TRUE(std::signbit(parseJson("-1e-400").asNumber()));
}

TEST(JsonTest, WritesNumbersAsJavaScriptDoes) {
  struct Case {
    double value;
    const char* text;
  };
  // Numbers are written with the fewest digits that read back to the same double. Plain notation
  // holds from 1e-6 up to just below 1e21, so 1e20 is written out in full while 1e21 and 1e-7 get
  // an exponent. Minus zero loses its sign, and infinities and NaN become null, because JSON has
  // no form for them.
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {7, "7"},
      {-123456, "-123456"},
      {100, "100"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {0.30000000000000004, "0.30000000000000004"},
      {1e21, "1e+21"},
      {1e20, "100000000000000000000"},
      {123456789012345680000.0, "123456789012345680000"},
      {1180591620717411303424.0, "1.1805916207174113e+21"},
      {1.5e-7, "1.5e-7"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {1.25e-6, "0.00000125"},
      {123.456, "123.456"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-2.5e100, "-2.5e+100"},
      {9007199254740992.0, "9007199254740992"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) {
    std::string out;
    writeJsNumber(out, c.value);
    EXPECT_EQ(out, c.text) << c.text;
  }
}

TEST(JsonTest, ReadsAndWritesEscapes) {
  struct Case {
    const char* text;
    const char* value;    // the parsed string's bytes
    const char* written;  // the string as written back
  };
  // A surrogate pair joins into one character, but a lone surrogate is kept as its own three
  // bytes, U+D800 as ED A0 80, and is written back as a lowercase escape so that the output stays
  // valid UTF-8. On writing, control characters below 0x20 are escaped, while 0x7F, U+2028 and the
  // slash are written as they are.
  const Case cases[] = {
      {R"("a\"b\\c\/d")", "a\"b\\c/d", R"("a\"b\\c/d")"},
      {R"("\b\f\n\r\t")", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {R"("\u0001\u001F\u007f")", "\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
      {R"("\u00e9\u20ac\u2028")", "é€\u2028", "\"é€\u2028\""},
      {R"("\ud83d\ude00")", "😀", "\"😀\""},
      {R"("\ud800")", "\xED\xA0\x80", R"("\ud800")"},
      {R"("\uDFFF!")", "\xED\xBF\xBF!", R"("\udfff!")"},
      {R"("\ud800\u0041")",
       "\xED\xA0\x80"
       "A",
       R"("\ud800A")"},
      {R"("\ude00\ud83d")", "\xED\xB8\x80\xED\xA0\xBD", R"("\ude00\ud83d")"},
      {"\"\xED\x9F\xBF\"", "\xED\x9F\xBF", "\"\xED\x9F\xBF\""},  // U+D7FF is no surrogate
  };
  for (const Case& c : cases) {
    Json value = parseJson(c.text);
    EXPECT_EQ(value.asString(), c.value) << c.text;
    EXPECT_EQ(writeJson(value), c.written) << c.text;
  }
}

TEST(JsonTest, ReplacesInvalidUtf8LikeATextDecoder) {
  struct Case {
    std::string bytes;
    std::string decoded;
  };
  // U+FFFD, the replacement character, in UTF-8.
  const std::string r = "\xEF\xBF\xBD";
  // One mark stands for each longest start of a valid sequence, or for a single byte that can't
  // start one. E2 82 could have gone on, so it gives one mark; ED can't be followed by A0, so ED
  // A0 80 gives three. F1 80 80, E1 80 and C2 are three cut-off starts, hence three marks for six
  // bytes. A byte order mark vanishes only at the very start.
  const Case cases[] = {
      {"abc", "abc"},
      {"\xEF\xBB\xBF{}", "{}"},
      {"a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
      {"\xFF", r},
      {"\xC3", r},
      {"\xC3\xA9", "é"},
      {"\xE2\x82", r},
      {"\xE2\x82\x41", r + "A"},
      {"\xED\xA0\x80", r + r + r},
      {"\xF0\x9F\x98", r},
      {"\xF0\x8F\xBF\xBF", r + r + r + r},
      {"\xF4\x90\x80\x80", r + r + r + r},
      {"\xC0\xAF", r + r},
      {"\x80\xBF", r + r},
      {"\xF1\x80\x80\xE1\x80\xC2", r + r + r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decodeUtf8(c.bytes), c.decoded) << c.bytes;
    // Strings of a text that was not decoded first get the same treatment.
    if (c.bytes.find('\xEF') == std::string::npos && c.bytes.find('{') == std::string::npos) {
      EXPECT_EQ(parseJson("\"" + c.bytes + "\"").asString(), c.decoded) << c.bytes;
    }
  }
}

TEST(JsonTest, OrdersMembersAsJavaScriptDoes) {
  struct Case {
    const char* text;
    const char* written;
  };
  // Names that are array indexes come first in numeric order, the rest in order of insertion. An
  // index is a plain decimal from 0 to 4294967294 (2^32 - 2), so 4294967295, 01, -1 and 1.0 count
  // as ordinary names.
  const Case cases[] = {
      {R"({"b":1,"a":2})", "{\n  \"b\": 1,\n  \"a\": 2\n}"},
      {R"({"b":1,"10":2,"2":3,"0":4})", "{\n  \"0\": 4,\n  \"2\": 3,\n  \"10\": 2,\n  \"b\": 1\n}"},
      {R"({"01":1,"-1":2,"4294967295":3,"4294967294":4,"1.0":5})",
       "{\n  \"4294967294\": 4,\n  \"01\": 1,\n  \"-1\": 2,\n  \"4294967295\": 3,\n  \"1.0\": "
       "5\n}"},
      // A repeated name keeps its first place and its last value.
      {R"({"a":1,"b":2,"a":3})", "{\n  \"a\": 3,\n  \"b\": 2\n}"},
      {R"({"x":1,"5":2,"x":3,"5":4})", "{\n  \"5\": 4,\n  \"x\": 3\n}"},
  };
  for (const Case& c : cases) EXPECT_EQ(roundTrip(c.text), c.written) << c.text;

  // Built objects follow the same order.
  Json built(JsonObject{{"name", Json(1)}, {"3", Json(2)}});
  EXPECT_EQ(built.asObject().front().first, "3");
  // Adding a member later has to sort it in as well: 1 goes before the existing 3 rather than to
  // the end.
  EXPECT_EQ(built.with("1", Json(3)).asObject().front().first, "1");
}

TEST(JsonTest, KeepsTheLastOfManyRepeatedNames) {
  std::string text = "{";
  // The first loop writes k0 to k99, the second repeats the 50 even names with negated values.
  // With `last` that leaves 101 members: k4 still sits at index 4 but now holds -4, and k5 keeps
  // 5.
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  for (int i = 0; i < 100; i += 2)
    text += "\"k" + std::to_string(i) + "\":" + std::to_string(-i) + ",";
  text += "\"last\":true}";
  Json value = parseJson(text);
  const JsonObject& members = value.asObject();
  ASSERT_EQ(members.size(), 101u);
  EXPECT_EQ(members[0].first, "k0");
  EXPECT_EQ(members[4].second.asNumber(), -4);
  EXPECT_EQ(members[5].second.asNumber(), 5);
  EXPECT_EQ(members[100].first, "last");
}

TEST(JsonTest, RefusesTextsThatAreNotJson) {
  const char* cases[] = {
      "",          " ",
      "nul",       "truex",
      "[1,]",      "{\"a\":1,}",
      "[1 2]",     "{\"a\" 1}",
      "{a:1}",     "{'a':1}",
      "'a'",       "01",
      "-",         "+1",
      "1.",        ".5",
      "1e",        "1e+",
      "0x10",      "NaN",
      "Infinity",  "-01",
      "1 2",       "{} x",
      "\"abc",     "\"\\x\"",
      "\"\\u12\"", "\"\\u12g4\"",
      "\"\t\"",    "\"\n\"",
      "\"\x01\"",  "[",
      "]",         "{",
      "{\"a\"",    "\"\\",
      "[1,2",      "\xEF\xBB\xBF{}",
      "\x0c{}",
  };
  for (const char* text : cases) {
    EXPECT_THROW(parseJson(text), JsonSyntaxError) << text;
  }
  // The length is given because a plain C string would end at the zero byte and leave the valid
  // text [1].
  EXPECT_THROW(parseJson(std::string_view("[1]\0", 4)), JsonSyntaxError);
}

// A record is read the same whether or not the record before it in its list
// had the same names and texts: the reader compares the raw text with the
// names and texts it just read, and must not take an escape, a repaired byte
// or a cut-off text for one of them.
TEST(JsonTest, ReadsARecordAfterASimilarOneAsOnItsOwn) {
  const std::string before = R"({"id":"a1","label":"Loyer","date":"2024-01-01","note":"x"})";
  // Several rows share only a beginning with the record before: Loyer followed by an escaped quote
  // starts with the same five letters, and `labe` and 2024-01-0 are one character short. A match
  // therefore counts only if the closing quote follows at the same place. Others move a known text
  // under another name, repeat a name or change the type of a value.
  const char* records[] = {
      R"({"id":"a1","label":"Loyer","date":"2024-01-01","note":"x"})",
      R"({"id":"a2","label":"Loyer","date":"2024-01-01","note":"y"})",
      R"({"i\u0064":"a1","label":"Loy\u0065r","date":"2024-01-01"})",
      R"({"id":"a1","label":"Loyer\"","date":"2024-01-01"})",
      R"({"id":"a1","label":"Loyer\\","date":"2024-01-01"})",
      R"({"date":"a1","id":"Loyer","label":"2024-01-01"})",
      R"({"id":"a1","id":"a2","label":"Lo"})",
      "{\"id\":\"a1\",\"label\":\"Loyer\xFF\",\"date\":\"2024-01-01\"}",
      R"({"idx":"a1","labe":"Loyer","date":"2024-01-0"})",
      R"({"id":1,"label":["Loyer"],"date":{"date":"2024-01-01"}})",
  };
  for (const char* record : records) {
    const Json alone = parseJson(record);
    // Placing `before` first gives the reader names and texts to compare with; `alone` is read
    // without them and serves as the reference.
    const Json listed = parseJson("[" + before + "," + record + "]");
    EXPECT_EQ(listed.asArray().at(1), alone) << record;
    EXPECT_EQ(writeJson(listed.asArray().at(1)), writeJson(alone)) << record;
  }
  // A shortcut on a known name or text must not skip the checks after it: the x after "Loyer"
  // still has to be refused, and so does a text that ends before its closing quote.
  const char* refused[] = {
      R"({"id":"a1","label":"Loyer)",
      R"({"id":"a1","label":"Loyer"x,"date":"2024-01-01"})",
      R"({"id":"a1","label)",
      R"({"id":"a1","label"x:1})",
      "{\"id\":\"a1\",\"label\":\"Loy\ner\"}",
  };
  for (const char* record : refused) {
    EXPECT_THROW(parseJson(record), JsonSyntaxError) << record;
    EXPECT_THROW(parseJson("[" + before + "," + record + "]"), JsonSyntaxError) << record;
  }
  // Names and texts that held an escape are never compared with raw text.
  EXPECT_THROW(parseJson(R"([{"a\"b":1,"c":"d\"e"},{"a"b":1}])"), JsonSyntaxError);
  // The first record's value, once unescaped, is d"e, the very characters that stand raw in the
  // second. Comparing the two would accept a bare quote inside a string.
  EXPECT_THROW(parseJson(R"([{"a\"b":1,"c":"d\"e"},{"a":1,"c":"d"e"}])"), JsonSyntaxError);
}

// Runs of spaces are skipped a word at a time: runs of every length, at every
// place, mixed with the other white space, and a run that ends the text.
TEST(JsonTest, SkipsWhiteSpaceOfAnyLength) {
  // Lengths 0 to 20 cover runs shorter than a word, whole words and every remainder after them.
  for (std::size_t n = 0; n <= 20; ++n) {
    const std::string spaces(n, ' ');
    const std::string text = spaces + "{" + spaces + "\"a\"" + spaces + ":" + spaces + "[" +
                             spaces + "1" + spaces + ",\n\t\r" + spaces + "\"b\"" + spaces + "]" +
                             spaces + "}" + spaces;
    EXPECT_EQ(roundTrip(text), roundTrip(R"({"a":[1,"b"]})")) << n;
    EXPECT_THROW(parseJson(text + "x"), JsonSyntaxError) << n;
    // A form feed is not white space in JSON, even between runs that are skipped.
    EXPECT_THROW(parseJson(spaces + "\f" + spaces), JsonSyntaxError) << n;
  }
}

TEST(JsonTest, LimitsNestingDepth) {
  auto nested = [](int depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  // The limit is inclusive: exactly kMaxJsonDepth levels are read, one more is refused.
  EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth, '[', ']')));
  EXPECT_THROW(parseJson(nested(kMaxJsonDepth + 1, '[', ']')), JsonSyntaxError);
  // An unclosed text is an error at any depth; what counts here is that 100000 levels end in an
  // exception and not in an exhausted stack. The objects below show the same for nesting through
  // member values.
  EXPECT_THROW(parseJson(std::string(100000, '[')), JsonSyntaxError);
  std::string objects;
  for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
  EXPECT_THROW(parseJson(objects), JsonSyntaxError);
}

TEST(JsonTest, WritesTheTwoSpaceLayout) {
  Json value = parseJson(R"({"version":7,"list":[1,"a",null,true,false,[],{}],"empty":{},)"
                         R"("nested":{"x":[{"y":[]}]}})");
  // Empty lists and objects stay on one line at any depth, and no line break follows the last
  // brace.
  EXPECT_EQ(writeJson(value),
            "{\n"
            "  \"version\": 7,\n"
            "  \"list\": [\n"
            "    1,\n"
            "    \"a\",\n"
            "    null,\n"
            "    true,\n"
            "    false,\n"
            "    [],\n"
            "    {}\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"nested\": {\n"
            "    \"x\": [\n"
            "      {\n"
            "        \"y\": []\n"
            "      }\n"
            "    ]\n"
            "  }\n"
            "}");
  EXPECT_EQ(writeJson(Json("x")), "\"x\"");
  std::string out = "prefix ";
  // This overload appends, so text already in `out` must survive.
  writeJson(out, Json(1.5));
  EXPECT_EQ(out, "prefix 1.5");
}

TEST(JsonTest, AccessorsAndEditsKeepValuesShared) {
  Json record = parseJson(R"({"id":"a","amount":-1250,"tags":["x"]})");
  EXPECT_EQ(record.find("id")->asString(), "a");
  EXPECT_EQ(record.find("missing"), nullptr);
  // Asking a value that isn't an object for a member gives a null pointer, the same as a missing
  // name.
  EXPECT_EQ(Json(3).find("id"), nullptr);
  // An accessor of the wrong type gives a neutral value instead of throwing: an empty text, 0, an
  // empty list or false. Callers that must tell a real 0 from a mismatch have to test the type
  // first.
  EXPECT_EQ(record.find("amount")->asString(), "");
  EXPECT_EQ(record.find("id")->asNumber(), 0);
  EXPECT_TRUE(record.find("id")->asArray().empty());
  EXPECT_FALSE(record.find("tags")->asBool());

  // `with` replaces an existing member in its place and puts a new ordinary name at the end.
  Json changed = record.with("amount", Json(10)).with("note", Json("n"));
  EXPECT_EQ(writeJson(changed),
            "{\n  \"id\": \"a\",\n  \"amount\": 10,\n  \"tags\": [\n    \"x\"\n  ],\n"
            "  \"note\": \"n\"\n}");
  EXPECT_EQ(record.find("amount")->asNumber(), -1250);  // the original is untouched
  // Comparing addresses, not contents, shows that the untouched list is shared between both
  // records and not copied.
  EXPECT_EQ(&changed.find("tags")->asArray(), &record.find("tags")->asArray());
  // Removing a name that isn't there changes nothing.
  EXPECT_EQ(changed.without("note").without("absent"), record.with("amount", Json(10)));
  // Setting a member on a number discards the number and starts a new object.
  EXPECT_EQ(Json(2).with("a", Json(1)), parseJson(R"({"a":1})"));

  EXPECT_EQ(parseJson("[1,{\"a\":[null]}]"), parseJson(" [ 1 , { \"a\" : [ null ] } ] "));
  EXPECT_FALSE(parseJson("[1]") == parseJson("[1.5]"));
  EXPECT_FALSE(parseJson("{\"a\":1}") == parseJson("{\"b\":1}"));
  // Values of different types are never equal here, even where JavaScript's loose comparison would
  // call 0 and false equal.
  EXPECT_FALSE(Json(0) == Json(false));
}

}  // namespace
}  // namespace calepa
