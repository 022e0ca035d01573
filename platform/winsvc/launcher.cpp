/*
 * launcher.cpp: programs started from an argument vector (see launcher.h).
 */
#include "platform/winsvc/launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Checks the program path and working folder, spawns the child, then leaves its pid to a detached
// thread that reaps it. One count under the mutex ties this together: a successful spawn raises
// it, the reaper lowers it and signals, and the waiting call sleeps until it is zero. The child's
// exit status is not kept.
extern char **environ;

namespace {

std::mutex gChildMutex;
std::condition_variable gChildEnded;
int gRunningChildren = 0;   /* started and not yet reaped */

void reapChild(pid_t pid) {
  int status = 0;
  // A signal can interrupt waitpid; without the retry the count would drop while the child still
  // runs.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> hold(gChildMutex);
  gRunningChildren--;
  gChildEnded.notify_all();
}

} // namespace

LaunchResult launchProgram(const char *const azArg[], const char *zWorkDir, int *errorOut) {
  if (errorOut) *errorOut = 0;
  if (!azArg || !azArg[0] || azArg[0][0] != '/') return kLaunchBadProgram;
  struct stat st;
  if (!zWorkDir || stat(zWorkDir, &st) != 0 || !S_ISDIR(st.st_mode)) return kLaunchNoFolder;
  std::vector<char *> aArg;
  for (const char *const *p = azArg; *p; p++) aArg.push_back(const_cast<char *>(*p));
  // posix_spawn finds the end of the vector by this null. Only pointers are copied, so the strings
  // stay the caller's.
  aArg.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, zWorkDir);
  pid_t pid = 0;
  int err;
  {
    /* Counted before the child can end, so that a waiter never misses it. */
    std::lock_guard<std::mutex> hold(gChildMutex);
    err = posix_spawn(&pid, aArg[0], &actions, nullptr, aArg.data(), environ);
    if (err == 0) gRunningChildren++;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    if (errorOut) *errorOut = err;
    return kLaunchFailed;
  }
  std::thread(reapChild, pid).detach();
  return kLaunchStarted;
}

void launchWaitForChildren(void) {
  std::unique_lock<std::mutex> hold(gChildMutex);
  // The count is tested before sleeping, so with no children this returns at once.
  gChildEnded.wait(hold, [] { return gRunningChildren == 0; });
}
