/*
 * Checks suggestions computed in two ways, by functions that scan a list of operations and by an
 * index built from that list, and requires both to agree. The first tests pin the ground rules:
 * how a label folds, which of two operations is the more recent, and which operations may be a
 * source at all. The next ones compare both ways with results written out by hand. The last test
 * carries one index through a chain of edits, with the scanning functions as its reference. Each
 * edit starts from the list and index left by the one before, so reordering the edits changes what
 * they do.
 */
#include "features/operations/suggestions.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;

// An expense with a label, dated on day `day` of March 2025.
Json labelled(std::string_view id, std::string_view label, int day, JsonObject extra = {}) {
  // Passing the label through `extra` makes it take the place of the "Achat" that operation() sets
  // first.
  extra.emplace_back("label", Json(label));
  // The day is padded to two digits, so 5 gives "2025-03-05". Without the zero, "2025-03-9" would
  // sort after "2025-03-10" as text. The day is not range-checked; callers here pass 1 to 28.
  const std::string date = "2025-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
  return operation(id, "courant", date, "expense", Cents{100}, std::move(extra));
}

// A run of spaces becomes one space and the ends are trimmed. The no-break space U+00A0 and the
// narrow one U+202F fold like ordinary spaces. Lowercasing reaches beyond ASCII but keeps accents,
// so "É" becomes "é", not "e". A label made of spaces alone folds to the empty string.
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

// Each pair isolates one key. `newer` wins by date although its id is smaller and its creation
// earlier, the middle pair differs in creation time alone, and the third in id alone.
TEST(CompareRecency, LaterDateThenLaterCreationThenGreaterId) {
  const Operation newer = Operation::fromJson(labelled("a", "x", 6));
  const Operation older =
      Operation::fromJson(labelled("z", "x", 5, {{"createdAt", Json("2025-12-01T00:00:00.000Z")}}));
  const Operation olderCreated = Operation::fromJson(labelled("z", "x", 5));
  const Operation olderSmallerId = Operation::fromJson(labelled("b", "x", 5));
  EXPECT_TRUE(compareRecency(newer, older));
  EXPECT_TRUE(compareRecency(older, olderCreated));
  EXPECT_TRUE(compareRecency(olderCreated, olderSmallerId));
  // A record does not come before itself, as a strict ordering for sorting requires.
  EXPECT_FALSE(compareRecency(olderCreated, olderCreated));
}

TEST(IsSuggestionSource, LeavesOutLinesTransfersAndEmptyLabels) {
  EXPECT_TRUE(isSuggestionSource(Operation::fromJson(labelled("a", "Pain", 1))));
  EXPECT_FALSE(
      isSuggestionSource(Operation::fromJson(labelled("a", "Pain", 1, {{"budgetId", Json("b")}}))));
  EXPECT_FALSE(isSuggestionSource(
      Operation::fromJson(labelled("a", "Pain", 1, {{"categoryId", Json("virement-interne")}}))));
  // The label has bytes in it but folds to nothing, so the test for emptiness has to look at the
  // folded form.
  EXPECT_FALSE(isSuggestionSource(Operation::fromJson(labelled("a", " \u00a0", 1))));
}

// Every case is checked on the scanning function and on the index.
void expectLabels(const RecordList<Operation>& operations, std::string_view typed,
                  const std::vector<std::string>& expected) {
  SCOPED_TRACE(std::string("typed: ") + std::string(typed));
  // Whole vectors are compared, so the order and the exact spelling count as well as the set of
  // labels.
  EXPECT_EQ(labelSuggestions(operations, typed), expected);
  EXPECT_EQ(SuggestionIndex(operations).labels(typed), expected);
}

// Records 1 and 2 both fold to "carrefour"; the one of day 3 is the more recent, so its raw
// spelling is returned, spaces included. "Chez Carrefour" contains the typed text but does not
// start with it. Records 5 and 6 match and are dated later, yet a budget line and an internal
// transfer are no sources.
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
  expectLabels(data.operations, " carrefour", {"  CARREFOUR  ", "Carrefour Market"});
  expectLabels(data.operations, "", {});
  expectLabels(data.operations, "  ", {});
  expectLabels(data.operations, "xyz", {});
}

