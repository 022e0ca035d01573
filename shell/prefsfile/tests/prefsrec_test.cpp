/*
 * prefsrec_test.cpp: the preferences file of every boundary version, built here field by field
 * from the file's layout, read back; the version-48 round trip; refused files.
 */
#include "shell/prefsfile/prefsrec.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "output/draw/drawcolors.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "shell/prefs/newdocprefs.h"
#include "shell/ui/alerts.h"
#include "shell/ui/colors.h"
#include "patmodel/sizelists.h"
#include "shell/windows/docwindows.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"

namespace {

using Bytes = std::vector<unsigned char>;

/* An encoder of the layout, independent of the code under test. */
struct Enc {
  Bytes b;
  void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
  void le16(unsigned v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
  void be32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) u8((u >> s) & 0xFF);
  }
  void dbl(double d) {
    uint64_t u;
    memcpy(&u, &d, 8);
    for (int s = 56; s >= 0; s -= 8) u8(static_cast<unsigned>((u >> s) & 0xFF));
  }
  void pstr(const std::string &s) { u8(static_cast<unsigned>(s.size())); b.insert(b.end(), s.begin(), s.end()); }
  void name(const std::string &s) { pstr(s); u8(0); }
  void rgb(unsigned r, unsigned g, unsigned bl) { be32(r); be32(g); be32(bl); }
};

struct Dev {
  double w = 111.0, len = 222.0, scale = 0.5;
  unsigned type = 6;
  double p1 = 3.0, p2 = 4.0;
  int32_t i1 = 5, i2 = 6;
  std::string suffix = "HPG", name = "Cutter";
  unsigned o84 = 1, o81 = 1, o96 = 0, useFolder = 1;
  std::string folder = "/plots";
};

/* Values every fixture carries; the encoder writes those its version holds. */
struct Fix {
  int version = 48;
  unsigned units = 2;
  std::vector<std::string> sizes = {"34", "36", "38"};
  int32_t base = 1;
  std::vector<std::string> sizes2 = {"A", "B"};
  int32_t base2 = 1;
  int32_t outChoiceA = 3;
  std::vector<Dev> devs = {Dev{}, Dev{}};
  int32_t devDefault = 1;
  /* the inline device of files before 36, and the inline folder of files up to 36 */
  Dev inl;
  unsigned inlUseFolder = 1;
  std::string inlFolder = "/inline";
  int32_t labelFont = 9;
  unsigned patColorOn = 1, backColorOn = 0;

