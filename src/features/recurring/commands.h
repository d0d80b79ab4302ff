#pragma once

// The recurring operations' commands: one created, edited, deleted, made
// active or not.

#include <string>
#include <string_view>

#include "features/accounts/account.h"
#include "features/document/command_descriptor.h"
#include "features/recurring/recurring.h"

namespace calepa {

// A new recurring operation of a current account, from the dialog's fields.
struct CreateRecurringOperationCommand {
  std::string accountId;
  RecurringFormFields fields;
  static const CommandDescriptor<CreateRecurringOperationCommand>& descriptor();
};

// The recurring operation edited with the dialog's fields.
struct UpsertRecurringOperationCommand {
  std::string id;
  RecurringFormFields fields;
  static const CommandDescriptor<UpsertRecurringOperationCommand>& descriptor();
};

struct DeleteRecurringOperationCommand {
  std::string id;
  static const CommandDescriptor<DeleteRecurringOperationCommand>& descriptor();
};

struct SetRecurringOperationActiveCommand {
  std::string id;
  bool active = true;
  static const CommandDescriptor<SetRecurringOperationActiveCommand>& descriptor();
};

using RecurringCommands =
    CommandList<CreateRecurringOperationCommand, UpsertRecurringOperationCommand,
                DeleteRecurringOperationCommand, SetRecurringOperationActiveCommand>;

// The current account of that id, which a month plan belongs to; nullptr when
// none has it.
const Account* planAccount(const AppData& document, std::string_view accountId);

// The id of a record of the month plan, which must be given: "id must name a
// record" otherwise.
Reader<std::string> planRecordId();

}  // namespace calepa