// Six labels start with "bo", and the four most recent come back, days 8, 7, 6 and 5. "BOU" folds
// to the whole label "Bou", which is the oldest at day 1; it still gets a place, taking the last
// one from "Boulanger".
TEST(LabelSuggestions, ExactLabelReplacesTheFourth) {
  DocumentParts parts;
  parts.operations = {
      labelled("exact", "Bou", 1),     labelled("a", "Boulanger", 5), labelled("b", "Boucherie", 6),
      labelled("c", "Bouquiniste", 7), labelled("d", "Boutique", 8),  labelled("e", "Bouygues", 4),
  };
  const AppData data = document(parts);
  expectLabels(data.operations, "bo", {"Boutique", "Bouquiniste", "Boucherie", "Boulanger"});
  expectLabels(data.operations, "BOU", {"Boutique", "Bouquiniste", "Boucherie", "Bou"});
}

// For an expense, going back from day 8: a budget line, a transfer, no category, a category absent
// from the catalogue, an inactive one, and one for incomes are all passed over, which leaves
// "divers" on day 2. For an income, "salaire" on day 3 fits first. "Marc" is a mere prefix, and a
// category needs the whole folded label.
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
  const AppData data = document(parts);
  // The index is built from the operations alone. The catalogue comes with each question, so a
  // category's type and active flag are judged at that moment.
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

// The index of each version of a list, advanced from the previous version's,
// answers as the scanning functions do on that version.
class AdvancedIndex : public ::testing::Test {
 protected:
  // Records are shared and immutable, so a change to one means putting a new object in its place.
  static std::shared_ptr<const Operation> record(Json json) {
    return std::make_shared<const Operation>(Operation::fromJson(std::move(json)));
  }
  // The list with the record of this id replaced by one with `name` set.
  static void set(RecordList<Operation>& operations, std::string_view id, std::string_view name,
                  Json value) {
    for (auto& operation : operations) {
      // The other entries keep their pointers, as in a real edit of one record. An id that matches
      // nothing leaves the list as it was, without an error, so a step must name a record still
      // present.
      if (operation->id == id) operation = record(operation->json.with(name, value));
    }
  }
  // The run must lie within the list: `from + count` may not exceed its size, or the iterators
  // would pass the end.
  static void erase(RecordList<Operation>& operations, std::size_t from, std::size_t count) {
    const auto first = operations.begin() + static_cast<std::ptrdiff_t>(from);
    operations.erase(first, first + static_cast<std::ptrdiff_t>(count));
  }

  void expectSameAnswers(const RecordList<Operation>& operations, const SuggestionIndex& index) {
    std::vector<std::string> typed = {"", " ", "z", "caRREFOUR", "carrefour m", "ÉCOLE"};
    for (const auto& operation : operations) {
      const std::string_view label = operation->label;
      // Each label is typed one character at a time, up to and including the whole label. "École"
      // begins with a two-byte character, so the cut at 1 byte is skipped and the first prefix is
      // the cut at 2.
      for (std::size_t n = 1; n <= label.size(); ++n) {
        // Whole characters only.
        if (n < label.size() && (static_cast<unsigned char>(label[n]) & 0xC0) == 0x80) continue;
        typed.emplace_back(label.substr(0, n));
      }
    }
    for (const std::string& q : typed) {
      EXPECT_EQ(index.labels(q), labelSuggestions(operations, q)) << "typed: " << q;
      for (const OperationType type : {OperationType::Expense, OperationType::Income}) {
        EXPECT_EQ(index.category(categories, q, type),
                  suggestCategory(operations, categories, q, type))
            << "label: " << q;
      }
    }
  }

  RecordList<Category> categories = recordsFromJson<Category>(
      {category("courses", "Courses", "expense"), category("salaire", "Salaire", "income"),
       category("divers", "Divers", "both")});
};

