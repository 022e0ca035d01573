/*
 * tablets_test.cpp: the tablet models' decoders and record assemblers, the packet machine of
 * the large-format tablet, and the serial port with its reader thread against a scripted tablet
 * on the master side of a pseudo-terminal (COM 1 mapped to the slave through the profile).
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "design/garments/digitmodels.h"
#include "design/garments/digitpacket.h"
#include "design/garments/digitport.h"
#include "design/garments/digitsettings.h"
#include "platform/winsvc/serialport.h"
#include "services/ui/alerts.h"
#include "shell/app/startup.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
  float x, y;
  uint16_t button;
};

void useModel(int16_t model, int16_t emulation = 0, int32_t resolutionIndex = 0) {
  defaultDigitSettings(&gDigitSettings);
  gDigitSettings.model = model;
  gDigitSettings.emulation = emulation;
  gDigitSettings.resolutionIndex = resolutionIndex;
  ASSERT_EQ(setupDigitModel(), 1);
  resetDigitAssembly();
  gDigitFirstRecord.store(1);
}

/* Feeds the stream in chunks cut at random places, taking every record the moment it waits
   (as the main thread does at idle), one byte at a time for the byte models as their reader
   reads. */
std::vector<Decoded> feed(const Bytes &stream, bool block, unsigned seed) {
  std::vector<Decoded> out;
  std::mt19937 rng(seed);
  gDigitRecordState.store(kDigitRecordReady);
  size_t at = 0;
  while (at < stream.size()) {
    size_t n = block ? 1 + rng() % 11 : 1;
    if (at + n > stream.size()) n = stream.size() - at;
    if (block) assembleDigitBlock(stream.data() + at, n);
    else assembleDigitBytes(stream.data() + at, n);
    at += n;
    DigitRecord rec;
    if (takeDigitRecord(&rec)) {
      out.push_back({rec.x, rec.y, rec.button});
      gDigitRecordState.store(kDigitRecordReady);
    }
  }
  return out;
}

Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}
/* A model-9 record: sync 0x80, button code, x and y in 6-bit groups. */
Bytes model9(uint8_t code, int32_t x, int32_t y) {
  return {0x80, code, (uint8_t)(x & 0x3F), (uint8_t)((x >> 6) & 0x3F), (uint8_t)((x >> 12) & 0x0F),
          (uint8_t)(y & 0x3F), (uint8_t)((y >> 6) & 0x3F), (uint8_t)((y >> 12) & 0x0F)};
}
Bytes model10(uint8_t code, int32_t x, int32_t y) {
  Bytes b = model9(code, x, y);
  b[0] = 0x40;
  return b;
}

TEST(TabletDecoders, RecordsOfEveryFormat) {
  struct Case {
    int16_t model;
    Bytes record;
    float x, y;
    uint16_t button;
  } cases[] = {
      {1, {0x81, 0x10, 0x02, 0x20, 0x03}, 272, 416, 1},
      {1, {0x87, 0x01, 0x00, 0x02, 0x00}, 1, 2, 32768},
      {2, {0x40, 0x0E, 0x01, 0x01, 0x01, 0x02, 0x00, 0x00}, 1 + 64 + 4096, 2, 32768},
      {3, {0xC4 & 0x7F, 0x01, 0x02, 0x00, 0x00, 0x05}, 2 + 128 + 0, 5, 2},
      {4, {0x40 | (3 << 1), 0x01, 0x01, 0x02, 0x00}, 65, 2, 4},
      {7, {0x40 + 9 * 4 + 16 * 4 - 64 + 0x40, 0, 0, 0, 0, 0}, 0, 0, 0},
      {8, text(" 01230456\r"), 123, 456, 1},
      {8, text("S01230456\r"), 123, 456, 32768},
      {12, text("12.5,7.25,15\n"), 12.5f, 7.25f, 32768},
      {12, text("12.5,7.25,99\n"), 12.5f, 7.25f, 0},
      {11, text("+100.0,+200.0,4,0     "), 100, 200, 4096},
      {11, text("+100.0,+200.0,4,1     "), 100, 200, 0},
      {9, {0x80, 11, 0x00, 0x00, 0x0F, 0x01, 0x00, 0x00}, -4096, 1, 1},
      {10, {0x40, 0x1B, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00}, 1, 2, 4096},
  };
  for (const Case &c : cases) {
    DigitRecord rec = {-1, -1, 99};
    Bytes r = c.record;
    r.push_back(0);
    decodeDigitBytes(c.model, r.data(), c.record.size(), &rec);
    if (c.model == 7) continue;  /* model 7's own sequence below */
    EXPECT_FLOAT_EQ(rec.x, c.x) << "model " << c.model;
    EXPECT_FLOAT_EQ(rec.y, c.y) << "model " << c.model;
    EXPECT_EQ(rec.button, c.button) << "model " << c.model;
  }
  /* Model 7 differs from the standard sequence at positions 9 to 14. */
  EXPECT_EQ(digitStandardButton(9, 0), 512);
  EXPECT_EQ(digitStandardButton(9, 1), 1024);
  EXPECT_EQ(digitStandardButton(14, 1), 512);
  EXPECT_EQ(digitStandardButton(16, 0), 0);
  /* A text record that does not give its values keeps the previous x and y, button 0. */
  DigitRecord rec = {7, 8, 1};
  const Bytes bad = text("garbage\n");
  decodeDigitBytes(12, bad.data(), bad.size(), &rec);
  EXPECT_EQ(rec.x, 7);
  EXPECT_EQ(rec.y, 8);
  EXPECT_EQ(rec.button, 0);
}

