// The DXF reader on hand-made texts: line ends, sections and their failures, entities and
// their layers, the AAMA special rules, hostile counts and lengths.
#include <clocale>
#include <cstring>
#include <string>

#include "dxfreadertest.h"
#include "design/exchange/aamaformat.h"
#include "platform/base/tests/alloc_sweep.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"

namespace {

/* One AAMA piece: boundary, turn point, notch, attribute text, grade label; an INSERT and a
   header text. */
std::string pieceFile(const char *zEnd, bool bFinalLineEnd = true) {
  // Codes and values alternate, one per line. Some codes carry leading blanks and some don't, and
  // both forms have to read as the same number.
  std::string s = dxfText({"999", "a comment", "  0", "SECTION", "  2", "HEADER", "  9", "$ACADVER",
                           "  1", "AC1009", "  0", "ENDSEC",
                           "  0", "SECTION", "  2", "BLOCKS",
                           "0", "BLOCK", "8", "1", "2", "FRONT", "70", "0", "10", "10.0", "20", "20.0",
                           "30", "0.0", "3", "FRONT",
                           "0", "POLYLINE", "8", "1", "66", "1", "70", "1",
                           "0", "VERTEX", "8", "1", "10", "0.0", "20", "0.0",
                           "0", "VERTEX", "8", "1", "10", "100.0", "20", "0.0", "42", "0.5",
                           "0", "VERTEX", "8", "1", "10", "100.0", "20", "50.0",
                           "0", "SEQEND", "8", "1",
                           "0", "POINT", "8", "4", "10", "50.0", "20", "0.0", "30", "5.0", "50", "90.0",
                           "0", "TEXT", "8", "1", "10", "1", "20", "1", "40", "2", "1", "Piece Name: FRONT",
                           "0", "TEXT", "8", "1", "10", "100", "20", "0", "40", "1", "1", "# 5",
                           "0", "ENDBLK", "0", "ENDSEC",
                           "0", "SECTION", "2", "ENTITIES",
                           "0", "INSERT", "8", "1", "2", "FRONT", "10", "7.5", "20", "-2.5",
                           "0", "TEXT", "8", "1", "10", "0", "20", "0", "40", "1", "1", "UNITS: METRIC",
                           "0", "ENDSEC", "0", "EOF"},
                          zEnd);
  // Takes off only the last line end, so the file stops right after the characters of EOF.
  if (!bFinalLineEnd) s.resize(s.size() - strlen(zEnd));
  return s;
}

void expectPiece(const DxfRead &r) {
  ASSERT_NE(r.model, nullptr);
  // The text after << is evaluated only when the check fails, which is when aShown has an entry 0.
  EXPECT_TRUE(r.aShown.empty()) << r.aShown[0];
  ASSERT_EQ(r.model->blocks.count, 1);
  DxfBlock *b = r.block(0);
  EXPECT_STREQ(b->name, "FRONT");
  EXPECT_STREQ(b->secondName, "FRONT");
  EXPECT_EQ(b->x, 10.0);
  // The model's y axis runs opposite to the file's, so 20.0 is kept as -20.0. The same holds for
  // every y checked below, such as the vertex at 50.0 that becomes -50.0 and the insert at -2.5
  // that becomes 2.5.
  EXPECT_EQ(b->y, -20.0);
  DxfLayerSet *s0 = b->layers[0];
  ASSERT_EQ(s0->polylines.count, 1);
  DxfPolyline *p = dxfAt<DxfPolyline>(s0->polylines, 0);
  EXPECT_EQ(p->verticesFollow, 1);
  EXPECT_EQ(p->flags, 1);
  ASSERT_EQ(p->vertices.count, 3);
  EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, 1)->x, 100.0);
  EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, 1)->bulge, 0.5);
  EXPECT_EQ(dxfAt<DxfVertex>(p->vertices, 2)->y, -50.0);
  // Layer numbers start at 1 and slots at 0, so the point on layer 4 is found in slot 3.
  ASSERT_EQ(b->layers[3]->points.count, 1);
  DxfPoint *notch = dxfAt<DxfPoint>(b->layers[3]->points, 0);
  EXPECT_EQ(notch->x, 50.0);
  EXPECT_EQ(notch->z, 5.0);
  // Turning the y axis over also reverses the sense of rotation, so 90 becomes -90, while x and z
  // keep their signs.
  EXPECT_EQ(notch->angle, -90.0);
  // A value the file does not give is marked as absent with kDxfNoValue, which keeps it distinct
  // from a real number.
  EXPECT_EQ(notch->elevation, kDxfNoValue);
  ASSERT_EQ(s0->texts.count, 1);
  EXPECT_STREQ(dxfAt<DxfText>(s0->texts, 0)->string, "Piece Name: FRONT");
  // The text starting with # goes to the grade labels and not to the texts, which is why each list
  // holds exactly one of the two.
  ASSERT_EQ(s0->gradeLabels.count, 1);
  EXPECT_STREQ(dxfAt<DxfText>(s0->gradeLabels, 0)->string, "# 5");
  ASSERT_EQ(r.model->inserts.count, 1);
  DxfInsert *ins = dxfAt<DxfInsert>(r.model->inserts, 0);
  EXPECT_STREQ(ins->blockName, "FRONT");
  EXPECT_EQ(ins->x, 7.5);
  EXPECT_EQ(ins->y, 2.5);
  ASSERT_EQ(r.model->headerTexts.count, 1);
  EXPECT_STREQ(dxfAt<DxfText>(r.model->headerTexts, 0)->string, "UNITS: METRIC");
}

