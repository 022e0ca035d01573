// The DXF writer: the exact text of a small model, the groups it leaves out, ranges, the
// layer-13 label sequence, long values, failed writes, what our own reader makes of it, and the
// export's per-size and per-pattern files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxfreader.h"
#include "design/exchange/dxfwriter.h"
#include "design/exchange/tests/dxfreadertest.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "storage/files/docfiles.h"

namespace {

namespace fs = std::filesystem;

// The copy is made with NewPtr because it goes into a model record, whose disposal has to match
// the allocator. The extra byte holds the terminating NUL, and s must not be null, so the builders
// below test for null first.
char *dupStr(const char *s) {
  char *p = (char *)NewPtr((Size)strlen(s) + 1);
  strcpy(p, s);
  return p;
}

// The fixed height of 10 is the 40 group "10.000" seen in the expected texts. A null s leaves the
// string null, which stands for a text without a value.
DxfText *text(double x, double y, const char *s, double rotation = 0) {
  DxfText *t = newDxfText();
  t->x = x;
  t->y = y;
  t->height = 10.0;
  t->rotation = rotation;
  t->string = s ? dupStr(s) : nullptr;
  return t;
}

// Sets the position alone; a test that depends on z, angle, elevation or thickness sets them
// itself.
DxfPoint *point(double x, double y) {
  DxfPoint *p = newDxfPoint();
  p->x = x;
  p->y = y;
  return p;
}

// The ring is not closed here: flags stay as newDxfPolyline left them, so a caller wanting a
// closed outline repeats the first point or sets flags to 1.
DxfPolyline *ring(std::initializer_list<std::pair<double, double>> pts) {
  DxfPolyline *p = newDxfPolyline();
  p->verticesFollow = 1;
  for (auto [x, y] : pts) {
    DxfVertex *v = newDxfVertex();
    v->x = x;
    v->y = y;
    // The polyline takes over the vertex, so disposing the polyline is enough for its vertices
    // too.
    appendDxfVertex(p, v);
  }
  return p;
}

// A null name is kept as null, so that a block without its name group can be written.
DxfBlock *block(const char *name) {
  DxfBlock *b = newDxfBlock();
  b->name = name ? dupStr(name) : nullptr;
  return b;
}

DxfInsert *insert(const char *name) {
  DxfInsert *n = newDxfInsert();
  n->blockName = name ? dupStr(name) : nullptr;
  return n;
}

/* The text of a group list (code, value, ...) as the writer lays it out. */
std::string groups(std::initializer_list<std::pair<int, const char *>> list) {
  std::string s;
  char code[8];
  for (auto [c, v] : list) {
    // Group codes are right-aligned in three columns, so 0 becomes "  0" and 10 becomes " 10".
    // Eight bytes hold the three columns, the line end and the NUL with room to spare.
    snprintf(code, sizeof code, "%3d\n", c);
    s += code + std::string(v) + "\n";
  }
  return s;
}

// Gives a test an empty model and a scratch directory, known both as a path for the standard
// library and as volume and directory numbers for the file layer. Records appended to the model go
// with it in TearDown; records written on their own must be disposed by the test.
class DxfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir = fs::temp_directory_path() / ("vestamo-dxfwriter-" + std::to_string(getpid()));
    // A run that died may have left files under a reused process id, and those would upset the
    // checks for files that must not exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(PathToDirID(dir.c_str(), &vol, &dirID), noErr);
    model = newDxfModel();
    alertLogClear();
  }
  void TearDown() override {
    // Disarms the failure injection for all file operations, since an armed failure is global
    // state and would otherwise strike a later test.
    for (int op = 0; op < tbFileOpCount; op++) tbFileFailAfter(op, 0, noErr, 0);
    gQuietAlerts = 0;
    disposeDxfModel(model);
    fs::remove_all(dir);
  }
  /* Writes through the file layer's buffered write into a new file; its text. */
  template <typename Writer>
  std::string writeFile(Writer writer, int *result = nullptr) {
    // One fixed name serves all writes, which works because the file is removed again before the
    // text is returned.
    Str255 name;
    CopyCStringToPascal("OUT.DXF", name);
    EXPECT_EQ(createDocFile(kDxfFileKind, name, vol, dirID), 1);
    short ref = 0;
    EXPECT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufWrite), 1);
    int r = writer(ref);
    if (result) *result = r;
    // The file must be closed before it is read back: with kBufWrite the last groups may still be
    // in the buffer until then.
    closeDocFile(ref, vol);
    std::ifstream in(dir / "OUT.DXF", std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    fs::remove(dir / "OUT.DXF");
    return s;
  }
  // The range is half open, first up to but not including end. The default end of 1000 is far
  // above what the tests append and relies on the writer clamping it to the model's count.
  std::string writeAll(int32_t first = 0, int32_t end = 1000, int *result = nullptr) {
    return writeFile([&](short ref) { return writeDXFModel(ref, model, first, end); }, result);
  }
  // For the writers of single entities, which take no file argument. Their result is dropped; a
  // test that needs it has to call writeFile.
  std::string writeEntity(auto entity) {
    return writeFile([&](short ref) {
      // The entity writers send their groups to this global, so it has to be set after the file is
      // open and before the entity is written; the number left from the previous file is stale.
      gDxfOutFile = ref;
      return entity();
    });
  }

  fs::path dir;
  int16_t vol = 0;
  int32_t dirID = 0;
  DxfModel *model = nullptr;
};

