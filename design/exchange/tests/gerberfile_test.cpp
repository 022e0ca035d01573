// Catalogs, directories, object location and export data of Gerber storage areas, read from
// files the fixture generator writes.
#include <cstring>

#include "design/exchange/gerberfile.h"
#include "gerbertest.h"

using namespace gerberfix;

namespace {

// Writes storage files with chosen sizes, flags and mismatches, then checks what the readers
// return and which alert they log. Objects in a data file are reached in two steps: a catalog is
// read first, then one of its entries is matched against the data file's directory. Export files
// have no catalog on disk, so a folder scan builds one that openExportObject then uses. The
// directory check and the buffer readers are also run directly on bytes in memory. Alerts pile up
// in a shared log, so loops clear it before each case.
class GerberFileTest : public GerberTest {};

TEST_F(GerberFileTest, CatalogSizesGiveEntriesOrTheirAlerts) {
  CtlEntry e;
  e.name = "FRONT";
  e.fileNumber = "042";
  e.slot = 3;
  e.versionKey = 7;
  e.created = 123456;
  e.length = 900;
  // One entry makes 128 bytes: a leading block of 64 and then 64 for each entry.
  put("piece.ctl", catalog({e}));  // 128 bytes
  long err = 0;
  GerberCatalog *cat = readGerberCatalog("piece.ctl", vol, dirID, &err);
  ASSERT_NE(cat, nullptr);
  ASSERT_EQ(cat->count, 1);
  EXPECT_STREQ(cat->entries[0].name, "FRONT");
  EXPECT_STREQ(cat->entries[0].fileNumber, "042");
  EXPECT_EQ(cat->entries[0].slot, 3);
  EXPECT_EQ(cat->entries[0].versionKey, 7);
  EXPECT_EQ(cat->entries[0].created, 123456u);
  EXPECT_EQ(cat->entries[0].length, 900);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(alerts().empty());
  disposeGerberCatalog(cat);

  struct Case {
    size_t size;
    // The size alone decides here, as the content is only filler. 0 and 64 leave no room for an
    // entry and count as empty; 100 and 129 are not multiples of 64 and count as corrupt.
    const char *alert;
  } cases[] = {{64, "piece.ctl: empty ctl file."},
               {0, "piece.ctl: empty ctl file."},
               {100, "piece.ctl: corrupt or invalid ctl file."},
               {129, "piece.ctl: corrupt or invalid ctl file."}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.size);
    alertLogClear();
    put("piece.ctl", Bytes(c.size, 'x'));
    EXPECT_EQ(readGerberCatalog("piece.ctl", vol, dirID, &err), nullptr);
    EXPECT_EQ(lastAlert(), c.alert);
  }

  alertLogClear();
  // Reset so that the -1 below can only come from the missing file.
  err = 0;
  EXPECT_EQ(readGerberCatalog("model.ctl", vol, dirID, &err), nullptr);  // missing: quiet
  EXPECT_EQ(err, -1);
  EXPECT_TRUE(alerts().empty());
}

// The number becomes part of a file name, so a character such as a slash or a dot would change the
// path. One bad entry refuses the whole catalog, even though the entry for A is good.
TEST_F(GerberFileTest, OnlyDigitFileNumbersNameADataFile) {
  for (const char *number : {"../", "/et", "1 2", "a01", "00\x01"}) {
    SCOPED_TRACE(number);
    alertLogClear();
    CtlEntry good, bad;
    good.name = "A";
    bad.name = "B";
    // The explicit length takes exactly three bytes, the width of the field.
    bad.fileNumber = std::string(number, 3);
    put("piece.ctl", catalog({good, bad}));
    long err = 0;
    EXPECT_EQ(readGerberCatalog("piece.ctl", vol, dirID, &err), nullptr);
    EXPECT_EQ(lastAlert(), "piece.ctl: corrupt or invalid ctl file.");
  }
  char name[32];
  EXPECT_EQ(gerberDataFileName(kGerberPiece, "001", name, sizeof name), 1);
  EXPECT_STREQ(name, "piece001.pce");
  // The name builder checks the digits again on its own, and it also refuses a kind it does not
  // know, such as 7.
  EXPECT_EQ(gerberDataFileName(kGerberModel, "../", name, sizeof name), 0);
  EXPECT_EQ(gerberDataFileName(7, "001", name, sizeof name), 0);
}

