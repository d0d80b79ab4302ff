/*
 * Checks the way of a document from file text to typed data and back: strict acceptance of the
 * outer shape, tolerant loading of what lies inside, and writing to one canonical text. Parsing a
 * file refuses bad input with a single exception type, whereas normalising a stored value that is
 * no record gives the default document. Many checks compare serialised text, since it shows member
 * order, number format and untouched records at once. A fixed time is passed in, so results do not
 * depend on the clock. The last tests cover adding and removing the file extension.
 */
#include "features/document/document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "features/accounts/account.h"
#include "features/budgets/budget.h"
#include "features/categories/catalogue.h"
#include "features/operations/operation.h"
#include "features/recurring/recurring.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2025-01-15T10:00:00.000Z";

// Converts the whole document, then writes one member on its own. The result of the look-up is
// dereferenced unchecked, so the name must be a member the document writes.
std::string writtenMember(const AppData& document, std::string_view name) {
  const Json value = documentToJson(document);
  return writeJson(*value.find(name));
}

// Binary mode keeps line ends and bytes as stored, which the exact text comparisons need. A file
// that cannot be opened gives an empty string, not an error.
std::string readFixture(const std::string& name) {
  std::ifstream file(std::string(CALEPA_TEST_DATA) + "/document/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ParseDocumentFile, RefusesTextsThatAreNotDocuments) {
  // The texts go from no content, through valid JSON of the wrong kind, a missing or mistyped
  // version or accounts, to broken syntax and bad bytes outside a string. The two last nest
  // 100,000 deep, once unclosed and once well formed, so depth alone must lead to the ordinary
  // refusal and not exhaust the stack.
  const std::vector<std::string> texts = {
      "",
      "   \n",
      "\xEF\xBB\xBF",
      "[]",
      "null",
      "42",
      "\"Calepa\"",
      "{}",
      R"({"version": 7})",
      R"({"accounts": []})",
      R"({"version": 7, "accounts": {}})",
      R"({"version": "7", "accounts": []})",
      R"({"version": null, "accounts": []})",
      R"({"version": 7, "accounts": [])",
      R"({"version": 7, "accounts": []} trailing)",
      R"({"version": 7, "accounts": [],})",
      "{\"version\": 7, \"accounts\": [\xFF]}",
      std::string(100000, '['),
      R"({"version": 7, "accounts": [], "deep": )" + std::string(100000, '[') +
          std::string(100000, ']') + "}",
  };
  for (const std::string& text : texts) {
    // The trace is cut to 60 bytes because the deepest text is over 200,000 bytes long.
    SCOPED_TRACE(text.substr(0, 60));
    try {
      parseDocumentFile(text, kNow);
      // Reached only when parsing returned normally. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const CalepaFileError& error) {
      EXPECT_STREQ(error.what(), "Invalid Calepa file");
    }
  }
}

// The stored version only has to be a number: it may be negative, fractional or beyond the range
// of a double, and 7 is written in each case.
TEST(ParseDocumentFile, AcceptsAnyNumericVersionAndWritesVersionSeven) {
  for (const std::string version : {"3", "7", "12", "-1.5", "1e400"}) {
    SCOPED_TRACE(version);
    const std::string text = serialiseDocument(
        parseDocumentFile(R"({"version": )" + version + R"(, "accounts": []})", kNow));
    EXPECT_TRUE(text.starts_with("{\n  \"version\": 7,\n  \"accounts\": [],\n"))
        << text.substr(0, 40);
  }
}

TEST(NormaliseDocument, AnythingButARecordGivesTheDefaultDocument) {
  const std::string expected = serialiseDocument(defaultDocument(kNow));
  // An empty object is a record, yet it holds nothing to load, so it ends at the same default
  // document as the other values.
  for (const std::string stored : {"null", "42", "\"x\"", "true", "{}", "[]", "[1, 2]"}) {
    SCOPED_TRACE(stored);
    EXPECT_EQ(serialiseDocument(normaliseDocument(parseJson(stored), kNow)), expected);
  }
  EXPECT_EQ(serialiseDocument(normaliseDocument(Json(), kNow)), expected);
}

TEST(DefaultDocument, HasTheTwelveMembersInFileOrder) {
  const AppData document = defaultDocument(kNow);
  EXPECT_EQ(document.version, 7);
  EXPECT_TRUE(document.accounts.empty());
  EXPECT_EQ(document.categoryHeaders.size(), 13u);
  EXPECT_EQ(document.categories.size(), 84u);
  ASSERT_NE(document.savingsCeilings, nullptr);
  ASSERT_NE(document.situation, nullptr);

  const std::string text = serialiseDocument(document);
  EXPECT_EQ(text.substr(0, 17), "{\n  \"version\": 7,");
  EXPECT_EQ(text.substr(text.size() - 2), "}\n");
  // Each search starts at the beginning of the text, so comparing with the previous position is
  // what proves the order. The line break and two-space indent in the pattern match top-level
  // members only, not names nested deeper. With the version checked above, the eleven names make
  // twelve members.
  std::size_t previous = 0;
  for (const char* name : {"accounts", "categoryHeaders", "categories", "operations",
                           "recurringOperations", "budgets", "monthAdditions", "householdIncomes",
                           "householdExpenses", "savingsCeilings", "situation"}) {
    const std::size_t at = text.find("\n  \"" + std::string(name) + "\": ");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
  EXPECT_NE(text.find("\n  \"operations\": [],\n"), std::string::npos);
  EXPECT_NE(
      text.find(
          "\n  \"situation\": {\n    \"accountWealth\": [],\n    \"properties\": []\n  }\n}\n"),
      std::string::npos);
  EXPECT_EQ(serialiseDocument(document), text);
}

// Lists that loading takes unchanged are written back exactly as stored,
// malformed records and elements that are not records included.
TEST(NormaliseDocument, KeepsStoredRecordsOfUnchangedListsAsTheyAre) {
  const std::string operations = R"([
    {"zeta": 1, "id": "a", "accountId": "x", "amount": "12,50", "type": "income", "note": {"k": [1, 2]}},
    {"id": "b", "accountId": "x", "amount": 250},
    42, "text", null, [1, 2], true,
    {"id": "c", "date": "2025-01-02", "amount": 1e400, "big": 1180591620717411303424, "checked": "yes"}
  ])";
  const std::string recurring = R"([{"id": "r", "dayOfMonth": 45, "extra": "kept"}, 7])";
  const std::string budgets = R"([{"id": "g", "amount": -3, "active": "true"}, {}])";
  const std::string additions = R"([{"month": 202501}, "x"])";
  const Json stored =
      parseJson(R"({"version": 7, "accounts": [], "operations": )" + operations +
                R"(, "recurringOperations": )" + recurring + R"(, "budgets": )" + budgets +
                R"(, "monthAdditions": )" + additions + R"(, "notes": "stray"})");
  const AppData document = normaliseDocument(stored, kNow);

  // The expected text is parsed and written again so that both sides share the same layout. This
  // compares content and member order, not the white space typed above.
  EXPECT_EQ(writtenMember(document, "operations"), writeJson(parseJson(operations)));
  EXPECT_EQ(writtenMember(document, "recurringOperations"), writeJson(parseJson(recurring)));
  EXPECT_EQ(writtenMember(document, "budgets"), writeJson(parseJson(budgets)));
  EXPECT_EQ(writtenMember(document, "monthAdditions"), writeJson(parseJson(additions)));
  // Unlike an unknown field inside a record, an unknown member of the document itself is dropped.
  EXPECT_EQ(serialiseDocument(document).find("\"notes\""), std::string::npos);

  // Elements that are not records still take a place in the typed list, so index 2 is the number
  // 42 and index 7 is the record "c".
  ASSERT_EQ(document.operations.size(), 8u);
  const Operation& first = *document.operations[0];
  EXPECT_EQ(first.id, "a");
  EXPECT_EQ(first.amount, Cents{0});  // a text is no amount
  EXPECT_EQ(first.type, OperationType::Income);
  EXPECT_TRUE(first.date.empty());
  EXPECT_FALSE(document.operations[2]->isRecord());
  EXPECT_EQ(document.operations[7]->amount, Cents{0});  // infinity is no amount
  EXPECT_FALSE(document.operations[7]->checked);
  // The typed field keeps a day no month has; loading does not clamp it to a valid range.
  EXPECT_EQ(document.recurringOperations[0]->dayOfMonth, 45);
  EXPECT_FALSE(document.budgets[0]->active);

  const std::string text = serialiseDocument(document);
  // The typed amount of "c" reads as zero, but the written record does not take that zero:
  // infinity has no JSON form and becomes null.
  EXPECT_NE(text.find("\"amount\": null,"), std::string::npos);
  EXPECT_NE(text.find("\"big\": 1.1805916207174113e+21,"), std::string::npos);
}