  Bytes bytes() const {
    const int v = version;
    Enc e;
    e.le16(static_cast<unsigned>(v));
    if (v >= 13) { e.be32(640); e.be32(20); }
    e.u8(units);
    e.u8(2);                          /* newDocMode */
    e.dbl(2.5);                       /* hitTolerance */
    if (v < 10) e.be32(outChoiceA);
    if (v >= 41) e.dbl(0.25);         /* arrowKeyStep */
    if (v >= 8) e.u8(1);              /* autoScroll */
    if (v >= 9) e.u8(0);              /* gradeRuleMode */
    if (v >= 14) e.u8(1);
    if (v >= 19) e.u8(1);
    if (v >= 24) e.u8(0);
    if (v >= 34) e.u8(1);             /* toolOption */
    if (v >= 11) e.be32(9);           /* undoDepth */
    if (v >= 18) e.be32(120);         /* autosave */
    if (v >= 21) e.u8(0xA7);          /* reserved */
    e.be32(21); e.be32(14);           /* textFont, textSize */
    e.le16(21); e.u8(5); e.u8(0); e.le16(14); e.le16(0x1234); e.le16(0x5678); e.le16(0x9ABC);
    e.u8(0);                          /* outMetric */
    if (v < 36) { e.dbl(inl.w); e.dbl(inl.len); }
    e.dbl(0.7);                       /* outLenA */
    if (v >= 5) e.dbl(1.7);
    if (v < 36) { e.dbl(99.0); e.dbl(inl.scale); }
    if (v >= 10) { e.be32(outChoiceA); e.u8(1); e.be32(3); e.dbl(0.9); e.be32(1); e.dbl(0.8); }
    if (v < 36) {
      e.dbl(inl.p1); e.dbl(inl.p2);
      if (v >= 7) { e.be32(inl.i1); e.be32(inl.i2); }
      if (v >= 29) e.pstr(inl.suffix);
      if (v >= 30) e.u8(inl.o84);
    }
    if (v < 37) { e.u8(inlUseFolder); e.pstr(inlFolder); }
    e.u8(1); e.u8(0); e.u8(1);        /* outFlags 1-3 */
    if (v >= 35) e.u8(0);
    if (v >= 39) e.u8(0);
    for (int i = 0; i < 8; i++) e.u8(i & 1);
    if (v >= 5) e.u8(0);              /* outFlags 15 */
    if (v < 36) {
      if (v >= 12) e.u8(inl.o81);
      e.u8(inl.type);
    }
    if (v >= 23) { e.u8(0); e.dbl(3.5); e.dbl(4.5); }
    if (v >= 24) e.dbl(1.25);
    e.dbl(0.3);                       /* secondTolerance */
    e.u8(0);                          /* newPatOption */
    if (v >= 42) { e.be32(8080); e.pstr("db.example"); }
    if (v >= 6) { e.be32(labelFont); e.be32(11); e.be32(7); e.be32(16); }
    if (v >= 14) e.u8(patColorOn);
    if (v >= 15) { e.rgb(1, 2, 3); e.u8(backColorOn); e.rgb(4, 5, 6); }
    if (v >= 25) { e.be32(5); e.be32(3); }
    if (v >= 31) for (int i = 0; i < 11; i++) e.u8(1);
    if (v >= 35) { e.u8(1); e.u8(1); }
    if (v >= 32) { e.dbl(118 * 2.54); e.dbl(59 * 2.54); }
    if (v >= 16) { e.u8(3); e.u8(1); e.u8(0); }
    if (v >= 38) e.u8(1);
    if (v >= 22) e.u8(1);
    if (v >= 26) for (int i = 0; i < 4; i++) e.u8(1);
    if (v >= 27) e.name("|");
    if (v >= 28) { e.u8(0); e.name("X,Y"); }
    if (v >= 33) { e.u8(1); e.u8(0); e.name("Q"); }
    e.be32(static_cast<int32_t>(sizes.size()));
    e.be32(base);
    if (v >= 17) { e.be32(static_cast<int32_t>(sizes2.size())); e.be32(base2); }
    if (v >= 17) {
      for (size_t i = 0; i < sizes.size(); i++) e.u8(i == 0 ? 0 : 1);
      for (size_t i = 0; i < sizes2.size(); i++) e.u8(0);
    }
    e.name("Article");
    for (auto &s : sizes) e.name(s);
    if (v >= 17) for (auto &s : sizes2) e.name(s);
    if (v >= 20) e.u8(1);             /* fileOption */
    if (v >= 36) {
      e.be32(static_cast<int32_t>(devs.size()));
      e.be32(devDefault);
      for (auto &d : devs) {
        e.dbl(d.w); e.dbl(d.len); e.dbl(d.scale); e.u8(d.type); e.dbl(d.p1); e.dbl(d.p2);
        e.be32(d.i1); e.be32(d.i2); e.pstr(d.suffix); e.u8(d.o84); e.u8(d.o81);
        if (v >= 40) e.u8(d.o96);
        e.pstr(d.name);
        if (v >= 37) { e.u8(d.useFolder); e.pstr(d.folder); }
      }
    }
    return e.b;
  }
};

std::string pstr(ConstStringPtr s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

/* What a file before 25 gives as the piece colour index: -1 when off, else its entry of the
   standard colours, 8 for none of them. */
int32_t standardColorIndexForTest(const PrefsRec &r) {
  if (!r.patColorOn) return -1;
  for (int i = 0; i < 8; i++)
    if (memcmp(&gColorTable[i], &r.patColor, sizeof(RGBColor)) == 0) return i;
  return 8;
}

class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    gQuietAlerts = 0;
    static PlotDeviceRec room[kMaxPlotDevices];
    gPlotConfigs = room;
    gGarmentWinWidth = 300;
    gGarmentWinLeft = 7;
  }
  void TearDown() override { disposePrefsRec(); }

  /* Reads bytes; the record (or nil) and whether the file was refused. */
  PrefsHandle read(const Bytes &bytes, int *refused) {
    MemStreamRec mem;
    short ref = memStreamOpen(&mem, bytes.data(), static_cast<long>(bytes.size()));
    PrefsHandle h = readPrefsData(ref, refused);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    return h;
  }
  PrefsHandle readOk(const Fix &f) {
    int refused = 0;
    PrefsHandle h = read(f.bytes(), &refused);
    EXPECT_TRUE(h) << "version " << f.version;
    EXPECT_EQ(refused, 0);
    return h;
  }
};

