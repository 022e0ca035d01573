/*
 * shirtfixture.h: the shirt garment the marker tests add to markers, written through design's
 * writers: SHIRT.PAT with FRONT, BACK (cut on the fold), SLEEVE, COLLAR, CUFF and POCKET,
 * graded by grade rules over S, M, L and XL (base M), with notches; and SHIRT.GAR, one article
 * per pattern naming that file beside it. FRONT and SLEEVE want a mirrored partner, the
 * sleeve's turned by 30 degrees and mirrored about its rotated axis (option bit 0x02). BACK is
 * the half the pattern file holds, with its mirror line; a marker lays it whole
 * (shirtWholeOutline).
 *
 * The checked-in copy (tests/fixtures/shirt/) is what writeShirtFiles writes with the default
 * ShirtOptions; the tests write variants of it (other fabrics, quantities, a pattern file whose
 * last byte is 2) into folders of their own. After a change to what the writers store, the
 * shirt, the trouser and the placed marker made of the shirt are written anew by
 *   VESTAMO_WRITE_FIXTURES=1 build/test/marker/files/vestamo_marker_files_tests \
 *     --gtest_filter='ShirtFixture.CheckedIn*:TrouserFixture.CheckedIn*:AddGarment.TheCheckedInPlacedFixture*'
 */
#ifndef VESTAMO_MARKER_FILES_TESTS_SHIRTFIXTURE_H
#define VESTAMO_MARKER_FILES_TESTS_SHIRTFIXTURE_H

#include <gtest/gtest.h>

#include <string.h>

#include <cmath>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/mirrorline.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "storage/files/tests/memfile.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

struct ShirtArticle {
  const char *name;
  int32_t quantity;
  int32_t partners;   /* mirrored partners wanted */
  int32_t rotation;   /* whole degrees */
  int32_t options;    /* 0x02: the partner is mirrored about the rotated axis */
  const char *fabric;
};

struct ShirtOptions {
  std::vector<ShirtArticle> articles = {
      {"FRONT", 1, 1, 0, 0, "Cotton"},    {"BACK", 1, 0, 0, 0, "Cotton"},
      {"SLEEVE", 1, 1, 30, 0x02, "Cotton"}, {"COLLAR", 1, 0, 0, 0, "Cotton"},
      {"CUFF", 2, 0, 0, 0, "Cotton"},     {"POCKET", 1, 0, 0, 0, "Cotton"}};
  std::vector<const char *> sizes = {"S", "M", "L", "XL"};
  uint8_t lastByte = 0;          /* the pattern file's last byte */
  const char *patFile = "SHIRT.PAT";
  const char *garFile = "SHIRT.GAR";
  bool graded = true;
  /* Only these pieces go into the pattern file (the garment still names them all). */
  std::vector<std::string> onlyPieces;
  /* This piece is graded over XS to XL instead of the garment's sizes. */
  const char *otherSizesPiece = nullptr;
};

/* The outline of each piece in model units (5 to the centimetre), counter-clockwise; the
   vertex after index notchAfter gets a slit notch pointing into the piece; BACK's last edge
   (back to its first vertex) is its fold. */
struct ShirtPiece {
  const char *name;
  std::vector<DPoint> pts;
  int notchAt;
};
inline const std::vector<ShirtPiece> &shirtPieces() {
  static const std::vector<ShirtPiece> pieces = {
      {"FRONT", {{0, 0}, {150, 0}, {150, 160}, {150, 330}, {110, 375}, {60, 375}, {0, 340}}, 2},
      {"BACK", {{0, 0}, {140, 0}, {140, 160}, {140, 330}, {100, 370}, {0, 360}}, 2},
      {"SLEEVE", {{0, 0}, {200, 0}, {185, 280}, {100, 320}, {15, 280}}, 3},
      {"COLLAR", {{0, 0}, {220, 0}, {210, 40}, {110, 45}, {10, 40}}, 3},
      {"CUFF", {{0, 0}, {125, 0}, {125, 30}, {62.5, 30}, {0, 30}}, 3},
      {"POCKET", {{0, 0}, {65, 0}, {65, 70}, {32.5, 80}, {0, 70}}, 3}};
  return pieces;
}

