/*
 * instance.cpp: the single-instance socket, its listener thread and the request queue
 * (see instance.h).
 */
#include "platform/winsvc/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

std::mutex gQueueLock;
std::deque<std::string> gaQueue;   /* requests not yet taken, oldest first */
std::atomic<long> gnRequest{0};    /* requests queued since the start */

int gListenFd = -1;
int gaWakePipe[2] = {-1, -1};      /* written to stop the listener */
std::thread gListener;
std::string gSocketPath;

void queueRequest(std::string path) {
  std::lock_guard<std::mutex> lock(gQueueLock);
  gaQueue.push_back(std::move(path));
  gnRequest++;
}

/* A folder we made or found: a real folder (not a link) of ours that no one else may enter. */
bool folderIsOurs(const std::string &folder, std::string &error) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) error = folder + " is not a folder";
  else if (st.st_uid != geteuid()) error = folder + " belongs to another user";
  else if (st.st_mode & 077) error = folder + " is open to other users";
  else return true;
  return false;
}

bool socketFolder(std::string &folder, std::string &error) {
  const char *zRuntime = std::getenv("XDG_RUNTIME_DIR");
  if (zRuntime && zRuntime[0] == '/') {
    folder = std::string(zRuntime) + "/vestamo";
  } else {
    folder = "/tmp/vestamo-" + std::to_string(static_cast<unsigned long>(geteuid()));
  }
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = folder + ": " + std::strerror(errno);
    return false;
  }
  return folderIsOurs(folder, error);
}

/* The socket's name: the program's, and a digest of the display the program shows on and the
   configuration folder it reads, so that one copy runs per user, display and configuration and
   a start on another display (or a headless one) never hands its files to this one. */
std::string socketName(const char *zProgram) {
  const char *zBackend = std::getenv("VESTAMO_DISPLAY");
  std::string key;
  if (zBackend && std::strcmp(zBackend, "headless") == 0) {
    key = "headless";
  } else {
    const char *zX = std::getenv("DISPLAY");
    const char *zWayland = std::getenv("WAYLAND_DISPLAY");
    key = std::string("x:") + (zX ? zX : "") + "\nwayland:" + (zWayland ? zWayland : "");
  }
  const char *zConfig = std::getenv("XDG_CONFIG_HOME");
  const char *zHome = std::getenv("HOME");
  key += "\n";
  key += zConfig && zConfig[0] == '/' ? std::string(zConfig) : std::string(zHome ? zHome : "") + "/.config";
  uint64_t h = 1469598103934665603ULL;  /* FNV-1a */
  for (unsigned char c : key) h = (h ^ c) * 1099511628211ULL;
  char zDigest[17];
  std::snprintf(zDigest, sizeof zDigest, "%016llx", static_cast<unsigned long long>(h));
  return std::string(zProgram ? zProgram : "program") + "-" + zDigest + ".sock";
}

