#pragma once

// The one source of the present. Features never read the clock: the caller
// passes a Clock (SystemClock in the program, FixedClock in tests) or the
// timestamp it gave.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace calepa {

using TimePoint = std::chrono::system_clock::time_point;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
 public:
  TimePoint now() const override;
};

// Always the instant it was given (or last set to); for tests.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(TimePoint instant) : instant_(instant) {}
  TimePoint now() const override { return instant_; }
  void set(TimePoint instant) { instant_ = instant; }

 private:
  TimePoint instant_;
};

// "2025-03-05T13:07:09.042Z": the instant in UTC with milliseconds (24
// characters for the years 0000 to 9999).
std::string formatTimestamp(TimePoint instant);
// Reads an ISO 8601 date-time: "YYYY-MM-DDTHH:MM", optional ":SS" and
// fraction, and "Z" or an offset "+HH:MM"; without a zone it is local time.
// Gives nothing for any other text or an impossible date or time.
std::optional<TimePoint> parseTimestamp(std::string_view text);

// The current instant as a timestamp.
std::string nowTimestamp(const Clock& clock);

// The stamps of a record being created: both the same instant.
struct CreatedStamps {
  std::string createdAt;
  std::string updatedAt;
};
CreatedStamps createdStamps(const Clock& clock);

// Today's calendar date ("YYYY-MM-DD") and its month key ("YYYY-MM"), in local
// time.
std::string todayDate(const Clock& clock);
std::string currentMonth(const Clock& clock);

}  // namespace calepa
