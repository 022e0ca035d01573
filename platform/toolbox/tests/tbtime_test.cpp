// Time manager: the 1904 calendar both ways, carries and clamping, and the two clocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/toolbox/tbtime.h"

namespace {

// Each row is checked in both directions, so an error in one conversion cannot be hidden by a
// matching error in the other. The last field of the date counts weekdays from Sunday as 1, which
// makes Friday 6 and Thursday 5.
TEST(TbTime, KnownDatesConvertBothWays) {
  struct Case {
    uint32_t secs;
    DateTimeRec date;
  } aCases[] = {
      {0u, {1904, 1, 1, 0, 0, 0, 6}},                 // a Friday
      {2082844800u, {1970, 1, 1, 0, 0, 0, 5}},        // a Thursday
      {3034674855u, {2000, 2, 29, 13, 14, 15, 3}},    // leap day of a century year
      {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},      // the last second of the clock
  };
  for (const Case &c : aCases) {
    DateTimeRec d;
    SecondsToDate(c.secs, &d);
    EXPECT_EQ(d.year, c.date.year) << c.secs;
    EXPECT_EQ(d.month, c.date.month) << c.secs;
    EXPECT_EQ(d.day, c.date.day) << c.secs;
    EXPECT_EQ(d.hour, c.date.hour) << c.secs;
    EXPECT_EQ(d.minute, c.date.minute) << c.secs;
    EXPECT_EQ(d.second, c.date.second) << c.secs;
    EXPECT_EQ(d.dayOfWeek, c.date.dayOfWeek) << c.secs;
    // Starts at 1 because the first row expects 0: a conversion that wrote nothing would otherwise
    // pass there.
    uint32_t back = 1;
    DateToSeconds(&c.date, &back);
    EXPECT_EQ(back, c.secs);
  }
}

TEST(TbTime, ConversionIsAnInverseAcrossTheRange) {
  // The counter has 64 bits since a 32-bit one would wrap and stay within the limit for good. The
  // step is 90 days plus 29 minutes 37 seconds, so the 553 samples also move through the hours,
  // minutes and seconds instead of hitting one time of day.
  for (uint64_t s = 0; s <= 0xFFFFFFFFull; s += 7777777ull) {
    DateTimeRec d;
    SecondsToDate(static_cast<uint32_t>(s), &d);
    uint32_t back = 0;
    DateToSeconds(&d, &back);
    ASSERT_EQ(back, s);
  }
}

TEST(TbTime, OutOfRangeFieldsCarryAndOutOfRangeDatesClamp) {
  DateTimeRec month13 = {1999, 13, 1, 0, 0, 0, 0};
  DateTimeRec jan2000 = {2000, 1, 1, 0, 0, 0, 0};
  // Two carries meet here: day 0 of March 2000 gives February 29, and second 60 after 23:59 then
  // rolls over into March 1, 00:00:00.
  DateTimeRec march0 = {2000, 3, 0, 23, 59, 60, 0};  // day 0 is the last of February
  DateTimeRec mar2000 = {2000, 3, 1, 0, 0, 0, 0};
  uint32_t a, b;
  DateToSeconds(&month13, &a);
  DateToSeconds(&jan2000, &b);
  EXPECT_EQ(a, b);
  DateToSeconds(&march0, &a);
  DateToSeconds(&mar2000, &b);
  EXPECT_EQ(a, b);
  // Both years lie outside the clock, which runs from 1904 to February 2040. The result must stop
  // at the nearer end; wrapping round would give a plausible but wrong date.
  DateTimeRec early = {1850, 6, 1, 0, 0, 0, 0};
  DateTimeRec late = {2100, 6, 1, 0, 0, 0, 0};
  DateToSeconds(&early, &a);
  DateToSeconds(&late, &b);
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 0xFFFFFFFFu);
}