TEST_F(AdvancedIndex, AnswersAsAFreshIndexAfterEveryChange) {
  RecordList<Operation> operations = {
      record(labelled("carrefour-1", "Carrefour", 1, {{"categoryId", Json("courses")}})),
      record(labelled("carrefour-2", "CARREFOUR", 5, {{"categoryId", Json("divers")}})),
      record(labelled("boulangerie", "Boulangerie", 3)),
      record(labelled("pharmacie", "Pharmacie", 4, {{"categoryId", Json("divers")}})),
      record(labelled("market", "Carrefour Market", 6, {{"categoryId", Json("courses")}})),
      record(labelled("salaire", "Salaire", 2, {{"categoryId", Json("salaire")}})),
      record(labelled("ecole", "École", 7)),
  };
  // Enough records that a run removed in the middle is further than a
  // short look ahead.
  for (int i = 0; i < 100; ++i) {
    // The fillers share four labels, "Achat 0" to "Achat 3", so their groups hold many members.
    // With the seven named records the list starts at 107.
    operations.push_back(
        record(labelled("filler-" + std::to_string(i), "Achat " + std::to_string(i % 4), 1 + i % 28,
                        {{"categoryId", Json(i % 2 ? "courses" : "divers")}})));
  }
  const struct {
    const char* change;
    std::function<void(RecordList<Operation>&)> apply;
    // True when the step leaves no record of the previous list, so the new index has to read them
    // all.
    bool afresh = false;
  } steps[] = {
      {"nothing", [](auto&) {}},
      {"label edited",
       [](auto& ops) { set(ops, "boulangerie", "label", Json("Boulangerie Paul")); }},
      {"date changed, the older spelling becomes the most recent",
       [](auto& ops) { set(ops, "carrefour-1", "date", Json("2025-04-02")); }},
      {"appended",
       [](auto& ops) {
         // For "carrefour" as an income, this moves the answer from "divers" to "salaire". The
         // later step that turns this record into a transfer takes it away again.
         ops.push_back(record(labelled("new", "carrefour", 12, {{"categoryId", Json("salaire")}})));
       }},
      {"inserted at the front",
       [](auto& ops) { ops.insert(ops.begin(), record(labelled("front", "Boucherie", 9))); }},
      {"removed in the middle", [](auto& ops) { erase(ops, 3, 1); }},
      {"twenty removed in the middle", [](auto& ops) { erase(ops, 10, 20); }},
      {"moved to the front of the list",
       [](auto& ops) { std::rotate(ops.begin(), ops.end() - 3, ops.end()); }},
      {"moved to another account",
       [](auto& ops) { set(ops, "market", "accountId", Json("livret")); }},
      {"made a budget line", [](auto& ops) { set(ops, "carrefour-2", "budgetId", Json("b")); }},
      {"made an internal transfer",
       [](auto& ops) { set(ops, "new", "categoryId", Json("virement-interne")); }},
      {"a label folding to an existing group",
       [](auto& ops) {
         // Folds to "carrefour market", the group of the record "market". Being older, day 2
         // against day 6, it must not change the spelling suggested, but its category "divers" now
         // answers for incomes.
         ops.push_back(record(
             labelled("market-2", " CARREFOUR\u00a0 market", 2, {{"categoryId", Json("divers")}})));
       }},
      {"a new group", [](auto& ops) { ops.push_back(record(labelled("zoo", "Zoo", 8))); }},
      {"the last member of a group removed",
       [](auto& ops) {
         erase_if(ops, [](const auto& operation) { return operation->id == "pharmacie"; });
       }},
      {"a label emptied", [](auto& ops) { set(ops, "zoo", "label", Json(" \u00a0")); }},
      {"several changes apart",
       [](auto& ops) {
         set(ops, "ecole", "label", Json("école privée"));
         set(ops, "salaire", "categoryId", Json("divers"));
         ops.erase(ops.begin() + 1);
       }},
      {"every record replaced",
       [](auto& ops) {
         ops.clear();
         for (int i = 0; i < 100; ++i) {
           // Later months on earlier days.
           const int day = 28 - i % 28;
           // Gives 2025-01-28, then 2025-02-27, and so on, so comparing days without months would
           // give a wrong order. Months stay within 1 to 9, which the fixed "0" relies on, and
           // days within 1 to 28, valid in each month.
           const std::string date = "2025-0" + std::to_string(1 + i % 9) + "-" +
                                    (day < 10 ? "0" : "") + std::to_string(day);
           ops.push_back(
               record(operation("other-" + std::to_string(i), "courant", date, "expense",
                                Cents{100}, {{"label", Json("Autre " + std::to_string(i % 7))}})));
         }
       },
       true},
      {"emptied", [](auto& ops) { ops.clear(); }},
  };
  SuggestionIndex index(operations);
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply(operations);
    // The right side is complete before the assignment replaces the old index. The list was edited
    // in place, so the constructor receives the old index and the new list, not the old list.
    index = SuggestionIndex(index, operations);
    expectSameAnswers(operations, index);
    if (step.afresh) {
      EXPECT_EQ(index.recordsRead(), operations.size());
    } else if (!operations.empty()) {
      // At least one record must have been carried over without reading it again. An empty list is
      // left out because no count is below zero.
      EXPECT_LT(index.recordsRead(), operations.size());
    }
  }
}

}  // namespace
}  // namespace calepa
