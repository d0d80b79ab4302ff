#include "features/settings/backups.h"

#include <gtest/gtest.h>

namespace calepa {
namespace {

// Wednesday 18 March 2026: the last 7 days run from Thursday the 12th, the
// last 5 weeks from Monday 16 February.
TEST(BackupsToKeep, KeepsOnePerDayForAWeekAndOnePerWeekForFiveWeeks) {
  constexpr auto D = BackupKind::Daily;
  constexpr auto B = BackupKind::Before;
  const struct Case {
    BackupStamp stamp;
    bool kept;
  } cases[] = {
      {{"2026-03-18", "09:00:00", D, 0, "calepa"}, true},   // today
      {{"2026-03-17", "20:00:00", D, 0, "calepa"}, true},   // the newest of its day
      {{"2026-03-17", "08:00:00", D, 0, "calepa"}, false},  // an older one of the same day
      {{"2026-03-12", "10:00:00", D, 0, "calepa"}, true},   // six days ago
      {{"2026-03-11", "10:00:00", D, 0, "calepa"}, false},  // a week ago: its week keeps the 12th
      {{"2026-03-10", "10:00:00", D, 0, "calepa"}, false},
      {{"2026-03-06", "10:00:00", D, 0, "calepa"}, true},  // the newest of the week of the 2nd
      {{"2026-03-04", "10:00:00", D, 0, "calepa"}, false},
      {{"2026-02-16", "10:00:00", D, 0, "calepa"}, true},   // the first day of the fifth week
      {{"2026-02-15", "23:59:59", D, 0, "calepa"}, false},  // the sixth week back
      {{"2025-12-01", "10:00:00", D, 0, "calepa"}, false},
      {{"2026-03-19", "10:00:00", D, 0, "calepa"}, true},  // after today: the clock was set back
      // Every copy before a replacement of the last 5 weeks, however many.
      {{"2026-03-18", "10:00:00", B, 0, "calepa"}, true},
      {{"2026-03-17", "10:00:00", B, 0, "calepa"}, true},
      {{"2026-03-10", "10:00:00", B, 0, "calepa"}, true},
      {{"2026-01-01", "10:00:00", B, 0, "calepa"}, false},
      {{"2026-03-01", "10:00:00", B, 0, "calepa"}, true},
      {{"2026-02-16", "08:00:00", B, 0, "calepa"}, true},
      {{"2026-02-15", "10:00:00", B, 0, "calepa"}, false},
  };
  std::vector<BackupStamp> stamps;
  for (const Case& c : cases) stamps.push_back(c.stamp);
  const std::vector<bool> keep = backupsToKeep(stamps, "2026-03-18");
  ASSERT_EQ(keep.size(), std::size(cases));
  for (std::size_t i = 0; i < keep.size(); ++i) {
    EXPECT_EQ(keep[i], cases[i].kept) << cases[i].stamp.day << " " << cases[i].stamp.time;
  }
}

// Older copies before a replacement: the three newest stay, by their numbers
// when they have them (two copies of one second), else by their time.
TEST(BackupsToKeep, TheNewestCopiesBeforeAReplacementStayInAnyCase) {
  constexpr auto B = BackupKind::Before;
  const std::vector<BackupStamp> stamps{
      {"2025-06-01", "10:00:00", B, 4, "Comptes"}, {"2025-06-01", "10:00:00", B, 2, "Comptes"},
      {"2025-06-01", "10:00:00", B, 5, "Comptes"}, {"2025-06-01", "10:00:00", B, 3, "Comptes"},
      {"2025-01-01", "10:00:00", B, 0, "calepa"},  {"2025-01-02", "10:00:00", B, 0, "calepa"},
  };
  EXPECT_EQ(backupsToKeep(std::span(stamps).first(4), "2026-03-18"),
            (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(backupsToKeep(std::span(stamps).subspan(4), "2026-03-18"),
            (std::vector<bool>{true, true}));
}

TEST(BackupsToKeep, ADailyCopyEachDayForTwoMonthsLeavesElevenCopies) {
  // Days 1 to 60 of 2026, today being 1 March (a Sunday): the 7 days from
  // 23 February, and the newest day of the four weeks before (Sundays 22,
  // 15, 8 and 1 February).
  std::vector<BackupStamp> stamps;
  for (int day = 1; day <= 59; ++day) {
    const int month = day <= 31 ? 1 : 2;
    const int inMonth = day <= 31 ? day : day - 31;
    char text[11];
    std::snprintf(text, sizeof text, "2026-%02d-%02d", month, inMonth);
    stamps.push_back({text, "12:00:00", BackupKind::Daily, 0, "calepa"});
  }
  stamps.push_back({"2026-03-01", "12:00:00", BackupKind::Daily, 0, "calepa"});
  const std::vector<bool> keep = backupsToKeep(stamps, "2026-03-01");
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < keep.size(); ++i) {
    if (keep[i]) kept.push_back(stamps[i].day);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"2026-02-01", "2026-02-08", "2026-02-15", "2026-02-22",
                                            "2026-02-23", "2026-02-24", "2026-02-25", "2026-02-26",
                                            "2026-02-27", "2026-02-28", "2026-03-01"}));
}

TEST(BackupRows, ShowSizesCountsAndUnreadableCopies) {
  const struct {
    std::uintmax_t bytes;
    const char* text;
  } sizes[] = {
      {0, "0\u00a0octets"},       {999, "999\u00a0octets"}, {1000, "1,0\u00a0Ko"},
      {2'400'000, "2,4\u00a0Mo"}, {999'999, "1,0\u00a0Mo"}, {38'123'456, "38\u00a0Mo"},
      {512'300, "512\u00a0Ko"},
  };
  for (const auto& size : sizes) EXPECT_EQ(formatFileSize(size.bytes), size.text) << size.bytes;

  const BackupStamp stamp{"2026-03-05", "14:07:09", BackupKind::Daily, 0, "calepa"};
  const BackupRow readable = backupRow({"a.calepa", stamp, 2'400'000, 1234});
  EXPECT_EQ(readable.date, "5 mars 2026");
  EXPECT_EQ(readable.time, "14:07");
  EXPECT_EQ(readable.operations, "1\u00a0234 opérations");
  EXPECT_TRUE(readable.readable);
  // French takes the singular for 0 and 1.
  EXPECT_EQ(backupRow({"b.calepa", stamp, 10, 1}).operations, "1 opération");
  EXPECT_EQ(backupRow({"b.calepa", stamp, 10, 0}).operations, "0 opération");
  EXPECT_EQ(backupRow({"b.calepa", stamp, 10, 2}).operations, "2 opérations");
  const BackupRow unreadable = backupRow({"c.calepa", stamp, 10, std::nullopt});
  EXPECT_FALSE(unreadable.readable);
  EXPECT_EQ(unreadable.operations, "");
  EXPECT_EQ(restoreLabel(stamp), "restauration de la sauvegarde du 5 mars 2026 à 14:07");
}

}  // namespace
}  // namespace calepa
