#pragma once

// The budgets' commands, and the account's plan added to a month.

#include <string>

#include "features/budgets/month_plan.h"
#include "features/document/command_descriptor.h"

namespace calepa {

// Creates a budget of the current account when `id` is empty, else edits it.
struct SaveBudgetCommand {
  std::string id;
  std::string accountId;
  BudgetFormFields fields;
  static const CommandDescriptor<SaveBudgetCommand>& descriptor();
};

struct DeleteBudgetCommand {
  std::string id;
  static const CommandDescriptor<DeleteBudgetCommand>& descriptor();
};

struct SetBudgetActiveCommand {
  std::string id;
  bool active = true;
  static const CommandDescriptor<SetBudgetActiveCommand>& descriptor();
};

// The account's plan added to the month (YYYY-MM).
struct AddPlanToMonthCommand {
  std::string accountId;
  std::string month;
  static const CommandDescriptor<AddPlanToMonthCommand>& descriptor();
};

using BudgetCommands = CommandList<SaveBudgetCommand, DeleteBudgetCommand, SetBudgetActiveCommand,
                                   AddPlanToMonthCommand>;

}  // namespace calepa
