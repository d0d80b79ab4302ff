/*
 * Checks how the lines of a bank statement are paired with the operations of an account and what
 * importing them changes. matchStatement sorts lines into present, matched and new, and proposes a
 * category for them; ImportStatementCommand, run through applyCommand, then points matched
 * operations and creates the others. The tests build small documents from threeAccounts and
 * compare compact texts or whole JSON members. The import test ends by matching the same lines
 * against its own result, which ties the two halves together. A last test follows the bank
 * reference through parsing and writing.
 */
#include "features/statements/matching.h"

#include <gtest/gtest.h>

#include "features/commands/command.h"
#include "features/document/document.h"
#include "features/operations/suggestions.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// The amount is signed, unlike that of an operation: Cents{-4250} stands for an expense of 4250
// and a positive value for an income. Without a reference, a line can be recognised only by its
// contents.
StatementLine line(int number, std::string date, std::string label, Cents amount,
                   std::string reference = {}) {
  StatementLine out;
  out.number = number;
  out.date = std::move(date);
  out.label = std::move(label);
  out.amount = amount;
  out.reference = std::move(reference);
  return out;
}

Json labelled(Json json, std::string_view label) {
  return withMemberInOrder(json, "label", Json(label), kOperationMemberOrder);
}

// "present o1", "matched o2", "new".
std::vector<std::string> statuses(const std::vector<LineMatch>& matches) {
  std::vector<std::string> texts;
  for (const LineMatch& match : matches) {
    std::string text(lineStatusName(match.status));
    // A new line has no operation, so its text is the bare status name.
    if (match.operation != nullptr) text += " " + std::string(match.operation->id);
    texts.push_back(text);
  }
  return texts;
}

