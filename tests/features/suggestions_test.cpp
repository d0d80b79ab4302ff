/*
 * Checks the suggestions drawn from past operations: labels that complete a typed text, and the
 * category last used with a label. Labels are compared in folded form and ranked by recency, and
 * operations that are budget lines or internal transfers are left out. Both suggestions exist as a
 * function scanning the operations and as a SuggestionIndex built once, and the tests demand the
 * same answer from the two.
 */
#include "features/accounts/suggestions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// An expense with a label, dated on day `day` of March 2025.
Json labelled(std::string_view id, std::string_view label, int day, JsonObject extra = {}) {
  extra.emplace_back("label", Json(label));
  // The day is padded to two digits, so 5 gives "2025-03-05" and dates written as text sort in
  // calendar order.
  const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
  return operation(id, "courant", date, "expense", 100, std::move(extra));
}

// Runs of spaces shrink to one and the ends are trimmed, with no-break spaces, tabs and line feeds
// counting as spaces. Case folding covers accented letters but keeps the accents.
TEST(NormaliseLabel, FoldsSpacesAndCase) {
  const struct {
    const char* label;
    const char* folded;
  } cases[] = {
      {"  Carrefour   Market ", "carrefour market"},
      {"ÉCOLE\u00a0\u00a0Privée", "école privée"},
      {"\t\n", ""},
      {"", ""},
      {"A\u202fB", "a b"},
  };
  for (const auto& c : cases) EXPECT_EQ(normaliseLabel(c.label), c.folded) << c.label;
}

TEST(CompareRecency, LaterDateThenLaterCreationThenGreaterId) {
  // Each pair is settled by one more criterion. The newer date wins despite the smaller id "a"; on
  // equal dates the December creation wins; then "z" beats "b".
  const Operation newer = Operation::fromJson(labelled("a", "x", 6));
  const Operation older =
      Operation::fromJson(labelled("z", "x", 5, {{"createdAt", Json("2025-12-01T00:00:00.000Z")}}));
  const Operation olderCreated = Operation::fromJson(labelled("z", "x", 5));
  const Operation olderSmallerId = Operation::fromJson(labelled("b", "x", 5));
  EXPECT_TRUE(compareRecency(newer, older));
  EXPECT_TRUE(compareRecency(older, olderCreated));
  EXPECT_TRUE(compareRecency(olderCreated, olderSmallerId));
  // An operation does not come before itself, as a sort comparison requires.
  EXPECT_FALSE(compareRecency(olderCreated, olderCreated));
}

TEST(IsSuggestionSource, LeavesOutLinesTransfersAndEmptyLabels) {
  EXPECT_TRUE(isSuggestionSource(Operation::fromJson(labelled("a", "Pain", 1))));
  EXPECT_FALSE(
      isSuggestionSource(Operation::fromJson(labelled("a", "Pain", 1, {{"budgetId", Json("b")}}))));
  EXPECT_FALSE(isSuggestionSource(
      Operation::fromJson(labelled("a", "Pain", 1, {{"categoryId", Json("virement-interne")}}))));
  EXPECT_FALSE(isSuggestionSource(Operation::fromJson(labelled("a", " \u00a0", 1))));
}

// Every case is checked on the scanning function and on the index.
void expectLabels(const RecordList<Operation>& operations, std::string_view typed,
                  const std::vector<std::string>& expected) {
  SCOPED_TRACE(std::string("typed: ") + std::string(typed));
  EXPECT_EQ(labelSuggestions(operations, typed), expected);
  EXPECT_EQ(SuggestionIndex(operations).labels(typed), expected);
}

TEST(LabelSuggestions, GroupsFoldedLabelsAndKeepsTheMostRecentSpelling) {
  DocumentParts parts;
  parts.operations = {
      labelled("1", "carrefour", 1),
      labelled("2", "  CARREFOUR  ", 3),
      labelled("3", "Carrefour Market", 2),
      labelled("4", "Chez Carrefour", 9),
      labelled("5", "Carrefour line", 9, {{"budgetId", Json("b")}}),
      labelled("6", "Carrefour transfer", 9, {{"categoryId", Json("virement-interne")}}),
  };
  const AppData data = document(parts);
  // Operations 1 and 2 share a folded label, and the later spelling is returned with its spaces
  // untouched. "Chez Carrefour" is the most recent but does not start with the typed text.
  expectLabels(data.operations, " carrefour", {"  CARREFOUR  ", "Carrefour Market"});
  expectLabels(data.operations, "", {});
  expectLabels(data.operations, "  ", {});
  expectLabels(data.operations, "xyz", {});
}

TEST(LabelSuggestions, ExactLabelReplacesTheFourth) {
  DocumentParts parts;
  parts.operations = {
      labelled("exact", "Bou", 1),     labelled("a", "Boulanger", 5), labelled("b", "Boucherie", 6),
      labelled("c", "Bouquiniste", 7), labelled("d", "Boutique", 8),  labelled("e", "Bouygues", 4),
  };
  const AppData data = document(parts);
  // Six labels match "bo", and the four latest are returned, from day 8 down to day 5.
  expectLabels(data.operations, "bo", {"Boutique", "Bouquiniste", "Boucherie", "Boulanger"});
  // "Bou" dates from day 1 and would rank last of six. As the exact match it takes the fourth
  // place from "Boulanger".
  expectLabels(data.operations, "BOU", {"Boutique", "Bouquiniste", "Boucherie", "Bou"});
}

TEST(SuggestCategory, MostRecentActiveCategoryThatFitsTheType) {
  DocumentParts parts;
  parts.categories = {
      category("courses", "Courses", "expense"), category("ancienne", "Ancienne", "expense", false),
      category("salaire", "Salaire", "income"), category("divers", "Divers", "both")};
  parts.operations = {
      labelled("1", "Marché", 1, {{"categoryId", Json("courses")}}),
      labelled("2", "marché ", 2, {{"categoryId", Json("divers")}}),
      labelled("3", "MARCHÉ", 3, {{"categoryId", Json("salaire")}}),
      labelled("4", "Marché", 4, {{"categoryId", Json("ancienne")}}),
      labelled("5", "Marché", 5, {{"categoryId", Json("supprimee")}}),
      labelled("6", "Marché", 6),
      labelled("7", "Marché", 7, {{"categoryId", Json("virement-interne")}}),
      labelled("8", "Marché", 8, {{"categoryId", Json("courses")}, {"budgetId", Json("b")}}),
  };
  // For an expense the search goes back from day 8: a budget line, a transfer, no category, a
  // category not in the list, an inactive one and an income one are all passed over, which leaves
  // "divers" on day 2. For an income, day 3 already fits. "Marc" finds nothing because here the
  // whole folded label must match, not its beginning.
  const AppData data = document(parts);
  const SuggestionIndex index(data.operations);
  const struct {
    const char* label;
    OperationType type;
    std::optional<std::string> expected;
  } cases[] = {
      {"marché", OperationType::Expense, "divers"},
      {"marché", OperationType::Income, "salaire"},
      {"Marc", OperationType::Expense, std::nullopt},
      {"  ", OperationType::Expense, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(suggestCategory(data.operations, data.categories, c.label, c.type), c.expected);
    EXPECT_EQ(index.category(data.categories, c.label, c.type), c.expected);
  }
}

}  // namespace
}  // namespace calepa
