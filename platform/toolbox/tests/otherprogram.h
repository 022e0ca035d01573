/*
 * otherprogram.h: a forked process of a test that stands for another running program (another
 * user's copy of this one on a shared folder), for what the host lets two programs share.
 *
 * start runs its first part in the child and returns once that has run, with the child waiting
 * and holding what it opened; finish lets the child run its second part and end. The two talk
 * through pipes, so nothing waits on time. The child ends with _exit: the test harness and its
 * leak checks stay the parent's.
 */
#ifndef VESTAMO_TOOLBOX_TESTS_OTHERPROGRAM_H
#define VESTAMO_TOOLBOX_TESTS_OTHERPROGRAM_H

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

class OtherProgram {
 public:
  OtherProgram() = default;
  OtherProgram(const OtherProgram &) = delete;
  OtherProgram &operator=(const OtherProgram &) = delete;
  ~OtherProgram() { finish(); }

  /* True when the child started and its first part answered true. */
  bool start(const std::function<bool()> &first, const std::function<bool()> &then = {}) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return false;
    if (pipe(fromChild) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      return false;
    }
    if (pid_ == 0) {
      close(toChild[1]);
      close(fromChild[0]);
      char ok = first() ? 1 : 0;
      if (write(fromChild[1], &ok, 1) != 1) _exit(3);
      char go = 0;
      if (read(toChild[0], &go, 1) != 1) _exit(4);
      if (then && !then()) ok = 0;
      _exit(ok ? 0 : 1);
    }
    close(toChild[0]);
    close(fromChild[1]);
    go_ = toChild[1];
    char ok = 0;
    const bool answered = read(fromChild[0], &ok, 1) == 1;
    close(fromChild[0]);
    return answered && ok == 1;
  }

  /* Lets the child run its second part and waits for its end; true when it ended well. */
  bool finish() {
    if (pid_ <= 0) return false;
    char go = 1;
    const bool sent = write(go_, &go, 1) == 1;
    close(go_);
    int status = 0;
    const bool ended = waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return sent && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
};

#endif
