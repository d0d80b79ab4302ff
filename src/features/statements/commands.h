#pragma once

// A bank statement's lines imported into an account, as one change named
// after the file. The host builds it once the chosen file is read again and
// the page's choices are known (importStatement).

#include <string>

#include "features/document/command_descriptor.h"
#include "features/statements/matching.h"

namespace calepa {

struct ImportStatementCommand {
  StatementImport import;
  std::string fileName;
  static const CommandDescriptor<ImportStatementCommand>& descriptor();
};

using StatementCommands = CommandList<ImportStatementCommand>;

}  // namespace calepa