TEST(DxfReader, ReadsTheSamePieceWhateverTheLineEnds) {
  struct {
    const char *zEnd;
    bool bFinal;
  } cases[] = {{"\n", true}, {"\r\n", true}, {"\r\n", false}, {"\n", false}, {"\r", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.zEnd == std::string("\n") ? "LF" : c.zEnd == std::string("\r") ? "CR" : "CRLF") +
                 (c.bFinal ? "" : " without the last line end"));
    DxfRead r;
    readDxf(r, pieceFile(c.zEnd, c.bFinal));
    expectPiece(r);
    EXPECT_EQ(r.count(kDxfMsgUnexpectedData), 0);
  }
  // A CR LF file with a few lines ended by LF alone reads the same: stepping back over a group
  // returns exactly where the group began.
  std::string mixed = pieceFile("\r\n");
  // Shortens the line end after the code 0 from two bytes to one at the first match of each. The
  // reader steps back over groups, and if it assumed CR LF throughout it would land one byte too
  // early here.
  for (const char *what : {"0\r\nTEXT\r\n", "0\r\nSEQEND\r\n"}) {
    size_t at = mixed.find(what);
    ASSERT_NE(at, std::string::npos);
    mixed.erase(at + 1, 1);  // "0\nTEXT..."
  }
  DxfRead r;
  readDxf(r, mixed);
  expectPiece(r);
  // A file that changes its line ends after the header: each line ends where its own line end
  // (CR, LF or CR LF) does.
  struct {
    const char *zFirst, *zLater;
  } changes[] = {{"\n", "\r\n"}, {"\r", "\r\n"}, {"\r\n", "\n"}, {"\n", "\r"}};
  for (const auto &c : changes) {
    std::string first = pieceFile(c.zFirst), later = pieceFile(c.zLater);
    const std::string head = std::string("ENDSEC") + c.zFirst;
    // Both copies are cut after the first ENDSEC, which closes the header: the front comes from
    // the copy with the first line end, the rest from the one with the later line end. Each search
    // needs its own line end, since the offsets differ between the copies.
    size_t cut = first.find(head) + head.size();
    std::string text = first.substr(0, cut) + later.substr(later.find(std::string("ENDSEC") + c.zLater) +
                                                           strlen("ENDSEC") + strlen(c.zLater));
    // PrintToString writes the line ends as escapes, so a failing case shows which mix it used.
    SCOPED_TRACE(::testing::PrintToString(text.substr(0, 40)));
    DxfRead m;
    readDxf(m, text);
    expectPiece(m);
    EXPECT_EQ(m.count(kDxfMsgUnexpectedData), 0);
  }
}

