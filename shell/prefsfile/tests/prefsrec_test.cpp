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
#include "patmodel/tracking.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/shapeprefs.h"
#include "shell/prefsfile/tests/prefsfixture.h"
#include "services/ui/alerts.h"
#include "services/ui/colors.h"
#include "patmodel/sizelists.h"
#include "shell/windows/docwindows.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"

namespace {

using Bytes = std::vector<unsigned char>;

using prefsfixture::Dev;
using prefsfixture::Enc;
using prefsfixture::Fix;

// A Pascal string keeps its length in byte 0 and its characters from byte 1, with no closing zero.
// "/plots" is stored as 6 and then six characters, so the length has to come from s[0] and not
// from strlen.
std::string pstr(ConstStringPtr s) { return std::string(reinterpret_cast<const char *>(s + 1), s[0]); }

/* What a file before 25 gives as the piece colour index: -1 when off, else its entry of the
   standard colours, 8 for none of them. */
int32_t standardColorIndexForTest(const PrefsRec &r) {
  if (!r.patColorOn) return -1;
  // Only an exact match of all three colour channels counts, and the first matching entry wins, so
  // equal entries further on are not reached.
  for (int i = 0; i < 8; i++)
    if (memcmp(&gColorTable[i], &r.patColor, sizeof(RGBColor)) == 0) return i;
  return 8;
}

// The reads hand back a record that nobody owns yet. A test passes it to setPrefsH so that
// disposePrefsRec, called by the test or by TearDown, can release it.
class PrefsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    alertLogClear();
    gQuietAlerts = 0;
    // Static storage keeps gPlotConfigs pointing at live memory after SetUp returns. The array is
    // shared by the tests of this fixture and is not cleared between them.
    static PlotDeviceRec room[kMaxPlotDevices];
    gPlotConfigs = room;
    // The test files carry 640 for the width from version 13 on, so 300 still standing after a
    // read shows that the global was not touched.
    gGarmentWinWidth = 300;
    gGarmentWinLeft = 7;
  }
  // Several tests have already disposed of their record by now, so this call also has to work with
  // none installed.
  void TearDown() override { disposePrefsRec(); }

  /* Reads bytes; the record (or nil) and whether the file was refused. */
  PrefsHandle read(const Bytes &bytes, int *refused) {
    MemStreamRec mem;
    // The bytes are served through an ordinary file reference, so readPrefsData runs as it would
    // on disk. The stream is closed and freed before returning, which means the record may not
    // keep pointers into it.
    short ref = memStreamOpen(&mem, bytes.data(), static_cast<long>(bytes.size()));
    PrefsHandle h = readPrefsData(ref, refused);
    closeDocFile(ref, 0);
    memStreamFree(&mem);
    return h;
  }
  PrefsHandle readOk(const Fix &f) {
    int refused = 0;
    PrefsHandle h = read(f.bytes(), &refused);
    // ASSERT macros work only in functions returning void, so a failed read is recorded here and
    // nil is still returned. Callers therefore assert the handle before they dereference it.
    EXPECT_TRUE(h) << "version " << f.version;
    EXPECT_EQ(refused, 0);
    return h;
  }
};