// What a written file starts with whatever the model holds. The code page named here is the one
// that the string tests below expect values to be converted to.
const std::string kHead = groups({{0, "SECTION"}, {2, "HEADER"}, {9, "$DWGCODEPAGE"}, {3, "ANSI_1252"},
                                  {0, "ENDSEC"}, {0, "SECTION"},
                                  {2, "TABLES"}, {0, "ENDSEC"}});

TEST_F(DxfWriterTest, TriangleBlockIsWrittenByteForByte) {
  DxfBlock *b = block("X");
  // The fourth vertex repeats the first, so the outline closes by its points while the polyline's
  // 70 group stays 0.
  appendDxfPolyline(b->layers[0], ring({{0, 0}, {100, 0}, {50, 80.5}, {0, 0}}));
  appendDxfBlock(model, b);
  appendDxfInsert(model, insert("X"));
  int result = 0;
  std::string file = writeAll(0, 1, &result);
  EXPECT_EQ(result, 1);
  auto vertex = [](const char *x, const char *y) {
    return groups({{0, "VERTEX"}, {8, "1"}, {10, x}, {20, y}});
  };
  std::string expected =
      kHead +
      groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "1"}, {2, "X"}, {70, "0"},
              {10, "0.000"}, {20, "0.000"}, {0, "POLYLINE"}, {8, "1"}, {66, "1"}, {70, "0"}}) +
      vertex("0.000", "0.000") + vertex("100.000", "0.000") + vertex("50.000", "80.500") +
      vertex("0.000", "0.000") +
      groups({{0, "SEQEND"}, {0, "ENDBLK"}, {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"},
              {0, "INSERT"}, {8, "1"}, {2, "X"}, {10, "0.000"}, {20, "0.000"}, {0, "ENDSEC"},
              {0, "EOF"}});
  EXPECT_EQ(file, expected);
  // Checked apart from the whole text because the expected text comes from groups(), which would
  // hide a padding mistake made in both places.
  EXPECT_EQ(file.substr(0, 12), "  0\nSECTION\n");
  EXPECT_EQ(file.find('\r'), std::string::npos);
}