/* The piece's outline as a marker lays it: BACK, cut on the fold, unfolded about its fold
   (the line through its last and first points): its own points, then the others mirrored,
   the fold's two ends once. Other pieces as they stand. */
inline std::vector<DPoint> shirtWholeOutline(const ShirtPiece &piece) {
  std::vector<DPoint> pts = piece.pts;
  if (strcmp(piece.name, "BACK") != 0) return pts;
  const DPoint a = piece.pts.back(), b = piece.pts.front();
  const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  for (size_t i = 1; i + 1 < piece.pts.size(); i++) {
    const DPoint p = piece.pts[i];
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    const DPoint foot = {a.x + t * dx, a.y + t * dy};
    pts.push_back(DPoint{2 * foot.x - p.x, 2 * foot.y - p.y});
  }
  return pts;
}

inline VertexRec *shirtNth(PatRec **pat, int i) {
  VertexRec *v = (*pat)->outline;
  while (i-- > 0) v = v->next;
  return v;
}

/* A rule over the option's sizes that moves the vertex by (dx, dy) grade units a size. */
inline GRuleRec **shirtRule(const std::vector<const char *> &sizes, double dx, double dy) {
  const int32_t n = (int32_t)sizes.size(), base = 1;
  GRuleRec **r = newGRule(base, n);
  for (int32_t i = 0; i < n; i++) {
    (*r)->sizeNames[i] = NewPtr((Size)strlen(sizes[(size_t)i]) + 1);
    strcpy((*r)->sizeNames[i], sizes[(size_t)i]);
    (*r)->deltas[i] = DPoint{dx * (i - base), dy * (i - base)};
    (*r)->isExplicit[i] = 1;
  }
  return r;
}

/* The pattern document of the shirt, made current; the caller disposes it. */
inline PatDoc **makeShirtDoc(const ShirtOptions &o) {
  PatDoc **doc = newPatDoc();
  gCurPatDoc = doc;
  for (const ShirtPiece &piece : shirtPieces()) {
    if (!o.onlyPieces.empty() && std::find(o.onlyPieces.begin(), o.onlyPieces.end(),
                                           std::string(piece.name)) == o.onlyPieces.end())
      continue;
    Handle h = NewHandle((Size)(piece.pts.size() * sizeof(DPoint)));
    memcpy(*h, piece.pts.data(), piece.pts.size() * sizeof(DPoint));
    EXPECT_EQ(makePatFromPoints(doc, (long)piece.pts.size(), h, 0), 1);
    DisposeHandle(h);
    PatRec **p = (*doc)->firstPat;
    EXPECT_EQ(setPatName(p, piece.name), 1);
    (*p)->createTime = (*p)->modTime = 3900000000u;
    VertexRec *n = shirtNth(p, piece.notchAt);
    n->kind = kVertexCurve;
    n->curveKind = 1;
    n->dirPoint = (DPoint *)NewPtr(sizeof(DPoint));
    /* A centimetre deep, towards the middle of the piece. */
    DPoint mid = {0, 0};
    for (const DPoint &q : piece.pts) mid = DPoint{mid.x + q.x, mid.y + q.y};
    mid = DPoint{mid.x / (double)piece.pts.size(), mid.y / (double)piece.pts.size()};
    const double len = std::hypot(mid.x - n->pos.x, mid.y - n->pos.y);
    *n->dirPoint = DPoint{n->pos.x + 5 * (mid.x - n->pos.x) / len,
                          n->pos.y + 5 * (mid.y - n->pos.y) / len};
    if (o.graded) {
      /* Width and length grow with the size: the right side by a centimetre, the top by one
         and a half. */
      const int count = (int)piece.pts.size();
      for (int i = 0; i < count; i++) {
        const DPoint q = piece.pts[(size_t)i];
        double dx = q.x > 0 ? 1.0 * q.x / 150 : 0, dy = q.y > 0 ? 1.5 * q.y / 375 : 0;
        static const std::vector<const char *> kOther = {"XS", "S", "M", "L", "XL"};
        const bool other = o.otherSizesPiece && strcmp(o.otherSizesPiece, piece.name) == 0;
        if (dx != 0 || dy != 0) shirtNth(p, i)->gRule = shirtRule(other ? kOther : o.sizes, dx, dy);
      }
    }
    if (strcmp(piece.name, "BACK") == 0) {
      VertexRec *last = shirtNth(p, (int)piece.pts.size() - 1);
      /* The centre back, x = 0: grading slides along it. */
      EXPECT_EQ(setMirrorLineEdge(last->outEdge), 1);
    }
  }
  (*doc)->trailerByte = o.lastByte;
  return doc;
}

