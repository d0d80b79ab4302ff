/*
 * Turns an import command into a document change: the descriptor carries applyImportStatement,
 * importStatement builds the new document, and the file name goes into the history text.
 */
#include "features/statements/commands.h"

#include <optional>

#include "core/texts.h"

namespace calepa {
namespace {

Draft applyImportStatement(const AppData& document, const ImportStatementCommand& command,
                           const ChangeContext& context) {
  std::optional<ImportOutcome> imported = importStatement(document, command.import, context);
  // Nothing returned means the import is refused, so no new document and no history text is made.
  if (!imported) return invalid("no account that takes operations has this id");
  return outcomeOf(document, std::move(imported->document),
                   translate("statements.historyImport", {{"file", command.fileName}}));
}

}  // namespace

const CommandDescriptor<ImportStatementCommand>& ImportStatementCommand::descriptor() {
  static const CommandDescriptor<ImportStatementCommand> descriptor{
      .name = {},
      .summary = "The chosen statement's lines imported into an account.",
      .answer = CommandAnswer::Plain,
      .fields = {},
      .labels = {},
      .apply = applyImportStatement};
  return descriptor;
}

}  // namespace calepa
