/*
 * Reads and writes a month through the first day it contains, so the date functions check digits
 * and ranges, and does month arithmetic on a single running count.
 */
#include "core/month.h"

#include <chrono>

namespace calepa {

std::optional<Month> Month::parse(std::string_view text) {
  if (text.size() != 7) return std::nullopt;
  const std::optional<LocalDay> first = parseIsoDate(std::string(text) + "-01");
  if (!first) return std::nullopt;
  return Month(first->year, first->month);
}

std::optional<Month> Month::ofDate(std::string_view date) {
  const std::optional<LocalDay> day = parseIsoDate(date);
  if (!day) return std::nullopt;
  return of(*day);
}

std::string Month::key() const { return toIsoDate(firstDay()).substr(0, 7); }

Month Month::plus(int months) const {
  // Months counted from January 0000, in long long so that no int offset overflows: 2025-01 plus
  // -1 is 24299, giving year 2024 and month 11 + 1 = 12.
  const long long index = static_cast<long long>(year_) * 12 + (month_ - 1) + months;
  if (index < 0 || index >= 10000LL * 12) return *this;
  return Month(static_cast<int>(index / 12), static_cast<int>(index % 12) + 1);
}

int Month::length() const {
  namespace chr = std::chrono;
  const chr::year_month_day_last last{
      chr::year{year_}, chr::month_day_last{chr::month{static_cast<unsigned>(month_)}}};
  return static_cast<int>(static_cast<unsigned>(last.day()));
}

LocalDay Month::lastDay() const { return LocalDay{year_, month_, length()}; }

}  // namespace calepa
