// Loans: the schedule of the longest loan, the accounts screen with 20 loans
// beside a large document's operations, and the credit calendar of 20 loans
// of 25 years. The large document is the file named by CALEPA_BENCH_DOCUMENT
// (write it with bench/tools/generate_document), else 100 000 operations on 8
// accounts built here.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "features/accounts/account.h"
#include "features/credits/loan.h"
#include "features/document/document.h"
#include "features/operations/operation.h"
#include "screens/accounts/accounts_view.h"
#include "screens/credit/credit_calendar.h"
#include "screens/credit/credit_screen_view.h"

namespace calepa {
namespace {

// Times loan computations alone and inside the screens that show them. One function turns an index
// into a loan account, which feeds both a shared document with twenty loans, built on first use
// and then only read, and single loans of 1200 installments. Each benchmark prepares its input
// before its loop, so parsing and building stay out of the timings. The fixed dates keep the work
// the same from run to run.
constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";
constexpr std::string_view kToday = "2026-06-15";

// Every term follows from the arguments, so the same call gives the same loan. Index 3 gives a
// principal of 15300000, a rate of 1875 and a start of 2013-04-28. The month stays between 1 and
// 9, which the fixed "-0" relies on, and day 28 exists in every month.
Json loanAccount(int index, std::int64_t installments) {
  const int year = 2010 + index % 15;
  return Json(JsonObject{
      {"id", Json("loan-" + std::to_string(index))},
      {"name", Json("Prêt " + std::to_string(index))},
      {"bankId", Json("lcl")},
      {"accountType", Json("credit")},
      {"initialBalance", Json(0)},
      {"credit", Json(JsonObject{{"principal", Json(std::int64_t{15000000} + index * 100000)},
                                 {"annualRate", Json(std::int64_t{1500} + index * 125)},
                                 {"installments", Json(installments)},
                                 {"startDate", Json(std::to_string(year) + "-0" +
                                                    std::to_string(index % 9 + 1) + "-28")},
                                 {"insurance", Json(std::int64_t{2500})},
                                 {"contractNumber", Json("CT-" + std::to_string(index))}})},
  });
}

// A large document with 20 loans of 25 years added to its accounts.
const AppData& documentWithLoans() {
  static const AppData document = [] {
    AppData built = defaultDocument(kNow);
    // Any set value selects the file, even an empty one, since getenv returns null only for an
    // absent variable.
    if (const char* path = std::getenv("CALEPA_BENCH_DOCUMENT")) {
      std::ifstream in(path, std::ios::binary);
      // The inner parentheses keep this from being parsed as a function declaration.
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      built = parseDocumentFile(text, kNow);
    } else {
      for (int a = 0; a < 8; ++a) {
        built.accounts.push_back(std::make_shared<const Account>(Account::fromJson(Json(JsonObject{
            {"id", Json("account-" + std::to_string(a))},
            {"name", Json("Compte " + std::to_string(a))},
            {"bankId", Json("lcl")},
            {"accountType", Json("checking")},
            {"initialBalance", Json(100000)},
        }))));
      }
      // The remainders spread the operations without randomness: number 13 goes to account-5 on
      // 2020-05-15 with an amount of 1013. Each account gets 12500 of them, and months stop at 9
      // so that the "-0" prefix gives two digits.
      for (int i = 0; i < 100000; ++i) {
        built.operations.push_back(
            std::make_shared<const Operation>(Operation::fromJson(Json(JsonObject{
                {"id", Json("operation-" + std::to_string(i))},
                {"accountId", Json("account-" + std::to_string(i % 8))},
                {"date",
                 Json(std::to_string(2017 + i % 10) + "-0" + std::to_string(i % 9 + 1) + "-15")},
                {"label", Json("Opération numéro " + std::to_string(i))},
                {"type", Json("expense")},
                {"amount", Json(1000 + i % 50000)},
            }))));
      }
    }
    // Placed after the branch, so a document read from the file gets the loans too.
    for (int i = 0; i < 20; ++i) {
      built.accounts.push_back(
          std::make_shared<const Account>(Account::fromJson(loanAccount(i, 300))));
    }
    return built;
  }();
  return document;
}

void BM_BuildSchedule1200(benchmark::State& state) {
  // Copied out by value because the account is a temporary that ends with this statement. The
  // dereference relies on loanAccount writing a credit block for every loan.
  const CreditTerms terms = *Account::fromJson(loanAccount(3, 1200)).credit;
  for (auto _ : state) benchmark::DoNotOptimize(buildSchedule(terms));
}
BENCHMARK(BM_BuildSchedule1200)->Unit(benchmark::kMicrosecond);

void BM_AccountsViewWith20Loans(benchmark::State& state) {
  const AppData& document = documentWithLoans();
  for (auto _ : state) benchmark::DoNotOptimize(accountsView(document, kToday, ""));
  state.counters["operations"] = static_cast<double>(document.operations.size());
}
BENCHMARK(BM_AccountsViewWith20Loans)->Unit(benchmark::kMillisecond);

void BM_CreditCalendar20Loans(benchmark::State& state) {
  const AppData& document = documentWithLoans();
  for (auto _ : state) benchmark::DoNotOptimize(creditCalendarView(document, kToday));
}
BENCHMARK(BM_CreditCalendar20Loans)->Unit(benchmark::kMillisecond);

void BM_CreditScreenView1200(benchmark::State& state) {
  AppData document = defaultDocument(kNow);
  document.accounts.push_back(
      std::make_shared<const Account>(Account::fromJson(loanAccount(3, 1200))));
  // The id must match the one loanAccount builds from index 3.
  for (auto _ : state) benchmark::DoNotOptimize(creditScreenView(document, "loan-3", kToday));
}
BENCHMARK(BM_CreditScreenView1200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace calepa
