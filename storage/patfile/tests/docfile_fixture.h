/*
 * docfile_fixture.h: documents for the document-file tests: a current document disposed and
 * checked for leaks after each test, a builder of full documents, a structural comparison,
 * and writing and reading through memory streams.
 */
#ifndef VESTAMO_STORAGE_PATFILE_TESTS_DOCFILE_FIXTURE_H
#define VESTAMO_STORAGE_PATFILE_TESTS_DOCFILE_FIXTURE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "geometry/constrline.h"
#include "patmodel/annot.h"
#include "patmodel/imageobj.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/plotconfig.h"
#include "patmodel/savedstate.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/regions.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/files/tests/memfile.h"
#include "storage/patfile/patdocfile.h"

using Bytes = std::vector<unsigned char>;

/* Where two files first differ, for failure messages. */
inline std::string firstDifference(const Bytes &a, const Bytes &b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) i++;
  if (i == a.size() && i == b.size()) return "the same";
  return "first difference at byte " + std::to_string(i) + " of " + std::to_string(a.size()) +
         " / " + std::to_string(b.size());
}

inline void setPStr(unsigned char *dst, const char *text) { CopyCStringToPascal(text, dst); }

inline ImageObjRec *makeImage(const char *file, double x, uint16_t flags) {
  ImageObjRec *img = newImageObj();
  setImageObjName(&img->fileName, file);
  setImageObjName(&img->text1, "C:\\pictures");
  setImageObjName(&img->text2, "scan 4");
  img->bounds = DRect{x, 1, x + 30, 21};
  img->angle = 0.75;
  img->naturalWidth = 640;
  img->naturalHeight = 480;
  img->flags = flags;
  return img;
}

inline ConstrLineRec *pushLine(PatDoc **doc, double a, double b, double c, uint16_t flags) {
  ConstrLineRec *l = newConstrLine(a, b, c);
  l->flags = flags;
  l->next = (*(*doc)->objLists)->constrLines;
  (*(*doc)->objLists)->constrLines = l;
  return l;
}

/* What the document-file code holds of a document, as text, for deep comparison. */
inline std::string describeDoc(PatDoc **doc) {
  std::string s;
  char buf[512];
  const PatDoc *d = *doc;
  auto images = [&](const ImageObjRec *img) {
    for (; img; img = img->next) {
      snprintf(buf, sizeof buf, "image %d %x %s %g %g %g %g %g %g %g %s %s owner %d\n", img->id,
               img->flags & 0x50, img->fileName, img->bounds.x0, img->bounds.y0, img->bounds.x1,
               img->bounds.y1, img->angle, img->naturalWidth, img->naturalHeight, img->text1,
               img->text2, img->owner ? (*img->owner)->id : -1);
      s += buf;
    }
  };
  for (const ConstrLineRec *l = (*d->objLists)->constrLines; l; l = l->next) {
    snprintf(buf, sizeof buf, "line %g %g %g %x\n", l->a, l->b, l->c, l->flags & 0x10);
    s += buf;
  }
  images((*d->objLists)->images);
  for (int i = 0; i < d->savedStateCount; i++) {
    const SavedStateRec *st = &d->savedStates[i];
    snprintf(buf, sizeof buf, "state %.*s|%.*s|%.*s|%u\n", st->stateName[0], st->stateName + 1,
             st->stateComment[0], st->stateComment + 1, st->stateAuthor[0], st->stateAuthor + 1,
             st->stateTime);
    s += buf;
    images(st->images);
  }
  const PlotConfig *c = *d->plotConfig;
  snprintf(buf, sizeof buf, "plot %d %g %g %g %d %d %g %d %g %g %d %d %d %g %d %d [", c->unitsMetric,
           c->plotWidth, c->gapY, c->markSize, c->choiceA, c->choiceB, c->distanceC,
           c->areaSet, c->areaMax.x, c->reserved1, c->deviceType, c->stored48, c->penToolNumber,
           c->stored52, c->sizeCount, c->baseSize);
  s += buf;
  for (int i = 0; c->sizeSelected && i < c->sizeCount; i++) s += char('0' + c->sizeSelected[i]);
  snprintf(buf, sizeof buf, "]\ntrailer %d %d %d %d %d %d %d %d\n", d->pageWidth, d->pageHeight,
           d->units, d->nextPatId, d->nextAnnotId, d->nextPointInfoId, d->writeVersion,
           d->trailerByte);
  s += buf;
  return s;
}

