#pragma once

// What the import dialog shows of a statement before anything is written:
// the file, its period, the target account, the counts by status, the
// closing balances side by side, and one row per line with its status.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "features/document/document.h"
#include "features/statements/matching.h"
#include "features/statements/statement.h"

namespace calepa {

struct Account;

// The statement of the file that names the account, if any, else the first.
std::size_t statementForAccount(const StatementReading& reading, const Account& account);
// The account that accepts operations whose IBAN or number the statement
// names; nullptr when none does.
const Account* accountForStatement(const AppData& document, const BankStatement& statement);

struct PreviewRequest {
  std::string fileName;
  std::size_t statementIndex = 0;
  std::string accountId;
  DateOrder dateOrder = DateOrder::Auto;
  std::optional<CsvMapping> mapping;
};

// The dialog's model (ImportPreviewView in ui/src/screens/account/statement_api.ts).
// `matches` are matchStatement's for the chosen statement's lines.
Json statementPreviewView(const AppData& document, const StatementReading& reading,
                          const PreviewRequest& request, const std::vector<LineMatch>& matches);

}  // namespace calepa
