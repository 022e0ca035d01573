// What the translation's tests share: a current document made for each test and disposed (and
// checked for leaked blocks) at its end, a file's text imported into it by importDXFText, and
// lookups of the patterns it made.
#ifndef VESTAMO_DESIGN_EXCHANGE_TESTS_DXFTRANSLATETEST_H
#define VESTAMO_DESIGN_EXCHANGE_TESTS_DXFTRANSLATETEST_H

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dxfreadertest.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/importcmds.h"
#include "design/exchange/importstate.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/sizelists.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "services/ui/memfail.h"

class DxfTranslateTest : public ::testing::Test {
 public:
  static std::vector<VertexRec *> ring(VertexRec *first) {
    std::vector<VertexRec *> v;
    if (!first) return v;
    VertexRec *x = first;
    do v.push_back(x);
    while ((x = x->next) != first && v.size() < 100000);
    return v;
  }

 protected:
  static void SetUpTestSuite() {
    RgnHandle r = NewRgn();  // the toolbox's default port, made on first use of a region
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    gDxfNewGarment = 0;
    alertLogClear();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    endDXFImport();
    disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    gDxfPlainImport = 0;
    gDxfNewGarment = 1;
    EXPECT_EQ(tbMemLiveBlocks(), live);
  }
  /* Imports the text (an exact-size copy) as file name; the result of importDXFText. */
  int import(const std::string &text, bool plain = false, const char *name = "piece.dxf") {
    gDxfPlainImport = plain ? 1 : 0;
    Ptr p = NewPtr((Size)(text.size() ? text.size() : 1));
    memcpy(p, text.data(), text.size());
    Str255 pname;
    pname[0] = (unsigned char)strlen(name);
    memcpy(pname + 1, name, pname[0]);
    return importDXFText(p, (long)text.size(), pname, 0, 0, 1);
  }
  std::vector<int32_t> codes() const {
    std::vector<int32_t> v;
    for (long i = 0; i < dxfMessageCodeCount(); i++) v.push_back(dxfMessageCodeAt(i));
    return v;
  }
  long count(int32_t code) const {
    long n = 0;
    for (int32_t c : codes()) n += c == code;
    return n;
  }
  PatRec **pat(const char *name) const { return findPatByName(name, gCurPatDoc); }
  long patCount() const {
    long n = 0;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) n++;
    return n;
  }
  static VertexRec *vertexAt(PatRec **p, double x, double y) {
    for (VertexRec *v : ring((*p)->outline))
      if (fabs(v->pos.x - x) < 1e-9 && fabs(v->pos.y - y) < 1e-9) return v;
    return nullptr;
  }
  long live = 0;
};

/* The same with a default garment made current for each test, as the finishing of an import
   reads and fills it (its articles, its sizes). */
class DxfGarmentTest : public DxfTranslateTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(initSizeTables(), 1);  // the program's size-name buffers, made once
    DxfTranslateTest::SetUp();
    gCurGarment = newDefaultGarment();
    ASSERT_NE(gCurGarment, nullptr);
  }
  void TearDown() override {
    disposeGarment(gCurGarment);
    gCurGarment = nullptr;
    DxfTranslateTest::TearDown();
  }
};

#endif
