/*
 * cpushare.h: for whole-program tests that check a program waits instead of spinning: the
 * share of one core a running process used over a stretch of wall-clock time, from the user
 * and system ticks the kernel counts for it (/proc/PID/stat).
 */
#ifndef VESTAMO_PLATFORM_BASE_TESTS_CPUSHARE_H
#define VESTAMO_PLATFORM_BASE_TESTS_CPUSHARE_H

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace cpushare {

/* User plus system ticks of the process so far; -1 when it is gone. */
inline long ticksOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return -1;
  /* The command name (field 2) may hold spaces: the fields counted after its ')'. */
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; i++) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

/* The share of one core (0.25 for a quarter) the process used over the next nSeconds of
   wall-clock time; -1 when it ended meanwhile. */
inline double shareOver(pid_t pid, int nSeconds) {
  const long before = ticksOf(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
  const long after = ticksOf(pid);
  if (before < 0 || after < 0) return -1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return (double)(after - before) / (double)sysconf(_SC_CLK_TCK) / seconds;
}

}  // namespace cpushare

#endif
