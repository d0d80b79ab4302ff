#pragma once

// The savings ceilings' commands: a ceiling field as typed when it loses the
// focus (read by ceilingFromText against the stored ceiling); the five
// regulated ceilings read from the official page, dated `today` (YYYY-MM-DD).

#include <string>

#include "features/document/command_descriptor.h"
#include "features/savings/ceilings_page.h"
#include "features/savings/savings.h"

namespace calepa {

struct SetCeilingCommand {
  SavingsProduct product = SavingsProduct::LivretA;
  std::string text;
  static const CommandDescriptor<SetCeilingCommand>& descriptor();
};

// Built by the host once the page is downloaded and read (refreshCeilings).
struct ApplyRefreshedCeilingsCommand {
  RefreshedCeilings ceilings{};
  std::string today;
  static const CommandDescriptor<ApplyRefreshedCeilingsCommand>& descriptor();
};

using SavingsCommands = CommandList<SetCeilingCommand, ApplyRefreshedCeilingsCommand>;

}  // namespace calepa
