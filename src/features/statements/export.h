#pragma once

// The operations of a list written for other programs: a CSV table in the
// form French spreadsheets read (UTF-8 with its byte-order mark, ";",
// decimal comma, dd/mm/yyyy), a QIF file, or an OFX 2 statement.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/money.h"
#include "features/document/document.h"
#include "features/operations/operation.h"

namespace calepa {

struct Account;

enum class ExportFormat : std::uint8_t { Csv, Qif, Ofx };

// "csv", "qif" or "ofx"; nothing for any other text.
std::optional<ExportFormat> parseExportFormat(std::string_view text);
std::string_view exportExtension(ExportFormat format);

// The rows in list order with the balance after each (`balances` as long as `rows`).
std::string exportOperations(ExportFormat format, const Account& account,
                             const std::vector<const Operation*>& rows,
                             const std::vector<Cents>& balances,
                             const RecordList<Category>& categories);

}  // namespace calepa
