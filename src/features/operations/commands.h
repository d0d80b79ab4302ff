#pragma once

// The operations' commands: an operation added or edited inline, operations
// deleted, pointed or moved to another account, an internal transfer added.

#include <optional>
#include <string>
#include <vector>

#include "features/document/command_descriptor.h"
#include "features/operations/operation.h"
#include "features/operations/operations_ops.h"

namespace calepa {

// `amountText` as typed replaces `values.amount` when present.
struct AddOperationCommand {
  NewOperation values;
  std::optional<std::string> amountText;
  static const CommandDescriptor<AddOperationCommand>& descriptor();
};

// An inline edit: the members present in the patch change; a typed amount
// that is not an amount above 0 is dropped, the rest applies.
struct PatchOperationCommand {
  std::string id;
  OperationPatch patch;
  std::optional<std::string> amountText;
  static const CommandDescriptor<PatchOperationCommand>& descriptor();
};

struct DeleteOperationsCommand {
  std::vector<std::string> ids;
  static const CommandDescriptor<DeleteOperationsCommand>& descriptor();
};

struct PointOperationsCommand {
  std::vector<std::string> ids;
  static const CommandDescriptor<PointOperationsCommand>& descriptor();
};

struct MoveOperationsCommand {
  std::vector<std::string> ids;
  std::string targetAccountId;
  static const CommandDescriptor<MoveOperationsCommand>& descriptor();
};

struct AddInternalTransferCommand {
  TransferRequest request;
  std::optional<std::string> amountText;
  static const CommandDescriptor<AddInternalTransferCommand>& descriptor();
};

using OperationCommands =
    CommandList<AddOperationCommand, PatchOperationCommand, DeleteOperationsCommand,
                PointOperationsCommand, MoveOperationsCommand, AddInternalTransferCommand>;

// "expense" (also when missing) or "income".
OperationType operationTypeArgument(const FieldInput& in);
Reader<OperationType> operationType();

}  // namespace calepa
