/*
 * patdocgraded_test.cpp: what reading a graded document builds, to the bit: the graded
 * outlines (every position, direction point and spline array of every size), the patterns'
 * boxes and regions, and the bytes the document writes again, as fingerprints of documents
 * whose values were taken from the reader as it stood before its graded build and region were
 * made faster. A change of one bit anywhere in them changes the fingerprint.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "docfile_fixture.h"
#include "patmodel/bench/benchpattern.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grule.h"
#include "patrecfixture.h"
#include "storage/patfile/patdocfile.h"

namespace {

/* FNV-1a over bytes, 64 bits. */
struct Fingerprint {
  uint64_t h = 1469598103934665603ull;
  void add(const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; i++) {
      h ^= b[i];
      h *= 1099511628211ull;
    }
  }
  template <typename T> void add(const T &v) { add(&v, sizeof v); }
};

void addRing(Fingerprint &f, const VertexRec *ring) {
  if (ring == nullptr) return;
  const VertexRec *v = ring;
  do {
    f.add(v->pos);
    f.add(v->kind);
    if (v->dirPoint != nullptr) f.add(*v->dirPoint);
    const EdgeRec *e = v->outEdge;
    if (e != nullptr) {
      f.add(e->curveType);
      if (const SplineRec *s = e->spline) {
        f.add(s->count);
        f.add(s->resolution);
        f.add(s->fixedPtCount);
        f.add(*s->knots, (size_t)(s->count + 5) * sizeof(double));
        f.add(*s->ctrlPts, (size_t)(s->count + 1) * sizeof(DPoint));
        f.add(*s->nodes, (size_t)(s->count - 1) * sizeof(DPoint));
        f.add(*s->pts, (size_t)splinePtCount(s) * sizeof(DPoint));
      }
    }
    v = v->next;
  } while (v != nullptr && v != ring);
}

/* The region pixel by pixel, row by row: each row as the runs of pixels inside it. */
void addRegion(Fingerprint &f, RgnHandle rgn) {
  Rect r;
  GetRegionBounds(rgn, &r);
  f.add(r);
  for (short y = r.top; y < r.bottom; y++) {
    bool inside = false;
    for (short x = r.left; x < r.right; x++) {
      bool in = PtInRgn(Point{y, x}, rgn);
      if (in != inside) {
        f.add(x);
        inside = in;
      }
    }
    f.add(y);
  }
}

class GradedRead : public PatRecordTest {
 protected:
  /* n ellipse patterns of 60 vertices, every tenth edge a spline (of nodes + i nodes for the
     i-th pattern, bulging by bulge), every vertex with a rule over sizes sizes whose deltas
     grow with the size and the position, like a graded block of a cutting room. */
  void ellipseDoc(int n, int nodes, double bulge, int sizes) {
    for (int p = 0; p < n; p++) {
      VertexRec *ring;
      benchpattern::makeEllipsePattern(60, &ring);
      VertexRec *v = ring;
      for (int i = 0; i < 60; i++, v = v->next) {
        if (i % 10 == 0) benchpattern::giveBulgingSpline(v->outEdge, nodes + p, bulge * (1 + p));
        GRuleRec **r = newGRule(sizes / 2, sizes);
        for (int s = 0; s < sizes; s++) {
          double k = 0.01 * (s - sizes / 2) * (1 + 0.1 * p);
          (*r)->deltas[s] = makeDPt(k * v->pos.x + 0.003 * i, k * v->pos.y - 0.002 * s);
          (*r)->isExplicit[s] = 1;
        }
        v->gRule = r;
      }
    }
  }

  /* The current document's bytes, its patterns dated at a fixed time. */
  Bytes write() {
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      (*p)->modTime = (*p)->createTime = 3900000000u;
    MemFile f;
    EXPECT_EQ(writePatDoc(f.ref), 1);
    return f.bytes();
  }

  /* Reads file, then fingerprints what the read built and the bytes it writes again. */
  uint64_t readFingerprint(const Bytes &file) {
    PatDoc **doc = newPatDoc();
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    Fingerprint f;
    {
      MemFile m(file);
      EXPECT_EQ(readPatDoc(m.ref), 1);
    }
    for (PatRec **p = (*doc)->firstPat; p != nullptr; p = (*p)->next) {
      f.add((*p)->bounds);
      addRing(f, (*p)->outline);
      if ((*p)->region != nullptr) addRegion(f, (*p)->region);
      int sizes = 0;
      for (GradedBoundRec **g = (*p)->gradedBounds; g != nullptr; g = (*g)->next, sizes++) {
        addRing(f, (*g)->outline);
        addRing(f, (*g)->innerPoints);
      }
      f.add(sizes);
    }
    Bytes again = write();
    f.add(again.data(), again.size());
    gCurPatDoc = cur;
    disposePatDoc(doc);
    return f.h;
  }
};

TEST_F(GradedRead, DocumentsReadToTheSameOutlinesRegionsAndBytes) {
  struct Case {
    const char *what;
    int patterns, nodes;
    double bulge;
    int sizes;
    uint64_t want;
  } cases[] = {
      {"bulging curves over 8 sizes", 3, 12, 0.1, 8, 0xd42ac4d086737b52ull},
      {"short curves over 3 sizes", 2, 4, 0.05, 3, 0x9c9ffbe2763b57d6ull},
      {"long curves (more spans than the stack holds), deep bulges", 2, 40, 0.35, 5,
       0xced7a2db107e8666ull},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = newPatDoc();
    ellipseDoc(c.patterns, c.nodes, c.bulge, c.sizes);
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      ASSERT_EQ(buildGradedBounds(p), 1);
    uint64_t got = readFingerprint(write());
    EXPECT_EQ(got, c.want) << std::hex << "0x" << got;
  }
}

TEST_F(GradedRead, TheRichDocumentReadsToTheSameOutlinesRegionsAndBytes) {
  PatRec **pat = richPattern(true);
  (void)pat;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    ASSERT_EQ(buildGradedBounds(p), 1);
  uint64_t got = readFingerprint(write());
  EXPECT_EQ(got, 0x648ca81b36478bb6ull) << std::hex << "0x" << got;
}

}  // namespace