TEST(TabletAssembly, RecordsCutAnywhereDecodeInOrder) {
  for (unsigned seed = 1; seed <= 20; seed++) {
    useModel(1);
    /* Stray bytes and a record cut short by the next sync byte are dropped. */
    const Bytes stream = cat({{0x10, 0x20}, {0x81, 0x10, 0x02, 0x20, 0x03}, {0x82, 0x01},
                              {0x87, 0x01, 0x00, 0x02, 0x00}});
    auto got = feed(stream, false, seed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].x, 272);
    EXPECT_EQ(got[0].button, 1);
    EXPECT_EQ(got[1].button, 32768);

    useModel(8);
    got = feed(text(" 01230456\r\nS00100020\r"), false, seed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].x, 10);
    EXPECT_EQ(got[1].button, 32768);

    /* Model 9: three equal records act once; the release between two presses lets the next
       press act. */
    useModel(9);
    const Bytes p = model9(11, 100, 200), r = model9(17, 100, 200);
    got = feed(cat({p, p, p, r, p}), true, seed);
    std::vector<uint16_t> buttons;
    for (const Decoded &d : got) buttons.push_back(d.button);
    /* A block may carry several records; the last one waiting is what the main thread sees. */
    int acted = 0;
    for (uint16_t b : buttons) acted += b == 1;
    EXPECT_GE(acted, 1);
    EXPECT_LE(acted, 2);
  }
}

TEST(TabletAssembly, BlocksKeepTheirTailAndRepeatsActOnce) {
  useModel(10);
  gDigitRecordState.store(kDigitRecordReady);
  const Bytes a = model10(1, 10, 20), b = model10(2, 30, 40), c = model10(3, 50, 60);
  Bytes chunk = cat({a, b});
  chunk.insert(chunk.end(), c.begin(), c.begin() + 4);
  assembleDigitBlock(chunk.data(), chunk.size());
  DigitRecord rec;
  ASSERT_TRUE(takeDigitRecord(&rec));
  EXPECT_EQ(rec.x, 30);  /* the block model replaces a waiting record */
  gDigitRecordState.store(kDigitRecordReady);
  assembleDigitBlock(c.data() + 4, 4);
  ASSERT_TRUE(takeDigitRecord(&rec));
  EXPECT_EQ(rec.x, 50);
  EXPECT_EQ(rec.button, 4);

  /* Three equal model-9 records, each picked up: the press acts once. */
  useModel(9);
  const Bytes p = model9(11, 100, 200);
  std::vector<uint16_t> buttons;
  for (int i = 0; i < 3; i++) {
    gDigitRecordState.store(kDigitRecordReady);
    assembleDigitBlock(p.data(), p.size());
    ASSERT_TRUE(takeDigitRecord(&rec));
    buttons.push_back(rec.button);
  }
  EXPECT_EQ(buttons, (std::vector<uint16_t>{1, 0, 0}));
}

