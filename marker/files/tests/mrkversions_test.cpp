/*
 * mrkversions_test.cpp: files of the older versions, written by a writer of this test that
 * follows the layout table field by field for any version (not the program's writer), read
 * with the defaults and conversions each version asks for. The embedded records (garment,
 * pattern, output settings) are the storage layer's own, written into buffers of their own.
 */
#include <math.h>
#include <stdlib.h>

#include <fstream>
#include <algorithm>
#include <functional>
#include <string>

#include "mrkfixture.h"
#include "marker/files/mrkkept.h"
#include "marker/model/placed.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "storage/files/primitives.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"

namespace {

/* A big-endian byte builder. */
struct Out {
  Bytes b;
  void u8(int v) { b.push_back((unsigned char)v); }
  void s16(int v) {
    u8((v >> 8) & 0xFF);
    u8(v & 0xFF);
  }
  void s32(int32_t v) {
    for (int s = 24; s >= 0; s -= 8) u8((int)((uint32_t)v >> s) & 0xFF);
  }
  void f64(double d) {
    uint64_t x;
    memcpy(&x, &d, 8);
    for (int s = 56; s >= 0; s -= 8) u8((int)(x >> s) & 0xFF);
  }
  void pt(double x, double y) {
    f64(x);
    f64(y);
  }
  void name(const char *t) {
    u8((int)strlen(t));
    for (const char *p = t; *p; p++) u8(*p);
    u8(0);
  }
  void pstr(const char *t) {
    u8((int)strlen(t));
    for (const char *p = t; *p; p++) u8(*p);
  }
  void bytes(const Bytes &x) { b.insert(b.end(), x.begin(), x.end()); }
  void put32(size_t at, int32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = (unsigned char)(((uint32_t)v >> (24 - 8 * i)) & 0xFF);
  }
};

/* The bytes a storage writer gives in a buffer of its own. */
Bytes recordBytes(const std::function<int(short)> &write) {
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  EXPECT_EQ(write(ref), 1);
  closeDocFile(ref, 0);
  Bytes out(mem.aData, mem.aData + mem.nLen);
  memStreamFree(&mem);
  return out;
}

/* What the test's files hold. */
const double kWidth = 1200.0, kHalf = 610.0, kR = 25.0;

/* What a file may hold besides: outlines in the entry's slots 5 to 8 (indices 5 to 8, each its
   own shape), and a seam width on the first outline edge of the piece (applied and to apply). */
struct OlderExtras {
  bool foldSlots = false;
  double seamWidth = 0;
};

/* A marker file of version v: one garment entry of one piece and two sizes, one outline with two
   segments, one piece entry, two guide lines. */
Bytes olderFile(int v, OlderExtras extras = {}) {
  const int l = v == 3070 ? 3057 : v;  /* the layout a 3070 file has */
  Out o;
  o.s16(kCurFileVersion);
  o.u8(0);
  o.s16(v);
  o.u8('M');
  o.u8('R');
  o.u8('K');
  o.u8('W');
  if (l >= 3100) {
    o.s32(3);
    o.u8(1);
    o.u8(2);
    o.u8(3);
  }
  size_t dir = o.b.size();
  for (int i = 0; i < 8; i++) o.s32(0);
  int32_t pos[8];
  auto mark = [&](int k) { pos[k] = (int32_t)o.b.size(); };
  auto rect = [&](int from, double a) {
    if (l >= from) {
      for (int i = 0; i < 4; i++) o.f64(a + i);
    } else {
      for (int i = 0; i < 4; i++) o.s32((int32_t)a + i);
    }
  };
  /* settings */
  mark(0);
  o.s32(0x4004);
  o.f64(0.25);
  rect(3027, 10);
  rect(3028, 500);
  o.s32(7);
  o.u8(3);
  o.s32(175);
  o.f64(123.5);
  o.u8(2);
  o.u8(2);
  if (l >= 3010) o.u8(0);
  if (l >= 3055) {
    o.s32(90);
    o.s32(45);
  }
  /* garments */
  mark(1);
  o.s32(1);
  GarmentRec **gar = newDefaultGarment();
  (*gar)->sizeCount = 2;
  GarmentRec **savedGar = gCurGarment;
  gCurGarment = gar;
  o.bytes(recordBytes([](short r) { return writeGarment(r); }));
  gCurGarment = savedGar;
  disposeGarment(gar);
  int c = l < 3023 ? 20 : 80;
  for (int row = 0; row < 3; row++)
    for (int s = 0; s < c; s++) o.s32(row == 0 && s < 2 ? 2 : 0);
  for (int s = 0; s < c; s++) o.u8(0);
  o.s32(1);
  {
    PatDoc **pats = newPatDoc();
    PatDoc **saved = gCurPatDoc;
    gCurPatDoc = pats;
    DPoint pts[4] = {{0, 0}, {10, 0}, {10, 12}, {0, 12}};
    Handle h = NewHandle((Size)sizeof pts);
    memcpy(*h, pts, sizeof pts);
    makePatFromPoints(pats, 4, h, 0);
    DisposeHandle(h);
    PatRec **pat = (*pats)->firstPat;
    if (extras.seamWidth != 0) {
      (*pat)->outline->outEdge->seamWidth = extras.seamWidth;
      (*pat)->outline->outEdge->ringSeamWidth = extras.seamWidth;
    }
    if (l == 3050) (*pat)->options |= kPatOptionMarkerHidden;
    o.bytes(recordBytes([pat](short r) {
      Boolean skip = false;
      return writePat(pat, r, &skip);
    }));
    gCurPatDoc = saved;
    disposePatDoc(pats);
  }
  if (l >= 3005) {
    o.s32(1);
    o.s32(11);
    o.s32(12);
  }
  if (l >= 3009) {
    for (int side = 0; side < 4; side++) o.f64(1.0 + side);
    o.s32(2);
  } else if (l >= 3006) {
    o.f64(1.5);
  }
  if (l >= 3047) o.u8(1);
  if (l >= 3011) o.u8(1);
  if (l >= 3016) o.s32(45);
  if (l >= 3037) {
    o.s32(3);
    o.s16(4);
  }
  if (l >= 3016 && l <= 3035) o.u8(1);  /* the older mark: the second total count becomes 0 */
  if (l >= 3016) o.u8(1);
  if (l >= 3012) o.s32(0);
  if (l >= 3013) o.s32(4);
  if (l >= 3039) o.s32(99);
  if (l >= 3053) o.name("Cotton");
  if (l >= 3058)
    for (int s = 0; s < c; s++) o.s32(s + 1);
  if (l == 3058) o.u8(0xEE);
  if (l >= 3060) o.s32(8);
  if (l >= 3061) o.f64(0.5);
  if (l >= 3063)
    for (int s = 0; s < c; s++) o.s32(100 + s);
  /* outlines */
  mark(2);
  o.s32(extras.foldSlots ? 5 : 1);
  /* Outline 4 is the piece; those of the fold slots are moved by their index. */
  for (int32_t index : {4, 5, 6, 7, 8}) {
    if (index > 4 && !extras.foldSlots) break;
    const double at = index == 4 ? 0 : 10.0 * index;
    o.u8(0);
    for (int i = 0; i < 4; i++) o.f64(i);
    for (int i = 0; i < 5; i++) o.pt(i, -i);
    o.s32(2);
    o.s32(index);
    auto poly = [&](int n) {
      o.s32(n);
      o.s32(1);
      for (int i = 0; i <= n; i++) o.pt(i == n ? at : at + i, i == n ? 0 : 2 * i);
      o.pt(0.5, 0.5);
      if (l >= 3105) {
        o.s32(2);
        o.f64(0.8);
      }
      for (int i = 0; i <= n; i++) o.f64(0.1 * i);
      for (int i = 0; i <= n; i++) o.u8(0);
      for (int i = 0; i <= n; i++) o.u8(i & 1);
      if (l >= 3064) o.u8(0);
      if (l >= 3065) o.s16(6);
    };
    poly(3);
    for (int i = 0; i <= 3; i++) o.s32(i);
    for (int s = 0; s < 2; s++) {
      o.u8(5);
      o.pt(1, 1);
      o.pt(2, 2);
    }
    if (l >= 3004) {
      o.s32(0);
      o.s32(0);
    }
    if (l >= 3006) o.u8(0);
    if (l >= 3018) o.s32(0);
  }
  /* piece entries */
  mark(3);
  o.s32(1);
  o.u8(0);
  o.s32(1);  /* size */
  o.s32(0);  /* piece */
  o.s32(4);  /* total */
  o.s32(4);
  o.s32(2);  /* per garment */
  for (int i = 0; i < 4; i++) o.f64(i);
  o.pt(1, 2);
  o.f64(50);
  o.f64(30);
  o.s32(5);
  if (l >= 3035) o.f64(6);
  if (l >= 3040) o.s32(3);
  else if (l >= 3036) o.u8(0);
  if (l >= 3046) o.s32(8);
  o.u8(1);
  if (l >= 3041) o.u8(1);
  o.s32(0);   /* id */
  o.s32(l >= 3013 ? 4 : 0);  /* garment index: stored from 3013, else appendMGarment's */
  o.s32(-1);  /* partner */
  int refs = l >= 3007 ? 16 : 8;
  for (int k = 0; k < refs; k++)
    o.s32(k == 0 ? 4 : extras.foldSlots && k >= 4 && k <= 7 ? k + 1 : -1);  /* slots 5 to 8 */
  if (l >= 3005) {
    o.s32(2);
    o.s32(2);
  }
  /* placed pieces: before 3005 one, whose box is left empty (the reader recomputes it from
     the entry) */
  mark(4);
  o.s32(17);
  if (l < 3005) {
    o.s32(1);
    o.u8(0);
    for (int i = 0; i < 4; i++) o.s32(0);
    o.s32(0);       /* orientation */
    o.pt(10, 20);
    o.s32(1);       /* id */
    o.s32(0);       /* piece entry */
    o.s32(4);       /* outline */
    o.s32(-1);      /* group */
  } else {
    o.s32(0);
  }
  if (l >= 3101) o.u8(0);
  /* parameters */
  mark(5);
  o.s32(2);
  o.f64(kWidth);
  if (l >= 3042 && l <= 3061) o.f64(kR);
  o.f64(20000);
  o.f64(77);
  o.s32(2);
  if (l >= 3116) o.f64(15);
  o.u8(1);
  for (int i = 0; i < 4; i++) o.f64(i);
  if (l >= 3034)
    for (int i = 0; i < 4; i++) o.f64(i);
  if (l >= 3038)
    for (int i = 0; i < 4; i++) o.f64(i);
  if (l >= 3018) {
    o.f64(1);
    o.f64(2);
    o.u8(1);
    o.u8(0);
    o.u8(1);
  }
  for (int i = 0; i < 3; i++) o.f64(i);
  if (l >= 3050) o.f64(26);
  if (l >= 3031) o.f64(27);
  if (l >= 3118) o.f64(28);
  if (l >= 3054) o.u8(1);
  if (l >= 3110) o.s32(30);
  if (l >= 3058) {
    for (int i = 0; i < 5; i++) o.f64(i);
    o.f64(31);
    o.s32(1);  /* K */
  }
  if (l >= 3063) o.u8(1);
  if (l >= 3061) {
    for (int i = 0; i < 10; i++) o.f64(0);
    o.s32(0);
  }
  if (l >= 3090) {
    o.s32(1);
    o.pstr("Alt");
    o.f64(1);
    o.f64(2);
    o.f64(5);
    if (l >= 3091) o.f64(4);
    if (l >= 3103) o.s32(3);
    o.u8(1);
    o.u8(2);
    o.pstr("text");
    o.f64(1);
    o.f64(2);
    o.f64(3);
    if (l >= 3103) {
      o.u8(3);
      o.s32(4);
      o.s32(5);
      o.s32(6);
    }
  }
  o.name("CODE");
  o.name("FAB");
  o.name("Cotton");
  if (l >= 3014) o.u8(2);
  /* guide lines */
  mark(6);
  o.s32(2);
  o.u8(1);
  o.f64(10);
  o.u8(2);
  o.f64(20);
  /* output settings */
  mark(7);
  {
    PatDoc **scratch = newPatDoc();
    PatDoc **saved = gCurPatDoc;
    gCurPatDoc = scratch;
    o.bytes(recordBytes([](short r) { return writeOutputSettings(r); }));
    gCurPatDoc = saved;
    disposePatDoc(scratch);
  }
  /* costing */
  if (l >= 3117) {
    o.u8(0);
    o.u8(1);
  }
  o.f64(10);
  o.f64(20);
  o.s32(3);
  o.f64(1);
  o.u8(0);
  o.f64(150);
  o.f64(2);
  o.f64(3);
  o.f64(4);
  o.s32(100);
  o.f64(5);   /* extra order percent */
  o.f64(6);   /* finished fabric required */
  if (l >= 3024) {
    o.f64(7);
    o.f64(8);
  }
  if (l >= 3025) o.f64(9);
  if (l >= 3026) o.u8(1);
  if (l >= 3032)
    for (int i = 0; i < 5; i++) o.f64(i);
  if (l >= 3033) o.f64(0.5);
  /* placement block */
  if (l >= 3015) {
    o.s32(0);
    o.s32(10);
    o.s32(0);
    if (l >= 3017)
      for (int i = 0; i < 6; i++) o.s32(i);
    if (l >= 3030) o.u8(0);
    if (l >= 3092) {
      o.f64(0);
      o.s32(0);
    }
    if (l >= 3102) o.u8(0);
    if (l >= 3104) {
      o.f64(0);
      o.s32(0);
    }
    if (l >= 3120) {
      o.u8(0);
      o.f64(0);
      o.f64(0);
    }
    if (l >= 3122) o.u8(0);
    if (l >= 3123) o.u8(0);
    if (l >= 3057) o.s32(0);
    if (l >= 3046) o.s32(0);
  }
  if (l >= 3048) {
    o.s32(0);
    o.s32(0);
  }
  if (l < 3062 && l >= 3049) o.f64(kHalf);
  for (int k = 0; k < 8; k++) o.put32(dir + 4 * k, pos[k]);
  return o.b;
}

struct VersionCase {
  int version;
  std::function<void(MrkDoc **)> check;
};

MPieceRec *entry(MrkDoc **doc) { return *(*doc)->pieces; }
PieceOutlineRec *outline(MrkDoc **doc) { return *(PieceOutlineRec **)(*(*doc)->outlines)->item; }
MGarmentRec *garment(MrkDoc **doc) { return *(*doc)->garments; }

std::vector<VersionCase> versionCases() {
  return {
      {3004, [](MrkDoc **d) {
         EXPECT_EQ((*(*d)->options)->fabricRect.left, 11);  /* four longs: top, left, ... */
         EXPECT_EQ((*(*d)->options)->showFlag, 1);          /* unchanged before 3010 */
         EXPECT_EQ((*(*d)->options)->prefWords[1], 80);     /* the program's defaults */
         EXPECT_EQ((*(*d)->options)->prefWords[0], 40);
         EXPECT_EQ(entry(d)->requested, 4);                 /* older files: the total count */
         EXPECT_EQ(entry(d)->valueE8, 0);
         EXPECT_EQ(entry(d)->axesSwapped, 0);
         EXPECT_EQ(outline(d)->main->vertexCount, 0xFFFF);  /* no polygon code: -1 */
         EXPECT_EQ(outline(d)->main->notchWidths[0], 0.5);
         EXPECT_EQ(((InnerPointRec *)*outline(d)->innerPoints)[0].kind, 1);
         EXPECT_EQ(outline(d)->sew, nullptr);
         EXPECT_EQ((*(*d)->params)->halfWidth, kWidth / 2.0);
         EXPECT_EQ((*d)->costing.metric, 1);
         EXPECT_EQ((*d)->costing.extraOrderPercent, 0.0);
         EXPECT_EQ((*d)->costing.finishedFabricRequired, 0.0);  /* the greige value, 0 */
         EXPECT_EQ((*(*d)->params)->fabricLayout, 3);       /* presentation 2 read as 3 */
         ASSERT_NE(entry(d)->copyCounts, nullptr);          /* made for a file without them */
         /* The placed piece's outline and box come from its entry. */
         ASSERT_NE((*d)->listByLeft, nullptr);
         const PatInstance &placed = **(PatInstance **)(*(*d)->listByLeft)->item;
         EXPECT_EQ(placed.outline, entry(d)->outline);
         const double *box = outline(d)->box;
         EXPECT_EQ(std::vector<int32_t>({placed.left, placed.right, placed.top, placed.bottom}),
                   std::vector<int32_t>({(int32_t)floor(box[0] + 10), (int32_t)ceil(box[2] + 10),
                                         (int32_t)floor(box[1] + 20), (int32_t)ceil(box[3] + 20)}));
         EXPECT_EQ(garment(d)->note != nullptr && strcmp(garment(d)->note, "Cotton") == 0, true);
       }},
      {3005, [](MrkDoc **d) {
         EXPECT_EQ(garment(d)->bundleReversed[1][0], 12);
         EXPECT_EQ(entry(d)->copyCounts[1], 2);
       }},
      {3009, [](MrkDoc **d) {
         EXPECT_EQ(garment(d)->bufferTop[0], 4.0);
         EXPECT_EQ(garment(d)->pieceFlags[0], 2u);
       }},
      {3014, [](MrkDoc **d) {
         /* No placement block: the run values stay the new marker's. */
         EXPECT_EQ((*d)->nestSetting1, gMrkNewDocPrefs.nestSettings[0]);
         EXPECT_EQ((*d)->versionLimit, 0);
         EXPECT_EQ((*d)->versionCount, 0);
       }},
      {3016, [](MrkDoc **d) {
         EXPECT_EQ(garment(d)->rotationStep[0], 45);
         EXPECT_EQ(entry(d)->requested, 0);  /* the older mark is set */
       }},
      {3022, [](MrkDoc **d) { EXPECT_EQ((*(*d)->options)->showFlag, 0); }},
      {3036, [](MrkDoc **d) { EXPECT_EQ(entry(d)->requested, 0); }},  /* the byte is 0 */
      {3048, [](MrkDoc **d) {
         /* R above 0.0001 and no nesting option word: the spacings take H and R. */
         EXPECT_EQ((*(*d)->params)->bandPositions[0], kWidth / 2.0 / 10.0);
         EXPECT_EQ((*(*d)->params)->bandValues[0], kR / 10.0);
         EXPECT_EQ((*(*d)->params)->bandCount, 1);
         EXPECT_EQ((*(*d)->params)->zeroDouble, 0.0);
         EXPECT_EQ((*(*d)->params)->halfWidth, 0.0);
         EXPECT_EQ(garment(d)->pieceDouble[0], -1.0);
         EXPECT_EQ(garment(d)->pieceByte3[0], 0);
       }},
      {3050, [](MrkDoc **d) {
         EXPECT_EQ((*(*d)->params)->p26, 26.0);
         EXPECT_TRUE((*garment(d)->piecePats[0])->options & kPatOptionMarkerHidden);
         EXPECT_EQ((*(*d)->params)->bandPositions[0], kHalf / 10.0);  /* H from the file's last 8 bytes */
       }},
      {3058, [](MrkDoc **d) {
         EXPECT_EQ(garment(d)->firstBundle[79], 80);  /* Q5 read, its N bytes skipped */
         EXPECT_EQ(garment(d)->pieceLayerBits[0], 0u);
         EXPECT_EQ((*(*d)->params)->layerCount, 1);
       }},
      {3063, [](MrkDoc **d) {
         EXPECT_EQ(garment(d)->layerCounts[0][0], 100);
         /* One run: the 80 values from value 0 of the table kept size by size. */
         EXPECT_EQ(garment(d)->layerCounts[13][1], 179);
         EXPECT_EQ(garment(d)->layerCounts[13][2], 0);
         EXPECT_EQ((*(*d)->params)->laneChoice, 1);
         EXPECT_EQ(outline(d)->main->vertexNumbers, nullptr);
       }},
      {3065, [](MrkDoc **d) { EXPECT_EQ(outline(d)->main->vertexCount, 6); }},
      {3070, [](MrkDoc **d) {
         EXPECT_EQ(gMrkFileVersion, 3057);
         EXPECT_EQ(gMrkBefore3080, 0);
         EXPECT_EQ(((InnerPointRec *)*outline(d)->innerPoints)[0].kind, 5);  /* kept */
       }},
      {3080, [](MrkDoc **d) { EXPECT_EQ(((InnerPointRec *)*outline(d)->innerPoints)[1].kind, 5); }},
      {3090, [](MrkDoc **d) {
         ASSERT_EQ((*(*d)->params)->altCount, 1);
         EXPECT_EQ((*(*d)->params)->altTable[0].efficiency, 0.0);
       }},
      {3100, [](MrkDoc **d) { EXPECT_EQ((*(*d)->params)->altStepWidth, 3.0); }},
      {3103, [](MrkDoc **d) {
         EXPECT_EQ((*(*d)->params)->altTable[0].count, 3);
         EXPECT_EQ((*(*d)->params)->countFactor, 6);
         EXPECT_EQ(mrkRunKept(d).r11, -1.0);  /* run values R11 and R12 came with 3104 */
         EXPECT_EQ(mrkRunKept(d).r12, -1);
         EXPECT_EQ((*d)->nestSetting1, 0);    /* as written */
         EXPECT_EQ((*d)->versionLimit, 10);
       }},
      {3105, [](MrkDoc **d) {
         EXPECT_EQ(outline(d)->main->notchKinds[0], 2);
         EXPECT_EQ(outline(d)->main->notchWidths[0], 0.8);
       }},
      {3117, [](MrkDoc **d) {
         EXPECT_EQ((*d)->costing.metric, 0);
         EXPECT_EQ((*d)->costing.costByLength, 1);
         EXPECT_EQ((*(*d)->params)->p28, 0.0);  /* the program's default */
       }},
      {3123, [](MrkDoc **d) {
         EXPECT_TRUE((*(*(*d)->patDoc)->state)->flags & kMrkStateDirty);
         EXPECT_EQ((*(*d)->params)->fabricLayout, 3);
         EXPECT_EQ((*(*d)->options)->outlineState, 0);
         EXPECT_EQ((*(*d)->params)->p28, 28.0);
         EXPECT_EQ((*(*d)->params)->grainAngle, 15.0);
       }},
  };
}

TEST_F(MrkFileTest, OlderVersionsReadWithTheirDefaultsAndConversions) {
  for (const VersionCase &c : versionCases()) {
    SCOPED_TRACE(c.version);
    Bytes file = olderFile(c.version);
    if (getenv("VESTAMO_WRITE_FIXTURES") && (c.version == 3004 || c.version == 3050 ||
                                             c.version == 3070 || c.version == 3123)) {
      std::string path = std::string(VESTAMO_SOURCE_DIR) + "/marker/files/fuzz/marker_file/corpus/version_" +
                         std::to_string(c.version);
      std::ofstream(path, std::ios::binary).write((const char *)file.data(), (std::streamsize)file.size());
    }
    freshMarker();
    alertLogClear();
    ASSERT_EQ(readMarkerBytes(file), 1) << "refused: " << gMrkLastRefusal.text;
    EXPECT_TRUE(markerHolds(gCurMarker));
    EXPECT_EQ((*gCurMarker)->pieceCount, 1);
    EXPECT_EQ(entry(gCurMarker)->outline, (PieceOutlineRec **)(*(*gCurMarker)->outlines)->item);
    EXPECT_EQ((*(*gCurMarker)->guides)->position, 20.0);  /* reversed */
    EXPECT_TRUE((*(*(*gCurMarker)->patDoc)->state)->flags & kMrkStateDirty);
    c.check(gCurMarker);
    /* Written again, it is a current file that reads back. */
    Bytes current = writeMarkerBytes();
    ASSERT_FALSE(current.empty());
    freshMarker();
    EXPECT_EQ(readMarkerBytes(current), 1);
  }
}

/* Files before 3019 hold the outlines of codes 7 and 8 as an older build made them: they are
   made again from the fold halves (here slots 5 and 6, mirrored left-right). Files before 3014
   hold no sound applied seam width: it reads as 0, the width to apply is kept. */
TEST_F(MrkFileTest, OlderFilesRemakeTheMirroredFoldOutlinesAndDropAppliedSeamWidths) {
  struct Case {
    int version;
    bool remade, widthCleared;
  };
  for (const Case &c : {Case{3009, true, true}, Case{3013, true, true}, Case{3014, true, false},
                        Case{3018, true, false}, Case{3019, false, false},
                        Case{3123, false, false}}) {
    SCOPED_TRACE(c.version);
    freshMarker();
    ASSERT_EQ(readMarkerBytes(olderFile(c.version, {true, 1.5})), 1)
        << "refused: " << gMrkLastRefusal.text;
    /* The remade outlines' old records stay listed, emptied, as the model leaves them. */
    MPieceRec **e = (*gCurMarker)->pieces;
    PieceOutlineRec **fold[4] = {orientSlot(e, 4), orientSlot(e, 5), orientSlot(e, 6),
                                 orientSlot(e, 7)};
    for (int k = 0; k < 4; k++) ASSERT_TRUE(outlineHoldsData(fold[k])) << "slot " << k + 5;
    EXPECT_EQ(fold[0], findOutlineByIndex(5, gCurMarker));
    EXPECT_EQ(fold[1], findOutlineByIndex(6, gCurMarker));
    /* The x of a polygon's vertices, in order of size. */
    auto xs = [](const PiecePolyRec *poly, double mirrorAbout) {
      std::vector<double> v;
      for (int32_t i = 0; i < poly->count; i++)
        v.push_back(mirrorAbout != 0 ? mirrorAbout - polyPoints(poly)[i].x : polyPoints(poly)[i].x);
      std::sort(v.begin(), v.end());
      return v;
    };
    for (int k = 2; k < 4; k++) {
      SCOPED_TRACE(k + 5);
      const int32_t stored = 5 + k;
      const PieceOutlineRec *half = *fold[k - 2], *flipped = *fold[k];
      if (c.remade) {
        EXPECT_EQ(xs(flipped->main, 0), xs(half->main, half->box[0] + half->box[2]));
      } else {
        EXPECT_EQ(fold[k], findOutlineByIndex(stored, gCurMarker));
        EXPECT_EQ(xs(flipped->main, 0), std::vector<double>({10.0 * stored, 10.0 * stored + 1,
                                                             10.0 * stored + 2}));
      }
    }
    PatRec **pat = (*(*gCurMarker)->garments)->piecePats[0];
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ((*pat)->outline->outEdge->seamWidth, c.widthCleared ? 0.0 : 1.5);
    EXPECT_EQ((*pat)->outline->outEdge->ringSeamWidth, 1.5);
    /* Written again, it reads back with the outlines it has now. */
    Bytes current = writeMarkerBytes();
    freshMarker();
    ASSERT_EQ(readMarkerBytes(current), 1);
    EXPECT_TRUE(markerHolds(gCurMarker));
    EXPECT_TRUE(outlineHoldsData(orientSlot((*gCurMarker)->pieces, 6)));
  }
}

}  // namespace