TEST(DxfReader, SectionFailuresRefuseTheFile) {
  struct {
    const char *name;
    std::string text;
    const char *shown;  // nullptr: read, with code 1
  } cases[] = {
      {"no section", dxfText({"999", "nothing", "0", "EOF"}), "All sections are missing"},
      {"empty text", "", "All sections are missing"},
      {"blocks without EOF", dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "A",
                                      "0", "ENDBLK", "0", "ENDSEC"}), nullptr},
      {"blocks without ENDSEC", dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "A",
                                         "0", "ENDBLK"}), nullptr},
      {"no section info", dxfText({"0", "SECTION"}), "readDXFSection failed: No section info"},
      {"not code 2", dxfText({"0", "SECTION", "3", "BLOCKS"}),
       "readDXFSection failed: I was expecting group code 2"},
      {"unknown section", dxfText({"0", "SECTION", "2", "THUMBNAIL", "0", "ENDSEC"}),
       "readDXFSection failed: Unknown section"},
      {"header without ENDSEC", dxfText({"0", "SECTION", "2", "HEADER", "9", "$X", "1", "a"}),
       "readDXFHeader failed: No ENDSEC"},
      {"tables into EOF", dxfText({"0", "SECTION", "2", "TABLES", "0", "EOF"}),
       "skipTillGroup failed: Unexpected EOF!"},
      {"objects without ENDSEC", dxfText({"0", "SECTION", "2", "OBJECTS"}),
       "read OBjects section failed: no end section"},
      {"classes without ENDSEC", dxfText({"0", "SECTION", "2", "CLASSES"}),
       "read Classes section failed: no end section"},
      {"block ends inside", dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "A"}),
       ""},
      {"polyline without layer",
       dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "A", "0", "POLYLINE", "66",
                "1", "0", "VERTEX", "10", "0", "20", "0", "0", "SEQEND", "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"}),
       "checkLayerSpecified failed: No layer specified for an entity"},
      {"code line not a number",
       dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "A", "1O", "x", "0", "ENDBLK"}),
       "readDXFGroup failed: Line 11 is not a group code: \"1O\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DxfRead r;
    readDxf(r, c.text);
    // A BLOCKS section that stops after a complete block is still usable: the block is kept, code
    // 1 is logged once and nothing is shown to the user.
    if (!c.shown) {
      ASSERT_NE(r.model, nullptr);
      EXPECT_EQ(r.model->blocks.count, 1);
      EXPECT_EQ(r.count(kDxfMsgUnexpectedData), 1);
      EXPECT_TRUE(r.aShown.empty());
      continue;
    }
    // In the other cases the result is null even if a section or a block had been started before
    // the failure.
    EXPECT_EQ(r.model, nullptr);
    // An empty text marks a case that must be refused without its message being compared.
    if (c.shown[0]) {
      EXPECT_TRUE(r.shown(c.shown)) << (r.aShown.empty() ? "nothing shown" : r.aShown[0]);
    }
  }
}

/* An AAMA text of one block holding the given entity lines. */
std::string blockWith(std::initializer_list<const char *> aEntity) {
  std::string s = dxfText({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", "P", "10", "3.0",
                           "20", "4.0"});
  // The entity goes between the block's own groups and a point on layer 2. That point shows
  // whether the reader found its way back to the block after the entity.
  s += dxfText(aEntity);
  s += dxfText({"0", "POINT", "8", "2", "10", "1", "20", "2", "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"});
  return s;
}