TEST_F(PrefsFile, EveryBoundaryVersionReadsItsDecisiveFields) {
  // Each threshold tested below has a version on either side of it: 10 and 12 straddle the change
  // at 11, and 28 and 33 straddle the one at 29. When a new threshold is added, add a version
  // below it and one at or above it.
  const int versions[] = {6, 7, 10, 12, 13, 17, 25, 27, 28, 33, 35, 36, 37, 38, 40, 42, 43, 48};
  for (int v : versions) {
    SCOPED_TRACE("version " + std::to_string(v));
    Fix f;
    f.version = v;
    f.inl.type = 8;
    // Taken before the read, because readPrefsData must leave this global as it found it, whatever
    // version the file has.
    long fileVersionBefore = gReadFileVersion;
    PrefsHandle h = readOk(f);
    ASSERT_TRUE(h);
    EXPECT_EQ(gReadFileVersion, fileVersionBefore);
    // This reference points into the handle's block and is dead once disposePrefsRec runs at the
    // end of the round.
    const PrefsRec &r = **h;
    EXPECT_EQ(r.unitSystem, 2);
    EXPECT_EQ(r.outChoiceA, 3);
    EXPECT_EQ(r.labelFont, 9);
    EXPECT_EQ(r.sizeCount, 3);
    EXPECT_STREQ(r.sizeNames[2], "38");
    // In the record the slot after the last size is nil. The globals use an empty string there
    // instead, as the apply test checks.
    EXPECT_EQ(r.sizeNames[3], nullptr);
    // Files before 17 have neither a second size list nor flags, so the record takes both from the
    // current globals.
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
    // Before 36 the file describes one device outside any list. The reader turns it into a list of
    // one with default 0, and names it from string 17 of list 1003, since the file gives no name.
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
      // The stored type is 6. From 43 on it is taken as it is; in an older file it moves down by
      // one to 5.
      EXPECT_EQ(r.devices[1].devType, v < 43 ? 5 : 6);
      EXPECT_EQ(r.devices[0].devDashAllowed, v >= 40 ? 0 : gDevOption96);
      // Version 36 already has the device list but still a single output folder, which goes to the
      // default device, number 1, and leaves device 0 with an empty one. From 37 on the folder
      // comes from the device's own entry.
      if (v == 36) {
        EXPECT_EQ(pstr(r.devices[1].devOutFolder), "/inline");
        EXPECT_EQ(pstr(r.devices[0].devOutFolder), "");
      } else {
        EXPECT_EQ(pstr(r.devices[1].devOutFolder), "/plots");
      }
    }
    setPrefsH(h);
    disposePrefsRec();
  }
  // The log was cleared in SetUp, so this covers the whole loop: reading an older version raises
  // no alert.
  EXPECT_TRUE(alertLogCount() == 0);
}

TEST_F(PrefsFile, Version48RoundTripsFieldForField) {
  Fix f;
  f.tailVersion = kPrefsTailVersion;  /* the writer always writes the tail */
  PrefsHandle h = readOk(f);
  ASSERT_TRUE(h);
  setPrefsH(h);
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  ASSERT_EQ(writePrefsData(ref), 1);
  // The written bytes belong to the stream, so they are copied out before it is freed.
  Bytes written(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  EXPECT_EQ(written, f.bytes());  /* the writer puts every field where the layout has it */

  int refused = 0;
  PrefsHandle back = read(written, &refused);
  ASSERT_TRUE(back);
  const PrefsRec &a = **h, &b = **back;
  // A value other than 0 shows that the reserved byte is carried through and not cleared on the
  // way.
  EXPECT_EQ(b.reservedByte, 0xA7);
  EXPECT_EQ(memcmp(&a.textStyle, &b.textStyle, sizeof a.textStyle), 0);
  EXPECT_EQ(b.textStyle.color.blue, 0x9ABC);
  // The names are pointers to separate allocations in the two records, so they are compared by
  // content, while the flags and devices can be compared as raw bytes.
  for (int i = 0; i < 3; i++) EXPECT_STREQ(a.sizeNames[i], b.sizeNames[i]);
  for (int i = 0; i < 2; i++) EXPECT_STREQ(a.sizeNames2[i], b.sizeNames2[i]);
  EXPECT_EQ(memcmp(a.sizeFlags, b.sizeFlags, 3), 0);
  // memcmp also covers padding and the unused ends of the strings, so both reads must leave the
  // same bytes there.
  EXPECT_EQ(memcmp(a.devices, b.devices, 2 * sizeof(PlotDeviceRec)), 0);
  EXPECT_EQ(pstr(b.serverHost), "db.example");
  // Two records are alive here and disposePrefsRec releases only the installed one. The second is
  // installed and disposed of, then the first is put back for TearDown; this relies on setPrefsH
  // not freeing the record it replaces.
  setPrefsH(back);
  disposePrefsRec();
  setPrefsH(h);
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
  // With an empty list a check against the upper end alone would let this through, since -1 is
  // less than 0.
  negative.base2 = -1;
  Fix baseOutside;
  // The list has three sizes, so the valid bases are 0 to 2 and 3 is the first one outside.
  baseOutside.base = 3;
  Fix tooManyDevices;
  tooManyDevices.devs.assign(101, Dev{});
  Fix badDefault;
  badDefault.devDefault = 2;
  Bytes pastEnd = Fix{}.bytes();
  pastEnd.resize(pastEnd.size() - 3);
  Bytes v48 = Fix{}.bytes();
  // The version is stored low byte first: 49, 0 is 49, while 0, 49 is 49 * 256 = 12544. Swapped
  // bytes must therefore be refused and not read as 49.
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
    // Set again for each case, so that a change made by one refused file is not blamed on the
    // next.
    gGarmentWinWidth = 300;
    int refused = 0;
    EXPECT_EQ(read(c.bytes, &refused), nullptr);
    EXPECT_EQ(refused, 1);
    // The files made by Fix carry 640 here, ahead of the fault, so 300 shows that values already
    // read are held back until the whole file is accepted.
    EXPECT_EQ(gGarmentWinWidth, 300);
  }
  /* Version 48 stored as 48, 0 is read. */
  ASSERT_EQ(v48[0], 48);
  int refused = 0;
  PrefsHandle h = read(v48, &refused);
  EXPECT_TRUE(h);
  setPrefsH(h);
}

