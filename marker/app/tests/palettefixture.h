/*
 * palettefixture.h: the piece palette's tests: the tools fixture's shown marker window with a
 * marker of its own whose garments (each with a pattern document, a garment record with size
 * names and rectangular pieces) are made by the test, the palette installed, its waits and
 * questions answered at once, and every hook table the palette fills put back afterwards.
 */
#ifndef VESTAMO_MARKER_APP_TESTS_PALETTEFIXTURE_H
#define VESTAMO_MARKER_APP_TESTS_PALETTEFIXTURE_H

#include <string.h>

#include <string>
#include <vector>

#include "toolsfixture.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/app/edit/placecmds.h"
#include "marker/app/palette/chooser.h"
#include "marker/app/palette/palscroll.h"
#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/model/markerhooks.h"
#include "marker/model/mgarment.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/tests/markertest.h"
#include "patmodel/garment.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/patattrs.h"
#include "marker/app/prefs/mrkprefs.h"
#include "platform/toolbox/pngout.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/questions.h"
#include "services/util/environment.h"
#include "shell/windows/scrollbars.h"

struct PieceSpec {
  const char *name;
  double w, h;                 /* model units */
  std::vector<int32_t> sizes;  /* the sizes in which the piece has an entry */
  int32_t perGarment = 1;
};

