/*
 * Turns the category requests into drafts and describes them for decoding and documentation. Each
 * apply function looks up the stored category or checks the form, then either stops with a refusal
 * or no change, or hands the old document, the new one and a history label to outcomeOf. The
 * documents themselves are built by the functions of category_changes.h and category_deletion.h.
 * Creating and editing share one command and one apply function, told apart by whether the id is
 * empty.
 */
#include "features/categories/commands.h"

#include <optional>
#include <string_view>

#include "features/categories/catalogue.h"
#include "features/categories/category_changes.h"
#include "features/document/category_deletion.h"
#include "features/document/record_fields.h"

namespace calepa {
namespace {

Reader<std::string> categoryId() { return idText("id must name a category"); }

// The refusal of the category form's first failed check, if any.
std::optional<CommandOutcome> refusedCategoryForm(const AppData& document, std::string_view name,
                                                  std::string_view headerId) {
  const std::optional<std::string_view> key =
      checkCategoryForm(document.categoryHeaders, name, headerId);
  if (!key) return std::nullopt;
  return formRefused(*key);
}

Draft createCategory(const AppData& document, const SaveCategoryCommand& command,
                     const ChangeContext& context) {
  // This check must stay ahead of the lookup below: it proves that the header exists, and the
  // lookup's result is dereferenced without a null test.
  if (auto refusal = refusedCategoryForm(document, command.name, command.headerId)) {
    return *refusal;
  }
  const Category category = newCategory(
      command.name, *findCategoryHeader(document.categoryHeaders, command.headerId), context);
  // The new id goes along with the outcome because the caller cannot know it beforehand;
  // newCategory has just drawn it.
  return outcomeOf(document, upsertCategory(document, category),
                   historyText("addCategory", {{"name", category.name}}), category.id);
}

Draft applySaveCategory(const AppData& document, const SaveCategoryCommand& command,
                        const ChangeContext& context) {
  // A request sent as newCategory has no id field, so the id keeps its empty default and lands
  // here.
  if (command.id.empty()) return createCategory(document, command, context);
  const Category* stored = findCategory(document.categories, command.id);
  // The id is tested before the form, so an unknown id with an empty name gives this answer and
  // not errors.nameRequired.
  if (stored == nullptr) return invalid("no category has this id");
  if (auto refusal = refusedCategoryForm(document, command.name, command.headerId)) {
    return *refusal;
  }
  // Cannot be null here, since the form check above has found the same header in the same
  // document.
  const CategoryHeader& header = *findCategoryHeader(document.categoryHeaders, command.headerId);
  // Saving the form as it stands changes nothing, not even the stamp.
  if (stored->name == trimText(command.name) && stored->headerId == header.id &&
      stored->type == header.type) {
    // With "Food" stored, typing " Food " under the same header ends here. The type is compared as
    // well, so a category whose type differs from its header's is still rewritten by saving it
    // without edits.
    return unchanged();
  }
  const Category edited = editedCategory(*stored, command.name, header, context);
  return outcomeOf(document, upsertCategory(document, edited),
                   historyText("editCategory", {{"name", edited.name}}), command.id);
}

Draft applySetCategoryActive(const AppData& document, const SetCategoryActiveCommand& command,
                             const ChangeContext& context) {
  const Category* stored = findCategory(document.categories, command.id);
  if (stored == nullptr) return invalid("no category has this id");
  // The label follows the requested flag, not the stored one. Asking for the state the category
  // already has gives back the same document.
  return outcomeOf(document, setCategoryActive(document, command.id, command.active, context),
                   historyText(command.active ? "activateCategory" : "deactivateCategory",
                               {{"name", stored->name}}));
}

Draft applyDeleteCategory(const AppData& document, const DeleteCategoryCommand& command,
                          const ChangeContext& context) {
  const Category* stored = findCategory(document.categories, command.id);
  // Unlike an edit or an activation, deleting a category that is already gone is not an error, so
  // a repeated request does no harm.
  if (stored == nullptr) return unchanged();
  // The name is read from the old document, which still holds the category after deleteCategory
  // has built the new one.
  return outcomeOf(document, deleteCategory(document, command.id, context),
                   historyText("deleteCategory", {{"name", stored->name}}));
}

}  // namespace

const CommandDescriptor<SaveCategoryCommand>& SaveCategoryCommand::descriptor() {
  using C = SaveCategoryCommand;
  // Built on the first call and kept for the life of the program, so pointers to it stay valid.
  // The labels must list the historyText keys the apply function can give under this name.
  static const CommandDescriptor<C> descriptor{
      .name = "upsertCategory",
      .summary =
          "Renames the category or moves it under another header (its type "
          "follows the header), with the checks of `newCategory`; saving it as it "
          "stands changes nothing. Editing an unknown id is a bad request.",
      .fields = {field<C>("id", categoryId(), &C::id), field<C>("name", text(), &C::name),
                 field<C>("headerId", text(), &C::headerId)},
      .labels = {"editCategory"},
      .apply = applySaveCategory};
  return descriptor;
}

// Only decoding and the command facts use this descriptor: applyWith in command.cpp calls
// descriptor().apply whatever name the request came under. Both descriptors must therefore name
// the same apply function.
const CommandDescriptor<SaveCategoryCommand>& SaveCategoryCommand::alias() {
  using C = SaveCategoryCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "newCategory",
      .summary =
          "Creates a category under the header, which gives its type; answers its "
          "`id`. The form's checks refuse `nameRequired` and `headerRequired`.",
      .answer = CommandAnswer::WithId,
      .fields = {field<C>("name", text(), &C::name), field<C>("headerId", text(), &C::headerId)},
      .labels = {"addCategory"},
      .apply = applySaveCategory};
  return descriptor;
}

const CommandDescriptor<SetCategoryActiveCommand>& SetCategoryActiveCommand::descriptor() {
  using C = SetCategoryActiveCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "setCategoryActive",
      .summary = "Makes the category active or not.",
      .fields = {field<C>("active", requiredFlag("active must be true or false"), &C::active),
                 field<C>("id", categoryId(), &C::id)},
      .labels = {"activateCategory", "deactivateCategory"},
      .apply = applySetCategoryActive};
  return descriptor;
}

const CommandDescriptor<DeleteCategoryCommand>& DeleteCategoryCommand::descriptor() {
  using C = DeleteCategoryCommand;
  static const CommandDescriptor<C> descriptor{
      .name = "deleteCategory",
      .summary =
          "Removes the category and its budgets; its operations and recurring "
          "operations lose it, and the lines of its budgets become ordinary "
          "operations (one timestamp for every record touched). An unknown id "
          "changes nothing.",
      .fields = {field<C>("id", categoryId(), &C::id)},
      .labels = {"deleteCategory"},
      .apply = applyDeleteCategory};
  return descriptor;
}

}  // namespace calepa