TEST_F(PrefsFile, EveryTruncationIsRefused) {
  // 6 and 35 end in the single device, 36 is the first version with the device list and 48 is the
  // current one, so the cuts fall in both layouts.
  for (int v : {6, 35, 36, 48}) {
    Fix f;
    f.version = v;
    Bytes all = f.bytes();
    // Runs from the empty file to one byte short; the full length is left out because it is valid.
    for (size_t n = 0; n < all.size(); n++) {
      Bytes cut(all.begin(), all.begin() + static_cast<long>(n));
      int refused = 0;
      PrefsHandle h = read(cut, &refused);
      EXPECT_EQ(h, nullptr) << "version " << v << ", " << n << " bytes";
      // A cut file that is wrongly accepted is still released, so the loop can go on and report
      // the other lengths.
      if (h) {
        setPrefsH(h);
        disposePrefsRec();
      }
    }
  }
}

TEST_F(PrefsFile, ApplySpreadsTheRecordAndItsDefaultDevice) {
  Fix f;
  PrefsHandle h = readOk(f);
  ASSERT_TRUE(h);
  setPrefsH(h);
  applyPrefsRec();
  EXPECT_EQ(gDefUnits, kUnitsImperial);
  EXPECT_EQ(gDefSizeCount1, 3);
  EXPECT_STREQ(gDefSizeNames1[1], "36");
  // The globals must hold a real empty string in unused slots, where the record has nil, so
  // applying has to fill them in.
  ASSERT_NE(gDefSizeNames1[3], nullptr);
  EXPECT_STREQ(gDefSizeNames1[3], "");
  EXPECT_EQ(gPlotConfigCount, 2);
  // The single-device globals come from the default device, number 1, whose stored type 6 is not
  // shifted in version 48.
  EXPECT_EQ(gDevType, 6);
  EXPECT_EQ(gDevScale, 0.5);
  EXPECT_EQ(pstr(gDevFileSuffix), "HPG");
  // 118 inches are 299.72 cm. The comparison allows a few units in the last place, since the
  // product is rounded.
  EXPECT_DOUBLE_EQ(gDefPageDim1, 118 * 2.54);
  EXPECT_EQ(gCurTextStyle.font, 21);
  // Gathering the globals must give back what applying spread over them. The first record stays
  // installed meanwhile, so that the two can be compared.
  PrefsHandle again = makePrefsRec();
  ASSERT_TRUE(again);
  EXPECT_EQ(memcmp(&(*again)->devices[1], &(*h)->devices[1], sizeof(PlotDeviceRec)), 0);
  EXPECT_STREQ((*again)->sizeNames[2], "38");
  disposePrefsRec();
  setPrefsH(again);
}

/* Writes gPrefsH; the bytes. */
Bytes writeCurrent(void) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  EXPECT_EQ(writePrefsData(ref), 1);
  Bytes written(mem.aData, mem.aData + mem.nLen);
  closeDocFile(ref, 0);
  memStreamFree(&mem);
  return written;
}

/* The settings of the tail: read from a file, spread onto the globals, gathered and written
   again byte for byte; a file without the tail keeps them as they are. */