TEST_F(DxfWriterTest, EmptyModelStillHasFourSectionsAndRangesAreClamped) {
  std::string empty = kHead + groups({{0, "SECTION"}, {2, "BLOCKS"}, {0, "ENDSEC"}, {0, "SECTION"},
                                      {2, "ENTITIES"}, {0, "ENDSEC"}, {0, "EOF"}});
  EXPECT_EQ(writeAll(), empty);
  // An end below zero must give an empty range, not an index before the first block.
  EXPECT_EQ(writeAll(-5, -1), empty);
  // A step of 0 must still come to an end when there are no blocks, with the same four sections.
  EXPECT_EQ(writeFile([&](short ref) { return writeDXFModelPerSize(ref, model, 0, 9, 0); }), empty);

  const char *names[] = {"A", "B", "C"};
  for (const char *n : names) {
    appendDxfBlock(model, block(n));
    appendDxfInsert(model, insert(n));
  }
  // Joins the values of all 2 groups, so section names appear among the block and insert names.
  // The value starts four characters after the match, past the two blanks, the 2 and the line end.
  auto blockNames = [](const std::string &f) {
    std::string seen;
    for (size_t at = f.find("  2\n"); at != std::string::npos; at = f.find("  2\n", at + 1))
      seen += f.substr(at + 4, f.find('\n', at + 4) - at - 4);
    return seen;
  };
  // With three blocks, -3..2 becomes 0..2 and gives A and B, 1..99 becomes 1..3 and gives B and C,
  // and 5..9 starts past the last block and gives none.
  struct Case {
    int32_t first, end;
    const char *names;  /* block names, then insert names */
  } cases[] = {{-3, 2, "BLOCKSABENTITIESAB"}, {1, 99, "BLOCKSBCENTITIESBC"},
               {0, 0, "BLOCKSENTITIES"},     {5, 9, "BLOCKSENTITIES"}};
  for (const Case &c : cases)
    EXPECT_EQ(blockNames(writeAll(c.first, c.end)), std::string("HEADERTABLES") + c.names) << c.first << ".." << c.end;
  // Per size: block and insert i, i + step, ... in one section of each kind, which every
  // reader takes whole.
  std::string per = writeFile([&](short ref) { return writeDXFModelPerSize(ref, model, 0, 3, 2); });
  EXPECT_EQ(blockNames(per), "HEADERTABLESBLOCKSACENTITIESAC");
  // Starting at 1, the next index would be 3, which is the end, so B stands alone.
  per = writeFile([&](short ref) { return writeDXFModelPerSize(ref, model, 1, 3, 2); });
  EXPECT_EQ(blockNames(per), "HEADERTABLESBLOCKSBENTITIESB");
}