// Present means the line is already in the account, by reference or by equal date, amount and
// label; matched means an operation typed by hand that the line confirms. A shared reference is
// enough by itself: in the first case date, label and amount all differ and o1 is still present.
// The label comparison ignores case, accents and outer spaces.
TEST(MatchStatement, TellsNewPresentAndMatchedLines) {
  const JsonObject ref1{{"bankReference", Json("F1")}};
  // An operation serves one line at most, so two identical lines against one operation give
  // "present o1" and "new". In the case of two lines and two candidates, the line of the 9th is
  // one day from o2 (the 8th) and the line of the 3rd is one day from o1 (the 2nd), so they cross
  // over the order of the document. Three days of distance still match and six do not.
  const struct {
    const char* name;
    JsonArray operations;
    std::vector<StatementLine> lines;
    std::vector<std::string> expected;
  } cases[] = {
      {"the same reference on the account",
       {operation("o1", "courant", "2025-01-03", "expense", Cents{4250}, ref1)},
       {line(1, "2025-01-09", "Autre libellé", Cents{-100}, "F1")},
       {"present o1"}},
      {"the same reference on another account counts for nothing",
       {operation("o1", "livret", "2025-01-03", "expense", Cents{4250}, ref1)},
       {line(1, "2025-01-03", "Achat", Cents{-4250}, "F1")},
       {"new"}},
      {"two identical lines are two operations",
       {labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}}),
                 "BOULANGERIE")},
       {line(1, "2025-01-03", "Boulangerie ", Cents{-1234}),
        line(2, "2025-01-03", "boulangerie", Cents{-1234})},
       {"present o1", "new"}},
      {"the same file read again adds nothing",
       {labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}}),
                 "Boulangerie"),
        labelled(operation("o2", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}}),
                 "Boulangerie")},
       {line(1, "2025-01-03", "Boulangerie", Cents{-1234}),
        line(2, "2025-01-03", "Boulangerie", Cents{-1234})},
       {"present o1", "present o2"}},
      {"an operation with another reference is another line",
       {labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}, {"bankReference", Json("X1")}}),
                 "Boulangerie")},
       {line(1, "2025-01-03", "Boulangerie", Cents{-1234}, "X2")},
       {"new"}},
      {"an overlapping file without references finds the imported lines",
       {labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}, {"bankReference", Json("X1")}}),
                 "Boulangerie")},
       {line(1, "2025-01-03", "BOULANGERIE", Cents{-1234}),
        line(2, "2025-01-04", "Pharmacie", Cents{-500})},
       {"present o1", "new"}},
      {"another export of the bank writes the label without its accents",
       {labelled(operation("o1", "courant", "2025-01-03", "expense", Cents{1234},
                           {{"checked", Json(true)}, {"bankReference", Json("X1")}}),
                 "Prélèvement Électricité Cœur")},
       {line(1, "2025-01-03", "PRELEVEMENT ELECTRICITE COEUR", Cents{-1234})},
       {"present o1"}},
      {"a typed operation three days off",
       {operation("o1", "courant", "2025-01-06", "expense", Cents{4250})},
       {line(1, "2025-01-03", "CB CAFE", Cents{-4250})},
       {"matched o1"}},
      {"six days off is too far",
       {operation("o1", "courant", "2025-01-09", "expense", Cents{4250})},
       {line(1, "2025-01-03", "CB CAFE", Cents{-4250})},
       {"new"}},
      {"the other direction does not match",
       {operation("o1", "courant", "2025-01-03", "income", Cents{4250})},
       {line(1, "2025-01-03", "CB CAFE", Cents{-4250})},
       {"new"}},
      {"two candidates: the closest date first",
       {operation("o1", "courant", "2025-01-01", "expense", Cents{4250}),
        operation("o2", "courant", "2025-01-04", "expense", Cents{4250})},
       {line(1, "2025-01-03", "CB CAFE", Cents{-4250})},
       {"matched o2"}},
      {"two lines share two candidates, each pairs with its closest",
       {operation("o1", "courant", "2025-01-02", "expense", Cents{4250}),
        operation("o2", "courant", "2025-01-08", "expense", Cents{4250})},
       {line(1, "2025-01-09", "A", Cents{-4250}), line(2, "2025-01-03", "B", Cents{-4250})},
       {"matched o2", "matched o1"}},
      {"pointed, referenced operations and budget lines are not matched",
       {operation("o1", "courant", "2025-01-03", "expense", Cents{4250}, {{"checked", Json(true)}}),
        operation("o2", "courant", "2025-01-03", "expense", Cents{4250},
                  {{"bankReference", Json("Z")}}),
        operation("o3", "courant", "2025-01-03", "expense", Cents{4250},
                  {{"budgetId", Json("b")}})},
       {line(1, "2025-01-03", "CB CAFE", Cents{-4250})},
       {"new"}},
      {"a transfer half is matched like any operation",
       {operation("o1", "courant", "2025-01-05", "income", Cents{20000},
                  {{"categoryId", Json("virement-interne")}, {"preserveLabelCase", Json(true)}})},
       {line(1, "2025-01-04", "VIR EPARGNE", Cents{20000})},
       {"matched o1"}},
  };
  // Each case gets a fresh document, so operations from one row cannot be candidates in another.
  for (const auto& c : cases) {
    DocumentParts parts = threeAccounts();
    parts.operations = c.operations;
    const AppData data = document(parts);
    // The null suggestion callback leaves categories out of this test. The matches come back in
    // the order of the lines, which is why the expected texts can be compared position by
    // position.
    EXPECT_EQ(statuses(matchStatement(data.operations, "courant", c.lines, nullptr)), c.expected)
        << c.name;
  }
}

TEST(MatchStatement, ProposesTheOperationsCategoryOrTheSuggestion) {
  DocumentParts parts = threeAccounts();
  parts.operations = {operation("o1", "courant", "2025-01-06", "expense", Cents{4250},
                                {{"categoryId", Json("courses")}})};
  const AppData data = document(parts);
  // The first line is one day from o1 with the same amount, so it takes the category of o1 and the
  // callback's "X-" is not used. The second matches nothing; its positive amount makes the
  // callback receive Income, which gives "Y+".
  const std::vector<LineMatch> matches = matchStatement(
      data.operations, "courant",
      {line(1, "2025-01-05", "X", Cents{-4250}), line(2, "2025-01-05", "Y", Cents{99})},
      [](const StatementLine& each, OperationType type) -> std::optional<std::string> {
        return each.label + (type == OperationType::Income ? "+" : "-");
      });
  EXPECT_EQ(matches[0].categoryId, "courses");
  EXPECT_EQ(matches[1].categoryId, "Y+");
}

