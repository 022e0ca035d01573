/*
 * tbtime.cpp: ticks, the 1904 seconds clock and calendar arithmetic.
 *
 * Calendar conversion is done on whole days with the proleptic Gregorian rules (days from
 * 1970-01-01 and back, integer only), so that SecondsToDate and DateToSeconds are exact inverses
 * without going through the C library's time-zone-dependent calls. Only the two host-time
 * conversions consult the time zone, since local time is what the seconds clock counts.
 */
#include "platform/toolbox/tbtime.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

namespace {

/* Seconds from 1904-01-01 to 1970-01-01: 66 years of which 17 are leap years. */
constexpr int64_t kSecs1904To1970 = (66LL * 365 + 17) * 86400;
constexpr int64_t kSecsMax = 0xFFFFFFFFLL;

/* The moment ticks count from; taken when the program is loaded. */
const std::chrono::steady_clock::time_point gTickBase = std::chrono::steady_clock::now();

/* Seconds the test clock has been moved ahead, and the host time it stands at. */
uint32_t gTestClockOffset = 0;
bool gbTestClockStarted = false;
int64_t gTestClockBase = 0;

/* Days since 1970-01-01 of a Gregorian date; month may be any value, it carries into the year. */
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
  int64_t m0 = month - 1;
  int64_t nCarry = (m0 >= 0 ? m0 : m0 - 11) / 12;  /* floor division: month 0 is last December */
  year += nCarry;
  month = m0 - 12 * nCarry + 1;
  year -= month <= 2;
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yoe = year - era * 400;
  int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t *year, int64_t *month, int64_t *day) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *day = doy - (153 * mp + 2) / 5 + 1;
  *month = mp < 10 ? mp + 3 : mp - 9;
  *year = yoe + era * 400 + (*month <= 2);
}

uint32_t clampSeconds(int64_t secs) {
  if (secs < 0) return 0;
  if (secs > kSecsMax) return static_cast<uint32_t>(kSecsMax);
  return static_cast<uint32_t>(secs);
}

