// A bank statement of 10 000 lines against the large generated document
// (about 100 000 operations, 38 000 of them on the busiest account): reading
// the file and matching it up to the import dialog's model, then applying the
// import as the app store does (with the version's budget-line index), and
// the text of the document written after it.
//
// The statement is a CSV file as a bank writes it: 4 000 lines the account
// already has, 1 000 lines a few days off typed operations of the same
// amounts, and 5 000 new ones.

#include <benchmark/benchmark.h>

#if __has_include("tools/document_generator.h")

#include <memory>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/ids.h"
#include "features/commands/command.h"
#include "features/document/document.h"
#include "features/statements/matching.h"
#include "features/statements/preview.h"
#include "features/statements/statement.h"
#include "features/versions/document_version.h"
#include "tools/document_generator.h"

namespace calepa {
namespace {

constexpr std::string_view kNow = "2025-12-15T10:00:00.000Z";

struct Fixture {
  std::shared_ptr<const AppData> document;
  std::string accountId;
  std::string csv;
};

std::string frenchAmount(Cents cents) {
  const bool negative = cents < Cents{0};
  const Cents magnitude = negative ? -cents : cents;
  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude.value() / 100) + ",";
  const Cents rest = magnitude % 100;
  out += (rest < Cents{10} ? "0" : "") + std::to_string(rest.value());
  return out;
}

// Three days later, within the month (the day 26 and later stays).
std::string addDaysText(std::string_view date) {
  const int day = std::stoi(std::string(date.substr(8, 2)));
  if (day > 25) return std::string(date);
  const int later = day + 3;
  return std::string(date.substr(0, 8)) + (later < 10 ? "0" : "") + std::to_string(later);
}

std::string frenchDate(std::string_view date) {
  return std::string(date.substr(8, 2)) + "/" + std::string(date.substr(5, 2)) + "/" +
         std::string(date.substr(0, 4));
}

const Fixture& fixture() {
  static const Fixture built = [] {
    Fixture fixture;
    fixture.document =
        std::make_shared<const AppData>(parseDocumentFile(bench::generateDocumentText({}), kNow));
    std::size_t most = 0;
    for (const auto& account : fixture.document->accounts) {
      std::size_t count = 0;
      for (const auto& operation : fixture.document->operations) {
        count += operation->accountId == account->id;
      }
      if (count > most) {
        most = count;
        fixture.accountId = std::string(account->id);
      }
    }
    std::vector<const Operation*> account;
    for (const auto& operation : fixture.document->operations) {
      if (operation->accountId == fixture.accountId && !operation->isBudgetLine()) {
        account.push_back(operation.get());
      }
    }
    std::string csv = "Compte courant;FR7630004000010001234567890\r\n\r\n";
    csv += "Date opération;Date de valeur;Libellé;Débit;Crédit\r\n";
    auto row = [&](std::string_view date, std::string_view label, Cents amount) {
      csv += frenchDate(date) + ";" + frenchDate(date) + ";" + std::string(label) + ";" +
             (amount < Cents{0} ? frenchAmount(-amount) : "") + ";" +
             (amount > Cents{0} ? frenchAmount(amount) : "") + "\r\n";
    };
    auto signedAmount = [](const Operation& operation) {
      return operation.type == OperationType::Income ? operation.amount : -operation.amount;
    };
    for (std::size_t i = 0; i < 4000; ++i) {
      const Operation& operation = *account[(i * 7) % account.size()];
      row(operation.date, operation.label, signedAmount(operation));
    }
    for (std::size_t i = 0; i < 1000; ++i) {
      const Operation& operation = *account[(i * 13 + 5) % account.size()];
      // A few days after an operation of the account, under another label.
      const std::string date = addDaysText(operation.date);
      row(date, "PRLV SEPA " + std::to_string(i), signedAmount(operation));
    }
    for (std::size_t i = 0; i < 5000; ++i) {
      row("2026-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1),
          "CB MAGASIN " + std::to_string(i), -(Cents{100} + static_cast<Cents>(i)));
    }
    csv += "Solde au 31/01/2026;;;;1 234,56\r\n";
    fixture.csv = std::move(csv);
    return fixture;
  }();
  return built;
}

// The file read, matched with the label suggestions of the version, and the
// dialog's model built: what the host does before it answers the page.
void BM_StatementToPreview(benchmark::State& state) {
  const Fixture& f = fixture();
  DocumentVersion version(f.document, 1);
  const auto suggestions = version.suggestions();
  for (auto _ : state) {
    const StatementReading reading = readStatement(f.csv);
    const std::vector<LineMatch> matches =
        matchStatement(f.document->operations, f.accountId, reading.statements[0].lines,
                       [&](const StatementLine& line, OperationType type) {
                         return suggestions->category(f.document->categories, line.label, type);
                       });
    PreviewRequest request;
    request.fileName = "releve.csv";
    request.accountId = f.accountId;
    benchmark::DoNotOptimize(statementPreviewView(*f.document, reading, request, matches));
  }
  state.counters["lines"] = 10000;
}
BENCHMARK(BM_StatementToPreview)->Unit(benchmark::kMillisecond);

ImportStatementCommand importCommand(const Fixture& f) {
  const StatementReading reading = readStatement(f.csv);
  ImportStatementCommand command;
  command.fileName = "releve.csv";
  command.import.accountId = f.accountId;
  for (const StatementLine& line : reading.statements[0].lines) {
    command.import.lines.push_back({line, true, std::nullopt});
  }
  return command;
}

// The import applied as one command and settled, as the app store applies it.
void BM_StatementApply(benchmark::State& state) {
  const Fixture& f = fixture();
  const ImportStatementCommand command = importCommand(f);
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  for (auto _ : state) {
    state.PauseTiming();
    DocumentVersion version(f.document, 1);
    version.budgetLines();
    state.ResumeTiming();
    benchmark::DoNotOptimize(applyCommand(version, command, context));
  }
}
BENCHMARK(BM_StatementApply)->Unit(benchmark::kMillisecond);

// The whole text of the document after the import (the save writes at most this).
void BM_StatementSaveText(benchmark::State& state) {
  const Fixture& f = fixture();
  SequentialIdSource ids;
  const ChangeContext context{std::string(kNow), ids};
  const CommandOutcome outcome = applyCommand(*f.document, importCommand(f), context);
  for (auto _ : state) benchmark::DoNotOptimize(serialiseDocument(*outcome.document));
}
BENCHMARK(BM_StatementSaveText)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa

#endif