TEST(TbTime, ClocksFollowTheHost) {
  uint32_t now = 0;
  GetDateTime(&now);
  int64_t host = static_cast<int64_t>(std::time(nullptr));
  // The two clocks are read one after the other, so a second may tick over between them; the
  // tolerance of 2 absorbs that.
  EXPECT_LE(std::llabs(tbUnixTimeFromSeconds(now) - host), 2);
  // Local time: the broken-down date matches the C library's local reading.
  time_t t = static_cast<time_t>(host);
  struct tm local;
  localtime_r(&t, &local);
  DateTimeRec d;
  // Both readings start from the same host value, so the fields can be compared exactly, with no
  // allowance for time passing.
  SecondsToDate(tbSecondsFromUnixTime(host), &d);
  EXPECT_EQ(d.year, local.tm_year + 1900);
  EXPECT_EQ(d.hour, local.tm_hour);
  EXPECT_EQ(d.minute, local.tm_min);

  uint32_t t1 = TickCount();
  uint32_t t2 = 0;
  Delay(0, &t2);
  // Equality is allowed, as a delay of 0 may end within the tick it began in.
  EXPECT_GE(t2, t1);
}

// Date and time texts of other programs' files: the three date orders, two-digit years, the
// 12-hour clock, and what is no date or time at all.
TEST(TbTime, DateAndTimeTextsBecomeOneSecondsValue) {
  struct Case {
    const char *date, *time;
    short year, month, day, hour, minute, second;
  };
  // The separator selects the order: slashes put the month first, dots the day, hyphens the year.
  // Thus 1/2/2003 and 2.1.2003 are both January 2. Of the two-digit years, 05 becomes 2005 and 72
  // becomes 1972. On the 12-hour clock 12 AM is hour 0, while 12 PM stays 12.
  const Case good[] = {
      {"1/2/2003", "12:30", 2003, 1, 2, 12, 30, 0},
      {"12/31/1999", "23:59:59", 1999, 12, 31, 23, 59, 59},
      {"2.1.2003", "8:05", 2003, 1, 2, 8, 5, 0},
      {"2003-01-02", "00:00:01", 2003, 1, 2, 0, 0, 1},
      {"2/29/2004", "12:00 AM", 2004, 2, 29, 0, 0, 0},
      {" 3/4/05 ", "1:15 pm", 2005, 3, 4, 13, 15, 0},
      {"3/4/72", "12:01PM", 1972, 3, 4, 12, 1, 0},
  };
  for (const Case &c : good) {
    uint32_t secs = 0;
    ASSERT_TRUE(tbParseDateTime(c.date, c.time, &secs)) << c.date << " " << c.time;
    DateTimeRec d;
    SecondsToDate(secs, &d);
    EXPECT_EQ(d.year, c.year) << c.date;
    EXPECT_EQ(d.month, c.month) << c.date;
    EXPECT_EQ(d.day, c.day) << c.date;
    EXPECT_EQ(d.hour, c.hour) << c.time;
    EXPECT_EQ(d.minute, c.minute) << c.time;
    EXPECT_EQ(d.second, c.second) << c.time;
  }
  // Unlike DateToSeconds, the parser doesn't carry: month 13 and February 30 are refused, as is
  // February 29 outside a leap year. Trailing characters, missing parts and years before the clock
  // starts fail too.
  const char *badDates[] = {"", "1/2", "13/1/2003", "2/30/2003", "2/29/2003", "1/2/2003x",
                            "a/b/c", "1//2003", "1/2/1800", "1234567/1/2003"};
  for (const char *date : badDates) {
    // The 7 shows that a failed parse sets the result to 0 and doesn't just leave it alone.
    uint32_t secs = 7;
    EXPECT_FALSE(tbParseDateTime(date, "12:00", &secs)) << date;
    EXPECT_EQ(secs, 0u) << date;
  }
  // With AM or PM the hour must be from 1 to 12, hence the refusal of 13:00 PM and 0:10 AM.
  const char *badTimes[] = {"", "12", "24:00", "12:60", "13:00 PM", "0:10 AM", "12:00:61", "noon"};
  for (const char *time : badTimes) {
    uint32_t secs = 7;
    EXPECT_FALSE(tbParseDateTime("1/2/2003", time, &secs)) << time;
    EXPECT_EQ(secs, 0u) << time;
  }
  // A null result pointer must be tolerated along with the null date.
  EXPECT_FALSE(tbParseDateTime(nullptr, "12:00", nullptr));
}

}  // namespace
