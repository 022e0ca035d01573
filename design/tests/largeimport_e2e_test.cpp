// A DXF file of many pieces imported by the whole program: every piece gets a place of its own
// in the layout, however many there are (the layout runs far past the 16-bit range of screen
// rectangles, 32767 model units).
#include "design/exchange/tests/aamabuilder.h"
#include "design/tests/patfixture.h"
#include "importrun.h"

#include <math.h>

#include <algorithm>

#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"

namespace {

struct Box {
  double x0, y0, x1, y1;
};

/* The box of the pattern's outline where it lies, its offset not yet applied included. */
Box placedBox(PatRec **pat) {
  const DPoint o = (*pat)->pendingOffset;
  Box b = {1e300, 1e300, -1e300, -1e300};
  VertexRec *v = (*pat)->outline;
  do {
    b.x0 = std::min(b.x0, v->pos.x + o.x);
    b.y0 = std::min(b.y0, v->pos.y + o.y);
    b.x1 = std::max(b.x1, v->pos.x + o.x);
    b.y1 = std::max(b.y1, v->pos.y + o.y);
    v = v->next;
  } while (v != (*pat)->outline);
  return b;
}

bool overlap(const Box &a, const Box &b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

/* n pieces of 1000 by 800 mm, each its own block inserted at the origin. */
std::string manyPieces(int n) {
  AamaBuilder b;
  b.header("Units: Metric");
  b.header("Style Name: MANY");
  for (int i = 0; i < n; i++) {
    const std::string name = "P" + std::to_string(i + 1);
    b.beginBlock(name);
    b.polyline("1", {{0, 0}, {1000, 0}, {1000, 800}, {0, 800}, {0, 0}}, true);
    b.line("7", {50, 50}, {50, 750});
    b.text("1", {10, 10}, "Piece Name: " + name);
    b.text("1", {10, 10}, "Size: M");
    b.endBlock();
    b.insert(name, {0, 0});
  }
  return b.text();
}

TEST(LargeImportE2E, EveryPieceOfALargeFileGetsAPlaceOfItsOwn) {
  for (int n : {150, 330}) {
    SCOPED_TRACE(n);
    RunFolder folder("largeimport" + std::to_string(n));
    folder.write("many.dxf", manyPieces(n));
    const std::string out = folder.path("many.PAT");
    ImportRun r = runDesign(folder, {"--import", folder.path("many.dxf"), "--out", out}, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    PatDoc **doc = patfixture::readDocFile(out);
    ASSERT_NE(doc, nullptr) << r.err;
    std::vector<Box> aBox;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
      if (!((*p)->attrs & kAttrLinkedCopy) && (*p)->outline) aBox.push_back(placedBox(p));
    disposePatDoc(doc);
    ASSERT_EQ(aBox.size(), (size_t)n);
    int nOverlap = 0;
    for (size_t i = 0; i < aBox.size(); i++)
      for (size_t k = i + 1; k < aBox.size(); k++)
        if (overlap(aBox[i], aBox[k]) && nOverlap++ < 3)
          ADD_FAILURE() << "pieces " << i + 1 << " and " << k + 1 << " overlap at ("
                        << aBox[i].x0 << ", " << aBox[i].y0 << ") and (" << aBox[k].x0 << ", "
                        << aBox[k].y0 << ")";
    EXPECT_EQ(nOverlap, 0);
  }
}

}  // namespace
