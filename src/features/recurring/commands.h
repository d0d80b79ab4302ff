#pragma once

// The recurring operations' commands: one created, edited, deleted, made
// active or not.

#include <string>
#include <string_view>

#include "features/accounts/account.h"
#include "features/document/command_descriptor.h"
#include "features/recurring/recurring.h"

namespace calepa {

// Creates a recurring operation of the current account `accountId` from the
// dialog's fields when `id` is empty, else edits that one (its account
// stays). The page sends it as createRecurringOperation (an account, no id)
// and as upsertRecurringOperation (an id that must be given).
struct SaveRecurringOperationCommand {
  std::string id;
  std::string accountId;
  RecurringFormFields fields;
  static const CommandDescriptor<SaveRecurringOperationCommand>& descriptor();
  static const CommandDescriptor<SaveRecurringOperationCommand>& alias();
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
    CommandList<SaveRecurringOperationCommand, DeleteRecurringOperationCommand,
                SetRecurringOperationActiveCommand>;

// The current account of that id, which a month plan belongs to; nullptr when
// none has it.
const Account* planAccount(const AppData& document, std::string_view accountId);

// The id of a record of the month plan, which must be given: "id must name a
// record" otherwise.
Reader<std::string> planRecordId();

}  // namespace calepa