TEST(DxfReader, BlockEntitiesTheAamaReaderPassesOverOrNotes) {
  {
    SCOPED_TRACE("an ARC in a block");
    DxfRead r;
    readDxf(r, blockWith({"0", "ARC", "8", "1", "10", "9", "20", "9", "40", "2", "50", "0", "51", "90"}));
    ASSERT_NE(r.model, nullptr);
    EXPECT_EQ(r.count(kDxfMsgUnknownObject), 1);
    // The skipped ARC has its own groups 10 and 20, both 9. If they were taken for groups of the
    // block, the origin would be (9, -9) and not (3, -4).
    EXPECT_EQ(r.block(0)->x, 3.0);
    EXPECT_EQ(r.block(0)->y, -4.0);
    EXPECT_EQ(r.block(0)->layers[0]->arcs.count, 0);
    EXPECT_EQ(r.block(0)->layers[1]->points.count, 1);  // what follows is read
  }
  {
    SCOPED_TRACE("group 10 then 30");
    DxfRead r;
    readDxf(r, blockWith({"0", "POINT", "8", "13", "10", "6.5", "30", "2.0", "50", "45"}));
    ASSERT_NE(r.model, nullptr);
    EXPECT_TRUE(r.shown("readXYZCoords failed: A y coord expected"));
    DxfPoint *p = dxfAt<DxfPoint>(r.block(0)->layers[12]->points, 0);
    ASSERT_NE(p, nullptr);
    // The x already read is kept, while y and z stay 0: the 30 is not accepted as z once the
    // expected 20 is missing.
    EXPECT_EQ(p->x, 6.5);
    EXPECT_EQ(p->y, 0.0);
    EXPECT_EQ(p->z, 0.0);
    EXPECT_EQ(p->angle, -45.0);             // the entity went on
    EXPECT_EQ(r.count(kDxfMsgUnknownGroup), 1);  // the 30, read again as a group of its own
    // The same broken coordinates in plain mode put up no message at all.
    DxfRead plain;
    readDxf(plain, blockWith({"0", "POINT", "8", "13", "10", "6.5", "30", "2.0"}), kDxfReadPlain);
    EXPECT_TRUE(plain.aShown.empty());
  }
  {
    SCOPED_TRACE("vertices without their flag, group 230, circle");
    DxfRead r;
    readDxf(r, blockWith({"0", "POLYLINE", "8", "8", "66", "0", "0", "VERTEX", "8", "8", "10", "1", "20", "1",
                          "0", "SEQEND", "0", "POINT", "8", "2", "10", "0", "20", "0", "230", "1",
                          "0", "CIRCLE", "8", "9", "10", "1", "20", "2", "40", "3"}));
    ASSERT_NE(r.model, nullptr);
    // The flag of 0 and the vertex that follows in spite of it are noted separately, yet the
    // vertex is still added to the polyline.
    EXPECT_EQ(r.count(kDxfMsgVerticesFollow), 1);
    EXPECT_EQ(r.count(kDxfMsgVertexNotExpected), 1);
    EXPECT_EQ(r.count(kDxfMsgGroup230), 1);
    EXPECT_EQ(dxfAt<DxfPolyline>(r.block(0)->layers[7]->polylines, 0)->vertices.count, 1);
    EXPECT_EQ(dxfAt<DxfCircle>(r.block(0)->layers[8]->circles, 0)->radius, 3.0);
    // The SEQEND had no layer group: the POINT after it is not swallowed.
    EXPECT_EQ(r.block(0)->layers[1]->points.count, 2);
  }
}

TEST(DxfReader, LayerNumbersMapToTheirSlots) {
  // Layers 1 to 23 go to slot number minus 1, and 80 to 87 to slots 15 to 22, number minus 65, so
  // 16 and 80 share slot 15. Other numbers fall into slot 7 and are noted as unknown. A name that
  // is not a number, such as CUT, counts as layer 0, which is noted and uses slot 0.
  struct {
    const char *layer;
    int slot;
    int32_t code;
  } cases[] = {{"1", 0, 0},   {"2", 1, 0},  {"15", 14, 0}, {"16", 15, 0}, {"23", 22, 0},
               {"80", 15, 0}, {"87", 22, 0}, {"0", 0, kDxfMsgLayerZero}, {"24", 7, kDxfMsgUnknownLayer},
               {"79", 7, kDxfMsgUnknownLayer}, {"88", 7, kDxfMsgUnknownLayer},
               {"-4", 7, kDxfMsgUnknownLayer}, {"CUT", 0, kDxfMsgLayerZero}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.layer);
    DxfRead r;
    readDxf(r, blockWith({"0", "POINT", "8", c.layer, "10", "5", "20", "5"}));
    ASSERT_NE(r.model, nullptr);
    const DxfList &points = r.block(0)->layers[c.slot]->points;
    // For layer 2 the closing point of blockWith lands in the same slot 1, so the list may hold
    // more than one. The tested point comes first in the text and is therefore at index 0.
    ASSERT_GE(points.count, 1);
    EXPECT_EQ(dxfAt<DxfPoint>(points, 0)->x, 5.0);
    if (c.code) {
      EXPECT_EQ(r.count(c.code), 1);
    } else {
      EXPECT_EQ(r.count(kDxfMsgUnknownLayer) + r.count(kDxfMsgLayerZero), 0);
    }
  }
  // Only the way from slot to layer and back can be checked like this. Slots 15 to 22 are reached
  // from two layers each, so a layer number does not always survive the opposite trip.
  for (int slot = 0; slot < kDxfLayerSlots; slot++) {
    int32_t code = 0;
    EXPECT_EQ(dxfLayerToSlot(dxfSlotToLayer(slot), &code), slot);
    EXPECT_EQ(code, 0);
  }
}

