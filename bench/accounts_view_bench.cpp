// The accounts screen's view model on the large document: every card's
// balance at today and upcoming total, and a search that reads every
// operation's label. The document is the one of bench/tools/generate_document
// (about 100 000 operations), or the file named by CALEPA_BENCH_DOCUMENT.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "features/accounts/accounts_view.h"
#include "features/document/document.h"

#if __has_include("tools/document_generator.h")
#include "tools/document_generator.h"
#define CALEPA_HAS_GENERATOR 1
#endif

namespace calepa {
namespace {

constexpr std::string_view kNow = "2026-06-15T10:00:00.000Z";
constexpr std::string_view kToday = "2026-06-15";

const AppData& largeDocument() {
  static const AppData document = [] {
    if (const char* path = std::getenv("CALEPA_BENCH_DOCUMENT")) {
      std::ifstream in(path, std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      return parseDocumentFile(text, kNow);
    }
#ifdef CALEPA_HAS_GENERATOR
    return parseDocumentFile(bench::generateDocumentText(bench::GeneratorOptions{}), kNow);
#else
    throw std::runtime_error("set CALEPA_BENCH_DOCUMENT to a document from generate_document");
#endif
  }();
  return document;
}

void countRecords(benchmark::State& state, const AppData& document) {
  state.counters["accounts"] = static_cast<double>(document.accounts.size());
  state.counters["operations"] = static_cast<double>(document.operations.size());
}

void BM_AccountsView(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountsView(document, kToday, ""));
  countRecords(state, document);
}
BENCHMARK(BM_AccountsView)->Unit(benchmark::kMillisecond);

// A query that no account field holds: every operation's label is read.
void BM_AccountsViewSearchingLabels(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountsView(document, kToday, "zzz introuvable"));
  countRecords(state, document);
}
BENCHMARK(BM_AccountsViewSearchingLabels)->Unit(benchmark::kMillisecond);

void BM_AccountDialogView(benchmark::State& state) {
  const AppData& document = largeDocument();
  for (auto _ : state) benchmark::DoNotOptimize(accountDialogView(document, ""));
}
BENCHMARK(BM_AccountDialogView)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace calepa