TEST(ParseDocumentFile, ReadsBadBytesAndExtremeNumbersWithoutFailing) {
  struct Case {
    std::string stored;   // the value of an operation's label
    std::string written;  // how it is written back
  };
  // The label is written as JSON whatever its kind, so one field serves for both text and number
  // cases. A byte that is not valid UTF-8 becomes U+FFFD, and numbers pass through a double:
  // 123456789012345678 comes back as 123456789012345680. The literal with \xFF is split because a
  // following "b" would be read as another hexadecimal digit.
  const std::vector<Case> cases = {
      {"\"caf\xC3\xA9 \xE2\x82\xAC\"", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"\"a\xFF"
       "b\"",
       "\"a\xEF\xBF\xBD"
       "b\""},
      {"\"\xC3\"", "\"\xEF\xBF\xBD\""},
      {R"("\u0001\b\f\n\r\t\"\\\/\u2028")", "\"\\u0001\\b\\f\\n\\r\\t\\\"\\\\/\xE2\x80\xA8\""},
      {"1e400", "null"},
      {"-1e400", "null"},
      {"1180591620717411303424", "1.1805916207174113e+21"},
      {"-0", "0"},
      {"1E2", "100"},
      {"0.0000001", "1e-7"},
      {"123456789012345678", "123456789012345680"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // A byte order mark before a document is skipped, though a text made of the mark alone is
    // refused.
    const std::string file =
        "\xEF\xBB\xBF{\"version\": 7, \"accounts\": [], \"operations\": [{\"label\": " + c.stored +
        "}]}";
    const std::string text = serialiseDocument(parseDocumentFile(file, kNow));
    // The pattern closes the record right after the label, so it also proves that loading adds no
    // default fields to a stored operation.
    EXPECT_NE(
        text.find("\"operations\": [\n    {\n      \"label\": " + c.written + "\n    }\n  ],"),
        std::string::npos)
        << text.substr(0, 200);
  }
}