inline void writeBytes(const std::filesystem::path &path, const std::vector<unsigned char> &b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)b.data(), (std::streamsize)b.size());
}
inline std::vector<unsigned char> readBytes(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/* Writes the shirt's pattern file and garment file into dir. The articles name the pattern
   file alone, relative to the garment's folder, and the garment names itself alone, so the
   files hold no path of the machine they were made on. The current pattern document and
   garment are as they were afterwards. */
inline void writeShirtFiles(const std::filesystem::path &dir, const ShirtOptions &o = {},
                            bool patternFileOnly = false) {
  PatDoc **savedDoc = gCurPatDoc;
  GarmentRec **savedGarment = gCurGarment;
  PatDoc **doc = makeShirtDoc(o);
  Str255 patName;
  CopyCStringToPascal(o.patFile, patName);
  setFileInfoName(&(*doc)->fileInfo, patName);
  {
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    writeBytes(dir / o.patFile, f.bytes());
  }
  if (patternFileOnly) {
    disposePatDoc(doc);
    gCurPatDoc = savedDoc;
    return;
  }
  GarmentRec **g = newGarment(1);
  gCurGarment = g;
  Str255 garName;
  CopyCStringToPascal(o.garFile, garName);
  setFileInfoName(&(*g)->fileInfo, garName);
  EXPECT_EQ(setGarmentSizes((int32_t)o.sizes.size(), 1, (char *const *)o.sizes.data(), g), 1);
  for (const ShirtArticle &a : o.articles) {
    PatRec **p = findPatByName(a.name, doc);
    EXPECT_NE(p, nullptr) << a.name;
    if (!p) continue;
    EXPECT_EQ(addArticle(g, doc, p), 1);
    (*g)->articleCount++;
    ArticleRec **art = (*g)->articles;
    while ((*art)->next) art = (*art)->next;
    (*art)->quantity = a.quantity;
    (*art)->quantity2 = a.partners;
    (*art)->value3 = a.rotation;
    (*art)->value1 = a.options;
    DisposePtr((*art)->text2);
    (*art)->text2 = NewPtr((Size)strlen(a.fabric) + 1);
    strcpy((*art)->text2, a.fabric);
    (*art)->fileInfo.locFlags = kGarmentRelative;
  }
  {
    MemFile f;
    EXPECT_EQ(writeGarment(f.ref), 1);
    writeBytes(dir / o.garFile, f.bytes());
  }
  gCurGarment = savedGarment;
  disposeGarment(g);
  disposePatDoc(doc);
  gCurPatDoc = savedDoc;
}

/* Where the checked-in shirt lives in the source tree. */
inline std::filesystem::path shirtFixtureDir() {
  return std::filesystem::path(VESTAMO_SOURCE_DIR) / "marker" / "files" / "tests" / "fixtures" /
         "shirt";
}

#endif
