// Costs of the value operations called once per row of long lists.

#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "core/collation.h"
#include "core/dates.h"
#include "core/money.h"

namespace {

using calepa::Cents;

// The amount starts below zero and rises by 7919 cents a round: after 15 steps it is -4671, after
// 16 it is 3248, so both signs are formatted, though long runs are mostly positive.
void BM_formatAmount(benchmark::State& state) {
  Cents amount{-123456};
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::formatAmount(amount));
    amount += Cents{7919};
  }
}
BENCHMARK(BM_formatAmount);

// Takes the same run of amounts as BM_formatAmount, so the two timings can be compared.
void BM_formatWholeAmount(benchmark::State& state) {
  Cents amount{-123456};
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::formatWholeAmount(amount));
    amount += Cents{7919};
  }
}
BENCHMARK(BM_formatWholeAmount);

void BM_formatAmountPlain(benchmark::State& state) {
  Cents amount{-123456};
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::formatAmountPlain(amount));
    amount += Cents{7919};
  }
}
BENCHMARK(BM_formatAmountPlain);

void BM_parseAmount(benchmark::State& state) {
  const std::array<std::string, 4> texts = {"1\u00A0234,56", "-0,05", "12 €", "98765432,1"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::parseAmount(texts[i++ % texts.size()]));
  }
}
BENCHMARK(BM_parseAmount);

void BM_formatDayLabel(benchmark::State& state) {
  const std::array<std::string, 4> dates = {"2025-03-05", "2024-02-29", "2025-12-31", "2026-08-17"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::formatDayLabel(dates[i++ % dates.size()]));
  }
}
BENCHMARK(BM_formatDayLabel);

void BM_relativeDay(benchmark::State& state) {
  // Against 2025-03-05 these are the same day, the day before, five days before across a month
  // end, and the day after.
  const std::array<std::string, 4> dates = {"2025-03-05", "2025-03-04", "2025-02-28", "2025-03-06"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calepa::relativeDay(dates[i++ % dates.size()], "2025-03-05"));
  }
}
BENCHMARK(BM_relativeDay);

void BM_compareFrench(benchmark::State& state) {
  const std::array<std::string, 6> names = {"Électricité", "eau",     "Alimentation",
                                            "assurance",   "Épargne", "Énergie"};
  std::size_t i = 0;
  for (auto _ : state) {
    // Neighbours are compared and the last wraps to the first: at i = 5, "Énergie" meets
    // "Électricité".
    benchmark::DoNotOptimize(
        calepa::compareFrench(names[i % names.size()], names[(i + 1) % names.size()]));
    // Stepped apart from the call, which reads i twice.
    ++i;
  }
}
BENCHMARK(BM_compareFrench);

}  // namespace
