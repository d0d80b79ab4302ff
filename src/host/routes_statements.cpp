// The statement the user chose stays here, read but not imported, until the
// dialog imports it or closes: the page names it by a token and never sends
// a path, so that only a file chosen in the open dialog is read.

#include "host/routes_statements.h"

#include <filesystem>
#include <mutex>

#include "core/clock.h"
#include "core/dates.h"
#include "core/month.h"
#include "core/texts.h"
#include "features/accounts/account.h"
#include "features/budgets/budget_line.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "features/operations/operations_list.h"
#include "features/statements/export.h"
#include "features/statements/matching.h"
#include "features/statements/preview.h"
#include "features/statements/statement.h"
#include "host/route_helpers.h"
#include "storage/app_store.h"
#include "storage/file_dialogs.h"
#include "storage/files.h"
#include "storage/local_store.h"
#include "storage/result.h"

namespace calepa {
namespace {

// One slot shared by the four import commands, so a newly chosen file replaces the one before. The
// mutex guards the three other fields, which must change together: a token has to go with the
// bytes it was given for.
struct ChosenStatement {
  std::mutex mutex;
  std::uint64_t token = 0;  // 0: none
  std::string fileName;
  std::string bytes;
};

// The CSV mapping remembered for the account, in the local store.
std::string mappingKey(std::string_view accountId) {
  // One key per account, since each bank lays out its CSV columns its own way: account "a1" gives
  // "calepa.statementMapping.a1".
  return "calepa.statementMapping." + std::string(accountId);
}

// The member names must stay those mappingFrom reads, because the stored text comes back through
// it.
Json mappingJson(const CsvMapping& mapping) {
  return Json(JsonObject{{"date", mapping.date},
                         {"label", mapping.label},
                         {"amount", mapping.amount},
                         {"debit", mapping.debit},
                         {"credit", mapping.credit}});
}

// Serves both the request's mapping and the remembered one. Absent or null means that no mapping
// was given, which is not an error; a column left out of the object keeps the default of
// CsvMapping.
std::optional<CsvMapping> mappingFrom(const Json* value) {
  if (value == nullptr || value->isNull()) return std::nullopt;
  if (!value->isObject()) throw BadRequest("mapping must be an object");
  CsvMapping mapping;
  auto column = [&](std::string_view name, int& slot) {
    const Json* member = value->find(name);
    if (member == nullptr) return;
    // The range is checked before the cast, as converting a double that int cannot hold is
    // undefined. Both ends are accepted, and a fraction is cut: 2.7 becomes column 2.
    if (!member->isNumber() || member->asNumber() < -1 || member->asNumber() > 1000) {
      throw BadRequest("a column of the mapping must be a number from -1");
    }
    slot = static_cast<int>(member->asNumber());
  };
  column("date", mapping.date);
  column("label", mapping.label);
  column("amount", mapping.amount);
  column("debit", mapping.debit);
  column("credit", mapping.credit);
  return mapping;
}

std::optional<CsvMapping> rememberedMapping(const RouteContext& context,
                                            std::string_view accountId) {
  const std::optional<std::string> stored = context.local.get(mappingKey(accountId));
  if (!stored) return std::nullopt;
  // A stored text that cannot be read counts as nothing remembered, so a damaged entry does not
  // stop the user from reading a file.
  try {
    const Json value = parseJson(*stored);
    return mappingFrom(&value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Auto is only a starting point: readChosen replaces it by the order the file was actually read
// in.
DateOrder dateOrderArgument(const Json& body) {
  const std::string order = stringArgument(body, "dateOrder");
  if (order.empty() || order == "auto") return DateOrder::Auto;
  if (order == "dayFirst") return DateOrder::DayFirst;
  if (order == "monthFirst") return DateOrder::MonthFirst;
  throw BadRequest("dateOrder must be \"dayFirst\", \"monthFirst\" or empty");
}

// An ordinary answer with "ok" false, for troubles with a file that the dialog can show to the
// user. Requests that are malformed throw BadRequest instead.
Json refusal(std::string_view code, std::string message) {
  return Json(JsonObject{{"ok", false}, {"code", Json(code)}, {"error", std::move(message)}});
}

// Callers ask for a code only once ok() is false, so None is not expected; it leaves the switch
// and shares the code of a file that is no statement.
std::string_view errorCode(StatementError error) {
  switch (error) {
    case StatementError::NotStatement:
      return "notStatement";
    case StatementError::Currency:
      return "currency";
    case StatementError::TooLarge:
      return "tooLarge";
    case StatementError::TooManyLines:
      return "tooManyLines";
    case StatementError::None:
      break;
  }
  return "notStatement";
}

// The request holds the choices as settled by readChosen, not just as sent: the account,
// statement, mapping and date order may have been filled in from the file or the local store.
struct Reading {
  StatementReading reading;
  PreviewRequest request;
};

// Reads the chosen bytes for the account with the options of the body,
// choosing the statement and the account from the file when `choose`.
Reading readChosen(const std::string& bytes, const std::string& fileName, const Json& body,
                   const AppData& document, const RouteContext& context, bool choose) {
  Reading result;
  result.request.fileName = fileName;
  result.request.accountId = stringArgument(body, "accountId");
  result.request.dateOrder = dateOrderArgument(body);
  result.request.mapping = mappingFrom(body.find("mapping"));
  StatementOptions options{result.request.dateOrder, result.request.mapping};
  result.reading = readStatement(bytes, options);
  // A failed reading goes back before any statement is indexed; the callers test ok() and turn it
  // into a refusal.
  if (!result.reading.ok()) return result;
  const Account* current = findAccount(document, result.request.accountId);
  if (choose) {
    // The body's account helps to pick the statement, then the picked statement may name another
    // account, which wins. With no known account the first statement is taken, so a reading that
    // is ok() must hold at least one.
    std::size_t index = current != nullptr ? statementForAccount(result.reading, *current) : 0;
    const Account* named = accountForStatement(document, result.reading.statements[index]);
    if (named != nullptr) result.request.accountId = std::string(named->id);
    result.request.statementIndex = index;
    // Without an account shown nor named by the file, the first that takes operations.
    if (findAccount(document, result.request.accountId) == nullptr) {
      // When no account qualifies, the id stays as the body gave it, possibly empty.
      for (const auto& account : document.accounts) {
        if (account->isRecord() && acceptsOperations(*account)) {
          result.request.accountId = std::string(account->id);
          break;
        }
      }
    }
  } else {
    // Here the user has already chosen, so the account and the statement come from the body. The
    // index is compared as a double before the cast: with 2 statements, 0 and 1 pass while -1 and
    // 2 are refused.
    const double index = numberArgument(body, "statementIndex", 0);
    if (index < 0 || index >= static_cast<double>(result.reading.statements.size())) {
      throw BadRequest("statementIndex names no statement of the file");
    }
    result.request.statementIndex = static_cast<std::size_t>(index);
  }
  // Runs after the account is settled, since mappings are remembered per account. A mapping sent
  // by the page takes precedence over the remembered one.
  if (result.reading.needsMapping && !result.request.mapping) {
    if (std::optional<CsvMapping> remembered =
            rememberedMapping(context, result.request.accountId)) {
      result.request.mapping = remembered;
      // The options hold their own copy of the mapping, so it must be set here as well as in the
      // request before the file is read again. The callers test ok() after this second reading.
      options.mapping = remembered;
      result.reading = readStatement(bytes, options);
    }
  }
  // The order the file was read in, so that the import reads it the same way.
  if (result.request.dateOrder == DateOrder::Auto)
    result.request.dateOrder = result.reading.dateOrder;
  return result;
}

// Matches the statement's lines against the account's operations in a fresh snapshot, and answers
// with that snapshot's revision, so the preview and its revision agree. The reading must be ok()
// and its index in range, as readChosen leaves them.
Json previewAnswer(const Reading& read, std::uint64_t token, RouteContext& context) {
  const AppSnapshot snapshot = context.store.snapshot();
  const BankStatement& statement = read.reading.statements[read.request.statementIndex];
  const auto suggestions = snapshot.version->suggestions();
  const RecordList<Category>& categories = snapshot.data->categories;
  const std::vector<LineMatch> matches =
      matchStatement(snapshot.data->operations, read.request.accountId, statement.lines,
                     historyOrFileCategory(*suggestions, categories));
  Json preview = statementPreviewView(*snapshot.data, read.reading, read.request, matches);
  // The token travels as text, the form tokenArgument compares it in.
  return done(snapshot.revision,
              {{"outcome", "done"}, {"token", std::to_string(token)}, {"preview", preview}});
}

// The caller must hold the mutex. The comparison is between texts, so "07" does not stand for 7,
// and the test for 0 keeps "0" from matching before any file was chosen.
std::uint64_t tokenArgument(const Json& body, const ChosenStatement& chosen) {
  const std::string token = stringArgument(body, "token");
  if (chosen.token == 0 || token != std::to_string(chosen.token)) {
    throw BadRequest("token names no statement being imported");
  }
  return chosen.token;
}

}  // namespace

void addStatementRoutes(RouteTable& table) {
  // The commands capture this pointer by value, so the slot lives as long as the handlers that use
  // it.
  auto chosen = std::make_shared<ChosenStatement>();

  table.commands.emplace("chooseStatement", [chosen](const Json& body, RouteContext& context) {
    if (context.dialogs == nullptr) throw BadRequest("this program has no file dialogs");
    const std::optional<std::string> path =
        context.dialogs->open(translate("statements.import"), translate("statements.filterName"),
                              {"ofx", "qfx", "qif", "csv", "xml"});
    // Cancelling the file dialog returns before the slot is touched: a statement chosen earlier
    // keeps its token.
    if (!path) return done(context.store.revision(), {{"outcome", "cancelled"}});
    const std::string fileName = std::filesystem::path(*path).filename().string();
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(*path, error);
    // Tested before reading so that a huge file is never loaded. When the size cannot be had, the
    // code goes on and lets readWholeFile report what is wrong.
    if (!error && size > kMaxStatementBytes) {
      // Built only for its message, so that this refusal uses the same words as one from
      // readStatement.
      StatementReading tooLarge;
      tooLarge.error = StatementError::TooLarge;
      return refusal("tooLarge", tooLarge.message());
    }
    std::string bytes;
    try {
      bytes = readWholeFile(*path);
    } catch (const StorageError& failure) {
      return refusal("unreadable", translate("statements.unreadable",
                                             {{"file", fileName}, {"reason", failure.what()}}));
    } catch (const CalepaFileError&) {
      // A pipe, a device or a socket, never read: no statement.
      StatementReading notStatement;
      notStatement.error = StatementError::NotStatement;
      return refusal("notStatement", notStatement.message());
    }
    const AppSnapshot snapshot = context.store.snapshot();
    // The file is read before the slot is locked or changed: a refused file leaves the earlier
    // statement and its token usable.
    Reading read = readChosen(bytes, fileName, body, *snapshot.data, context, true);
    if (!read.reading.ok()) {
      return refusal(errorCode(read.reading.error), read.reading.message());
    }
    std::uint64_t token = 0;
    {
      // The lock covers only the exchange. The token is copied out under it, because another
      // choice could raise it before the preview is built.
      std::lock_guard lock(chosen->mutex);
      token = ++chosen->token;
      chosen->fileName = fileName;
      chosen->bytes = std::move(bytes);
    }
    return previewAnswer(read, token, context);
  });

  table.commands.emplace("previewStatement", [chosen](const Json& body, RouteContext& context) {
    // Held until the answer is ready, because readChosen works on the slot's bytes by reference;
    // an import or a close on another thread waits.
    std::lock_guard lock(chosen->mutex);
    const std::uint64_t token = tokenArgument(body, *chosen);
    const AppSnapshot snapshot = context.store.snapshot();
    // With `choose` false, readChosen looks for no other account, so an unknown id has to be
    // refused here.
    if (findAccount(*snapshot.data, stringArgument(body, "accountId")) == nullptr) {
      throw BadRequest("no account has this id");
    }
    Reading read =
        readChosen(chosen->bytes, chosen->fileName, body, *snapshot.data, context, false);
    if (!read.reading.ok()) {
      return refusal(errorCode(read.reading.error), read.reading.message());
    }
    return previewAnswer(read, token, context);
  });

  table.commands.emplace("importStatement", [chosen](const Json& body, RouteContext& context) {
    std::lock_guard lock(chosen->mutex);
    // Called for its check alone: it throws when the token is not the current one.
    tokenArgument(body, *chosen);
    const AppSnapshot snapshot = context.store.snapshot();
    // The file is parsed again from the kept bytes, with the options the page sends back, rather
    // than taking the lines from the page.
    Reading read =
        readChosen(chosen->bytes, chosen->fileName, body, *snapshot.data, context, false);
    if (!read.reading.ok()) {
      return refusal(errorCode(read.reading.error), read.reading.message());
    }
    const Json* lines = body.find("lines");
    if (lines == nullptr || !lines->isArray()) throw BadRequest("lines must be a list");
    // What the page decided for each line, by line number: whether to import it, and its category
    // if any. When a number comes twice, the last entry wins.
    std::unordered_map<int, std::pair<bool, std::optional<std::string>>> wanted;
    for (const Json& line : lines->asArray()) {
      if (!line.isObject()) throw BadRequest("each line must be an object");
      wanted[static_cast<int>(numberArgument(line, "number", -1))] = {
          boolArgument(line, "selected"), nullableTextArgument(line, "categoryId")};
    }
    ImportStatementCommand command;
    command.fileName = chosen->fileName;
    command.import.accountId = read.request.accountId;
    command.import.markChecked = boolArgument(body, "markChecked", true);
    for (const StatementLine& line : read.reading.statements[read.request.statementIndex].lines) {
      const auto found = wanted.find(line.number);
      ImportLine import{line, false, std::nullopt};
      if (found != wanted.end()) {
        import.selected = found->second.first;
        import.categoryId = found->second.second;
      }
      command.import.lines.push_back(std::move(import));
    }
    // Comes before the mapping is remembered and the token spent: if it throws, both steps are
    // skipped and the same token can be used again.
    Json answer = execute(context, command);
    // Set when the page sent a mapping or a remembered one was used, so files that need no mapping
    // leave the account's entry alone.
    if (read.request.mapping) {
      context.local.set(mappingKey(read.request.accountId),
                        writeJson(mappingJson(*read.request.mapping)));
    }
    chosen->token = chosen->token + 1;  // the statement is imported: its token is spent
    chosen->bytes.clear();
    return answer;
  });

  table.commands.emplace("closeStatement", [chosen](const Json&, RouteContext& context) {
    std::lock_guard lock(chosen->mutex);
    chosen->bytes.clear();
    // Raising the token makes a late preview or import fail: after 4 becomes 5, a request with "4"
    // is refused, and the next file chosen gets 6.
    chosen->token = chosen->token + 1;
    return done(context.store.revision(), {{"changed", false}});
  });

  // Exports the rows the operations list shows under the same filters, all taken from one
  // snapshot. It uses nothing of the chosen statement.
  table.commands.emplace("exportOperations", [](const Json& body, RouteContext& context) {
    if (context.dialogs == nullptr) throw BadRequest("this program has no file dialogs");
    const std::optional<ExportFormat> format = parseExportFormat(stringArgument(body, "format"));
    if (!format) throw BadRequest("format must be \"csv\", \"qif\" or \"ofx\"");
    const AppSnapshot snapshot = context.store.snapshot();
    OperationsListQuery query;
    query.accountId = stringArgument(body, "accountId");
    const Account* account = findAccount(*snapshot.data, query.accountId);
    if (account == nullptr || !acceptsOperations(*account)) {
      throw BadRequest("no account that takes operations has this id");
    }
    query.monthFilter = stringArgument(body, "monthFilter");
    if (!query.monthFilter.empty() && !Month::parse(query.monthFilter)) {
      throw BadRequest("monthFilter must be a month YYYY-MM");
    }
    // The query needs a month even when the list is not limited to one; the empty monthFilter
    // still tells the two cases apart.
    query.month = query.monthFilter.empty() ? currentMonth(context.clock) : query.monthFilter;
    query.filters.search = stringArgument(body, "q");
    query.filters.categoryId = stringArgument(body, "category");
    const std::optional<TypeFilter> type = parseTypeFilter(stringArgument(body, "type"));
    const std::optional<CheckedFilter> checked =
        parseCheckedFilter(stringArgument(body, "checked"));
    // An empty optional means a word the parser does not know. It is refused rather than ignored,
    // since dropping a filter would export more rows than the user sees.
    if (!type || !checked) throw BadRequest("type or checked is not a filter of the list");
    query.filters.type = *type;
    query.filters.checked = *checked;
    const auto operations = snapshot.version->accountOperations(query.accountId);
    const ListRows rows = filterListRows(*snapshot.data, *operations, query, budgetLineView());
    const std::string extension(exportExtension(*format));
    // Only a proposal for the dialog: an account named Joint exported as csv gives "Joint",
    // today's date, then ".csv".
    const std::string proposed =
        std::string(account->name) + " " + todayDate(context.clock) + "." + extension;
    std::string upper = extension;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF. "csv" becomes "CSV", the name of the dialog's filter.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::optional<std::string> path =
        context.dialogs->save(translate("statements.exportTitle"), proposed, upper, {extension});
    if (!path) return done(snapshot.revision, {{"outcome", "cancelled"}});
    // The linked document is never replaced by an export, whatever the user typed.
    if (const std::optional<std::string> linked = context.local.get(kHostFilePathKey)) {
      std::error_code error;
      // Compares the files on disk and not the spelling of the paths, so a link to the document is
      // recognised too. An error, as when a file does not exist, counts as a different file.
      if (std::filesystem::equivalent(*path, *linked, error) && !error) {
        return refusal("linkedFile", translate("statements.exportOverDocument"));
      }
    }
    // The whole text is ready in memory before the target file is touched.
    const std::string text =
        exportOperations(*format, *account, rows.rows, rows.balances, snapshot.data->categories);
    const std::string fileName = std::filesystem::path(*path).filename().string();
    try {
      writeFileAtomically(*path, text);
    } catch (const StorageError& failure) {
      return refusal("writeFailed",
                     translate("statements.exportFailed", {{"reason", failure.what()}}));
    }
    return done(snapshot.revision,
                {{"outcome", "done"},
                 {"message", translate("statements.exportDone", {{"file", fileName}})}});
  });
}

}  // namespace calepa
