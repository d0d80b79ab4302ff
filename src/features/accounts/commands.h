#pragma once

// The accounts' commands: the account dialog saved, an account deleted, its
// opening balance set.

#include <optional>
#include <string>

#include "core/money.h"
#include "features/accounts/account_form.h"
#include "features/document/command_descriptor.h"

namespace calepa {

// Creates the account when `id` is empty, else edits that account.
struct SaveAccountCommand {
  std::string id;
  AccountFormFields fields;
  static const CommandDescriptor<SaveAccountCommand>& descriptor();
};

struct DeleteAccountCommand {
  std::string id;
  static const CommandDescriptor<DeleteAccountCommand>& descriptor();
};

// The opening balance as typed (`text`), or in cents when no text is given.
struct SetInitialBalanceCommand {
  std::string id;
  std::optional<std::string> text;
  Cents amount = Cents{0};
  static const CommandDescriptor<SetInitialBalanceCommand>& descriptor();
};

using AccountCommands =
    CommandList<SaveAccountCommand, DeleteAccountCommand, SetInitialBalanceCommand>;

}  // namespace calepa