TEST(CategoryNamedInFile, FindsAnActiveCategoryOfTheDirectionByName) {
  DocumentParts parts = threeAccounts();
  parts.categories.push_back(category("pharmacie", "Pharmacie", "expense"));
  parts.categories.push_back(category("ancienne", "Loisirs", "expense", false));
  const AppData data = document(parts);
  // The name is compared without regard to case, and a "parent:child" name finds the child.
  // "Courses" is an expense category, so it is not found for an income; "Loisirs" belongs to a
  // category created inactive and gives nothing, as does an empty name.
  const struct {
    const char* file;
    OperationType type;
    std::optional<std::string> id;
  } cases[] = {
      {"courses", OperationType::Expense, "courses"},
      {"Santé:Pharmacie", OperationType::Expense, "pharmacie"},
      {"Courses", OperationType::Income, std::nullopt},
      {"Loisirs", OperationType::Expense, std::nullopt},
      {"", OperationType::Expense, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(categoryNamedInFile(data.categories, c.file, c.type), c.id) << c.file;
  }
}

// An import proposes what the account's history suggests for the label, else
// the category the file names.
TEST(HistoryOrFileCategory, PrefersTheHistoryThenTheFilesCategory) {
  DocumentParts parts = threeAccounts();
  parts.categories.push_back(category("pharmacie", "Pharmacie", "expense"));
  parts.operations = {labelled(operation("o1", "courant", "2025-01-06", "expense", Cents{4250},
                                         {{"categoryId", Json("courses")}}),
                               "Carrefour")};
  const AppData data = document(parts);
  const SuggestionIndex suggestions(data.operations);
  const CategorySuggestion suggest = historyOrFileCategory(suggestions, data.categories);
  // "CARREFOUR" has a past operation in "courses", which wins over the pharmacy named by the file.
  // "Pharmacie du centre" has no history and falls back on the file. The expense history of
  // Carrefour is not offered for an income, and an unknown name on both sides leaves the line
  // without a proposal.
  const struct {
    const char* label;
    const char* fileCategory;
    OperationType type;
    std::optional<std::string> id;
  } cases[] = {
      {"CARREFOUR", "Santé:Pharmacie", OperationType::Expense, "courses"},
      {"Pharmacie du centre", "Santé:Pharmacie", OperationType::Expense, "pharmacie"},
      {"Carrefour", "", OperationType::Income, std::nullopt},
      {"Inconnu", "Inconnue", OperationType::Expense, std::nullopt},
  };
  for (const auto& c : cases) {
    // The amount stays negative even in the income case, because the direction is given to the
    // callable as a separate argument.
    StatementLine each = line(1, "2025-01-09", c.label, Cents{-100});
    each.category = c.fileCategory;
    EXPECT_EQ(suggest(each, c.type), c.id) << c.label;
  }
}

// Follows one import that touches an existing operation, leaves another alone and creates two,
// then applies variants of the same command to the untouched starting document.
TEST(ImportStatement, CreatesPointsAndIsOneUndoableChange) {
  DocumentParts parts = threeAccounts();
  parts.operations = {labelled(operation("typed", "courant", "2025-01-06", "expense", Cents{4250},
                                         {{"categoryId", Json("courses")}}),
                               "Café du coin"),
                      operation("other", "livret", "2025-01-01", "income", Cents{100})};
  const AppData before = document(parts);
  Changes changes;
  ImportStatementCommand command;
  command.fileName = "janvier.ofx";
  command.import.accountId = "courant";
  command.import.lines = {
      {line(1, "2025-01-05", "CB CAFE", Cents{-4250}, "F1"), true, std::nullopt},
      {line(2, "2025-01-07", "VIR SALAIRE", Cents{150000}, "F2"), true, "courses"},  // does not fit
      {line(3, "2025-01-08", "Carrefour", Cents{-2000}), true, "courses"},
      {line(4, "2025-01-09", "Non retenue", Cents{-100}), false, std::nullopt},
  };
  const CommandOutcome outcome = applyCommand(before, command, changes.context);
  ASSERT_TRUE(outcome.changed());
  EXPECT_EQ(outcome.label, "import du relevé janvier.ofx");
  const AppData& after = *outcome.document;
  ASSERT_EQ(after.operations.size(), 4u);
  // The typed operation is pointed and takes the reference; label and category stay.
  EXPECT_EQ(writeJson(after.operations[0]->json),
            writeJson(withMemberInOrder(
                withMemberInOrder(withMemberInOrder(before.operations[0]->json, "checked",
                                                    Json(true), kOperationMemberOrder),
                                  "updatedAt", Json(kNow), kOperationMemberOrder),
                "bankReference", Json("F1"), kOperationMemberOrder)));
  // This compares pointers, not contents: an operation the import does not touch is shared between
  // the old and the new document instead of being copied.
  EXPECT_EQ(after.operations[1], before.operations[1]);
  const Operation& salary = *after.operations[2];
  EXPECT_EQ(salary.label, "VIR SALAIRE");
  EXPECT_EQ(salary.type, OperationType::Income);
  EXPECT_EQ(salary.amount, Cents{150000});
  EXPECT_TRUE(salary.checked);
  // "courses" is an expense category and the line is an income, so the choice is dropped while the
  // operation is still created.
  EXPECT_EQ(salary.categoryId, std::nullopt);
  EXPECT_EQ(salary.bankReference, "F2");
  const Operation& shop = *after.operations[3];
  EXPECT_EQ(shop.categoryId, "courses");
  EXPECT_EQ(shop.bankReference, std::nullopt);
  // A line without a reference must leave the member out of the JSON altogether, not write it
  // empty or null.
  EXPECT_EQ(shop.json.find("bankReference"), nullptr);

  // Read again, the same lines are all present and import nothing more.
  std::vector<StatementLine> lines;
  for (const ImportLine& each : command.import.lines) lines.push_back(each.line);
  // The first two lines are found by the references F1 and F2. For "typed" nothing else would do,
  // as its date and label differ from the line. The third has no reference and is found by its
  // date, label and amount.
  EXPECT_EQ(statuses(matchStatement(after.operations, "courant", {lines[0], lines[1], lines[2]},
                                    nullptr)),
            (std::vector<std::string>{"present typed", "present " + std::string(salary.id),
                                      "present " + std::string(shop.id)}));

  // Only the Carrefour line stays selected, so the import creates a single operation, and with
  // markChecked off it must not be pointed.
  command.import.markChecked = false;
  command.import.lines.resize(3);
  command.import.lines[0].selected = false;
  command.import.lines[1].selected = false;
  // The command is applied to the starting document again, not to the result of the first import,
  // where this line would already be present.
  const CommandOutcome unpointed = applyCommand(before, command, changes.context);
  // The created operation is the last one, since new operations are appended.
  EXPECT_FALSE(unpointed.document->operations.back()->checked);

  // The same lines aimed at the account "pret" are refused as an invalid command.
  command.import.accountId = "pret";
  EXPECT_EQ(applyCommand(before, command, changes.context).kind, CommandOutcome::Kind::Invalid);
}

TEST(BankReference, IsReadAndWrittenBackAsStored) {
  // The reference stands after updatedAt, as the last member, which is also the place the writer
  // is expected to give it.
  const std::string text = R"({
  "version": 7,
  "accounts": [],
  "operations": [
    {
      "id": "o1",
      "accountId": "a",
      "date": "2025-01-03",
      "label": "X",
      "type": "expense",
      "amount": 100,
      "checked": true,
      "createdAt": "2025-01-01T00:00:00.000Z",
      "updatedAt": "2025-01-01T00:00:00.000Z",
      "bankReference": "FIT-1"
    }
  ]
}
)";
  const AppData data = parseDocumentFile(text, kNow);
  EXPECT_EQ(data.operations[0]->bankReference, "FIT-1");
  const std::string written = serialiseDocument(data);
  // The indentation is part of the searched text, so this also checks that the operation is
  // written at its usual depth with its id first.
  const std::size_t at = written.find("    {\n      \"id\": \"o1\"");
  ASSERT_NE(at, std::string::npos);
  // The newline and closing brace right after the value show that the reference is still the last
  // member, with no comma behind it.
  EXPECT_NE(written.find("\"updatedAt\": \"2025-01-01T00:00:00.000Z\",\n      \"bankReference\": "
                         "\"FIT-1\"\n    }"),
            std::string::npos);
}

}  // namespace
}  // namespace calepa