/* Offset of local time from UTC at a given moment, daylight saving included. */
int64_t localOffsetAt(int64_t unixTime) {
  time_t t = static_cast<time_t>(unixTime);
  struct tm local;
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

extern "C" {

uint32_t TickCount(void) {
  auto elapsed = std::chrono::steady_clock::now() - gTickBase;
  int64_t nMicros = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
  return static_cast<uint32_t>(nMicros * 60 / 1000000 + static_cast<int64_t>(gTestClockOffset) * 60);
}

void GetDateTime(uint32_t *secs) {
  if (secs) *secs = tbSecondsFromUnixTime(tbTestClockUnixTime());
}

void tbAdvanceTestClock(uint32_t seconds) {
  if (!gbTestClockStarted) {
    gbTestClockStarted = true;
    gTestClockBase = static_cast<int64_t>(std::time(nullptr));
  }
  gTestClockOffset += seconds;
}

Boolean tbTestClockStarted(void) { return gbTestClockStarted; }

int64_t tbTestClockUnixTime(void) {
  if (!gbTestClockStarted) return static_cast<int64_t>(std::time(nullptr));
  return gTestClockBase + static_cast<int64_t>(gTestClockOffset);
}

uint32_t tbTestClockOffset(void) { return gTestClockOffset; }

void Delay(long numTicks, uint32_t *finalTicks) {
  if (numTicks > 0) std::this_thread::sleep_for(std::chrono::microseconds(numTicks * 1000000 / 60));
  if (finalTicks) *finalTicks = TickCount();
}

void SecondsToDate(uint32_t secs, DateTimeRec *d) {
  if (!d) return;
  int64_t nDays = static_cast<int64_t>(secs) / 86400 - kSecs1904To1970 / 86400;
  int64_t nRest = static_cast<int64_t>(secs) % 86400;
  int64_t year, month, day;
  civilFromDays(nDays, &year, &month, &day);
  d->year = static_cast<short>(year);
  d->month = static_cast<short>(month);
  d->day = static_cast<short>(day);
  d->hour = static_cast<short>(nRest / 3600);
  d->minute = static_cast<short>(nRest / 60 % 60);
  d->second = static_cast<short>(nRest % 60);
  /* 1970-01-01 was a Thursday (5 when Sunday is 1). */
  d->dayOfWeek = static_cast<short>(((nDays % 7) + 7 + 4) % 7 + 1);
}

void DateToSeconds(const DateTimeRec *d, uint32_t *secs) {
  if (!d || !secs) return;
  int64_t nDays = daysFromCivil(d->year, d->month, d->day) + kSecs1904To1970 / 86400;
  int64_t nSecs = nDays * 86400 + static_cast<int64_t>(d->hour) * 3600 +
                  static_cast<int64_t>(d->minute) * 60 + d->second;
  *secs = clampSeconds(nSecs);
}

uint32_t tbSecondsFromUnixTime(int64_t unixTime) {
  return clampSeconds(unixTime + localOffsetAt(unixTime) + kSecs1904To1970);
}

int64_t tbUnixTimeFromSeconds(uint32_t secs) {
  /* Local to UTC needs the offset at the moment being sought; a first guess with the offset at
     the local reading itself, corrected once, is right except within the hour a clock change
     skips or repeats, where either reading is as good as the other. */
  int64_t guess = static_cast<int64_t>(secs) - kSecs1904To1970;
  int64_t first = guess - localOffsetAt(guess);
  return guess - localOffsetAt(first);
}

}  // extern "C"

namespace {

/* Up to three unsigned numbers separated by sep, nothing else but spaces around; the count
   read, 0 on anything else. digits[i] holds each number's digit count. */
int readNumbers(const char *&p, char sep, long out[3], int digits[3], int most) {
  int n = 0;
  while (*p == ' ') p++;
  while (n < most) {
    if (*p < '0' || *p > '9') return 0;
    long v = 0;
    int d = 0;
    while (*p >= '0' && *p <= '9' && d < 6) v = v * 10 + (*p++ - '0'), d++;
    if (*p >= '0' && *p <= '9') return 0;
    out[n] = v;
    digits[n++] = d;
    if (*p != sep) break;
    p++;
  }
  return n;
}

bool isLeap(long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

Boolean tbParseDateTime(const char *date, const char *time, uint32_t *secs) {
  if (secs) *secs = 0;
  if (!date || !time || !secs) return 0;
  long f[3] = {0, 0, 0};
  int d[3] = {0, 0, 0};
  long year = 0, month = 0, day = 0;
  const char *p = date;
  const char sep = strchr(date, '/') ? '/' : strchr(date, '.') ? '.' : '-';
  if (readNumbers(p, sep, f, d, 3) != 3) return 0;
  while (*p == ' ') p++;
  if (*p) return 0;
  if (sep == '-' && d[0] == 4) year = f[0], month = f[1], day = f[2];
  else if (sep == '.') day = f[0], month = f[1], year = f[2];
  else if (sep == '/') month = f[0], day = f[1], year = f[2];
  else return 0;
  if ((sep == '-' ? d[0] : d[2]) <= 2) year += year < 40 ? 2000 : 1900;
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1904 || year > 2040 || month < 1 || month > 12 || day < 1 ||
      day > kDays[month - 1] + (month == 2 && isLeap(year)))
    return 0;

  long t[3] = {0, 0, 0};
  p = time;
  const int n = readNumbers(p, ':', t, d, 3);
  if (n < 2) return 0;
  while (*p == ' ') p++;
  long hour = t[0];
  if ((p[0] == 'A' || p[0] == 'a' || p[0] == 'P' || p[0] == 'p') && (p[1] == 'M' || p[1] == 'm')) {
    if (hour < 1 || hour > 12) return 0;
    hour = hour % 12 + ((p[0] == 'P' || p[0] == 'p') ? 12 : 0);
    p += 2;
    while (*p == ' ') p++;
  }
  if (*p || hour > 23 || t[1] > 59 || t[2] > 59) return 0;
  DateTimeRec r{};
  r.year = (short)year;
  r.month = (short)month;
  r.day = (short)day;
  r.hour = (short)hour;
  r.minute = (short)t[1];
  r.second = (short)t[2];
  DateToSeconds(&r, secs);
  return *secs != 0;
}