TEST(DxfReader, InsertOnAnotherLayerIsNotedAndUsed) {
  DxfRead r;
  readDxf(r, dxfText({"0", "SECTION", "2", "ENTITIES", "0", "INSERT", "8", "2", "2", "BACK", "10", "1", "20", "2",
                      "0", "TEXT", "8", "1", "1", "#7", "0", "LINE", "8", "1", "10", "0", "20", "0", "0", "ENDSEC",
                      "0", "EOF"}));
  ASSERT_NE(r.model, nullptr);
  EXPECT_EQ(r.count(kDxfMsgInsertNotLayer1), 1);
  ASSERT_EQ(r.model->inserts.count, 1);
  EXPECT_STREQ(dxfAt<DxfInsert>(r.model->inserts, 0)->blockName, "BACK");
  // A grade label among the header texts is noted and kept as a header text.
  EXPECT_EQ(r.count(kDxfMsgGradeLabelInEntities), 1);
  EXPECT_EQ(r.model->headerTexts.count, 1);
  // The LINE's own groups arrive at the section loop one by one.
  EXPECT_EQ(r.count(kDxfMsgUnknownGroup), 3);
}

TEST(DxfReader, OnlyLinkAttributeDefinitionsAreKept) {
  DxfRead r;
  readDxf(r, blockWith({"0", "POINT", "8", "4", "10", "11", "20", "12", "0", "POINT", "8", "4", "10", "21", "20", "22",
                        "0", "ATTDEF", "8", "1", "70", "2", "72", "3", "1", "link: 4", "2", "Dependency1",
                        "0", "ATTDEF", "8", "1", "70", "2", "72", "5", "1", "LINK:80", "2", "DEPENDENCY",
                        "0", "ATTDEF", "8", "1", "70", "0", "72", "3", "1", "LINK:4", "2", "DEPENDENCY",
                        "0", "ATTDEF", "8", "1", "70", "2", "72", "1", "1", "LINK:4", "2", "DEPENDENCY",
                        "0", "ATTDEF", "8", "1", "70", "2", "72", "3", "1", "NOTE:4", "2", "DEPENDENCY"}));
  ASSERT_NE(r.model, nullptr);
  // All five definitions are noted, including the three that are then dropped.
  EXPECT_EQ(r.count(kDxfMsgAttdef), 5);
  const DxfList &kept = r.block(0)->layers[0]->attdefs;
  // The first two pass: flags of 2, a 72 of 3 or 5, a value starting with LINK and a tag starting
  // with DEPENDENCY, in upper or lower case. The others fail on one point each: flags of 0, a 72
  // of 1, and a value starting with NOTE.
  ASSERT_EQ(kept.count, 2);
  DxfAttdef *a = dxfAt<DxfAttdef>(kept, 0);
  // The layer in the value is turned into a slot like any other: 4 gives slot 3, and 80 below
  // gives slot 15.
  EXPECT_EQ(a->linkSlot, 3);
  EXPECT_EQ(a->linkX, 21.0);  // the last point on layer 4 so far
  EXPECT_EQ(a->linkY, -22.0);
  DxfAttdef *b = dxfAt<DxfAttdef>(kept, 1);
  EXPECT_EQ(b->linkSlot, 15);  // layer 80: no point there
  EXPECT_EQ(b->linkX, 0.0);
}

