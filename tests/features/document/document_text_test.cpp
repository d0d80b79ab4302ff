/*
 * Checks the writer that keeps record texts between calls against a full serialisation of the same
 * document. Each document is written by an indented and a compact writer, and the compact text
 * must equal the full text with its layout removed. Repeated and changed documents pass through
 * the same writers, so an outdated kept text would show as a difference. The last test covers how
 * a writer recognises the text it wrote last.
 */
#include "features/document/document_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "features/operations/operation.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2025-01-15T10:00:00.000Z";

std::string readFixture(const std::string& name) {
  std::ifstream file(std::string(CALEPA_TEST_DATA) + "/document/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every text a writer gives must be the one written from scratch.
void expectSameTexts(DocumentTextWriter& indented, DocumentTextWriter& compact,
                     const AppData& document, const std::string& what) {
  // Serialised afresh on each call, so the expected text owes nothing to what the writers have
  // kept.
  const std::string expected = serialiseDocument(document);
  EXPECT_EQ(indented.write(document), expected) << what;
  EXPECT_EQ(compact.write(document), compactJsonText(expected)) << what;
  EXPECT_TRUE(indented.isLastText(expected)) << what;
}

TEST(CompactJsonText, RemovesOnlyTheLayout) {
  struct Case {
    std::string_view indented;
    std::string_view compact;
  };
  // Spaces inside strings must stay, so the end of a string has to be found correctly: an escaped
  // quote does not end it, but a quote after an escaped backslash does.
  const Case cases[] = {
      {"{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": {}\n}\n", R"({"a":[1,2],"b":{}})"},
      {"{\n  \"label\": \"Loyer  de mars\"\n}", R"({"label":"Loyer  de mars"})"},
      {"[\n  \"a \\\" b\",\n  \"c\\\\\",\n  \" d \"\n]", R"(["a \" b","c\\"," d "])"},
      {"\"\\n \\t\"", R"("\n \t")"},
      {"[]", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(compactJsonText(c.indented), c.compact) << c.indented;
}

TEST(DocumentTextWriter, WritesWhatTheWholeWriterWrites) {
  const std::vector<std::pair<std::string, std::string>> documents = {
      {"the fixture", readFixture("small.calepa")},
      {"empty lists and null members",
       R"({"version": 7, "accounts": [], "savingsCeilings": null, "situation": 3})"},
      {"elements that are not records, texts with layout-like characters",
       R"({"version": 7, "accounts": [1, "a b", [], {}, {"id": "x", "name": "A \" , : [ b\\"}],
           "operations": [null, {"id": "o", "label": "tab\t nl\n", "amount": -0.5e3,
           "nested": {"deep": [1, {"x": []}]}}]})"},
  };
  for (const auto& [what, text] : documents) {
    // New writers for each document, so the first round starts with nothing kept and the second
    // repeats the same records.
    DocumentTextWriter indented;
    DocumentTextWriter compact(DocumentTextWriter::Layout::Compact);
    const AppData document = parseDocumentFile(text, kNow);
    expectSameTexts(indented, compact, document, what);
    // The second time, from the kept texts.
    expectSameTexts(indented, compact, document, what + ", again");
  }
}

TEST(DocumentTextWriter, FollowsChangesFromVersionToVersion) {
  DocumentTextWriter indented;
  DocumentTextWriter compact(DocumentTextWriter::Layout::Compact);
  const AppData first = parseDocumentFile(readFixture("small.calepa"), kNow);
  // The steps below remove one operation and then replace another, which takes at least two.
  ASSERT_GE(first.operations.size(), 2u);
  expectSameTexts(indented, compact, first, "first");

  // The copy shares its records with the first version, so unchanged ones are the same objects in
  // both.
  AppData second = first;
  second.operations.erase(second.operations.begin());
  second.operations.push_back(std::make_shared<const Operation>(
      Operation::fromJson(parseJson(R"({"id": "new", "label": "Nouvelle", "amount": 1250})"))));
  // After the removal, index 0 is the former second operation. It gets a new object with another
  // label, because the records are const.
  second.operations[0] = std::make_shared<const Operation>(
      Operation::fromJson(second.operations[0]->json.with("label", Json("Changée"))));
  expectSameTexts(indented, compact, second, "second");
  // Back to a version whose dropped texts were forgotten.
  expectSameTexts(indented, compact, first, "first again");

  // Documents that die and are followed by others, whose records may well be
  // built at the addresses of the dead ones.
  for (int round = 0; round < 3; ++round) {
    const std::string text = R"({"version": 7, "accounts": [], "operations": [{"id": "r", "n": )" +
                             std::to_string(round) + "}]}";
    // The parsed document is a temporary that dies after this statement. Since the number differs
    // in each round, a text found by a reused address alone would be wrong.
    expectSameTexts(indented, compact, parseDocumentFile(text, kNow),
                    "round " + std::to_string(round));
  }
}

// The last text is told from any other, however close.
TEST(DocumentTextWriter, KnowsItsLastText) {
  DocumentTextWriter writer;
  const std::string text = readFixture("small.calepa");
  EXPECT_FALSE(writer.isLastText(text)) << "before any write";
  const std::string written = writer.write(parseDocumentFile(text, kNow));
  ASSERT_TRUE(writer.isLastText(written));
  std::string changed = written;
  // Flips one bit in the middle, so the length stays equal and only the content can tell the texts
  // apart.
  changed[changed.size() / 2] ^= 1;
  // One character fewer, one more, none at all, and the same content in the other layout.
  for (const std::string& other : {changed, written.substr(0, written.size() - 1), written + "\n",
                                   std::string(), compactJsonText(written)}) {
    EXPECT_FALSE(writer.isLastText(other)) << other.size();
  }
}

}  // namespace
}  // namespace calepa