TEST(TabletAssembly, OverlongLinesAreDroppedToTheirEnd) {
  useModel(12);
  Bytes stream(5000, '7');
  const Bytes good = text("\n1.5,2.5,0\n");
  stream.insert(stream.end(), good.begin(), good.end());
  auto got = feed(stream, false, 3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FLOAT_EQ(got[0].x, 1.5f);
  EXPECT_EQ(got[0].button, 1);
}

TEST(TabletModels, SettingsAndGenericTablet) {
  useModel(13, 1, 2);  /* model 2's records at 40 counts a millimetre */
  EXPECT_EQ(gDigitEffModel, 2);
  EXPECT_EQ(gDigitResolution, 40);
  EXPECT_EQ(gDigitResolutionMetric, 1);
  auto got = feed({0x40, 0x01, 0x05, 0x00, 0x00, 0x06, 0x00, 0x00}, false, 1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].x, 5);
  EXPECT_EQ(got[0].button, 1);
  unsigned char s[] = "\x0b" "27,77,x,322";
  uint8_t out[8];
  ASSERT_EQ(parseDigitInitString(s, out, sizeof out), 3u);
  EXPECT_EQ(out[0], 27);
  EXPECT_EQ(out[2], 322 & 0xFF);
  gQuietAlerts = 1;
  defaultDigitSettings(&gDigitSettings);
  gDigitSettings.model = 13;
  gDigitSettings.emulation = 6;
  EXPECT_EQ(setupDigitModel(), 0);
  gDigitSettings.model = 15;
  EXPECT_EQ(setupDigitModel(), 0);
  gQuietAlerts = 0;
  EXPECT_EQ(serialWriteMultiplier(9600), 2u);
  EXPECT_EQ(serialWriteMultiplier(38400), 0u);
  EXPECT_EQ(serialWriteMultiplier(56000), 0u);
}

/* ---------------------------------------------------------------- packets */

Bytes be32(int32_t v) {
  return {(uint8_t)(v >> 24), (uint8_t)(v >> 16), (uint8_t)(v >> 8), (uint8_t)v};
}
Bytes arc(int32_t cx, int32_t cy, int32_t ex, int32_t ey, uint8_t dir) {
  return cat({{0x22, dir}, be32(cx), be32(cy), be32(ex), be32(ey)});
}
Bytes moveTo(uint16_t x, uint16_t y) {
  return {0x00, 0, 0, 0, (uint8_t)(x >> 8), (uint8_t)x, 0, (uint8_t)(y >> 8), (uint8_t)y};
}

class Packets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(startPacketMachine(), 1); }
  void TearDown() override { disposePacketEntries(); }
  std::vector<PacketEntryRec> decode(const Bytes &b) {
    setPacketBuffer(b.data(), b.size());
    std::vector<PacketEntryRec> e;
    const long n = decodePacketBuffer();
    for (long i = 0; i < n; i++) e.push_back(packetEntryAt(i));
    return e;
  }
};

TEST_F(Packets, ArcsFollowTheirDirection) {
  /* A quarter arc of radius 1000 counter-clockwise: 6 notches and its end. */
  auto e = decode(cat({moveTo(1000, 0), arc(0, 0, 0, 1000, 0)}));
  ASSERT_EQ(e.size(), 8u);  /* the start, 6 notches, the end */
  EXPECT_EQ(e[0].x, 1000);
  for (int i = 1; i <= 6; i++) {
    EXPECT_EQ(e[i].button, 8);
    EXPECT_GT(e[i].y, 0) << "counter-clockwise from (1000, 0) goes up";
    EXPECT_NEAR(hypot(e[i].x, e[i].y), 1000, 1.5);
  }
  EXPECT_EQ(e[7].x, 0);
  EXPECT_EQ(e[7].y, 1000);
  /* The same end clockwise sweeps 270 degrees through negative y. */
  e = decode(cat({moveTo(1000, 0), arc(0, 0, 0, 1000, 1)}));
  ASSERT_EQ(e.size(), (size_t)(1 + (long)(1.5 * M_PI * 2 * 1000 / 400) - 1 + 1));
  bool belowAxis = false, leftHalf = false;
  for (const PacketEntryRec &p : e) {
    belowAxis = belowAxis || p.y < -900;
    leftHalf = leftHalf || p.x < -900;
  }
  EXPECT_TRUE(belowAxis);
  EXPECT_TRUE(leftHalf);
  /* A short arc and one whose centre is its start give only the end. */
  e = decode(cat({moveTo(1000, 0), arc(900, 0, 900, 100, 0)}));
  EXPECT_EQ(e.size(), 2u);
  e = decode(cat({moveTo(1000, 0), arc(1000, 0, 0, 100, 0)}));
  EXPECT_EQ(e.size(), 2u);
}