TEST(DxfReader, CountsFromTheFileAreCheckedBeforeUse) {
  // Every case ends with the same LINE. It must arrive intact, which shows that a rejected entity
  // costs the drawing only itself.
  auto plainFile = [](std::initializer_list<const char *> aEntity) {
    return dxfText({"0", "SECTION", "2", "ENTITIES"}) + dxfText(aEntity) +
           dxfText({"0", "LINE", "8", "0", "10", "1", "20", "2", "11", "3", "21", "4", "0", "ENDSEC", "0", "EOF"});
  };
  struct {
    const char *name;
    std::string text;
    // The expected numbers of entities kept. One with a bad count is dropped whole, not cut down
    // to the part that fits: six knots for a declared five give 0 splines, not one with five
    // knots.
    int nSplines, nLw;
  } cases[] = {
      {"5 knots declared, 6 given",
       plainFile({"0", "SPLINE", "8", "0", "71", "3", "72", "5", "40", "0", "40", "0", "40", "1", "40", "2", "40",
                  "2", "40", "2"}), 0, 0},
      {"5 knots declared and given",
       plainFile({"0", "SPLINE", "8", "0", "71", "3", "72", "5", "40", "0", "40", "0", "40", "1", "40", "2", "40",
                  "2"}), 1, 0},
      {"a knot before its count", plainFile({"0", "SPLINE", "40", "0", "72", "1"}), 0, 0},
      {"a control point beyond its count",
       plainFile({"0", "SPLINE", "73", "1", "10", "0", "20", "0", "10", "1", "20", "1"}), 0, 0},
      {"negative knot count", plainFile({"0", "SPLINE", "72", "-1"}), 0, 0},
      {"knot count larger than the text", plainFile({"0", "SPLINE", "72", "2000000000"}), 0, 0},
      {"a count given twice", plainFile({"0", "SPLINE", "72", "1", "72", "1", "40", "0"}), 0, 0},
      {"light polyline", plainFile({"0", "LWPOLYLINE", "90", "2", "70", "1", "10", "0", "20", "0", "10", "4", "20",
                                    "3"}), 0, 1},
      {"light polyline, negative count", plainFile({"0", "LWPOLYLINE", "90", "-2", "10", "0", "20", "0"}), 0, 0},
      {"light polyline, huge count", plainFile({"0", "LWPOLYLINE", "90", "99999999", "10", "0", "20", "0"}), 0, 0},
      {"light polyline, point first", plainFile({"0", "LWPOLYLINE", "10", "0", "20", "0", "90", "1"}), 0, 0},
      {"light polyline, one point too many",
       plainFile({"0", "LWPOLYLINE", "90", "1", "10", "0", "20", "0", "10", "1", "20", "1"}), 0, 0},
  };
  // The counts size the arrays, so they are tested before memory is asked for: 2000000000 knots of
  // 8 bytes each would need 16000000000 bytes. A negative count, a second count and data that
  // comes before its count are turned down as well.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    long before = tbMemLiveBlocks();
    {
      // The inner scope ends the life of r, and of the model it holds, before the live blocks are
      // compared with the number taken above.
      DxfRead r;
      readDxf(r, c.text, kDxfReadPlain);
      ASSERT_NE(r.model, nullptr);
      // In plain mode entities outside any block are gathered in block 0, and layer 0 uses slot 0.
      DxfLayerSet *s = r.block(0)->layers[0];
      EXPECT_EQ(s->splines.count, c.nSplines);
      EXPECT_EQ(s->lwPolylines.count, c.nLw);
      ASSERT_EQ(s->lines.count, 1);  // the rest of the drawing is read
      EXPECT_EQ(dxfAt<DxfLine>(s->lines, 0)->y2, -4.0);
      if (c.nLw) {
        DxfLwPolyline *lw = dxfAt<DxfLwPolyline>(s->lwPolylines, 0);
        EXPECT_EQ(lw->pointCount, 2);
        EXPECT_EQ(lw->points[1].x, 4.0);
        EXPECT_EQ(lw->points[1].y, -3.0);
      }
    }
    EXPECT_EQ(tbMemLiveBlocks(), before);
  }
}