bool fillAddress(const std::string &path, sockaddr_un &addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool readAll(int fd, void *p, size_t n) {
  char *pc = static_cast<char *>(p);
  while (n > 0) {
    ssize_t got = read(fd, pc, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    pc += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

bool writeAll(int fd, const void *p, size_t n) {
  const char *pc = static_cast<const char *>(p);
  while (n > 0) {
    ssize_t put = send(fd, pc, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    pc += put;
    n -= static_cast<size_t>(put);
  }
  return true;
}

/* One connection: check the sender, queue its paths, answer. */
void serveConnection(int fd) {
  /* A sender that stalls must not hold the listener: reads give up after two seconds. */
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid()) {
    queueRequest(std::string());
    return;
  }
  for (;;) {
    uint32_t n = 0;
    ssize_t got;
    do got = read(fd, &n, sizeof n);
    while (got < 0 && errno == EINTR);
    if (got == 0) break;  /* the sender is done */
    if (got != static_cast<ssize_t>(sizeof n)) {
      queueRequest(std::string());
      return;
    }
    if (n == 0 || n > kInstanceMaxPath) {
      queueRequest(std::string());
      return;  /* the rest of the stream cannot be trusted */
    }
    std::string path(n, '\0');
    if (!readAll(fd, path.data(), n) || path.find('\0') != std::string::npos) {
      queueRequest(std::string());
      return;
    }
    queueRequest(std::move(path));
  }
  char ack = 1;
  writeAll(fd, &ack, 1);
}

void listenLoop() {
  pollfd aPoll[2] = {{gListenFd, POLLIN, 0}, {gaWakePipe[0], POLLIN, 0}};
  for (;;) {
    int r = poll(aPoll, 2, -1);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (aPoll[1].revents & (POLLIN | POLLHUP))) return;
    if (!(aPoll[0].revents & POLLIN)) continue;
    int fd = accept4(gListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    serveConnection(fd);
    close(fd);
  }
}

/* Sends the files to the instance listening at addr; true when it answered. */
bool handOver(int fd, int nFile, const char *const *azFile) {
  char zCwd[4096];
  std::string cwd = getcwd(zCwd, sizeof zCwd) ? zCwd : "";
  for (int i = 0; i < nFile; i++) {
    std::string path = azFile[i] ? azFile[i] : "";
    /* A path in double quotes (as a shell link passes one with blanks) keeps its quotes for
       the receiver; a relative one is made absolute inside them. */
    const size_t at = !path.empty() && path[0] == '"' ? 1 : 0;
    if (path.size() > at && path[at] != '/' && !cwd.empty()) path.insert(at, cwd + "/");
    uint32_t n = static_cast<uint32_t>(path.size());
    if (!writeAll(fd, &n, sizeof n) || !writeAll(fd, path.data(), path.size())) return false;
  }
  shutdown(fd, SHUT_WR);
  char ack = 0;
  return readAll(fd, &ack, 1);
}

} // namespace

bool instanceSocketFolder(char *zFolder, size_t nCap, char *zError, size_t nErrCap) {
  std::string folder, error;
  bool bOk = socketFolder(folder, error);
  if (zFolder && nCap) std::snprintf(zFolder, nCap, "%s", folder.c_str());
  if (zError && nErrCap) std::snprintf(zError, nErrCap, "%s", error.c_str());
  return bOk;
}

bool instanceSocketPath(const char *zProgram, char *zPath, size_t nCap) {
  std::string folder, error;
  const bool bOk = socketFolder(folder, error);
  const std::string path = folder + "/" + socketName(zProgram);
  if (zPath && nCap) std::snprintf(zPath, nCap, "%s", path.c_str());
  return bOk && path.size() < nCap;
}

bool instanceHandOver(const char *zProgram, int nFile, const char *const *azFile) {
  std::string folder, error;
  if (!socketFolder(folder, error)) return false;
  sockaddr_un addr;
  if (!fillAddress(folder + "/" + socketName(zProgram), addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool bTaken = connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                handOver(fd, nFile, azFile);
  close(fd);
  return bTaken;
}

InstanceRole instanceStart(const char *zProgram, int nFile, const char *const *azFile) {
  if (gListenFd >= 0) return kInstanceFirst;
  std::string folder, error;
  if (!socketFolder(folder, error)) return kInstanceAlone;
  std::string path = folder + "/" + socketName(zProgram);
  sockaddr_un addr;
  if (!fillAddress(path, addr)) return kInstanceAlone;
  for (int attempt = 0; attempt < 2; attempt++) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInstanceAlone;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
      if (listen(fd, 8) != 0 || pipe2(gaWakePipe, O_CLOEXEC) != 0) {
        close(fd);
        unlink(path.c_str());
        return kInstanceAlone;
      }
      gListenFd = fd;
      gSocketPath = path;
      gListener = std::thread(listenLoop);
      /* However the program ends, the thread is stopped and the socket removed. */
      static bool bRegistered = false;
      if (!bRegistered) bRegistered = std::atexit(instanceStop) == 0;
      return kInstanceFirst;
    }
    close(fd);
    if (errno != EADDRINUSE) return kInstanceAlone;
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kInstanceAlone;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
      bool bTaken = handOver(fd, nFile, azFile);
      close(fd);
      if (bTaken) return kInstanceHandedOver;
      return kInstanceAlone;
    }
    close(fd);
    /* Nobody answers: the socket was left by a program that ended. Only ours can be in our
       folder, so it is removed and bound again once. */
    unlink(path.c_str());
  }
  return kInstanceAlone;
}

bool instanceNextRequest(char *zPath, size_t nCap) {
  std::lock_guard<std::mutex> lock(gQueueLock);
  if (gaQueue.empty() || !zPath || nCap == 0) return false;
  /* A path that does not fit is refused rather than cut: a cut path names another file. */
  const std::string &path = gaQueue.front();
  std::snprintf(zPath, nCap, "%s", path.size() < nCap ? path.c_str() : "");
  gaQueue.pop_front();
  return true;
}

long instanceRequestCount(void) { return gnRequest.load(); }

void instanceStop(void) {
  if (gListenFd < 0) return;
  char wake = 1;
  if (write(gaWakePipe[1], &wake, 1) < 0) { /* the thread also ends when the pipe closes */ }
  close(gaWakePipe[1]);
  if (gListener.joinable()) gListener.join();
  close(gaWakePipe[0]);
  close(gListenFd);
  unlink(gSocketPath.c_str());
  gListenFd = -1;
  gaWakePipe[0] = gaWakePipe[1] = -1;
  gSocketPath.clear();
}
