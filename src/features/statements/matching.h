#pragma once

// What each line of a statement is to an account: a new operation, one the
// account already has, or one the user typed by hand and has not yet pointed.
// Then the import itself: the lines the user kept, applied to the document.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "features/document/change.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "features/statements/statement.h"

namespace calepa {

enum class LineStatus : std::uint8_t {
  New,      // "Nouvelle": becomes an operation
  Present,  // "Déjà présente": the account already has it
  Matched,  // "Rapprochée": a typed, unpointed operation it points
};

std::string_view lineStatusName(LineStatus status);  // "new", "present", "matched"

struct LineMatch {
  LineStatus status = LineStatus::New;
  // The operation the line is (present) or points (matched); nullptr when new.
  const Operation* operation = nullptr;
  // The proposed category: the operation's own, or the suggestion for a new line.
  std::optional<std::string> categoryId;
};

// The category proposed for a new line of that direction: the one the
// compose line would suggest for its label, say.
using CategorySuggestion =
    std::function<std::optional<std::string>(const StatementLine& line, OperationType type)>;

// The active category of that direction whose name is the category a file
// names for a line ("Alimentation", or the last part of "Santé:Pharmacie"),
// compared in lower case; nothing when none is.
std::optional<std::string> categoryNamedInFile(const RecordList<Category>& categories,
                                               std::string_view fileCategory, OperationType type);

class SuggestionIndex;

// The category proposed for a new line as an import proposes it: the one the
// account's history suggests for its label, as the compose line does; else
// the category the file names, if the catalogue has it. Both stay alive while
// the suggestion is used.
CategorySuggestion historyOrFileCategory(const SuggestionIndex& suggestions,
                                         const RecordList<Category>& categories);

// Operations within this many days of a line may be matched with it.
inline constexpr int kMatchDays = 5;

// The status of each line for the account, in the lines' order:
// - present: an operation of the account with the line's reference; or, for
//   a line whose reference none has, one with the same date, signed amount
//   and folded label, each operation standing for one line only, so that two
//   identical lines are two operations and the same file read again adds
//   nothing (an operation carrying another reference is another line);
// - matched: an unpointed operation without reference, not a budget line,
//   with the same signed amount within kMatchDays days, the closest dates
//   paired first;
// - new otherwise.
std::vector<LineMatch> matchStatement(const RecordList<Operation>& operations,
                                      std::string_view accountId,
                                      const std::vector<StatementLine>& lines,
                                      const CategorySuggestion& suggest);

// One line of an import as the user confirmed it.
struct ImportLine {
  StatementLine line;
  bool selected = false;
  std::optional<std::string> categoryId;  // for a new operation
};

struct StatementImport {
  std::string accountId;
  std::vector<ImportLine> lines;
  bool markChecked = true;  // new operations are created pointed
};

struct ImportOutcome {
  AppData document;
  int created = 0;
  int matched = 0;
};

// The document with the selected lines imported into the account, matched
// afresh against its operations: a matched line points its operation and
// gives it the line's reference, keeping the label and category the user
// typed; any other selected line becomes a new operation with the line's
// reference, its category kept only when it fits the line's direction.
// Nothing when the account does not exist or takes no operations.
std::optional<ImportOutcome> importStatement(const AppData& document,
                                             const StatementImport& request,
                                             const ChangeContext& context);

}  // namespace calepa
