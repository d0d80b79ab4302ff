#pragma once

// The categories' commands. A category's type follows its header; the form's
// checks refuse an empty name and a header that is not one of the document's.

#include <string>

#include "features/document/command_descriptor.h"

namespace calepa {

// Creates a category under the header when `id` is empty, else renames or
// moves that category. The page sends it as upsertCategory (an id that must
// be given) and as newCategory (no id).
struct SaveCategoryCommand {
  std::string id;
  std::string name;
  std::string headerId;
  static const CommandDescriptor<SaveCategoryCommand>& descriptor();
  static const CommandDescriptor<SaveCategoryCommand>& alias();
};

struct SetCategoryActiveCommand {
  std::string id;
  bool active = true;
  static const CommandDescriptor<SetCategoryActiveCommand>& descriptor();
};

// With its budgets; its operations and recurring operations lose it.
struct DeleteCategoryCommand {
  std::string id;
  static const CommandDescriptor<DeleteCategoryCommand>& descriptor();
};

using CategoryCommands =
    CommandList<SaveCategoryCommand, SetCategoryActiveCommand, DeleteCategoryCommand>;

}  // namespace calepa