TEST(DxfReader, LongValuesKeep255CharactersAndTheGroupsAfterThem) {
  // 255 is the longest value kept whole and 256 the first to be cut. The larger sizes make sure
  // the reader finds the end of the line however far it lies beyond what it keeps.
  for (size_t n : {255u, 256u, 300u, 998u, 999u, 1500u, 5000u}) {
    SCOPED_TRACE(n);
    std::string value(n, 'v');
    std::string text = dxfText({"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "1", "1"}) + value + "\n" +
                       dxfText({"40", "2.5", "0", "ENDSEC", "0", "EOF"});
    DxfRead r;
    readDxf(r, text);
    ASSERT_NE(r.model, nullptr);
    ASSERT_EQ(r.model->headerTexts.count, 1);
    DxfText *t = dxfAt<DxfText>(r.model->headerTexts, 0);
    EXPECT_EQ(std::string(t->string), value.substr(0, 255));
    // The height comes from the group after the long value. Were the rest of that value left
    // unread, it would be taken for a group code and this group would be lost.
    EXPECT_EQ(t->height, 2.5);
    EXPECT_EQ(r.count(kDxfMsgUnknownGroup), 0);
  }
}

TEST(DxfReader, SteppingBackReturnsToTheGroupExactly) {
  std::string long300(300, 'x');
  std::string text = "  0\r\nSECTION\r\n302\r\n" + long300 + "\r\n305\r\n\r\n1\r\n" + long300 + "\r\n";
  startDXFRead(text.data(), (long)text.size());
  DxfGroup g, again;
  ASSERT_TRUE(readDXFGroup(&g));
  unreadDXFGroup(&g);
  unreadDXFGroup(&g);  // twice: still the first group, never before the start
  ASSERT_TRUE(readDXFGroup(&again));
  EXPECT_EQ(again.code, 0);
  EXPECT_STREQ(again.value, "SECTION");
  // The lengths include the CR but not the LF: two blanks, the 0 and the CR make 4, and SECTION
  // with its CR makes 8. Stepping back depends on these lengths, so they describe the text as it
  // stands in the file.
  EXPECT_EQ(again.codeLen, 4);
  EXPECT_EQ(again.valueLen, 8);
  // Codes 300 to 308 keep no value text but their real lengths.
  ASSERT_TRUE(readDXFGroup(&g));
  EXPECT_EQ(g.code, 302);
  EXPECT_STREQ(g.value, "");
  EXPECT_EQ(g.valueLen, 301);
  // The value of 302 was not kept, so this step back works only if the real length of 301, 300
  // characters and the CR, was recorded.
  unreadDXFGroup(&g);
  ASSERT_TRUE(readDXFGroup(&again));
  EXPECT_EQ(again.code, 302);
  ASSERT_TRUE(readDXFGroup(&g));
  EXPECT_EQ(g.code, 305);  // an empty value line
  // The one byte is the CR of the empty line.
  EXPECT_EQ(g.valueLen, 1);
  ASSERT_TRUE(readDXFGroup(&g));
  EXPECT_EQ(g.code, 1);
  // The kept text is cut at 255 characters, while the length still gives the full 301 that
  // stepping back needs.
  EXPECT_EQ(strlen(g.value), 255u);
  EXPECT_EQ(g.valueLen, 301);
  EXPECT_FALSE(readDXFGroup(&g));  // the end
}

TEST(DxfReader, NumbersUseAPointWhateverTheLocale) {
  const char *zLocale = nullptr;
  // Takes the first locale that is installed. The German and French ones write a comma in numbers,
  // so a conversion that followed them would stop at the point and read 1.25 as 1.
  for (const char *z : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"})
    if ((zLocale = setlocale(LC_NUMERIC, z)) != nullptr) break;
  DxfRead r;
  readDxf(r, blockWith({"0", "POINT", "8", "2", "10", "  1.25", "20", "+2.5e1", "30", "-0.125"}));
  // Set back before the first ASSERT, since a failing ASSERT leaves the test at once and the
  // locale would stay changed for the tests after it.
  setlocale(LC_NUMERIC, "C");
  ASSERT_NE(r.model, nullptr);
  // The closing point of blockWith is on layer 2 as well, but comes later, so index 0 is the point
  // with the unusual number forms.
  DxfPoint *p = dxfAt<DxfPoint>(r.block(0)->layers[1]->points, 0);
  EXPECT_EQ(p->x, 1.25);
  // A plus sign and an exponent are accepted: +2.5e1 is 25, and the turned y axis makes it -25.
  EXPECT_EQ(p->y, -25.0);
  EXPECT_EQ(p->z, -0.125);
}

TEST(DxfReader, EveryFailedAllocationGivesNilAndLeavesNothing) {
  std::string text = pieceFile("\n");
  long before = tbMemLiveBlocks();
  sweepAllocationFailures(tbMemFailAfter, tbMemFaultFired, [&](AllocationSweep &sweep) {
    gDxfMemFailed = 0;
    // The mode is a global that other tests change to plain, so it is set here because this test
    // calls readDXFFile directly.
    gDxfReadMode = kDxfReadAama;
    DxfModel *m = nullptr;
    sweep.run([&] { return (m = readDXFFile(text.data(), (long)text.size())) != nullptr; });
    if (!sweep.fired()) {
      ASSERT_NE(m, nullptr);
      disposeDxfModel(m);
      return;
    }
    EXPECT_EQ(m, nullptr);
    // A damaged file gives a null model too; this flag is what tells a caller that memory ran out.
    EXPECT_EQ(gDxfMemFailed, 1);
    EXPECT_EQ(tbMemLiveBlocks(), before);
  });
}

/* A termination request during the read ends it as a damaged file does (nothing of it kept,
   nothing left behind); once it is answered, the same text reads whole. */
TEST(DxfReader, ATerminationRequestEndsTheRead) {
  std::string text = pieceFile("\n");
  gDxfReadMode = kDxfReadAama;
  long before = tbMemLiveBlocks();
  // The request is raised before the read starts, so the reader has to notice it while working
  // through a text that is otherwise complete.
  tbNoteTerminationSignal();
  EXPECT_EQ(readDXFFile(text.data(), (long)text.size()), nullptr);
  // Answered before any further check, since a request left standing would end the next read too.
  // The check above is an EXPECT, so this line is reached even when it fails.
  tbTerminationAnswered();
  EXPECT_EQ(tbMemLiveBlocks(), before);
  DxfModel *m = readDXFFile(text.data(), (long)text.size());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->blocks.count, 1);
  disposeDxfModel(m);
}

/* Names and texts beyond ASCII come in the file's code page (ANSI_1252 when the header names
   none, UTF-8 from AC1021 on) and are kept in the program's (Mac) character set. */
TEST(DxfReader, NamesAndTextsAreReadInTheFilesCodePage) {
  // Every case spells the same block name in another way. The first byte C4 is the letter that
  // UTF-8 writes as C3 84 and the escape as 00C4. With AC1021 the text is UTF-8 even where the
  // header also names ANSI_1252, and escapes are understood beside either encoding, with hex
  // digits in upper or lower case.
  struct {
    const char *name;
    std::vector<std::string> header;
    const char *block;
  } cases[] = {
      {"no header", {}, "\xC4RMEL\xDF"},
      {"ANSI_1252", {"9", "$DWGCODEPAGE", "3", "ANSI_1252"}, "\xC4RMEL\xDF"},
      {"ANSI_1250", {"9", "$DWGCODEPAGE", "3", "ANSI_1250"}, "\xC4RMEL\xDF"},
      {"UTF-8 by version", {"9", "$ACADVER", "1", "AC1021", "9", "$DWGCODEPAGE", "3", "ANSI_1252"},
       "\xC3\x84RMEL\xC3\x9F"},
      {"escapes", {}, "\\U+00C4RMEL\\U+00df"},
      {"escape beside 1252", {"9", "$DWGCODEPAGE", "3", "ANSI_1252"}, "\\U+00C4RMEL\xDF"},
      {"escape beside UTF-8", {"9", "$ACADVER", "1", "AC1021"}, "\xC3\x84RMEL\\U+00DF"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> lines = {"0", "SECTION", "2", "HEADER"};
    // The case's header groups go in ahead of the blocks, so the code page is known before the
    // first name is read.
    lines.insert(lines.end(), c.header.begin(), c.header.end());
    const std::vector<std::string> rest = {
        "0", "ENDSEC", "0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "1", "2", c.block, "70", "0",
        "10", "0.0", "20", "0.0", "0", "TEXT", "8", "1", "10", "1", "20", "1", "40", "2", "1",
        std::string("Piece Name: ") + c.block, "0", "ENDBLK", "0", "ENDSEC", "0", "EOF"};
    lines.insert(lines.end(), rest.begin(), rest.end());
    std::string text;
    for (const std::string &l : lines) text += l + "\n";
    DxfRead r;
    readDxf(r, text);
    ASSERT_NE(r.model, nullptr) << c.name;
    ASSERT_EQ(r.model->blocks.count, 1) << c.name;
    // One expected value serves all cases: in the Mac character set the two letters are 80 and A7,
    // whichever bytes the file used.
    EXPECT_STREQ(r.block(0)->name, "\x80RMEL\xA7") << c.name;
    ASSERT_EQ(r.block(0)->layers[0]->texts.count, 1) << c.name;
    // The text value goes through the same conversion as the block name, and its plain ASCII part
    // comes out unchanged.
    EXPECT_STREQ(dxfAt<DxfText>(r.block(0)->layers[0]->texts, 0)->string, "Piece Name: \x80RMEL\xA7") << c.name;
  }
}

}  // namespace
