#pragma once

// The household situation's commands: incomes, expenses and properties saved
// or deleted, an account's place in the wealth.

#include <string>

#include "features/document/command_descriptor.h"
#include "features/situation/household_changes.h"

namespace calepa {

// Creates the income when `id` is empty, else edits it.
struct SaveIncomeCommand {
  std::string id;
  IncomeFormFields fields;
  static const CommandDescriptor<SaveIncomeCommand>& descriptor();
};

// With the properties' links to it.
struct DeleteIncomeCommand {
  std::string id;
  static const CommandDescriptor<DeleteIncomeCommand>& descriptor();
};

// Creates the expense when `id` is empty, else edits it.
struct SaveExpenseCommand {
  std::string id;
  ExpenseFormFields fields;
  static const CommandDescriptor<SaveExpenseCommand>& descriptor();
};

struct DeleteExpenseCommand {
  std::string id;
  static const CommandDescriptor<DeleteExpenseCommand>& descriptor();
};

// The wealth class and holder of a current, savings or investment account.
struct SetAccountWealthCommand {
  std::string accountId;
  WealthClass wealthClass = WealthClass::Omitted;
  std::string holder;
  static const CommandDescriptor<SetAccountWealthCommand>& descriptor();
};

// Creates the property when `id` is empty, else edits it.
struct SavePropertyCommand {
  std::string id;
  PropertyFormFields fields;
  static const CommandDescriptor<SavePropertyCommand>& descriptor();
};

struct DeletePropertyCommand {
  std::string id;
  static const CommandDescriptor<DeletePropertyCommand>& descriptor();
};

using SituationCommands =
    CommandList<SaveIncomeCommand, DeleteIncomeCommand, SaveExpenseCommand, DeleteExpenseCommand,
                SetAccountWealthCommand, SavePropertyCommand, DeletePropertyCommand>;

}  // namespace calepa