TEST_F(PrefsFile, EveryBoundaryVersionReadsItsDecisiveFields) {
  const int versions[] = {6, 7, 10, 12, 13, 17, 25, 27, 28, 33, 35, 36, 37, 38, 40, 42, 43, 48};
  for (int v : versions) {
    SCOPED_TRACE("version " + std::to_string(v));
    Fix f;
    f.version = v;
    f.inl.type = 8;
    long fileVersionBefore = gReadFileVersion;
    PrefsHandle h = readOk(f);
    ASSERT_TRUE(h);
    EXPECT_EQ(gReadFileVersion, fileVersionBefore);
    const PrefsRec &r = **h;
    EXPECT_EQ(r.unitSystem, 2);
    EXPECT_EQ(r.outChoiceA, 3);
    EXPECT_EQ(r.labelFont, 9);
    EXPECT_EQ(r.sizeCount, 3);
    EXPECT_STREQ(r.sizeNames[2], "38");
    EXPECT_EQ(r.sizeNames[3], nullptr);
    EXPECT_EQ(r.sizeCount2, v >= 17 ? 2 : gDefSizeCount2);
    EXPECT_EQ(r.sizeFlags[0], v >= 17 ? 0 : gDefSizeFlags1[0]);
    /* Garment window words since 13; a v12 file's third byte is the unit system. */
    EXPECT_EQ(gGarmentWinWidth, v >= 13 ? 640 : 300);
    EXPECT_EQ(r.undoDepth, v >= 11 ? 9 : gUndoSlots);
    EXPECT_EQ(r.patColorIndex, v >= 25 ? 5 : standardColorIndexForTest(r));
    EXPECT_STREQ(r.xchText20, v >= 27 ? "|" : "/");
    EXPECT_STREQ(r.xchText23, v >= 28 ? "X,Y" : "C,H");
    EXPECT_STREQ(r.xchText28, v >= 33 ? "Q" : "D");
    EXPECT_EQ(r.xchFlags[2], v >= 38 ? 1 : gXchCheck30);
    EXPECT_EQ(r.serverPort, v >= 42 ? 8080 : gDbServerPort);
    if (v < 36) {
      Str255 first;
      GetIndString(first, 1003, 17);
      ASSERT_EQ(r.deviceCount, 1);
      EXPECT_EQ(r.deviceDefault, 0);
      EXPECT_EQ(pstr(r.devices[0].devName), pstr(first));
      EXPECT_EQ(r.devices[0].devUnitScale, 0.5);
      EXPECT_EQ(r.devices[0].devPenTool, v >= 7 ? 5 : gDevIntParam1);
      EXPECT_EQ(pstr(r.devices[0].devFileSuffix), v >= 29 ? "HPG" : pstr(gDevFileSuffix));
      EXPECT_EQ(r.devices[0].devStrokeText, v >= 12 ? 1 : gDevOption81);
      /* Type 8 of a file before 7 is 9 in today's numbering, then moved down once (< 43). */
      EXPECT_EQ(r.devices[0].devType, v < 7 ? 8 : 7);
      EXPECT_EQ(r.devices[0].devUseNamedFile, 1);
      EXPECT_EQ(pstr(r.devices[0].devOutFolder), "/inline");
    } else {
      ASSERT_EQ(r.deviceCount, 2);
      EXPECT_EQ(r.deviceDefault, 1);
      EXPECT_EQ(pstr(r.devices[1].devName), "Cutter");
      EXPECT_EQ(r.devices[1].devType, v < 43 ? 5 : 6);
      EXPECT_EQ(r.devices[0].devDashAllowed, v >= 40 ? 0 : gDevOption96);
      if (v == 36) {
        EXPECT_EQ(pstr(r.devices[1].devOutFolder), "/inline");
        EXPECT_EQ(pstr(r.devices[0].devOutFolder), "");
      } else {
        EXPECT_EQ(pstr(r.devices[1].devOutFolder), "/plots");
      }
    }
    gPrefsH = h;
    disposePrefsRec();
  }
  EXPECT_TRUE(alertLogCount() == 0);
}

