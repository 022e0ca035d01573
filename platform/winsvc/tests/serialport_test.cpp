// serialport_test.cpp: serial ports on a pseudo-terminal pair: the profile's device mapping,
// opens that must fail without creating anything, the line at standard and custom rates, the
// wait that clearing the mask ends (also after the other side hung up), reads and writes.
#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/winsvc/serialport.h"

namespace {

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    profile_ = ::testing::TempDir() + "serial_" + std::to_string(getpid()) + ".INI";
    std::ofstream(profile_) << "[SerialPorts]\nCOM2=" << slave_ << "\n";
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    unlink(profile_.c_str());
  }
  int master_ = -1;
  std::string slave_, profile_;
};

TEST_F(SerialPortTest, DeviceNamesAndRefusedOpens) {
  EXPECT_EQ(serialDevicePath(2, profile_.c_str()), slave_);
  EXPECT_EQ(serialDevicePath(3, profile_.c_str()), "/dev/ttyS2");
  EXPECT_EQ(serialDevicePath(1, nullptr), "/dev/ttyS0");
  EXPECT_EQ(serialDevicePath(0, profile_.c_str()), "");
  EXPECT_EQ(serialOpen(0, profile_.c_str()), nullptr);
  /* A mapped device that does not exist is not created; a plain file is no port. */
  const std::string missing = ::testing::TempDir() + "no_such_port_" + std::to_string(getpid());
  const std::string plain = missing + ".txt";
  std::ofstream(plain) << "x";
  std::ofstream(profile_) << "[SerialPorts]\nCOM4=" << missing << "\nCOM5=" << plain << "\n";
  EXPECT_EQ(serialOpen(4, profile_.c_str()), nullptr);
  struct stat st;
  EXPECT_NE(stat(missing.c_str(), &st), 0);
  EXPECT_EQ(serialOpen(5, profile_.c_str()), nullptr);
  unlink(plain.c_str());
}

TEST_F(SerialPortTest, LineSettings) {
  SerialPort *port = serialOpen(2, profile_.c_str());
  ASSERT_NE(port, nullptr);
  struct Case {
    SerialLine line;
    bool ok;
  } cases[] = {
      {{9600, 8, kSerialParityNone, kSerialStopOne, kSerialFlowXonXoff}, true},
      {{56000, 7, kSerialParityEven, kSerialStopTwo, kSerialFlowRtsCts}, true},
      {{38400, 8, kSerialParityOdd, kSerialStopOne, kSerialFlowDtrDsr}, true},
      {{0, 8, 0, 0, 0}, false},
      {{9600, 6, 0, 0, 0}, false},
      {{9600, 8, 3, 0, 0}, false},
  };
  const int fd = open(slave_.c_str(), O_RDWR | O_NOCTTY);  /* a second look at the line */
  for (const Case &c : cases) {
    EXPECT_EQ(serialSetLine(port, c.line), c.ok) << c.line.baudRate;
    if (!c.ok || fd < 0) continue;
    struct termios2 t;
    ASSERT_EQ(ioctl(fd, TCGETS2, &t), 0);
    EXPECT_EQ(t.c_ospeed, c.line.baudRate);
    /* A pty always runs eight bits without parity, whatever it is asked; data bits and
       parity are seen on real ports only. */
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.line.stopBits == 2);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, (c.line.flowControl & kSerialFlowRtsCts) != 0);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, (c.line.flowControl & kSerialFlowXonXoff) != 0);
    EXPECT_EQ(t.c_lflag & ICANON, 0u);
  }
  if (fd >= 0) close(fd);
  EXPECT_TRUE(serialSetDtr(port, true));  /* a pty has no modem lines: counts as done */
  EXPECT_TRUE(serialPurge(port));
  serialClose(port);
}

TEST_F(SerialPortTest, WaitReadWriteAndClear) {
  SerialPort *port = serialOpen(2, profile_.c_str());
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(serialSetLine(port, SerialLine{}));
  /* Without a mask a wait returns at once. */
  EXPECT_EQ(serialWaitEvent(port), kSerialWaitCleared);
  ASSERT_TRUE(serialSetEventMask(port, kSerialEventRxChar));
  ASSERT_EQ(write(master_, "abc", 3), 3);
  EXPECT_EQ(serialWaitEvent(port), kSerialWaitRxChar);
  char buf[8] = {0};
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (serialBytesWaiting(port) < 3 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(serialRead(port, buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "ab");
  EXPECT_EQ(serialRead(port, buf, 8), 1u);
  EXPECT_EQ(serialRead(port, buf, 8), 0u);
  EXPECT_EQ(serialWrite(port, "xyz", 3, 1000), 3u);
  char got[3];
  EXPECT_EQ(read(master_, got, 3), 3);
  /* Clearing the mask from another thread ends a wait promptly, also once the other side has
     hung up. */
  for (int hangUp = 0; hangUp < 2; hangUp++) {
    if (hangUp) {
      close(master_);
      master_ = -1;
    }
    ASSERT_TRUE(serialSetEventMask(port, kSerialEventRxChar));
    SerialWait result = kSerialWaitRxChar;
    std::thread waiter([&] { result = serialWaitEvent(port); });
    std::this_thread::yield();
    EXPECT_TRUE(serialSetEventMask(port, 0));
    waiter.join();
    EXPECT_EQ(result, kSerialWaitCleared);
  }
  serialClose(port);
}

}  // namespace
