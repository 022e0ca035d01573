/*
 * serialport.cpp: serial ports on the host's terminal devices (see serialport.h).
 *
 * The line is set through termios2 (asm/termbits.h), which takes any rate with BOTHER; the C
 * library's termios.h is not included since the two define the same names.
 */
#include "platform/winsvc/serialport.h"

#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/winsvc/profile.h"

struct SerialPort {
  int fd = -1;
  int wakeFd = -1;                    /* signalled while the event mask is clear */
  std::atomic<uint32_t> mask{0};
};

namespace {

constexpr char kSection[] = "SerialPorts";
constexpr unsigned char kXon = 0x11, kXoff = 0x13;

/* The signal of a cleared mask stays until the mask is set again: drain it then. */
void drainWake(int fd) {
  uint64_t n;
  while (read(fd, &n, sizeof n) > 0) {
  }
}

}  // namespace

std::string serialDevicePath(int portNumber, const char *zProfilePath) {
  if (portNumber <= 0) return std::string();
  std::string key = "COM" + std::to_string(portNumber), path;
  if (zProfilePath && *zProfilePath && readProfileString(kSection, key.c_str(), path, zProfilePath) &&
      !path.empty())
    return path;
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

SerialPort *serialOpen(int portNumber, const char *zProfilePath) {
  const std::string path = serialDevicePath(portNumber, zProfilePath);
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  /* Never O_CREAT: a port that does not exist must not become a file. */
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
    int e = isatty(fd) ? errno : ENOTTY;
    close(fd);
    errno = e;
    return nullptr;
  }
  int wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0) {
    int e = errno;
    close(fd);
    errno = e;
    return nullptr;
  }
  SerialPort *port = new SerialPort;
  port->fd = fd;
  port->wakeFd = wake;
  /* No mask yet: a wait returns at once until one is set. */
  uint64_t one = 1;
  if (write(wake, &one, sizeof one) < 0) {
  }
  return port;
}

void serialClose(SerialPort *port) {
  if (!port) return;
  ioctl(port->fd, TIOCNXCL);
  close(port->fd);
  close(port->wakeFd);
  delete port;
}

uint32_t serialWriteMultiplier(uint32_t baudRate) { return baudRate ? 19200 / baudRate : 0; }

bool serialSetLine(SerialPort *port, const SerialLine &line) {
  if (!port || line.baudRate == 0) return false;
  if (line.dataBits != 7 && line.dataBits != 8) return false;
  if (line.parity < 0 || line.parity > 2) return false;
  if (line.stopBits != kSerialStopOne && line.stopBits != kSerialStopTwo) return false;
  struct termios2 t;
  if (ioctl(port->fd, TCGETS2, &t) != 0) return false;
  /* Raw: no line editing, no translation, no signals, no output processing. */
  t.c_iflag &= ~(tcflag_t)(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                          IXANY | INPCK);
  t.c_oflag &= ~(tcflag_t)OPOST;
  t.c_lflag &= ~(tcflag_t)(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(tcflag_t)(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
  t.c_cflag |= CREAD | CLOCAL | (line.dataBits == 7 ? CS7 : CS8);
  if (line.parity != kSerialParityNone) {
    t.c_cflag |= PARENB;
    t.c_iflag |= INPCK;
    if (line.parity == kSerialParityOdd) t.c_cflag |= PARODD;
  }
  if (line.stopBits == kSerialStopTwo) t.c_cflag |= CSTOPB;
  if (line.flowControl & kSerialFlowRtsCts) t.c_cflag |= CRTSCTS;
  if (line.flowControl & kSerialFlowXonXoff) {
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = kXon;
    t.c_cc[VSTOP] = kXoff;
  }
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  t.c_ispeed = line.baudRate;
  t.c_ospeed = line.baudRate;
  if (ioctl(port->fd, TCSETS2, &t) != 0) return false;
  struct termios2 check;
  if (ioctl(port->fd, TCGETS2, &check) != 0) return false;
  /* A device that cannot run the rate sets another one instead of refusing. */
  return check.c_ospeed == line.baudRate;
}

bool serialPurge(SerialPort *port) { return port && ioctl(port->fd, TCFLSH, TCIOFLUSH) == 0; }

bool serialSetDtr(SerialPort *port, bool on) {
  if (!port) return false;
  int bits = TIOCM_DTR;
  if (ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &bits) == 0) return true;
  /* A pseudo-terminal has no modem lines. */
  return errno == ENOTTY || errno == EINVAL;
}

bool serialSetEventMask(SerialPort *port, uint32_t mask) {
  if (!port) return false;
  if (mask) {
    drainWake(port->wakeFd);
    port->mask.store(mask);
  } else {
    port->mask.store(0);
    uint64_t one = 1;
    if (write(port->wakeFd, &one, sizeof one) < 0 && errno != EAGAIN) return false;
  }
  return true;
}

SerialWait serialWaitEvent(SerialPort *port) {
  if (!port) return kSerialWaitFailed;
  bool hungUp = false;
  for (;;) {
    if (!(port->mask.load() & kSerialEventRxChar)) return kSerialWaitCleared;
    struct pollfd fds[2] = {{port->wakeFd, POLLIN, 0}, {port->fd, POLLIN, 0}};
    int r = poll(fds, hungUp ? 1 : 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      return kSerialWaitFailed;
    }
    if (fds[0].revents & POLLIN) return kSerialWaitCleared;
    if (hungUp) continue;
    /* Hung up or failed: once what is left has been read nothing more arrives, and the wait
       is for the mask only (a hung-up device stays readable, which would spin the reader). */
    if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      if (serialBytesWaiting(port) > 0) return kSerialWaitRxChar;
      hungUp = true;
      continue;
    }
    if (fds[1].revents & POLLIN) return kSerialWaitRxChar;
  }
}

size_t serialBytesWaiting(SerialPort *port) {
  int n = 0;
  if (!port || ioctl(port->fd, FIONREAD, &n) != 0 || n < 0) return 0;
  return static_cast<size_t>(n);
}

size_t serialRead(SerialPort *port, void *buffer, size_t n) {
  if (!port || n == 0) return 0;
  for (;;) {
    ssize_t r = read(port->fd, buffer, n);
    if (r > 0) return static_cast<size_t>(r);
    if (r < 0 && errno == EINTR) continue;
    return 0;
  }
}

size_t serialWrite(SerialPort *port, const void *bytes, size_t n, uint32_t timeoutMs) {
  if (!port) return 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  const unsigned char *p = static_cast<const unsigned char *>(bytes);
  size_t sent = 0;
  while (sent < n) {
    ssize_t r = write(port->fd, p + sent, n - sent);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && errno != EAGAIN) break;
    int wait = -1;
    if (timeoutMs) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      wait = static_cast<int>(left.count());
    }
    struct pollfd pfd = {port->fd, POLLOUT, 0};
    if (poll(&pfd, 1, wait) <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL))) break;
  }
  return sent;
}

void serialDebugLine(const char *zLine) {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  const char *zPath = getenv("VESTAMO_DEBUG_LOG");
  FILE *f = zPath && *zPath ? fopen(zPath, "a") : stderr;
  if (!f) return;
  fprintf(f, "%s\n", zLine);
  if (f != stderr) fclose(f);
}
