// Reading and writing a large document: 100 000 operation records of twelve
// members each, about 30 MB once written with the two-space layout.
//
// CALEPA_JSON_BENCH_DUMP=path writes the synthetic text to that file, so that
// bench/json_node_time.js can time a JavaScript engine on the very same text.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/json.h"

namespace {

using calepa::Json;

// Writes exactly width digits, filled from the right: short values keep their leading zeros and
// higher digits are dropped. hex(0x1a2b, 3) gives "a2b".
std::string hex(unsigned value, int width) {
  static const char digits[] = "0123456789abcdef";
  std::string s(static_cast<std::size_t>(width), '0');
  for (int i = width - 1; i >= 0; --i, value >>= 4)
    s[static_cast<std::size_t>(i)] = digits[value & 0xF];
  return s;
}

// Makes a repeatable identifier in the UUID layout of 8-4-4-4-12 digits, using unsigned arithmetic
// that wraps by definition. Seed 0 gives a = 0, b = 7 and c = 0x380, hence
// "00000000-0007-4380-a000-000000070380". The first multiplier is odd, so distinct seeds give
// distinct first groups.
std::string identifier(unsigned seed) {
  unsigned a = seed * 2654435761u, b = seed * 40503u + 7, c = a ^ (b << 7);
  return hex(a, 8) + "-" + hex(b & 0xFFFF, 4) + "-4" + hex(c & 0xFFF, 3) + "-a" + hex(a >> 20, 3) +
         "-" + hex(b, 8) + hex(c & 0xFFFF, 4);
}

Json makeDocument(int records) {
  // The labels mix plain ASCII, accented letters, typographic signs and escaped quotes, so
  // decoding and writing meet multi-byte sequences and characters that JSON must escape.
  static const char* labels[] = {
      "Courses Carrefour",          "Loyer décembre", "Salaire",
      "Électricité — facture n°12", "Retrait DAB",    "Virement épargne « vacances »",
      "Abonnement téléphone",       "Pharmacie",      "Restaurant L’Étoile",
      "Remboursement \"prêt\" ami"};
  calepa::JsonArray operations;
  operations.reserve(static_cast<std::size_t>(records));
  for (int i = 0; i < records; ++i) {
    unsigned u = static_cast<unsigned>(i);
    // Ten characters and the terminator. Days stop at 28 so that the date exists in every month: u
    // = 100 gives "2024-05-17".
    char date[11];
    std::snprintf(date, sizeof date, "20%02u-%02u-%02u", 20 + u % 6, 1 + u % 12, 1 + u % 28);
    // The text takes 14 characters and a terminator; u = 100 gives "T04:40:40.100Z".
    char time[16];
    std::snprintf(time, sizeof time, "T%02u:%02u:%02u.%03uZ", u % 24, u % 60, (u * 7) % 60,
                  u % 1000);
    std::string created = std::string(date) + time;
    // The amount is cast to int before the subtraction, which would otherwise wrap in unsigned
    // arithmetic: u = 1 gives -242081. Two records in three have a default Json as budgetId, four
    // in five an empty note, and one in eleven a fractional rate, such as 0.045 for u = 11.
    calepa::JsonObject record{
        {"id", Json(identifier(u))},
        {"accountId", Json("acc-" + std::to_string(u % 7))},
        {"date", Json(std::string(date))},
        {"amount", Json(static_cast<double>(static_cast<int>((u * 7919u) % 500000u) - 250000))},
        {"label", Json(labels[u % 10])},
        {"categoryId", Json("cat-" + std::to_string(u % 84))},
        {"budgetId", u % 3 ? Json() : Json("bud-" + std::to_string(u % 40))},
        {"checked", Json(u % 2 == 0)},
        {"note", Json(u % 5 ? std::string() : std::string("Ligne ") + std::to_string(u))},
        {"rate", Json(u % 11 == 0 ? 0.035 + u % 7 * 0.0025 : 0.0)},
        {"createdAt", Json(created)},
        {"updatedAt", Json(created)},
    };
    operations.emplace_back(std::move(record));
  }
  return Json(calepa::JsonObject{{"version", Json(7)},
                                 {"accounts", Json(calepa::JsonArray{})},
                                 {"operations", Json(std::move(operations))}});
}

const std::string& sampleText() {
  // Generated once and shared, so the benchmarks work on identical bytes. The dump below is
  // therefore written at most once per process.
  static const std::string text = [] {
    std::string t = calepa::writeJson(makeDocument(100000));
    // Added before the dump, so the file holds the same bytes as the text measured here, final
    // newline included.
    t.push_back('\n');
    if (const char* path = std::getenv("CALEPA_JSON_BENCH_DUMP")) {
      // A path that cannot be opened is passed over and the benchmarks run without the dump.
      if (std::FILE* f = std::fopen(path, "wb")) {
        std::fwrite(t.data(), 1, t.size(), f);
        std::fclose(f);
      }
    }
    return t;
  }();
  return text;
}

// On Linux ru_maxrss is in kilobytes, so 512000 shows as 500. It is the peak of the whole process
// and never falls: the figure includes generating the sample and any benchmark run earlier.
void reportMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRssMB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_DecodeUtf8(benchmark::State& state) {
  const std::string& text = sampleText();
  for (auto _ : state) benchmark::DoNotOptimize(calepa::decodeUtf8(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  const std::string& text = sampleText();
  for (auto _ : state) benchmark::DoNotOptimize(calepa::parseJson(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  reportMemory(state);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
  const std::string& text = sampleText();
  // Parsed before the loop so that only writing is timed.
  Json value = calepa::parseJson(text);
  for (auto _ : state) benchmark::DoNotOptimize(calepa::writeJson(value));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

// What a load and save of the file costs: decode, read, write.
void BM_RoundTrip(benchmark::State& state) {
  const std::string& text = sampleText();
  for (auto _ : state) {
    // The intermediate document is a temporary, so freeing it is part of the time measured, as is
    // the newline that makes the output end like the input.
    std::string out = calepa::writeJson(calepa::parseJson(calepa::decodeUtf8(text)));
    out.push_back('\n');
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  reportMemory(state);
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

// Alternates fractional values with whole ones from -50000 to 49900, so both kinds of number are
// formatted. The string is declared outside the loop so that its buffer can be reused after clear.
void BM_WriteNumbers(benchmark::State& state) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i < 1000; ++i) {
      calepa::writeJsNumber(out, i * 1.37);
      calepa::writeJsNumber(out, i * 100 - 50000);
    }
    benchmark::DoNotOptimize(out);
  }
  // Two numbers for each of the 1000 inner steps; change this figure along with the inner loop.
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_WriteNumbers);

}  // namespace