class PaletteTest : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    savedPlace = gMrkPlaceHooks;
    savedRedraw = gMrkRedrawHooks;
    savedMenu = gMrkMenuHooks;
    savedViews = gPaletteViewHooks;
    savedWait = gPaletteWait;
    savedAnswer = gQuestionAnswer;
    savedColor = gColorOn;
    gColorOn = 1;
    gPaletteWait = [](long) {};
    installPiecePalette();
    pdoc = newMarkerDoc();
    ASSERT_NE(pdoc, nullptr);
    setWindowMarker(window, pdoc);
    gCurMarker = pdoc;
    gMarkerWindow = window;
    doc = pdoc;
    state()->scale = 1.0;
    layoutMarkerWindow(window);
  }
  void TearDown() override {
    gCurMarker = nullptr;
    /* The window hands its scroll bars back to its own marker before this one goes. */
    setWindowMarker(window, m->doc);
    disposeMarkerDoc(pdoc);
    doc = m->doc;
    gMrkPlaceHooks = savedPlace;
    gMrkRedrawHooks = savedRedraw;
    gMrkMenuHooks = savedMenu;
    gPaletteViewHooks = savedViews;
    gPaletteWait = savedWait;
    gQuestionAnswer = savedAnswer;
    gColorOn = savedColor;
    ToolsTest::TearDown();
  }

  /* A garment NAME.gar of the sizes, with the pieces, each size of a piece ordered qty times. */
  MGarmentRec **addGarment(const char *name, const std::vector<const char *> &sizes,
                           const std::vector<PieceSpec> &pieces, int32_t qty = 2) {
    PatDoc **pats = newPatDoc();
    EXPECT_NE(pats, nullptr);
    MGarmentRec **tail = appendMGarment(pats, doc);
    MGarmentRec **g = tail ? (*tail)->next : (*doc)->garments;
    GarmentRec **rec = newGarment(1);
    (*rec)->sizeCount = (int32_t)sizes.size();
    for (size_t s = 0; s < sizes.size(); s++) {
      DisposePtr((*rec)->sizeNames[s]);
      (*rec)->sizeNames[s] = NewPtr((Size)strlen(sizes[s]) + 1);
      strcpy((*rec)->sizeNames[s], sizes[s]);
    }
    std::string file = std::string(name) + ".gar";
    CopyCStringToPascal(file.c_str(), (*rec)->fileInfo.name);
    (*g)->garmentRec = rec;
    for (size_t p = 0; p < pieces.size(); p++) {
      const PieceSpec &spec = pieces[p];
      const std::vector<DPoint> pts = {{0, 0}, {spec.w, 0}, {spec.w, spec.h}, {0, spec.h}};
      PatDoc **savedPats = gCurPatDoc;
      gCurPatDoc = pats;
      PatRec **pat = newPat();
      EXPECT_EQ(addPatWithBound(pats, pat, makeRing(pts), 0), 1);
      EXPECT_EQ(setPatName(pat, spec.name), 1);
      gCurPatDoc = savedPats;
      (*g)->piecePats[p] = pat;
      (*g)->pieceCount = (int32_t)p + 1;
      for (int32_t s : spec.sizes) {
        (*g)->sizeQty[s] = qty;
        VertexRec *ring = makeRing(pts);
        PieceOutlineRec **outline = makePieceOutline(pat, ring, nullptr, nullptr, 0);
        disposeBound(ring);
        EXPECT_EQ(makePieceEntry(outline, g, spec.perGarment, 0, 0, s, (int32_t)p, 0, doc), 1);
      }
    }
    return g;
  }

  void build() { buildMarkerPalette(window); }
  PaletteEntryRec &entry(int32_t i) { return *paletteEntryAt(doc, i); }
  MPieceRec **pieceEntry(MGarmentRec **g, int32_t piece, int32_t size) {
    return (*g)->entries[piece][size];
  }
  int32_t cellW() { return paletteCellWidth(doc); }
  int32_t cellH() { return paletteCellHeight(doc); }
  int32_t bandH() { return paletteHeight(doc); }
  void setMode(int mode) { options()->prefByte = (uint8_t)mode; }
  /* A palette point for a window point, and back. */
  Point windowOf(Point palette) {
    short dh = 0, dv = 0;
    getPaletteOffset(window, &dh, &dv);
    return Point{(short)(palette.v - dv), (short)(palette.h - dh)};
  }

  uint32_t pixelAt(int h, int v) const {
    const BitMap *bm = GetPortBitMapForCopyBits(GetWindowPort(window));
    const uint8_t *row = (const uint8_t *)bm->baseAddr +
                         (size_t)(bm->rowBytes & rowBytesMask) * (v - bm->bounds.top);
    return ((const uint32_t *)row)[h - bm->bounds.left] & 0xFFFFFF;
  }
  /* Pixels of the colour in the window rectangle. */
  int countColour(const Rect &r, uint32_t rgb) const {
    int n = 0;
    for (int v = r.top; v < r.bottom; v++)
      for (int h = r.left; h < r.right; h++)
        if (pixelAt(h, v) == rgb) n++;
    return n;
  }
  /* Pixels darker than mid grey (ink) in the window rectangle. */
  int countInk(const Rect &r) const {
    int n = 0;
    for (int v = r.top; v < r.bottom; v++)
      for (int h = r.left; h < r.right; h++) {
        const uint32_t c = pixelAt(h, v);
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 0x60) n++;
      }
    return n;
  }
  void redraw() {
    SetPortWindowPort(window);
    redrawMarkerWindow(window);
    if (const char *dir = getenv("VESTAMO_PALETTE_SHOTS")) {
      static int n = 0;
      const std::string path = std::string(dir) + "/palette" + std::to_string(n++) + ".png";
      tbWritePixMapPNG(GetPortBitMapForCopyBits(GetWindowPort(window)), path.c_str());
    }
  }
  static uint32_t rgbOf(const RGBColor &c) {
    return (uint32_t)(c.red >> 8) << 16 | (uint32_t)(c.green >> 8) << 8 | (c.blue >> 8);
  }

  /* Posts a press at the window point, moves to the end and releases there. */
  void postDrag(Point from, Point to, EventModifiers mods = 0) {
    headlessPostEvent(mouseDown, 0, globalOf(window, from), mods);
    headlessPostEvent(osEvt, 0xFAu << 24, globalOf(window, to), mods);
    headlessPostEvent(mouseUp, 0, globalOf(window, to), mods);
  }
  void eat(Point at) {
    /* The press the click routine is called for leaves the queue first. */
    EventRecord e;
    GetNextEvent(mDownMask, &e);
    (void)at;
  }

  MrkDoc **pdoc = nullptr;
  MrkPlaceHooks savedPlace{};
  MrkRedrawHooks savedRedraw{};
  MrkMenuHooks savedMenu{};
  PaletteViewHooks savedViews{};
  void (*savedWait)(long) = nullptr;
  int savedAnswer = 0;
  unsigned char savedColor = 0;
};

#endif