TEST_F(DxfWriterTest, OptionalGroupsOfTextsPointsVerticesAndNamelessRecords) {
  // The 50 group depends on the size of the rotation, not its sign: 0.00005 counts as zero and is
  // left out, while -30 is written.
  struct Case {
    double rotation;
    const char *string;
    std::string expected;
  } texts[] = {
      {0.00005, "A", groups({{0, "TEXT"}, {8, "1"}, {10, "1.000"}, {20, "-2.000"}, {40, "10.000"}, {1, "A"}})},
      {-30, "A", groups({{0, "TEXT"}, {8, "1"}, {10, "1.000"}, {20, "-2.000"}, {40, "10.000"}, {50, "-30.000"}, {1, "A"}})},
      {0, nullptr, groups({{0, "TEXT"}, {8, "1"}, {10, "1.000"}, {20, "-2.000"}, {40, "10.000"}})},
  };
  for (const Case &c : texts) {
    DxfText *t = text(1, -2, c.string, c.rotation);
    EXPECT_EQ(writeEntity([&] { return writeDXFText(t, 0); }), c.expected) << c.rotation;
    disposeDxfText(t);
  }
  // A notch point carries z and angle always, 38 and 39 only when not zero; other layers none.
  DxfPoint *p = point(3, 4);
  p->z = 0;
  p->angle = 0;
  p->elevation = 0;
  p->thickness = 0;
  // The second argument is the slot, not the layer number: slot 3 is layer 4. Both 30 and 50
  // appear here although their values are zero.
  EXPECT_EQ(writeEntity([&] { return writeDXFPoint(p, 3); }),
            groups({{0, "POINT"}, {8, "4"}, {10, "3.000"}, {20, "4.000"}, {30, "0.000"}, {50, "0.000"}}));
  p->z = 5;
  p->thickness = 20;
  p->angle = 270;
  // Slot 16 is layer 81, as slot 15 is layer 80. Elevation is still zero, so 39 appears without
  // 38.
  EXPECT_EQ(writeEntity([&] { return writeDXFPoint(p, 16); }),
            groups({{0, "POINT"}, {8, "81"}, {10, "3.000"}, {20, "4.000"}, {30, "5.000"}, {39, "20.000"}, {50, "270.000"}}));
  // The point still has its z, thickness and angle from above; on layer 2 they are left out
  // because of the slot, not because of their values.
  EXPECT_EQ(writeEntity([&] { return writeDXFPoint(p, 1); }),
            groups({{0, "POINT"}, {8, "2"}, {10, "3.000"}, {20, "4.000"}}));
  disposeDxfPoint(p);
  // Layer numbers: slots 0 to 14 are layers 1 to 15, 15 to 22 layers 80 to 87.
  EXPECT_EQ(dxfLayerNumber(14), 15);
  // The numbering jumps here: slot 14 is still layer 15, and the next slot is layer 80.
  EXPECT_EQ(dxfLayerNumber(15), 80);
  EXPECT_EQ(dxfLayerNumber(22), 87);
  // Bulge only when not zero; SEQEND without a layer; a nameless insert and block.
  DxfPolyline *pl = ring({{0, 0}, {1, 1}});
  // The second vertex alone gets a bulge, so the expected text shows a vertex without a 42 group
  // next to one with it.
  dxfAt<DxfVertex>(pl->vertices, 1)->bulge = 0.5;
  pl->flags = 1;
  EXPECT_EQ(writeEntity([&] { return writeDXFPolyline(pl, 7); }),
            groups({{0, "POLYLINE"}, {8, "8"}, {66, "1"}, {70, "1"}, {0, "VERTEX"}, {8, "8"},
                    {10, "0.000"}, {20, "0.000"}, {0, "VERTEX"}, {8, "8"}, {10, "1.000"},
                    {20, "1.000"}, {42, "0.500"}, {0, "SEQEND"}}));
  disposeDxfPolyline(pl);
  DxfInsert *n = insert(nullptr);
  EXPECT_EQ(writeEntity([&] { return writeDXFInsert(n, 0); }),
            groups({{0, "INSERT"}, {8, "1"}, {10, "0.000"}, {20, "0.000"}}));
  // A turned insert carries its turn.
  n->rotation = -90;
  EXPECT_EQ(writeEntity([&] { return writeDXFInsert(n, 0); }),
            groups({{0, "INSERT"}, {8, "1"}, {10, "0.000"}, {20, "0.000"}, {50, "-90.000"}}));
  disposeDxfInsert(n);
  DxfBlock *b = block(nullptr);
  b->flags = 1;
  EXPECT_EQ(writeEntity([&] { return writeDXFBlock(b); }),
            groups({{0, "BLOCK"}, {8, "1"}, {70, "1"}, {10, "0.000"}, {20, "0.000"}, {0, "ENDBLK"}}));
  disposeDxfBlock(b);
  EXPECT_EQ(writeEntity([] { return writeGroupStr(1, nullptr); }), "");
  // The value lies just inside the tolerance and is negative, so the test for zero has to look at
  // the magnitude.
  EXPECT_EQ(writeEntity([] { return writeGroupRealNonZero(40, -0.00009); }), "");
  // A plain printf of negative zero would give "-0.000"; the writer must drop the sign.
  EXPECT_EQ(writeEntity([] { return writeGroupReal(40, -0.0); }), " 40\n0.000\n");
}

// The slots are filled in the order 12, 6, 0, 1 and must come out as 0, 1, 6, 12, so the order of
// the output follows the slots and not the calls. Within slot 1 the grade label precedes its
// point.
TEST_F(DxfWriterTest, LayerSetOrderAndTheDrillHoleLabelSequence) {
  DxfBlock *b = block("P");
  DxfLayerSet *s = b->layers[12];
  appendDxfPoint(s, point(7, 8));        /* written with its label */
  appendDxfPoint(s, point(20, 20));      /* a drill hole without a label */
  // The label is 0.00005 off its point in x and must still be matched to it; at three decimals
  // both print as 7.000.
  appendDxfGradeLabel(s, text(7.00005, 8, "# 3"));
  DxfLine *l = newDxfLine();
  l->x2 = 1;
  appendDxfLine(b->layers[6], l);
  appendDxfText(b->layers[0], text(0, 0, "Piece Name: P"));
  appendDxfPoint(b->layers[1], point(1, 1));
  appendDxfGradeLabel(b->layers[1], text(1, 1, "# 1"));
  std::string out = writeEntity([&] { return writeDXFBlock(b); });
  disposeDxfBlock(b);
  // A labelled drill hole gives four entities: label and point on layer 13, then the same pair
  // again on layer 2. The hole at 20, 20 has no label and so appears once, on layer 13.
  std::string label = groups({{0, "TEXT"}, {8, "13"}, {10, "7.000"}, {20, "8.000"}, {40, "10.000"}, {1, "# 3"}}) +
                      groups({{0, "POINT"}, {8, "13"}, {10, "7.000"}, {20, "8.000"}}) +
                      groups({{0, "TEXT"}, {8, "2"}, {10, "7.000"}, {20, "8.000"}, {40, "10.000"}, {1, "# 3"}}) +
                      groups({{0, "POINT"}, {8, "2"}, {10, "7.000"}, {20, "8.000"}});
  std::string expected =
      groups({{0, "BLOCK"}, {8, "1"}, {2, "P"}, {70, "0"}, {10, "0.000"}, {20, "0.000"}}) +
      groups({{0, "TEXT"}, {8, "1"}, {10, "0.000"}, {20, "0.000"}, {40, "10.000"}, {1, "Piece Name: P"}}) +
      groups({{0, "TEXT"}, {8, "2"}, {10, "1.000"}, {20, "1.000"}, {40, "10.000"}, {1, "# 1"}}) +
      groups({{0, "POINT"}, {8, "2"}, {10, "1.000"}, {20, "1.000"}}) +
      groups({{0, "LINE"}, {8, "7"}, {10, "0.000"}, {20, "0.000"}, {11, "1.000"}, {21, "0.000"}}) +
      label + groups({{0, "POINT"}, {8, "13"}, {10, "20.000"}, {20, "20.000"}}) +
      groups({{0, "ENDBLK"}});
  EXPECT_EQ(out, expected);
}