TEST_F(Packets, PointsPastTheRangeStopAtItsEdge) {
  /* From (M, M) clockwise about the origin to just below: the arc bulges past x = M, and a
     notch at its end points further right; both stop at M. */
  const int32_t m = INT32_MAX;
  auto e = decode(cat({moveTo(0, 0), arc(0, 0, m, m, 0), arc(0, 0, m, m - 2000000, 1),
                       {0x43, 0, 0, 0, 0, 0}}));
  ASSERT_GT(e.size(), 100u);
  ASSERT_LE(e.size(), (size_t)kPacketMaxEntries);
  EXPECT_EQ(e[1].x, m);
  EXPECT_EQ(e[1].y, m);
  for (size_t i = 3; i + 2 < e.size(); i++) {
    EXPECT_EQ(e[i].button, 8);
    ASSERT_EQ(e[i].x, m) << i;
    EXPECT_LT(e[i].y, m);
    EXPECT_GT(e[i].y, m - 2000000);
  }
  EXPECT_EQ(e[e.size() - 2].y, m - 2000000);
  EXPECT_EQ(e.back().button, 4);
  EXPECT_EQ(e.back().x, m);
}

TEST_F(Packets, NotchesRunsAndBounds) {
  /* A notch before any entry is ignored; after a point it turns that into a notch point with
     a direction 50 counts away a quarter turn up. */
  auto e = decode(cat({{0x43, 0, 0, 0, 0, 16}, {0x81, 0, 0, 1, 0, 0, 100, 0, 0, 200}, {0x43, 0, 0, 0, 0, 16}}));
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[1].button, 2);
  EXPECT_EQ(e[2].button, 4);
  EXPECT_EQ(e[2].x, 100);
  EXPECT_EQ(e[2].y, 249);  /* 200 + 50 sin(16 * 0.09817), truncated */
  /* A run that claims more points than there are bytes is capped. */
  e = decode({0x81, 0, 0xFF, 0xFF, 0, 0, 1, 0, 0, 2});
  EXPECT_EQ(e.size(), 2u);
  /* An unknown byte empties the list. */
  e = decode(cat({{0x42, 0, 0, 0, 0}, {0x77}}));
  EXPECT_TRUE(e.empty());
}

TEST_F(Packets, PayloadsCollectWholeAcrossChunks) {
  /* 8A with its end byte late, then a piece; bytes fed one at a time. */
  const Bytes stream = cat({{0x8A, 1, 2, 3, 4, 5, 9, 9, 0x04}, {0x88, 0, 0}, {0x9E},
                            {0x81, 0, 0, 2, 0, 0, 10, 0, 0, 20, 0, 0, 30, 0, 0, 40}, {0x30, 0, 0, 0, 0, 0}});
  for (uint8_t b : stream) receivePacketChunk(&b, 1);
  EXPECT_EQ(packetEndCounter(), 2);
  EXPECT_TRUE(packetPieceReady());
  EXPECT_EQ(packetBufferFill(), 4 + 12);
  /* A run longer than the packet buffer keeps the stream in step. */
  ASSERT_EQ(startPacketMachine(), 1);
  Bytes big = {0x88, 0, 0, 0x9E, 0x81, 0, 0x10, 0x00};
  big.resize(big.size() + 6 * 0x1000, 0);
  big.insert(big.end(), {0x30, 0, 0, 0, 0, 0});
  receivePacketChunk(big.data(), big.size());
  EXPECT_EQ(packetBufferFill(), kPacketBufBytes);
  EXPECT_TRUE(packetPieceReady());
}

/* ---------------------------------------------------------------- the port */

/* A scripted tablet on the master of a pty pair; COM 1 is the slave through the profile. */
class SerialTablet : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    const std::string slave = ptsname(master_);
    profile_ = ::testing::TempDir() + "tablet_" + std::to_string(getpid()) + ".INI";
    std::ofstream(profile_) << "[SerialPorts]\nCOM1=" << slave << "\n";
    snprintf(gProfilePath, sizeof gProfilePath, "%s", profile_.c_str());
    defaultDigitSettings(&gDigitSettings);
    gDigitSettings.port = 1;
    gDigitSettings.baudRate = 38400;
    gDigitSettings.dataBits = 8;
  }
  void TearDown() override {
    closeCommPort();
    close(master_);
    unlink(profile_.c_str());
    gProfilePath[0] = 0;
  }
  /* What the program sent, until n bytes arrived (bounded). */
  Bytes readMaster(size_t n, int seconds = 10) {
    Bytes got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 100) > 0 && (p.revents & POLLIN)) {
        uint8_t b[256];
        ssize_t r = read(master_, b, sizeof b);
        if (r > 0) got.insert(got.end(), b, b + r);
      }
    }
    return got;
  }
  void send(const Bytes &b) { ASSERT_EQ(write(master_, b.data(), b.size()), (ssize_t)b.size()); }
  bool waitState(int16_t s) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline)
      if (gDigitRecordState.load() == s) return true;
    return false;
  }
  int master_ = -1;
  std::string profile_;
};

