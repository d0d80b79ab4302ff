// Loading and saving the large generated document (about 100 000 operations).

#include <benchmark/benchmark.h>

#include <string>

#include "features/document/document.h"
#include "features/operations/operation.h"
#include "tools/document_generator.h"

namespace {

constexpr std::string_view kNow = "2026-01-15T10:00:00.000Z";

const std::string& largeDocumentText() {
  static const std::string text = calepa::bench::generateDocumentText({});
  return text;
}

// Parsing, the file check and the normalisation of every record.
void BM_ParseDocumentFile(benchmark::State& state) {
  const std::string& text = largeDocumentText();
  for (auto _ : state) {
    calepa::AppData document = calepa::parseDocumentFile(text, kNow);
    benchmark::DoNotOptimize(document.operations.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocumentFile)->Unit(benchmark::kMillisecond);

// The normalisation alone, from an already parsed value.
void BM_NormaliseDocument(benchmark::State& state) {
  const calepa::Json stored = calepa::parseJson(largeDocumentText());
  for (auto _ : state) {
    calepa::AppData document = calepa::normaliseDocument(stored, kNow);
    benchmark::DoNotOptimize(document.operations.data());
  }
}
BENCHMARK(BM_NormaliseDocument)->Unit(benchmark::kMillisecond);

void BM_SerialiseDocument(benchmark::State& state) {
  const calepa::AppData document = calepa::parseDocumentFile(largeDocumentText(), kNow);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string text = calepa::serialiseDocument(document);
    size = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_SerialiseDocument)->Unit(benchmark::kMillisecond);

}  // namespace