TEST_F(PrefsFile, TheTailKeepsTheShapeAndImportSettings) {
  Fix f;
  f.tailVersion = kPrefsTailVersion;
  PrefsHandle h = readOk(f);
  ASSERT_TRUE(h);
  setPrefsH(h);
  applyPrefsRec();
  // Disposed of before the checks, so the globals must hold their own copies and not pointers into
  // the record.
  disposePrefsRec();
  EXPECT_EQ(gDefaultSeamWidth, 0.75);
  // 0.4 has no exact binary form, so equality holds only if the stored double passes through
  // unchanged.
  EXPECT_EQ(gNotchLength, 0.4);
  EXPECT_EQ(gNotchStyle, 1);
  EXPECT_EQ(gFlipNotchDir, 1);
  EXPECT_EQ(gImportInternalLines, 0);
  EXPECT_EQ(gImportSewLines, 0);
  EXPECT_EQ(gGerberTextMarksOff, 1);
  EXPECT_STREQ(gInternalMarkLetters, "K,L,M");
  EXPECT_EQ(gImportSeparateSizes, 1);
  EXPECT_EQ(gStripStylePrefix, 1);
  EXPECT_EQ(gStripPrefixSeparator, 1);
  EXPECT_EQ(gAssystCompanionList, 1);

  setPrefsH(makePrefsRec());
  ASSERT_TRUE(gPrefsH);
  const Bytes written = writeCurrent();
  disposePrefsRec();
  EXPECT_EQ(written, f.bytes());
  int refused = 0;
  PrefsHandle back = read(written, &refused);
  ASSERT_TRUE(back);
  setPrefsH(back);
  // Reading the output and writing it again must change nothing, this time without going through
  // the globals.
  EXPECT_EQ(writeCurrent(), written);
  disposePrefsRec();

  /* Files that end after the device list (an older program's), of version 48 and of an older
     version, leave every setting of the tail as it is. */
  for (int v : {48, 37}) {
    SCOPED_TRACE(v);
    Fix plain;
    plain.version = v;
    PrefsHandle p = readOk(plain);
    ASSERT_TRUE(p);
    setPrefsH(p);
    applyPrefsRec();
    disposePrefsRec();
    EXPECT_EQ(gDefaultSeamWidth, 0.75);
    EXPECT_EQ(gNotchStyle, 1);
    EXPECT_STREQ(gInternalMarkLetters, "K,L,M");
    EXPECT_EQ(gAssystCompanionList, 1);
  }
  // These globals outlive the test and SetUp does not reset them, so they are set back here for
  // the tests that follow.
  gDefaultSeamWidth = 1.0, gNotchLength = 1.0, gNotchStyle = 0, gFlipNotchDir = 0;
  gImportInternalLines = 1, gImportSewLines = 1, gGerberTextMarksOff = 0;
  strcpy(gInternalMarkLetters, "C,H");
  gImportSeparateSizes = 0, gStripStylePrefix = 0, gStripPrefixSeparator = 0;
  gAssystCompanionList = 0;
}

/* After the device list: a newer tail version is read as far as this one knows it, bytes that
   are no tail are passed over, and a tail cut short is a damaged file. */
TEST_F(PrefsFile, TheTailIsReadAsFarAsItIsKnown) {
  Fix newer;
  newer.tailVersion = kPrefsTailVersion + 1;
  newer.tailExtra = {1, 2, 3};
  Fix other;
  other.tailExtra = {'X', 'Y', 'Z', 'W', 0, 1};
  for (const Fix &f : {newer, other}) {
    SCOPED_TRACE(f.tailVersion);
    PrefsHandle h = readOk(f);
    ASSERT_TRUE(h);
    // Without a tail the record must hold the current global's value, so that applying it later
    // changes nothing.
    EXPECT_EQ((*h)->defaultSeamWidth, f.tailVersion ? 0.75 : gDefaultSeamWidth);
    EXPECT_STREQ((*h)->internalMarkLetters, f.tailVersion ? "K,L,M" : gInternalMarkLetters);
    setPrefsH(h);
    disposePrefsRec();
  }

  Fix tailed;
  tailed.tailVersion = kPrefsTailVersion;
  const Bytes all = tailed.bytes();
  Fix plain;
  const size_t start = plain.bytes().size();
  // A cut exactly at start is a valid file without a tail, so the loop begins one byte later. Even
  // a single byte of the tail's beginning counts as a damaged tail, unlike foreign bytes, which
  // are skipped.
  for (size_t n = start + 1; n < all.size(); n++) {
    Bytes cut(all.begin(), all.begin() + static_cast<long>(n));
    int refused = 0;
    PrefsHandle h = read(cut, &refused);
    EXPECT_EQ(h, nullptr) << n - start << " bytes of the tail";
    EXPECT_EQ(refused, 1);
    if (h) {
      setPrefsH(h);
      disposePrefsRec();
    }
  }
}

}  // namespace