TEST_F(SerialTablet, InitialisationAndTheFirstRecord) {
  /* Model 1: the init arrives byte for byte; the tablet's first record is dropped. */
  gDigitSettings.model = 1;
  ASSERT_EQ(setupDigitModel(), 1);
  std::thread tablet([&] {
    EXPECT_EQ(readMaster(5), text("zbBjP"));
    send({0x81, 0x10, 0x02, 0x20, 0x03});
  });
  ASSERT_EQ(openCommPort(), 1);
  tablet.join();
  EXPECT_EQ(gDigitRecordState.load(), kDigitRecordReady);
  send({0x87, 0x01, 0x00, 0x02, 0x00});
  ASSERT_TRUE(waitState(kDigitRecordWaiting));
  DigitRecord rec;
  ASSERT_TRUE(takeDigitRecord(&rec));
  EXPECT_EQ(rec.button, 32768);
  EXPECT_EQ(rec.x, 1);
  /* Closing while the reader waits for a character returns at once. */
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_EQ(closeCommPort(), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(gCommPort->readerThreadId.load(), 0u);
}

TEST_F(SerialTablet, GenericInitAndRefusedOpens) {
  gDigitSettings.model = 13;
  gDigitSettings.emulation = 1;
  gDigitSettings.baudRate = 56000;
  const char *init = "27,77,66";
  gDigitSettings.initString[0] = (unsigned char)strlen(init);
  memcpy(gDigitSettings.initString + 1, init, strlen(init));
  ASSERT_EQ(setupDigitModel(), 1);
  std::thread tablet([&] {
    EXPECT_EQ(readMaster(3), (Bytes{0x1B, 0x4D, 0x42}));
    send({0x40, 0x01, 0x05, 0x00, 0x00, 0x06, 0x00, 0x00});
  });
  EXPECT_EQ(openCommPort(), 1);
  tablet.join();
  closeCommPort();
  /* A silent tablet: after 59 ticks the open fails and the port is closed. */
  gDigitSettings.model = 1;
  ASSERT_EQ(setupDigitModel(), 1);
  EXPECT_EQ(openCommPort(), 0);
  EXPECT_EQ(gCommPort->device, nullptr);
  /* A rate of 0 and port 0 are refused. */
  gDigitSettings.model = 9;
  ASSERT_EQ(setupDigitModel(), 1);
  gDigitSettings.baudRate = 0;
  EXPECT_EQ(openCommPort(), 0);
  gDigitSettings.baudRate = 9600;
  gDigitSettings.port = 0;
  EXPECT_EQ(openCommPort(), 0);
  EXPECT_EQ(serialDevicePath(3, nullptr), "/dev/ttyS2");
}

TEST_F(SerialTablet, PacketTabletAnswersItsHandshakes) {
  gDigitSettings.model = 14;
  ASSERT_EQ(setupDigitModel(), 1);
  ASSERT_EQ(openCommPort(), 1);
  send({0x46});
  EXPECT_EQ(readMaster(1), (Bytes{0x31}));
  send({0x53});
  const Bytes block = readMaster(36);
  ASSERT_EQ(block.size(), 36u);
  EXPECT_EQ(block[0], 0x94);
  EXPECT_EQ(block[31], 0x04);
  send({0x2F, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(readMaster(1), (Bytes{0x52}));
  /* A piece: nothing is answered until the main thread has fed it, then 52. */
  send({0x88, 0, 0, 0x9E, 0x81, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0x30, 0, 0, 0, 0, 0});
  ASSERT_TRUE(waitState(kDigitRecordWaiting));
  EXPECT_TRUE(packetPieceReady());
  EXPECT_TRUE(readMaster(1, 1).empty());
  feedPacketEntries();
  EXPECT_EQ(readMaster(1), (Bytes{0x52}));
  EXPECT_EQ(packetBufferFill(), 0);
}

}  // namespace
