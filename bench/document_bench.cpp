// Loading and saving the large generated document (about 100 000 operations).

#include <benchmark/benchmark.h>

#include <string>

#include "features/document/document.h"
#include "features/document/document_text.h"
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
    benchmark::DoNotOptimize(document.operations.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseDocumentFile)->Unit(benchmark::kMillisecond);

// The normalisation alone, from an already parsed value.
void BM_NormaliseDocument(benchmark::State& state) {
  const calepa::Json stored = calepa::parseJson(largeDocumentText());
  for (auto _ : state) {
    calepa::AppData document = calepa::normaliseDocument(stored, kNow);
    benchmark::DoNotOptimize(document.operations.size());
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

// A save after one change, as the saver makes it: the text of every record
// but the changed one was kept from the save before.
void BM_WriteAfterOneChange(benchmark::State& state) {
  const calepa::AppData before = calepa::parseDocumentFile(largeDocumentText(), kNow);
  calepa::AppData after = before;
  after.operations[after.operations.size() / 2] = std::make_shared<const calepa::Operation>(
      calepa::Operation::fromJson(after.operations[after.operations.size() / 2]->json.with(
          "label", calepa::Json("Changée"))));
  const auto layout = static_cast<calepa::DocumentTextWriter::Layout>(state.range(0));
  calepa::DocumentTextWriter writer(layout);
  benchmark::DoNotOptimize(writer.write(before).data());
  bool flip = false;
  for (auto _ : state) {
    flip = !flip;
    const std::string text = writer.write(flip ? after : before);
    benchmark::DoNotOptimize(text.data());
  }
}
BENCHMARK(BM_WriteAfterOneChange)
    ->Arg(static_cast<int>(calepa::DocumentTextWriter::Layout::Indented))
    ->Arg(static_cast<int>(calepa::DocumentTextWriter::Layout::Compact))
    ->Unit(benchmark::kMillisecond);

}  // namespace