TEST_F(PrefsFile, Version48RoundTripsFieldForField) {
  Fix f;
  PrefsHandle h = readOk(f);
  ASSERT_TRUE(h);
  gPrefsH = h;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  ASSERT_EQ(writePrefsData(ref), 1);
  Bytes written(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  EXPECT_EQ(written, f.bytes());  /* the writer puts every field where the layout has it */

  int refused = 0;
  PrefsHandle back = read(written, &refused);
  ASSERT_TRUE(back);
  const PrefsRec &a = **h, &b = **back;
  EXPECT_EQ(b.reservedByte, 0xA7);
  EXPECT_EQ(memcmp(&a.textStyle, &b.textStyle, sizeof a.textStyle), 0);
  EXPECT_EQ(b.textStyle.color.blue, 0x9ABC);
  for (int i = 0; i < 3; i++) EXPECT_STREQ(a.sizeNames[i], b.sizeNames[i]);
  for (int i = 0; i < 2; i++) EXPECT_STREQ(a.sizeNames2[i], b.sizeNames2[i]);
  EXPECT_EQ(memcmp(a.sizeFlags, b.sizeFlags, 3), 0);
  EXPECT_EQ(memcmp(a.devices, b.devices, 2 * sizeof(PlotDeviceRec)), 0);
  EXPECT_EQ(pstr(b.serverHost), "db.example");
  gPrefsH = back;
  disposePrefsRec();
  gPrefsH = h;
}

TEST_F(PrefsFile, RefusedFilesChangeNoSetting) {
  struct Case {
    const char *what;
    Bytes bytes;
  };
  Fix tooManySizes;
  tooManySizes.sizes.assign(81, "x");
  Fix negative;
  negative.sizes2.clear();
  negative.base2 = -1;
  Fix baseOutside;
  baseOutside.base = 3;
  Fix tooManyDevices;
  tooManyDevices.devs.assign(101, Dev{});
  Fix badDefault;
  badDefault.devDefault = 2;
  Bytes pastEnd = Fix{}.bytes();
  pastEnd.resize(pastEnd.size() - 3);
  Bytes v48 = Fix{}.bytes();
  std::vector<Case> cases = {
      {"version 49", {49, 0, 0, 0}},
      {"version 12544", {0, 49, 0, 0}},
      {"version 0", {0, 0, 0, 0}},
      {"81 sizes", tooManySizes.bytes()},
      {"negative base of an empty list", negative.bytes()},
      {"base size outside its list", baseOutside.bytes()},
      {"101 devices", tooManyDevices.bytes()},
      {"default device outside the list", badDefault.bytes()},
      {"cut short", pastEnd},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    gGarmentWinWidth = 300;
    int refused = 0;
    EXPECT_EQ(read(c.bytes, &refused), nullptr);
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(gGarmentWinWidth, 300);
  }
  /* Version 48 stored as 48, 0 is read. */
  ASSERT_EQ(v48[0], 48);
  int refused = 0;
  PrefsHandle h = read(v48, &refused);
  EXPECT_TRUE(h);
  gPrefsH = h;
}

TEST_F(PrefsFile, EveryTruncationIsRefused) {
  for (int v : {6, 35, 36, 48}) {
    Fix f;
    f.version = v;
    Bytes all = f.bytes();
    for (size_t n = 0; n < all.size(); n++) {
      Bytes cut(all.begin(), all.begin() + static_cast<long>(n));
      int refused = 0;
      PrefsHandle h = read(cut, &refused);
      EXPECT_EQ(h, nullptr) << "version " << v << ", " << n << " bytes";
      if (h) {
        gPrefsH = h;
        disposePrefsRec();
      }
    }
  }
}

TEST_F(PrefsFile, ApplySpreadsTheRecordAndItsDefaultDevice) {
  Fix f;
  PrefsHandle h = readOk(f);
  ASSERT_TRUE(h);
  gPrefsH = h;
  applyPrefsRec();
  EXPECT_EQ(gDefUnits, kUnitsImperial);
  EXPECT_EQ(gDefSizeCount1, 3);
  EXPECT_STREQ(gDefSizeNames1[1], "36");
  ASSERT_NE(gDefSizeNames1[3], nullptr);
  EXPECT_STREQ(gDefSizeNames1[3], "");
  EXPECT_EQ(gPlotConfigCount, 2);
  EXPECT_EQ(gDevType, 6);
  EXPECT_EQ(gDevScale, 0.5);
  EXPECT_EQ(pstr(gDevFileSuffix), "HPG");
  EXPECT_DOUBLE_EQ(gDefPageWidth, 118 * 2.54);
  EXPECT_EQ(gCurTextStyle.font, 21);
  PrefsHandle again = makePrefsRec();
  ASSERT_TRUE(again);
  EXPECT_EQ(memcmp(&(*again)->devices[1], &(*h)->devices[1], sizeof(PlotDeviceRec)), 0);
  EXPECT_STREQ((*again)->sizeNames[2], "38");
  disposePrefsRec();
  gPrefsH = again;
}

}  // namespace