TEST_F(DxfWriterTest, LongValuesAreCutAtTheLinesRoomAndLineBreaksKeepOneLine) {
  // 3,000 characters of program text beyond ASCII (the Mac set's e acute), written in the code
  // page the header declares (ANSI_1252: one byte each) and cut at the line's room.
  std::string value = "a";
  while (value.size() < 3000) value += "\x8E";
  std::string out = writeEntity([&] { return writeGroupStr(1, value.c_str()); });
  ASSERT_LT(out.size(), (size_t)kDxfLineBytes);
  ASSERT_EQ(out.substr(0, 4), "  1\n");
  ASSERT_EQ(out.back(), '\n');
  // Drops the four characters of the code line and the final line end, five in all, leaving the
  // value.
  std::string kept = out.substr(4, out.size() - 5);
  EXPECT_EQ(kept, "a" + std::string(kept.size() - 1, '\xE9'));
  // The lower bound keeps the cut from being too early: at most a few bytes of the line's room may
  // go unused.
  EXPECT_GT(kept.size(), (size_t)kDxfLineBytes - 10);
  // The carriage return and the line feed each become a blank, hence two blanks. A line end kept
  // inside the value would be read as the start of the next group.
  EXPECT_EQ(writeEntity([] { return writeGroupStr(1, "two\r\nlines"); }), "  1\ntwo  lines\n");
  // The Mac set's 80 and A7 are A umlaut and sharp s, which are C4 and DF in 1252. Names in 2
  // groups go through the same conversion as text in 1 groups.
  EXPECT_EQ(writeEntity([] { return writeGroupStr(2, "\x80RMEL\xA7"); }), "  2\n\xC4RMEL\xDF\n")
      << "a name in the declared code page";
}

TEST_F(DxfWriterTest, ACharacterTheCodePageLacksIsWrittenAsItsEscapeAndReadBackAsItWas) {
  // Program text (the Mac set): pi, Omega and the square root are not in 1252, A umlaut is.
  const char *name = "\xB9 \xBD\xC3 \x80";
  EXPECT_EQ(writeEntity([&] { return writeGroupStr(1, name); }), "  1\n\\U+03C0 \\U+03A9\\U+221A \xC4\n");
  // A long value of such characters is cut at the line's room between two escapes.
  for (int lead = 0; lead < 7; lead++) {
    // 600 escapes of seven bytes make 4,200 bytes, more than the line can hold, so the value has
    // to be cut.
    const std::string value = std::string((size_t)lead, 'a') + std::string(600, '\xB9');
    const std::string out = writeEntity([&] { return writeGroupStr(1, value.c_str()); });
    const std::string kept = out.substr(4, out.size() - 5);
    // Guards the substr below, which needs at least one whole escape at the end.
    ASSERT_GE(kept.size(), (size_t)lead + 7);
    EXPECT_EQ((kept.size() - (size_t)lead) % 7, 0u) << "cut inside an escape after " << lead;
    EXPECT_EQ(kept.substr(kept.size() - 7), "\\U+03C0");
  }
  // The same name goes into the block, the insert and the piece name, so the way back is checked
  // for 2 and 1 groups alike.
  DxfBlock *b = block(name);
  appendDxfPolyline(b->layers[0], ring({{0, 0}, {100, 0}, {100, 50}, {0, 0}}));
  appendDxfText(b->layers[0], text(50, 25, (std::string("Piece Name: ") + name).c_str()));
  appendDxfBlock(model, b);
  appendDxfInsert(model, insert(name));
  DxfRead r;
  readDxf(r, writeAll());
  ASSERT_NE(r.model, nullptr);
  ASSERT_EQ(r.model->blocks.count, 1);
  // The reader has to undo both conversions, the escapes and the code page, to arrive at the
  // program's own bytes again.
  EXPECT_STREQ(r.block(0)->name, name);
  ASSERT_EQ(r.block(0)->layers[0]->texts.count, 1);
  EXPECT_EQ(std::string(dxfAt<DxfText>(r.block(0)->layers[0]->texts, 0)->string), std::string("Piece Name: ") + name);
  ASSERT_EQ(r.model->inserts.count, 1);
}

