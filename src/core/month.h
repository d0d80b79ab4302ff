#pragma once

// A month of the calendar, years 0000 to 9999: the value behind the month keys
// "YYYY-MM" that views, forms and the document use. Its order is time order.

#include <compare>
#include <optional>
#include <string>
#include <string_view>

#include "core/dates.h"

namespace calepa {

class Month {
 public:
  // Reads exactly "YYYY-MM" with a month from 1 to 12; nothing for any other
  // text ("2025-3", "2025-13", " 2025-03", "2025-03-01").
  static std::optional<Month> parse(std::string_view text);
  // The month of a date "YYYY-MM-DD"; nothing when the date does not read.
  static std::optional<Month> ofDate(std::string_view date);
  // The month of a calendar day.
  static Month of(const LocalDay& day) { return Month(day.year, day.month); }

  int year() const { return year_; }
  int number() const { return month_; }  // 1 to 12

  // "YYYY-MM".
  std::string key() const;
  // That many months later (negative: earlier), across year ends; the month
  // itself when the result would leave the years 0000 to 9999.
  Month plus(int months) const;
  Month next() const { return plus(1); }
  Month previous() const { return plus(-1); }
  LocalDay firstDay() const { return LocalDay{year_, month_, 1}; }
  LocalDay lastDay() const;
  // The number of days of the month (28 to 31).
  int length() const;

  friend auto operator<=>(const Month&, const Month&) = default;
  friend bool operator==(const Month&, const Month&) = default;

 private:
  Month(int year, int month) : year_(year), month_(month) {}
  int year_;
  int month_;  // declared after the year, so that the order is time order
};

}  // namespace calepa