TEST(NormaliseDocument, RebuildsTheCatalogueFromTheStoredCategories) {
  const AppData missing = parseDocumentFile(R"({"version": 7, "accounts": []})", kNow);
  EXPECT_EQ(missing.categories.size(), 84u);
  EXPECT_EQ(missing.categoryHeaders.size(), 13u);

  // An empty list is a choice to keep and stays empty, while a missing member or one that is not a
  // list brings back the 84 default categories. The 13 headers return even when their stored list
  // is empty.
  const AppData empty = parseDocumentFile(
      R"({"version": 7, "accounts": [], "categories": [], "categoryHeaders": []})", kNow);
  EXPECT_TRUE(empty.categories.empty());
  EXPECT_EQ(empty.categoryHeaders.size(), 13u);

  const AppData notAList =
      parseDocumentFile(R"({"version": 7, "accounts": [], "categories": {"a": 1}})", kNow);
  EXPECT_EQ(notAList.categories.size(), 84u);
}

TEST(SerialiseDocument, MatchesTheReferenceTextOfTheFixture) {
  const std::string expected = readFixture("small.expected.calepa");
  // Stops at once when the fixture could not be read, since the reader gives an empty string then.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(serialiseDocument(parseDocumentFile(readFixture("small.calepa"), kNow)), expected);
  // The canonical text loads back to itself.
  EXPECT_EQ(serialiseDocument(parseDocumentFile(expected, kNow)), expected);
}

TEST(FileNames, WithFileExtension) {
  // The name is trimmed first, Unicode spaces included, and only then checked for an ending. Both
  // .calepa and .json count in any letter case and keep their spelling; an ending elsewhere than
  // at the end does not count.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "Calepa.calepa"},
      {"  \t ", "Calepa.calepa"},
      {"Mes comptes", "Mes comptes.calepa"},
      {"  Comptes 2025  ", "Comptes 2025.calepa"},
      {"\u00a0Comptes\u2003", "Comptes.calepa"},
      {"data.JSON", "data.JSON"},
      {"x.CALEPA", "x.CALEPA"},
      {"x.CaLePa", "x.CaLePa"},
      {"budget.txt", "budget.txt.calepa"},
      {".calepa", ".calepa"},
      {"comptes.calepa.bak", "comptes.calepa.bak.calepa"},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(withFileExtension(typed), expected) << typed;
}

TEST(FileNames, FileNameStem) {
  // One known ending is removed, not all of them: "Comptes.calepa.calepa" keeps its first. A name
  // that is only an ending leaves an empty stem.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Comptes.calepa", "Comptes"},
      {"Comptes.calepa.calepa", "Comptes.calepa"},
      {"data.JSON", "data"},
      {"x.Calepa", "x"},
      {"notes.txt", "notes.txt"},
      {"Calepa", "Calepa"},
      {".json", ""},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(fileNameStem(name), expected) << name;
}

}  // namespace
}  // namespace calepa