TEST_F(DxfWriterTest, AFailedWriteIsShownTheRestIsWrittenAndTheResultIsZero) {
  appendDxfBlock(model, block("X"));
  appendDxfInsert(model, insert("X"));
  // Written before the failure is armed, as the length to compare the damaged file with.
  std::string whole = writeAll();
  // Unbuffered, so that every group reaches the file; the third write fails.
  Str255 name;
  CopyCStringToPascal("OUT.DXF", name);
  ASSERT_EQ(createDocFile(kDxfFileKind, name, vol, dirID), 1);
  short ref = 0;
  ASSERT_EQ(openDocFile(name, vol, dirID, &ref, kOpenReadWrite, kBufNone), 1);
  tbFileFailAfter(tbFileOpWrite, 3, ioErr, 0);
  // One failed group makes the result 0 for the whole file, although the writing goes on.
  EXPECT_EQ(writeDXFModel(ref, model, 0, 1), 0);
  closeDocFile(ref, vol);
  std::ifstream in(dir / "OUT.DXF", std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), {});
  // The group that failed is missing from the file, so it must be shorter than the undamaged one.
  EXPECT_LT(s.size(), whole.size());
  EXPECT_EQ(s.substr(s.size() - 8), "  0\nEOF\n") << "the rest of the file is still written";
  // SetUp cleared the log, so an alert found here comes from this test.
  EXPECT_GE(alertLogCount(), 1);
}

TEST_F(DxfWriterTest, OurReaderReadsBackWhatWasWritten) {
  DxfBlock *b = block("FRONT_M");
  appendDxfPolyline(b->layers[0], ring({{0, 0}, {100, 0}, {100, 50}, {0, 0}}));
  DxfPoint *notch = point(100, 25);
  // Comes back as -90 below: the reader reverses y, which turns the sense of rotation round. The
  // thickness is a plain size and comes back unchanged.
  notch->angle = 90;
  notch->thickness = 30;
  appendDxfPoint(b->layers[3], notch);
  appendDxfPoint(b->layers[12], point(40, 10));
  appendDxfGradeLabel(b->layers[12], text(40, 10, "# 2"));
  appendDxfText(b->layers[0], text(50, 25, "Piece Name: FRONT"));
  appendDxfBlock(model, b);
  appendDxfInsert(model, insert("FRONT_M"));
  appendDxfHeaderText(model, text(50, 50, "Units: Metric"));
  std::string file = writeAll();
  DxfRead r;
  readDxf(r, file);
  ASSERT_NE(r.model, nullptr);
  ASSERT_EQ(r.model->blocks.count, 1);
  ASSERT_EQ(r.model->inserts.count, 1);
  ASSERT_EQ(r.model->headerTexts.count, 1);
  DxfBlock *back = r.block(0);
  EXPECT_STREQ(back->name, "FRONT_M");
  ASSERT_EQ(back->layers[0]->polylines.count, 1);
  DxfPolyline *pl = dxfAt<DxfPolyline>(back->layers[0]->polylines, 0);
  ASSERT_EQ(pl->vertices.count, 4);
  EXPECT_DOUBLE_EQ(dxfAt<DxfVertex>(pl->vertices, 2)->x, 100);
  EXPECT_DOUBLE_EQ(dxfAt<DxfVertex>(pl->vertices, 2)->y, -50);  /* the reader reverses y */
  ASSERT_EQ(back->layers[3]->points.count, 1);
  DxfPoint *n = dxfAt<DxfPoint>(back->layers[3]->points, 0);
  EXPECT_DOUBLE_EQ(n->angle, -90);
  EXPECT_DOUBLE_EQ(n->thickness, 30);
  EXPECT_EQ(back->layers[12]->gradeLabels.count, 1);
  // The one label put into slot 12 comes back in slot 1 as well, because the writer repeats a
  // labelled drill hole on layer 2.
  EXPECT_EQ(back->layers[1]->gradeLabels.count, 1);
  EXPECT_STREQ(dxfAt<DxfText>(back->layers[0]->texts, 0)->string, "Piece Name: FRONT");
  EXPECT_TRUE(r.aShown.empty());
}

}  // namespace

namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string readBack(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

/* The block names of a file, in order. */
std::string namesIn(const std::string &f) {
  std::string seen;
  for (size_t at = f.find("BLOCK\n  8\n1\n  2\n"); at != std::string::npos;
       at = f.find("BLOCK\n  8\n1\n  2\n", at + 1)) {
    // The pattern is 16 characters long: 6 for BLOCK and its line end, 4 for the code 8, 2 for the
    // layer and 4 for the code 2. Requiring the line end after BLOCK keeps the BLOCKS section name
    // out.
    size_t v = at + 16;
    seen += f.substr(v, f.find('\n', v) - v) + " ";
  }
  return seen;
}

TEST_F(DxfWriterTest, PerSizeAndPerPatternFilesHoldTheirOwnBlocks) {
  // The blocks stand pattern by pattern with three sizes each, so size i is found at i and i + 3:
  // M at 1 and 4, L at 2 and 5.
  for (const char *n : {"FRONT_S_S", "FRONT_M_M", "FRONT_L_L", "BACK_S_S", "BACK_M_M", "BACK_L_L"}) {
    appendDxfBlock(model, block(n));
    appendDxfInsert(model, insert(n));
  }
  char s[] = "S", m[] = "M", l[] = "L";
  char *names[] = {s, m, l};
  // One flag for each size; the 0 for S means that no file is made for it.
  const uint8_t flags[] = {0, 1, 1};
  ASSERT_EQ(writeDxfSizeFiles(model, "SHIRT", vol, dirID, 3, names, flags), 1);
  EXPECT_FALSE(fs::exists(dir / "SHIRT-S.DXF"));
  const std::string fm = readBack(dir / "SHIRT-M.DXF");
  EXPECT_EQ(namesIn(fm), "FRONT_M_M BACK_M_M ");
  EXPECT_EQ(namesIn(readBack(dir / "SHIRT-L.DXF")), "FRONT_L_L BACK_L_L ");
  EXPECT_NE(fm.find("INSERT\n  8\n1\n  2\nBACK_M_M\n"), std::string::npos);
  EXPECT_EQ(fm.substr(fm.size() - 8), "  0\nEOF\n");

  // The index of each pattern's first block. A pattern runs up to the next start, the last one to
  // the end of the model: 0 to 2 and 3 to 5.
  const int32_t starts[] = {0, 3};
  ASSERT_EQ(writeDxfPatternFiles(model, "SHIRT", vol, dirID, 2, starts, nullptr, 0), 1);
  EXPECT_EQ(namesIn(readBack(dir / "SHIRT.DXF")), "FRONT_S_S FRONT_M_M FRONT_L_L ");
  EXPECT_EQ(namesIn(readBack(dir / "SHIRT_1.DXF")), "BACK_S_S BACK_M_M BACK_L_L ");

  // A file that cannot be made ends the run.
  gQuietAlerts = 1;
  // S is switched off, so the first file created is the one for M. Its failure must stop the run
  // before L is tried, which the missing COAT-L.DXF shows.
  tbFileFailAfter(tbFileOpCreate, 1, ioErr, 0);
  EXPECT_EQ(writeDxfSizeFiles(model, "COAT", vol, dirID, 3, names, flags), 0);
  EXPECT_FALSE(fs::exists(dir / "COAT-L.DXF"));
}

}  // namespace