TEST_F(GerberFileTest, ObjectsAreFoundThroughTheirCatalogEntry) {
  std::vector<DataObject> objs = {{"FRONT", Bytes(100, 1)}, {"BACK", Bytes(40, 2)}};
  // The two stamps differ, so outputs returned in the wrong order would show.
  objs[1].modified = 5555;
  objs[1].created = 4444;
  put("piece001.pce", dataFile(objs));
  std::vector<CtlEntry> entries = catalogFor(objs);
  put("piece.ctl", catalog(entries));
  long err = 0;
  GerberCatalog *cat = readGerberCatalog("piece.ctl", vol, dirID, &err);
  ASSERT_NE(cat, nullptr);
  long start = 0, end = 0;
  uint32_t created = 0, modified = 0;
  Ptr bytes = openGerberObject(kGerberPiece, vol, dirID, 1, cat, &start, &end, &created, &modified);
  ASSERT_NE(bytes, nullptr);
  // Offsets count from the start of the file. Eight directory entries of 64 bytes take 512, and
  // FRONT's 100 bytes follow, so BACK runs from 612 to 652.
  EXPECT_EQ(start, 8 * 64 + 100);
  EXPECT_EQ(end, start + 40);
  EXPECT_EQ((uint8_t)bytes[start], 2);
  EXPECT_EQ(created, 4444u);
  EXPECT_EQ(modified, 5555u);
  // The returned block belongs to the caller, separately from the catalog.
  DisposePtr(bytes);
  disposeGerberCatalog(cat);

  // Each disagreement between the catalog entry and the directory refuses the object.
  struct Case {
    const char *what;
    void (*change)(CtlEntry &);
  } cases[] = {
      {"name", [](CtlEntry &e) { e.name = "OTHER"; }},
      {"version key", [](CtlEntry &e) { e.versionKey = 1; }},
      {"creation stamp", [](CtlEntry &e) { e.created = 1; }},
      {"length", [](CtlEntry &e) { e.length = 41; }},
      {"slot", [](CtlEntry &e) { e.slot = 0; }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    alertLogClear();
    // Each case starts from the matching entries again, so exactly one field disagrees while the
    // data file stays as written.
    std::vector<CtlEntry> changed = entries;
    c.change(changed[1]);
    put("piece.ctl", catalog(changed));
    cat = readGerberCatalog("piece.ctl", vol, dirID, &err);
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(openGerberObject(kGerberPiece, vol, dirID, 1, cat, &start, &end, &created,
                               &modified),
              nullptr);
    // The alert uses the catalog's name, not the directory's, so the first case reports OTHER.
    EXPECT_EQ(lastAlert(), std::string(cat->entries[1].name) + ": Object not in file - piece001.pce");
    disposeGerberCatalog(cat);
  }
}

TEST_F(GerberFileTest, ObjectsOf32768BytesOrMoreNeverMatchTheirCatalogEntry) {
  // 32767 is the largest signed 16-bit value and still opens. The two larger sizes are refused
  // although their catalog entries are generated from the very same objects.
  for (size_t size : {32767u, 32768u, 40000u}) {
    SCOPED_TRACE(size);
    alertLogClear();
    std::vector<DataObject> objs = {{"BIG", Bytes(size, 9)}};
    put("piece001.pce", dataFile(objs));
    put("piece.ctl", catalog(catalogFor(objs)));
    long err = 0, start = 0, end = 0;
    GerberCatalog *cat = readGerberCatalog("piece.ctl", vol, dirID, &err);
    ASSERT_NE(cat, nullptr);
    // Null is accepted for the stamps when the caller does not need them.
    Ptr bytes = openGerberObject(kGerberPiece, vol, dirID, 0, cat, &start, &end, nullptr, nullptr);
    EXPECT_EQ(bytes != nullptr, size < 32768);
    if (!bytes) {
      EXPECT_EQ(lastAlert(), "BIG: Object not in file - piece001.pce");
    }
    DisposePtr(bytes);
    disposeGerberCatalog(cat);
  }
}

TEST_F(GerberFileTest, DirectoriesAreCheckedEntryByEntry) {
  std::vector<DataObject> two = {{"A", Bytes(10, 1)}, {"B", Bytes(10, 2)}};
  // Flag positions are entry * 64 + byte. Type 4 tolerates a set byte 3 in entry 1 where byte 4 is
  // refused, and empty entries are checked too. A cut at 300 falls inside the 512-byte directory;
  // a cut at 527 falls inside B, which runs from 522 to 532.
  struct Case {
    const char *what;
    uint8_t type;
    long flagAt;       /* byte index in the file set to 1, -1 none */
    long cut;          /* bytes kept, -1 all */
    int result;
    int count;
    const char *alert;
  } cases[] = {
      {"type 3", 3, -1, -1, 1, 2, nullptr},
      {"type 4", 4, -1, -1, 1, 2, nullptr},
      {"type 5", 5, -1, -1, 0, 0, "Wrong file type -- not a gerber file."},
      {"entry 0 byte 1", 3, 1, -1, 0, 0, "Wrong file type -- not a gerber file."},
      {"entry 0 byte 15", 4, 15, -1, 0, 0, "Wrong file type -- not a gerber file."},
      {"type 3, entry 1 byte 0", 3, 64, -1, 0, 0, "Wrong file type -- not a gerber file."},
      {"type 4, entry 1 byte 3", 4, 64 + 3, -1, 1, 2, nullptr},
      {"type 4, entry 1 byte 4", 4, 64 + 4, -1, 0, 0, "Wrong file type -- not a gerber file."},
      {"type 3, entry 2 (empty) byte 9", 3, 128 + 9, -1, 0, 0,
       "Wrong file type -- not a gerber file."},
      {"short directory", 3, -1, 300, 0, 0, "Error - attempt to read beyond the eof."},
      {"object past the end", 3, -1, 8 * 64 + 15, 0, 0, "Error - attempt to read beyond the eof."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    alertLogClear();
    Bytes f = dataFile(two, c.type);
    if (c.flagAt >= 0) f[(size_t)c.flagAt] = 1;
    if (c.cut >= 0) f.resize((size_t)c.cut);
    GerberDirTable t;
    EXPECT_EQ(checkGerberDirectory(f.data(), (long)f.size(), &t), c.result);
    if (c.result) {
      EXPECT_EQ(t.count, c.count);
      EXPECT_STREQ(t.entries[1].name, "B");
      EXPECT_EQ(t.entries[1].offset, 8 * 64 + 10);
    }
    if (c.alert) {
      EXPECT_EQ(lastAlert(), c.alert);
    } else {
      EXPECT_TRUE(alerts().empty());
    }
  }

  // Eight objects fill the directory; an empty first entry gives none; offset 0 ends the list.
  std::vector<DataObject> eight;
  // With all eight entries in use there is no empty one to end the list, so the count has to stop
  // at the directory's size.
  for (int i = 0; i < 8; i++) eight.push_back({std::string(1, (char)('A' + i)), Bytes(3, (uint8_t)i)});
  Bytes f = dataFile(eight);
  GerberDirTable t;
  ASSERT_EQ(checkGerberDirectory(f.data(), (long)f.size(), &t), 1);
  EXPECT_EQ(t.count, 8);
  f = dataFile({});
  ASSERT_EQ(checkGerberDirectory(f.data(), (long)f.size(), &t), 1);
  EXPECT_EQ(t.count, 0);
  f = dataFile(eight);
  // Entries 4 to 7 keep their offsets, yet the count is 3: a zero offset ends the list and is not
  // just skipped.
  memset(&f[3 * 64 + 16], 0, 4);  // entry 3's offset
  ASSERT_EQ(checkGerberDirectory(f.data(), (long)f.size(), &t), 1);
  EXPECT_EQ(t.count, 3);
}

TEST_F(GerberFileTest, ExportDataIsFoundByScanningTheFolder) {
  Bytes obj(30, 5);
  put("b.tmp", exportFile(kGerberPiece, "ZETA", obj));
  // The last three characters of the signature are not compared, so "xyz" passes here, while the
  // "XX" in d.tmp is refused.
  put("a.tmp", exportFile(kGerberPiece, "ALPHA", obj, "GGT IXPORT DBxyz"));
  put("c.tmp", exportFile(kGerberModel, "MODEL", obj));      // another kind
  put("d.tmp", exportFile(kGerberPiece, "BAD", obj, "GGT IXPORT XX3.0"));
  put("e.dat", exportFile(kGerberPiece, "NOTTMP", obj));    // not a .tmp name
  put("f.tmp", Bytes(20, 0));                               // shorter than a header
  std::filesystem::create_directories(dir / "g.tmp");       // a folder
  // The header claims 31 bytes but only 30 follow. The scan still lists the object, and the
  // mismatch is refused only when it is opened.
  put("h.tmp", exportFile(kGerberPiece, "LONG", obj, "GGT IXPORT DB3.0", 31));
  long err = 0;
  GerberCatalog *cat = scanGerberExportData(kGerberPiece, vol, dirID, &err);
  ASSERT_NE(cat, nullptr);
  ASSERT_EQ(cat->count, 3);
  // Entries come sorted by object name, not by file name: h.tmp's LONG stands before b.tmp's ZETA.
  EXPECT_STREQ(cat->entries[0].name, "ALPHA");
  EXPECT_STREQ(cat->entries[1].name, "LONG");
  EXPECT_STREQ(cat->entries[2].name, "ZETA");
  EXPECT_EQ(cat->entries[2].length, 30);
  EXPECT_EQ(cat->entries[2].versionKey, 0);
  // fileName is a Pascal string, with its length in the first byte and the text after it.
  EXPECT_EQ(std::string((const char *)cat->entries[2].fileName + 1, cat->entries[2].fileName[0]),
            "b.tmp");
  EXPECT_TRUE(alerts().empty());

  long start = 0, end = 0;
  Ptr bytes = openExportObject(vol, dirID, 2, cat, &start, &end);
  ASSERT_NE(bytes, nullptr);
  // The object follows a 54-byte header, so its 30 bytes end at 84.
  EXPECT_EQ(start, 54);
  EXPECT_EQ(end, 84);
  DisposePtr(bytes);
  EXPECT_EQ(openExportObject(vol, dirID, 1, cat, &start, &end), nullptr);
  EXPECT_EQ(lastAlert(), "LONG: Object not in file - h.tmp");
  disposeGerberCatalog(cat);

  err = 5;
  EXPECT_EQ(scanGerberExportData(kGerberAlteration, vol, dirID, &err), nullptr);
  EXPECT_EQ(err, 5);  // nothing found: the caller's value stays
}

TEST_F(GerberFileTest, BufferReadersStopAtTheEnd) {
  // Values are stored low byte first: 0x34, 0x12 reads as 0x1234.
  const uint8_t b[6] = {0x34, 0x12, 0xff, 0xff, 0xff, 0x7f};
  long pos = 0;
  int16_t s = 0;
  int32_t l = 0;
  EXPECT_EQ(bufReadShort(b, &pos, 6, &s), 1);
  EXPECT_EQ(s, 0x1234);
  EXPECT_EQ(bufReadLong(b, &pos, 6, &l), 1);
  EXPECT_EQ(l, 0x7fffffff);
  EXPECT_EQ(bufReadShort(b, &pos, 6, &s), 0);
  EXPECT_EQ(pos, 6);
  // Four bytes from position 3 would end at 7, past the limit of 6. A failed read leaves the
  // position where it was, so the string read below starts at 3 and ends exactly at the limit.
  pos = 3;
  EXPECT_EQ(bufReadLong(b, &pos, 6, &l), 0);
  EXPECT_EQ(pos, 3);
  char str[8];
  EXPECT_EQ(bufReadString(b, &pos, 6, 3, str), 1);
  EXPECT_EQ(str[3], 0);
  // A negative position and a negative count are refused just like a read past the end.
  pos = -1;
  EXPECT_EQ(bufSkip(b, &pos, 6, 1), 0);
  pos = 0;
  EXPECT_EQ(bufReadBytes(b, &pos, 6, -1, str), 0);
  EXPECT_EQ(bufReadName20(b, &pos, 6, str), 0);
}

}  // namespace
