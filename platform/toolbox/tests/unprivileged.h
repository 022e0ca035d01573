/*
 * unprivileged.h: running part of a test as a user whom file permissions bind.
 *
 * Permission checks do not bind the super-user, and the tests run as root in CI. So the part
 * of a test that needs refusals runs in a forked child: when the tests run as root the child
 * drops to nobody/nogroup with no supplementary groups (what setpriv --reuid=nobody
 * --regid=nogroup --clear-groups does), after its working folder has been given to that user;
 * otherwise it keeps the present user. The child hands its results back as numbers through a
 * pipe and the parent checks them, so every check runs, and reports, in the test itself.
 */
#ifndef VESTAMO_TOOLBOX_TESTS_UNPRIVILEGED_H
#define VESTAMO_TOOLBOX_TESTS_UNPRIVILEGED_H

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

/* The numbers body returned in an unprivileged child that worked in folder; nothing when the
   child could not be started, could not drop its rights or did not finish. */
inline std::optional<std::vector<long>> runUnprivileged(
    const std::string &folder, const std::function<std::vector<long>()> &body) {
  bool bRoot = geteuid() == 0;
  uid_t uid = 0;
  gid_t gid = 0;
  if (bRoot) {
    const struct passwd *pw = getpwnam("nobody");
    if (pw == nullptr) return std::nullopt;
    uid = pw->pw_uid;
    const struct group *gr = getgrnam("nogroup");
    gid = gr != nullptr ? gr->gr_gid : pw->pw_gid;
    std::error_code ec;
    if (lchown(folder.c_str(), uid, gid) != 0) return std::nullopt;
    for (const auto &e : std::filesystem::recursive_directory_iterator(folder, ec))
      if (lchown(e.path().c_str(), uid, gid) != 0) return std::nullopt;
  }
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    if (bRoot && (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
                  setresuid(uid, uid, uid) != 0))
      _exit(2);
    std::vector<long> out = body();
    size_t n = out.size() * sizeof(long);
    const char *p = reinterpret_cast<const char *>(out.data());
    while (n > 0) {
      ssize_t w = write(fds[1], p, n);
      if (w <= 0) _exit(3);
      p += w;
      n -= static_cast<size_t>(w);
    }
    _exit(0);  /* no exit handlers: the parent's test harness and leak checks stay the parent's */
  }
  close(fds[1]);
  std::vector<char> bytes;
  char buf[256];
  ssize_t r;
  while ((r = read(fds[0], buf, sizeof buf)) > 0) bytes.insert(bytes.end(), buf, buf + r);
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  std::vector<long> out(bytes.size() / sizeof(long));
  std::memcpy(out.data(), bytes.data(), out.size() * sizeof(long));
  return out;
}

#endif