class DocFileTest : public ::testing::Test {
 protected:
  /* The first message shown loads its string list, which stays for the program. */
  static void SetUpTestSuite() {
    static const unsigned char kEmpty[] = {0};
    errorMessage(10, kEmpty);
    internalMessageC("");
    alertLogClear();
    RgnHandle r = NewRgn();  /* the toolbox's default port, which lasts for the program */
    OpenRgn();
    CloseRgn(r);
    DisposeRgn(r);
  }
  void SetUp() override {
    gMemFailed = 0;
    alertLogClear();
    clearMessageLog();
    live = tbMemLiveBlocks();
    gCurPatDoc = newPatDoc();
    ASSERT_NE(gCurPatDoc, nullptr);
  }
  void TearDown() override {
    if (gCurPatDoc) disposePatDoc(gCurPatDoc);
    gCurPatDoc = nullptr;
    alertLogClear();
    EXPECT_EQ(tbMemLiveBlocks(), live) << "no block left behind";
  }

  /* Everything the document file holds that the model can hold today. */
  void fillDoc(PatDoc **doc) {
    pushLine(doc, 1, 0, -10, 0x01);          /* selected: stored unselected */
    pushLine(doc, 0, 1, -20, kObjHideCmd);   /* locked */
    pushLine(doc, 0.6, 0.8, -5, kObjHidden); /* deleted: not stored */
    pushLine(doc, -0.8, 0.6, 7.5, 0);
    DocObjLists *lists = *(*doc)->objLists;
    ImageObjRec *a = makeImage("front.jpg", 10, kImageLocked);
    ImageObjRec *b = makeImage("back.png", 50, kObjSel1);
    ImageObjRec *gone = makeImage("gone.png", 90, kImageHidden);
    a->next = b;
    b->next = gone;
    lists->images = a;
    PlotConfig *c = *(*doc)->plotConfig;
    c->plotWidth = 120.5;
    c->gapY = 3.25;
    c->choiceA = 3;
    c->areaSet = 1;
    c->areaMax = DPoint{400, 300};
    c->deviceType = 14;
    c->stored48 = -7;
    c->stored52 = 0.125;
    c->sizeCount = 5;
    c->baseSize = 2;
    c->sizeSelected = (uint8_t *)NewPtr(5);
    const uint8_t sel[5] = {1, 0, 1, 1, 0};
    memcpy(c->sizeSelected, sel, 5);
    PatDoc *d = *doc;
    d->pageWidth = 150;
    d->pageHeight = 90;
    d->nextPatId = 12;
    d->nextAnnotId = 4;
    d->nextPointInfoId = 33;
    d->trailerByte = 2;
    const char *names[2] = {"First fitting", "Second fitting"};
    for (int i = 0; i < 2; i++) {
      SavedStateRec *st = &d->savedStates[i];
      setPStr(st->stateName, names[i]);
      setPStr(st->stateComment, i ? "" : "shorter sleeve");
      setPStr(st->stateAuthor, "M. Kovač");
      st->stateTime = 3900000000u + (uint32_t)i;
      st->images = makeImage(i ? "state2.jpg" : "state1.jpg", 5.0 * i, 0);
    }
    d->savedStateCount = 2;
  }

  /* The current document written into a fresh memory stream. */
  Bytes writeDoc(int *result = nullptr) {
    MemFile f;
    int ok = writePatDoc(f.ref);
    if (result) {
      *result = ok;
    } else {
      EXPECT_EQ(ok, 1);
    }
    return f.bytes();
  }

  /* bytes read into a new document made current; the previous current document is kept in
     *prev (disposed by the caller). 1 or 0 as readPatDoc. */
  int readInto(const Bytes &bytes, PatDoc ***out) {
    PatDoc **doc = newPatDoc();
    EXPECT_NE(doc, nullptr);
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    MemFile f(bytes);
    int ok = readPatDoc(f.ref);
    gCurPatDoc = cur;
    *out = doc;
    return ok;
  }

  /* Numbered messages (errors and messages of the string lists, not internal messages) shown
     since the log was cleared. */
  static long numberedMessages() {
    long n = 0;
    for (long i = 0; i < alertLogCount(); i++) {
      AlertLogRec rec;
      if (alertLogGet(i, &rec) && rec.kind != kAlertLogInternal) n++;
    }
    return n + gMessageCount;
  }

  long live = 0;
};

#endif
