/*
 * opener.cpp: xdg-open for the manual, or the call recorded for tests (see opener.h).
 */
#include "platform/winsvc/opener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

// Turns a file path and an optional anchor into a file URL and passes it to xdg-open, or appends
// the command to a log when the environment names one. A spawned process is counted in a shared
// record, and a detached thread waits for it, notes a nonzero exit status and lowers the count.
// Callers can later take that status or block until the count is zero.
extern char **environ;

namespace {

bool plainUrlByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

bool plainAnchor(const char *z) {
  for (; *z; z++) {
    unsigned char c = static_cast<unsigned char>(*z);
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
      return false;
  }
  return true;
}

bool recordCall(const char *zLog, const char *const *azArg) {
  FILE *f = std::fopen(zLog, "a");
  if (!f) return false;
  for (int i = 0; azArg[i]; i++) std::fprintf(f, i ? " %s" : "%s", azArg[i]);
  std::fputc('\n', f);
  // Buffered text may reach the disk only at the close, so its result decides whether the call
  // counts as recorded.
  return std::fclose(f) == 0;
}

/* The xdg-open processes still running and the status of the last that failed. Never
   destroyed: a reaper thread may still end after the program's statics are gone. */
struct Children {
  std::mutex lock;
  std::condition_variable ended;
  int running = 0;
  int failure = 0;
};

Children &children() {
  static Children *p = new Children;
  return *p;
}

} // namespace

// Reading clears the status, so a failure is reported once; 0 means none since the last call. A
// later failure overwrites one not yet taken.
int takeOpenerFailure(void) {
  Children &c = children();
  std::lock_guard<std::mutex> hold(c.lock);
  const int failure = c.failure;
  c.failure = 0;
  return failure;
}

void awaitOpenerChildren(void) {
  Children &c = children();
  std::unique_lock<std::mutex> hold(c.lock);
  c.ended.wait(hold, [&c] { return c.running == 0; });
}

bool fileUrlWithAnchor(char *zUrl, size_t nCap, const char *zPath, const char *zAnchor) {
  if (!zUrl || nCap == 0) return false;
  // Emptied first, so every later refusal leaves an empty string.
  zUrl[0] = 0;
  if (!zPath || zPath[0] != '/') return false;
  // The anchor is added without escaping, so one with any other character is refused.
  if (zAnchor && !plainAnchor(zAnchor)) return false;
  std::string url = "file://";
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(zPath); *p; p++) {
    if (plainUrlByte(*p)) url += static_cast<char>(*p);
    else {
      url += '%';
      url += kHex[*p >> 4];
      url += kHex[*p & 15];
    }
  }
  if (zAnchor && zAnchor[0]) url += std::string("#") + zAnchor;
  // The extra byte is the ending zero: a URL of 13 characters needs a buffer of 14. One that does
  // not fit is refused, not cut.
  if (url.size() + 1 > nCap) return false;
  std::memcpy(zUrl, url.c_str(), url.size() + 1);
  return true;
}

OpenerResult openFileAtAnchor(const char *zPath, const char *zAnchor) {
  struct stat st;
  // stat follows links, so a link to a regular file passes. An existing relative path passes too,
  // but is refused when the URL is built.
  if (!zPath || stat(zPath, &st) != 0 || !S_ISREG(st.st_mode)) return kOpenerNoFile;
  char zUrl[8192];
  if (!fileUrlWithAnchor(zUrl, sizeof zUrl, zPath, zAnchor)) return kOpenerRefused;
  char zProgram[] = "xdg-open";
  char *azArg[] = {zProgram, zUrl, nullptr};
  if (const char *zLog = std::getenv("VESTAMO_OPENER_LOG"); zLog && zLog[0])
    return recordCall(zLog, azArg) ? kOpenerStarted : kOpenerFailed;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int err = posix_spawnp(&pid, zProgram, &actions, nullptr, azArg, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return kOpenerFailed;
  /* The browser may stay a while; the program goes on and the child is reaped when it ends. */
  {
    std::lock_guard<std::mutex> hold(children().lock);
    // Counted before the reaper thread exists, so its decrement cannot come first.
    children().running++;
  }
  std::thread([pid] {
    int status = 0;
    const pid_t got = waitpid(pid, &status, 0);
    Children &c = children();
    std::lock_guard<std::mutex> hold(c.lock);
    // Only a normal exit with a nonzero status is kept; a child ended by a signal leaves the
    // record as it was.
    if (got == pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) c.failure = WEXITSTATUS(status);
    c.running--;
    c.ended.notify_all();
  }).detach();
  return kOpenerStarted;
}
