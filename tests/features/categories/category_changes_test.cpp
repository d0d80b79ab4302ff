/*
 * Runs the category commands against a small document and checks both the outcome they report and
 * the document they produce. The form check comes first, since its text keys reappear as the
 * refusals of the save command. A table then goes through the possible outcome kinds, and the last
 * test looks inside the new documents, where a category takes its type from its header and a
 * budget line takes its label from the category. Commands get a const document and return a new
 * one, so the same starting point serves several commands.
 */
#include "features/categories/category_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "features/commands/command.h"
#include "operations_fixture.h"

namespace calepa {
namespace {

using namespace calepa::testing;
using Kind = CommandOutcome::Kind;

// A current account, a category of type both under "autres", groceries with a
// budget and its line.
AppData catalogue() {
  DocumentParts parts;
  parts.accounts = {account("courant", "Courant", "checking")};
  // The order matters: the tests below read "divers" at index 0 and "courses" at index 1.
  parts.categories = {category("divers", "Divers", "both"),
                      category("courses", "Courses", "expense")};
  parts.budgets = {budget("b", "courant", "courses", Cents{30000})};
  parts.operations = {operation("line", "courant", "2025-03-31", "expense", Cents{30000},
                                {{"categoryId", Json("courses")}, {"budgetId", Json("b")}})};
  AppData data = document(parts);
  data.categoryHeaders = defaultCategoryHeaders();
  // The default headers do not include "autres". Without this one, saving a category under
  // "autres" would be refused for want of a known header.
  data.categoryHeaders.push_back(std::make_shared<const CategoryHeader>(otherCategoryHeader()));
  Changes changes;
  // Settled once before use, with an empty document as the previous state, so that the differences
  // seen later come from the commands.
  return settleDocument({}, std::move(data), changes.context);
}

TEST(CategoryForm, ChecksTheNameThenTheHeader) {
  const auto headers = defaultCategoryHeaders();
  struct Case {
    std::string_view name, headerId;
    std::optional<std::string_view> expected;
  };
  // The no-break space U+00A0 counts as blank. With both fields empty the name is reported, as it
  // is checked first. "autres" is refused because it is not in the header list passed in, so the
  // check goes by that list and not by a built-in one.
  const Case cases[] = {{"Boulangerie", "alimentation", std::nullopt},
                        {" \u00a0 ", "alimentation", "errors.nameRequired"},
                        {"", "", "errors.nameRequired"},
                        {"Boulangerie", "", "categories.headerRequired"},
                        {"Boulangerie", "autres", "categories.headerRequired"}};
  for (const Case& c : cases) {
    EXPECT_EQ(checkCategoryForm(headers, c.name, c.headerId), c.expected) << c.name << c.headerId;
  }
}

TEST(CategoryCommands, ChangesRefusalsAndNoOps) {
  // Names are trimmed before they are compared, so " Courses" equals the stored name and changes
  // nothing. A missing id is invalid for an edit but a no-op for a deletion.
  const struct {
    const char* name;
    Command command;
    Kind kind;
    std::string detail;  // the label, the refusal's key, or the invalid message
  } cases[] = {
      {"new", SaveCategoryCommand{"", "  Boulangerie ", "alimentation"}, Kind::Changed,
       "ajout de la catégorie Boulangerie"},
      {"new without a name", SaveCategoryCommand{"", "   ", "alimentation"}, Kind::Refused,
       "errors.nameRequired"},
      {"new without a header", SaveCategoryCommand{"", "Pain", "inconnu"}, Kind::Refused,
       "categories.headerRequired"},
      {"renamed", SaveCategoryCommand{"courses", "Épicerie", "alimentation"}, Kind::Changed,
       "modification de la catégorie Épicerie"},
      {"saved as it stands", SaveCategoryCommand{"courses", " Courses", "autres"}, Kind::Unchanged,
       ""},
      {"edit of a missing category", SaveCategoryCommand{"nope", "X", "autres"}, Kind::Invalid,
       "no category has this id"},
      {"deactivated", SetCategoryActiveCommand{"courses", false}, Kind::Changed,
       "désactivation de la catégorie Courses"},
      {"already active", SetCategoryActiveCommand{"courses", true}, Kind::Unchanged, ""},
      {"deleted", DeleteCategoryCommand{"courses"}, Kind::Changed,
       "suppression de la catégorie Courses"},
      {"deletion of a missing category", DeleteCategoryCommand{"nope"}, Kind::Unchanged, ""},
  };
  const AppData data = catalogue();
  for (const auto& c : cases) {
    Changes changes;
    const CommandOutcome outcome = applyCommand(data, c.command, changes.context);
    // The expected kind selects which text is read next, so a mismatch has to stop the test. For
    // an unchanged outcome the message is read, and it must be empty.
    ASSERT_EQ(outcome.kind, c.kind) << c.name;
    const std::string& detail = c.kind == Kind::Changed   ? outcome.label
                                : c.kind == Kind::Refused ? outcome.textKey
                                                          : outcome.message;
    EXPECT_EQ(detail, c.detail) << c.name;
  }
}

TEST(CategoryCommands, TheTypeFollowsTheHeaderAndLinesTakeTheNewName) {
  const AppData data = catalogue();
  Changes changes;

  const CommandOutcome added =
      applyCommand(data, SaveCategoryCommand{"", " Boulangerie ", "alimentation"}, changes.context);
  ASSERT_TRUE(added.changed());
  const Category& bakery = *added.document->categories.back();
  // The new category is appended, and the outcome's recordId lets the caller find it.
  EXPECT_EQ(bakery.id, added.recordId);
  EXPECT_EQ(bakery.name, "Boulangerie");
  EXPECT_EQ(bakery.type, "expense");
  EXPECT_EQ(bakery.headerId, "alimentation");
  EXPECT_TRUE(bakery.active);
  EXPECT_EQ(bakery.createdAt, kNow);

  // Saving a "both" category under "Autres" unchanged gives it the header's type.
  const CommandOutcome retyped =
      applyCommand(data, SaveCategoryCommand{"divers", "Divers", "autres"}, changes.context);
  ASSERT_TRUE(retyped.changed());
  EXPECT_EQ(retyped.document->categories[0]->type, "expense");
  EXPECT_EQ(retyped.document->categories[0]->updatedAt, kNow);
  // The edit renews updatedAt and keeps the creation date of the stored record.
  EXPECT_EQ(retyped.document->categories[0]->createdAt, kEarlier);

  // Moved to the income header, it takes its type; renaming relabels the line.
  const CommandOutcome renamed = applyCommand(
      data, SaveCategoryCommand{"courses", "Épicerie", "revenus-et-rentrees"}, changes.context);
  ASSERT_TRUE(renamed.changed());
  EXPECT_EQ(renamed.document->categories[1]->type, "income");
  EXPECT_EQ(renamed.document->categories.size(), 2u);
  // The one operation is the budget's line, whose label follows the category's name. The budget
  // itself refers to the category by id, so the rename leaves the budgets equal.
  EXPECT_EQ(renamed.document->operations[0]->label, "Épicerie");
  EXPECT_EQ(renamed.document->budgets, data.budgets);

  // Deactivating changes the flag and the stamp, nothing else.
  const CommandOutcome inactive =
      applyCommand(data, SetCategoryActiveCommand{"courses", false}, changes.context);
  ASSERT_TRUE(inactive.changed());
  EXPECT_FALSE(inactive.document->categories[1]->active);
  // The line and the budget stay in place: a deactivated category keeps what already uses it.
  EXPECT_EQ(inactive.document->operations, data.operations);
  EXPECT_EQ(inactive.document->budgets, data.budgets);
}

}  // namespace
}  // namespace calepa
