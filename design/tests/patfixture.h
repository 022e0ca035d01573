// A pattern document for the whole-program runs, written by the program's own document writer:
// rectangles at known model positions, named, graded over a given size list (every corner
// moves outward by one centimetre a size from the base), so that a screenshot can be checked
// against where the model puts them.
#ifndef VESTAMO_DESIGN_TESTS_PATFIXTURE_H
#define VESTAMO_DESIGN_TESTS_PATFIXTURE_H

#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "geometry/bound.h"
#include "geometry/constrline.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/grule.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/memory.h"
#include "storage/files/tests/memfile.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

namespace patfixture {

struct Box {
  const char *zName;
  double x0, y0, x1, y1;  /* model units */
};

/* Writes the current document to path, disposes of it and makes kept current again; false
   when the writer failed. */
inline bool writeAndDisposeDoc(const std::string &path, PatDoc **kept) {
  std::vector<unsigned char> bytes;
  bool ok = false;
  {
    MemFile f;
    ok = writePatDoc(f.ref) == 1;
    bytes = f.bytes();
  }
  disposePatDoc(gCurPatDoc);
  gCurPatDoc = kept;
  if (!ok) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
  return out.good();
}

/* A construction line a*x + b*y + c = 0, (a, b) of unit length. */
struct Line {
  double a, b, c;
};

/* Writes a document of the boxes graded over azSize (base size iBase), with the construction
   lines aLine, to path; false when the writer failed. edit, when given, changes each pattern
   before the document is written. */
inline bool writeBoxes(const std::string &path, const std::vector<Box> &aBox,
                       const std::vector<const char *> &azSize, int iBase,
                       void (*edit)(PatRec **pat, const Box &box) = nullptr,
                       const std::vector<Line> &aLine = {}) {
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = newPatDoc();
  if (!gCurPatDoc) return false;
  const double kaDir[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  const int32_t n = (int32_t)azSize.size();
  for (const Box &b : aBox) {
    const DPoint aPt[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
    PatRec **pat = newPat();
    Handle h = NewHandle((Size)sizeof aPt);
    memcpy(*h, aPt, sizeof aPt);
    VertexRec *ring = makeBoundFromPts(pat, 4, h);
    DisposeHandle(h);
    if (addPatWithBound(gCurPatDoc, pat, ring, 0) != 1) return false;
    setPatName(pat, b.zName);
    if (edit) edit(pat, b);
    VertexRec *v = ring;
    for (int k = 0; k < 4; k++, v = v->next) {
      v->flags &= (uint16_t)~kVFlagSel1;
      GRuleRec **r = newGRule(iBase, n);
      for (int32_t i = 0; i < n; i++) {
        (*r)->deltas[i] = DPoint{kaDir[k][0] * (i - iBase), kaDir[k][1] * (i - iBase)};
        (*r)->isExplicit[i] = 1;
        (*r)->sizeNames[i] = dupSizeName(azSize[(size_t)i], nullptr);
      }
      v->gRule = r;
    }
    (*pat)->status &= (uint8_t)~kStatusSel1;
  }
  for (const Line &l : aLine) {
    ConstrLineRec *line = newConstrLine(l.a, l.b, l.c);
    if (!line) return false;
    line->flags = 0;
    DocObjLists *lists = *(*gCurPatDoc)->objLists;
    line->next = lists->constrLines;
    lists->constrLines = line;
  }
  return writeAndDisposeDoc(path, kept);
}

inline bool writeBoxes(const std::string &path, const std::vector<Box> &aBox,
                       const std::vector<const char *> &azSize, int iBase,
                       const std::vector<Line> &aLine) {
  return writeBoxes(path, aBox, azSize, iBase, nullptr, aLine);
}

/* The document file at path read into a document of its own; nil when it cannot be. */
inline PatDoc **readDocFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return nullptr;
  PatDoc **kept = gCurPatDoc;
  PatDoc **doc = newPatDoc();
  gCurPatDoc = doc;
  int ok = 0;
  {
    MemFile f(bytes);
    ok = readPatDoc(f.ref);
  }
  gCurPatDoc = kept;
  if (ok != 1) {
    disposePatDoc(doc);
    return nullptr;
  }
  return doc;
}

/* The garment file at path read into a new garment (the current garment is kept), or nil when
   it cannot be read; the caller disposes it. */
inline GarmentRec **readGarmentFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty() || initSizeTables() != 1) return nullptr;  /* the size names it installs */
  GarmentRec **kept = gCurGarment;
  GarmentRec **garment = newGarment(1);
  gCurGarment = garment;
  int ok = 0, converted = 0;
  {
    MemFile f(bytes);
    ok = readGarment(f.ref, &converted);
  }
  gCurGarment = kept;
  if (ok != 1) {
    disposeGarment(garment);
    return nullptr;
  }
  return garment;
}

/* The rule of the outline vertex of doc at exactly (x, y), or nil. */
inline GRuleRec **ruleAt(PatDoc **doc, double x, double y) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    VertexRec *v = (*p)->outline;
    do {
      if (v->pos.x == x && v->pos.y == y) return v->gRule;
      v = v->next;
    } while (v != (*p)->outline);
  }
  return nullptr;
}

}  // namespace patfixture

#endif
