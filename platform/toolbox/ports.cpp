/*
 * ports.cpp: drawing ports, the current port, origins and clipping, the pen and its state,
 * colours, patterns, devices and rectangle arithmetic.
 *
 * Owns the port record's life (OpenPort, ClosePort, InitPort) and the layer-private state of each
 * port. The pixels are painted by raster.cpp, shapes by shapes.cpp, and the recordings of
 * regions, polygons and pictures by their own files; this file only routes MoveTo/LineTo to them.
 */
#include <algorithm>
#include <cstring>

#include "platform/base/checks.h"
#include "platform/toolbox/drawingInt.h"
#include "platform/toolbox/memory.h"

namespace tb {
namespace {

GrafPtr gCurPort = nullptr;   /* the current port; nil until a port is set */
GrafPort gNullPort;           /* stands in when nothing is current: it has no pixels */
bool gNullPortReady = false;
OSErr gQDErr = noErr;         /* QDError */

// Until tbSetMainDevicePixMap supplies a map, the device has no pixels and a rectangle 1600 wide
// and 1000 high, which OpenPort uses as port bounds.
GDevice gMainDevice = {nullptr, {0, 0, 1000, 1600}};
GDPtr gMainDevicePtr = &gMainDevice;  /* master pointer, so the device is a handle */
// SetGDevice replaces nil with the main device, so this handle is never nil and OpenPort follows
// it without a test.
GDHandle gCurDevice = &gMainDevicePtr;

/* The port owns a private copy of the main device's pixel map record, so that SetOrigin moves
   only this port's bounds; the pixels are shared. */
struct OwnedMap {
  PixMap map;                 /* the port's own record */
  PixMap *pMaster;            /* master pointer, so &pMaster is a PixMapHandle */
};

const Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
const Pattern kWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};
const Pattern kGray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
const Pattern kLtGray = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
const Pattern kDkGray = {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}};

/* The system pattern list: solid and greys first, then stripes, grids, diagonals and dots, the
   kinds a drawing program offers for fills. */
const Pattern kSysPats[tbSysPatCount] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {{0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF}},
    {{0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77}}, {{0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF}},
    {{0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF}}, {{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
    {{0xEE, 0xDD, 0xBB, 0x77, 0xEE, 0xDD, 0xBB, 0x77}}, {{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}},
    {{0xB1, 0x30, 0x03, 0x1B, 0xD8, 0xC0, 0x0C, 0x8D}}, {{0x80, 0x10, 0x02, 0x20, 0x01, 0x08, 0x40, 0x04}},
    {{0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88}}, {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},
    {{0x80, 0, 0, 0, 0, 0, 0, 0}},                      {{0x80, 0x40, 0x20, 0, 0x02, 0x04, 0x08, 0}},
    {{0x82, 0x44, 0x39, 0x44, 0x82, 0x01, 0x01, 0x01}}, {{0xF8, 0x74, 0x22, 0x47, 0x8F, 0x17, 0x22, 0x71}},
    {{0x55, 0xA0, 0x40, 0x40, 0x55, 0x0A, 0x04, 0x04}}, {{0x20, 0x50, 0x88, 0x88, 0x88, 0x88, 0x05, 0x02}},
    {{0xBF, 0, 0xBF, 0xBF, 0xB0, 0xB0, 0xB0, 0xB0}},    {{0, 0, 0, 0, 0, 0, 0, 0}},
    {{0x80, 0, 0x08, 0, 0x80, 0, 0x08, 0}},             {{0x88, 0, 0x22, 0, 0x88, 0, 0x22, 0}},
    {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}}, {{0xAA, 0, 0xAA, 0, 0xAA, 0, 0xAA, 0}},
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}, {{0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD}},
    {{0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},                   {{0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}}, {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {{0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88}}, {{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}},
    {{0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}}, {{0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
    {{0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33, 0x33}}, {{0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}},
    {{0x18, 0x18, 0xFF, 0xFF, 0x18, 0x18, 0x18, 0x18}}, {{0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10, 0}},
};

const RGBColor kRGBBlack = {0, 0, 0};
const RGBColor kRGBWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// Each edge is clamped on its own, so a rectangle pushed against the limit gets narrower instead
// of wrapping: left 32000 and right 32500 moved by 500 become 32500 and 32767.
void offsetRect(Rect &r, int dh, int dv) {
  r.left = clamp16(r.left + dh);
  r.right = clamp16(r.right + dh);
  r.top = clamp16(r.top + dv);
  r.bottom = clamp16(r.bottom + dv);
}


void setRegionToRect(RgnHandle rgn, const Rect &r) {
  if (rgn) RectRgn(rgn, &r);
}

// An unknown constant returns false and leaves c unset, so the callers must not use it then;
// ForeColor and BackColor keep the port's colour in that case.
bool oldColorToRGB(long oldColor, RGBColor &c) {
  switch (oldColor) {
    case whiteColor: c = kRGBWhite; return true;
    case blackColor: c = kRGBBlack; return true;
    case yellowColor: c = {0xFC00, 0xF37D, 0x052F}; return true;
    case magentaColor: c = {0xF2D7, 0x0856, 0x84EC}; return true;
    case redColor: c = {0xDD6B, 0x08C2, 0x06A2}; return true;
    case cyanColor: c = {0x0241, 0xAB54, 0xEAFF}; return true;
    case greenColor: c = {0x0000, 0x8000, 0x11B0}; return true;
    case blueColor: c = {0x0000, 0x0000, 0xD400}; return true;
    default: return false;
  }
}

}  // namespace


// The state is allocated on first request, so port->state can be nil on a working port. Code that
// only reads it tests the pointer instead of calling this, which avoids an allocation.
TbPortState &portState(GrafPtr port) {
  if (!port->state) port->state = new TbPortState;
  return *port->state;
}

// Never returns nil. GetPort and tbCurrentPort report gCurPort itself, so their callers do see nil
// when no port is set.
GrafPtr curPort() {
  if (gCurPort) return gCurPort;
  if (!gNullPortReady) {
    gNullPortReady = true;   /* before InitPort, which asks for regions */
    std::memset(&gNullPort, 0, sizeof gNullPort);
    InitPort(&gNullPort);
  }
  return &gNullPort;
}

// Checks both levels of the handle. A nil result means there is no map record at all; a record
// without pixels is still returned.
PixMap *portMap(GrafPtr port) {
  if (!port || !port->portPixMap || !*port->portPixMap) return nullptr;
  return *port->portPixMap;
}

void setQDError(OSErr err) { gQDErr = err; }

// pnVis is a counter, not a flag: every HidePen needs its own ShowPen before it is back at 0 and
// lines show again. A pen with zero width or height draws nothing either.
bool penDraws(GrafPtr port) { return port->pnVis >= 0 && port->pnSize.h > 0 && port->pnSize.v > 0; }

}  // namespace tb

// The clip member is a pixman region that may own memory, so the state has to be created with new
// and released with delete, never cleared or copied as raw bytes.
TbPortState::TbPortState() { pixman_region32_init(&clip); }
TbPortState::~TbPortState() { pixman_region32_fini(&clip); }

using tb::curPort;
using tb::setRegionToRect;

/* ---- Ports ---- */

extern "C" void InitPort(GrafPtr port) {
  if (NEVER(port == nullptr)) return;
  // Regions already present are reused, so the record must be zeroed or hold valid handles on
  // entry. The pixel map and the private state are left as they are.
  if (!port->visRgn) port->visRgn = NewRgn();
  if (!port->clipRgn) port->clipRgn = NewRgn();
  PixMap *pm = tb::portMap(port);
  // The port rectangle must be settled before the visible region, which is made from it on the
  // next line. Without a map the existing portRect is kept.
  if (pm) port->portRect = pm->bounds;
  setRegionToRect(port->visRgn, port->portRect);
  Rect wide = {-32767, -32767, 32767, 32767};   /* the classic default: clip nothing */
  setRegionToRect(port->clipRgn, wide);
  port->bkPat = tb::kWhite;
  port->fillPat = tb::kBlack;
  port->pnLoc = {0, 0};
  port->pnSize = {1, 1};
  port->pnMode = patCopy;
  port->pnPat = tb::kBlack;
  port->pnVis = 0;
  port->txFont = 0;
  port->txFace = normal;
  port->txMode = srcOr;
  port->txSize = 0;
  port->rgbFgColor = tb::kRGBBlack;
  port->rgbBkColor = tb::kRGBWhite;
  port->rgbOpColor = {0x8000, 0x8000, 0x8000};
  port->grafProcs = nullptr;
}

extern "C" void tbOpenPortOnPixMap(GrafPtr port, PixMapHandle pm) {
  if (NEVER(port == nullptr)) return;
  // Whatever the record held is forgotten without being freed, so a port that is still open has to
  // go through ClosePort first.
  std::memset(port, 0, sizeof *port);
  // The caller's map is used in place, not copied: SetOrigin and MovePortTo on this port change
  // the bounds in the caller's record.
  port->portPixMap = pm;
  InitPort(port);
  SetPort(port);
}

extern "C" void OpenPort(GrafPtr port) {
  if (NEVER(port == nullptr)) return;
  PixMapHandle own = nullptr;
  PixMap *devMap = (*tb::gCurDevice)->gdPMap ? *(*tb::gCurDevice)->gdPMap : nullptr;
  // Allocated on the heap because the port keeps a handle into it: pMaster points at map in the
  // same block, so the struct must not be copied or moved once this is set up.
  auto *pOwned = new tb::OwnedMap{};
  if (devMap) pOwned->map = *devMap;
  else pOwned->map.bounds = (*tb::gCurDevice)->gdRect;  /* no pixels yet: draws nothing */
  pOwned->pMaster = &pOwned->map;
  own = &pOwned->pMaster;
  tbOpenPortOnPixMap(port, own);
  // Attached only after the port is opened, because opening zeroes the whole record and would lose
  // the state pointer.
  tb::portState(port).pOwnedMap = pOwned;
}

extern "C" void ClosePort(GrafPtr port) {
  if (!port) return;
  DisposeRgn(port->visRgn);
  DisposeRgn(port->clipRgn);
  port->visRgn = port->clipRgn = nullptr;
  if (port->state) {
    // Set only by OpenPort. A port opened on a caller's map has none, and that map is left for the
    // caller to dispose of.
    if (port->state->pOwnedMap) {
      delete static_cast<tb::OwnedMap *>(port->state->pOwnedMap);
      // The handle pointed into the block just deleted.
      port->portPixMap = nullptr;
    }
    // A polygon still being recorded is disposed of with the port, so its handle is invalid from
    // here on.
    if (port->state->hPolyOpen) KillPoly(port->state->hPolyOpen);
    // An unfinished picture must be dropped while the state still exists, since the recorder hangs
    // off it.
    tb::picDiscard(port);
    delete port->state;
    port->state = nullptr;
  }
  if (tb::gCurPort == port) tb::gCurPort = nullptr;
}

extern "C" void GetPort(GrafPtr *port) {
  if (port) *port = tb::gCurPort;
}

extern "C" void SetPort(GrafPtr port) { tb::gCurPort = port; }

extern "C" GrafPtr tbCurrentPort(void) { return tb::gCurPort; }

extern "C" void GetPortBounds(GrafPtr port, Rect *r) {
  if (!r) return;
  if (!port) { *r = Rect{0, 0, 0, 0}; return; }
  *r = port->portRect;
}

extern "C" void PortSize(short width, short height) {
  GrafPtr port = curPort();
  // Only the right and bottom edges move. The origin, the map's bounds and both regions stay as
  // they are.
  port->portRect.right = tb::clamp16((long)port->portRect.left + width);
  port->portRect.bottom = tb::clamp16((long)port->portRect.top + height);
}

extern "C" void MovePortTo(short leftGlobal, short topGlobal) {
  GrafPtr port = curPort();
  PixMap *pm = tb::portMap(port);
  if (!pm) return;
  int w = pm->bounds.right - pm->bounds.left, h = pm->bounds.bottom - pm->bounds.top;
  // Global is local minus the bounds' corner, so this choice puts the port's top left at the
  // requested spot: with portRect.left 0 and leftGlobal 100, bounds.left becomes -100 and local 0
  // maps to global 100. Width and height are taken beforehand and added back.
  pm->bounds.left = tb::clamp16((long)port->portRect.left - leftGlobal);
  pm->bounds.top = tb::clamp16((long)port->portRect.top - topGlobal);
  pm->bounds.right = tb::clamp16((long)pm->bounds.left + w);
  pm->bounds.bottom = tb::clamp16((long)pm->bounds.top + h);
}

/* The map's bounds and the visible region move with the origin, so the same pixels get new
   local coordinates; the clip region stays where it was in local coordinates, as the programs
   expect (they move it themselves when they want it to follow). */
extern "C" void SetOrigin(short h, short v) {
  GrafPtr port = curPort();
  int dh = h - port->portRect.left, dv = v - port->portRect.top;
  if (dh == 0 && dv == 0) return;
  tb::offsetRect(port->portRect, dh, dv);
  // Shifting bounds and portRect by the same amount keeps global positions fixed: after going from
  // origin 0 to 50, the leftmost pixel is local 50, and 50 - 50 is still global 0.
  if (PixMap *pm = tb::portMap(port)) tb::offsetRect(pm->bounds, dh, dv);
  if (port->visRgn) OffsetRgn(port->visRgn, (short)dh, (short)dv);
}

extern "C" void GetOrigin(Point *origin) {
  if (!origin) return;
  GrafPtr port = curPort();
  origin->h = port->portRect.left;
  origin->v = port->portRect.top;
}

extern "C" void ClipRect(const Rect *r) {
  // The region's contents are replaced and the handle stays the same. GetClip and SetClip also
  // copy, so callers keep ownership of the regions they pass.
  if (r) setRegionToRect(curPort()->clipRgn, *r);
}

extern "C" void GetClip(RgnHandle rgn) {
  if (rgn && curPort()->clipRgn) CopyRgn(curPort()->clipRgn, rgn);
}

extern "C" void SetClip(RgnHandle rgn) {
  if (rgn && curPort()->clipRgn) CopyRgn(rgn, curPort()->clipRgn);
}

extern "C" RgnHandle GetPortVisibleRegion(GrafPtr port, RgnHandle visRgn) {
  if (port && port->visRgn && visRgn) CopyRgn(port->visRgn, visRgn);
  return visRgn;
}

extern "C" void SetPortVisibleRegion(GrafPtr port, RgnHandle visRgn) {
  if (port && port->visRgn && visRgn) CopyRgn(visRgn, port->visRgn);
}

extern "C" void LocalToGlobal(Point *pt) {
  PixMap *pm = tb::portMap(curPort());
  // Without a map there is no offset to apply and the point is left unchanged.
  if (!pt || !pm) return;
  pt->h = tb::clamp16((long)pt->h - pm->bounds.left);
  pt->v = tb::clamp16((long)pt->v - pm->bounds.top);
}

extern "C" void GlobalToLocal(Point *pt) {
  PixMap *pm = tb::portMap(curPort());
  if (!pt || !pm) return;
  pt->h = tb::clamp16((long)pt->h + pm->bounds.left);
  pt->v = tb::clamp16((long)pt->v + pm->bounds.top);
}

extern "C" void HidePen(void) { curPort()->pnVis--; }
extern "C" void ShowPen(void) { curPort()->pnVis++; }

/* ---- Devices ---- */

extern "C" GDHandle GetMainDevice(void) { return &tb::gMainDevicePtr; }
extern "C" GDHandle GetGDevice(void) { return tb::gCurDevice; }
extern "C" void SetGDevice(GDHandle gdh) { tb::gCurDevice = gdh ? gdh : &tb::gMainDevicePtr; }

extern "C" void tbSetMainDevicePixMap(PixMapHandle pm) {
  tb::gMainDevice.gdPMap = pm;
  // Passing nil removes the pixels but keeps the last rectangle. Ports opened earlier hold their
  // own copy of the old record and don't follow the change.
  if (pm && *pm) tb::gMainDevice.gdRect = (*pm)->bounds;
}

extern "C" void ScreenRes(short *hRes, short *vRes) {
  if (hRes) *hRes = 96;   /* what Linux desktops report for an unscaled screen */
  if (vRes) *vRes = 96;
}

extern "C" void CTabChanged(void *) {}
extern "C" OSErr QDError(void) { return tb::gQDErr; }

/* ---- Pen ---- */

extern "C" void GetPen(Point *pt) {
  if (pt) *pt = curPort()->pnLoc;
}

extern "C" void GetPenState(PenState *ps) {
  if (!ps) return;
  GrafPtr port = curPort();
  // The visibility count and the colours are not part of this state, so restoring it cannot undo a
  // HidePen.
  ps->pnLoc = port->pnLoc;
  ps->pnSize = port->pnSize;
  ps->pnMode = port->pnMode;
  ps->pnPat = port->pnPat;
}

extern "C" void SetPenState(const PenState *ps) {
  if (!ps) return;
  GrafPtr port = curPort();
  port->pnLoc = ps->pnLoc;
  port->pnSize = ps->pnSize;
  port->pnMode = ps->pnMode;
  port->pnPat = ps->pnPat;
}

extern "C" void PenSize(short width, short height) {
  // Point lists v before h, hence height first. Negative sizes become 0, which penDraws treats as
  // a pen that draws nothing.
  curPort()->pnSize = Point{height < 0 ? (short)0 : height, width < 0 ? (short)0 : width};
}

extern "C" void PenMode(short mode) { curPort()->pnMode = mode; }
extern "C" void PenPat(const Pattern *pat) {
  if (pat) curPort()->pnPat = *pat;
}

extern "C" void PenNormal(void) {
  // Resets size, mode and pattern only; the pen's position and visibility count are kept.
  GrafPtr port = curPort();
  port->pnSize = {1, 1};
  port->pnMode = patCopy;
  port->pnPat = tb::kBlack;
}

extern "C" void BackPat(const Pattern *pat) {
  if (pat) curPort()->bkPat = *pat;
}

extern "C" void MoveTo(short h, short v) {
  GrafPtr port = curPort();
  port->pnLoc = Point{v, h};
  tb::TbPortState *st = port->state;
  // Only an open region is told about a move. Polygon and picture recordings get the starting
  // point later, as the from argument of the next LineTo.
  if (st && st->bRgnOpen) st->aRgnPath.emplace_back(1, Point{v, h});  /* a new outline */
}

extern "C" void Move(short dh, short dv) {
  GrafPtr port = curPort();
  MoveTo(tb::clamp16((long)port->pnLoc.h + dh), tb::clamp16((long)port->pnLoc.v + dv));
}

extern "C" void LineTo(short h, short v) {
  GrafPtr port = curPort();
  Point from = port->pnLoc, to = {v, h};
  tb::TbPortState *st = port->state;
  // An open region or polygon takes the line ahead of the picture, so a line goes to one of the
  // two calls, never both.
  if (st && (st->bRgnOpen || st->hPolyOpen)) tb::traceLine(port, from, to);
  else if (st && st->pPic) tb::picRecLine(port, from, to);  /* outlines are recorded as what
                                                              they make */
  if (tb::penDraws(port)) {
    // Recording does not stop drawing by itself. OpenPoly has hidden the pen, so penDraws is false
    // there unless the program has shown it again.
    tb::SpanPainter &painter = tb::penPainter(port);
    if (painter.live()) tb::paintPenLine(port, painter, from, to);
  }
  // The pen moves even when it is hidden or nothing was painted, so the next line starts from the
  // right place.
  port->pnLoc = to;
}

extern "C" Boolean tbPortRecording(void) {
  const tb::TbPortState *st = curPort()->state;
  return st && (st->bRgnOpen || st->hPolyOpen || st->pPic);
}

/* Outlines are drawn as thousands of edges of a pixel or two: one painter set-up for the whole
   run instead of one per line. A recording sees the calls it always saw. */
extern "C" void tbPolyLine(const Point *aPt, long nPt) {
  if (!aPt || nPt <= 0) return;
  // With a recording open, the run is replayed call by call so that the recorder sees every
  // vertex; the quicker path below bypasses the recorders.
  if (tbPortRecording()) {
    MoveTo(aPt[0].h, aPt[0].v);
    for (long i = 1; i < nPt; i++) LineTo(aPt[i].h, aPt[i].v);
    return;
  }
  GrafPtr port = curPort();
  if (tb::penDraws(port)) tb::paintPenPolyline(port, aPt, nPt);
  // Ends where the last LineTo would have left the pen, so both paths have the same effect on
  // later calls.
  port->pnLoc = aPt[nPt - 1];
}

extern "C" void Line(short dh, short dv) {
  // The sum is formed in long and clamped, so a line past the coordinate range ends at the limit
  // instead of wrapping to the other side.
  GrafPtr port = curPort();
  LineTo(tb::clamp16((long)port->pnLoc.h + dh), tb::clamp16((long)port->pnLoc.v + dv));
}

/* ---- Patterns ---- */

extern "C" void GetQDGlobalsBlack(Pattern *pat) { if (pat) *pat = tb::kBlack; }
extern "C" void GetQDGlobalsWhite(Pattern *pat) { if (pat) *pat = tb::kWhite; }
extern "C" void GetQDGlobalsGray(Pattern *pat) { if (pat) *pat = tb::kGray; }
extern "C" void GetQDGlobalsLightGray(Pattern *pat) { if (pat) *pat = tb::kLtGray; }
extern "C" void GetQDGlobalsDarkGray(Pattern *pat) { if (pat) *pat = tb::kDkGray; }

extern "C" void GetIndPattern(Pattern *pat, short patListID, short index) {
  if (!pat) return;
  // Indexes start at 1, so 1 picks kSysPats[0]. Index 0, one past the end or another list ID gives
  // black, so the result is always set.
  bool bKnown = patListID == sysPatListID && index >= 1 && index <= tbSysPatCount;
  *pat = bKnown ? tb::kSysPats[index - 1] : tb::kBlack;
}

/* ---- Colours ---- */

extern "C" void RGBForeColor(const RGBColor *c) { if (c) curPort()->rgbFgColor = *c; }
extern "C" void RGBBackColor(const RGBColor *c) { if (c) curPort()->rgbBkColor = *c; }
extern "C" void GetForeColor(RGBColor *c) { if (c) *c = curPort()->rgbFgColor; }
extern "C" void GetBackColor(RGBColor *c) { if (c) *c = curPort()->rgbBkColor; }
extern "C" void OpColor(const RGBColor *c) { if (c) curPort()->rgbOpColor = *c; }

extern "C" void ForeColor(long oldColor) {
  RGBColor c;
  if (tb::oldColorToRGB(oldColor, c)) curPort()->rgbFgColor = c;
}

extern "C" void BackColor(long oldColor) {
  RGBColor c;
  if (tb::oldColorToRGB(oldColor, c)) curPort()->rgbBkColor = c;
}

/* ---- Rectangles ---- */

extern "C" void SetRect(Rect *r, short left, short top, short right, short bottom) {
  if (r) *r = Rect{top, left, bottom, right};
}

extern "C" void SetPt(Point *pt, short h, short v) {
  if (pt) *pt = Point{v, h};
}

extern "C" void OffsetRect(Rect *r, short dh, short dv) {
  if (r) tb::offsetRect(*r, dh, dv);
}

extern "C" void InsetRect(Rect *r, short dh, short dv) {
  if (!r) return;
  // Positive amounts shrink and negative ones grow. A rectangle that loses all its width or height
  // becomes all zeros: left 0 and right 10 inset by 5 meet at 5.
  r->left = tb::clamp16((long)r->left + dh);
  r->right = tb::clamp16((long)r->right - dh);
  r->top = tb::clamp16((long)r->top + dv);
  r->bottom = tb::clamp16((long)r->bottom - dv);
  if (r->left >= r->right || r->top >= r->bottom) *r = Rect{0, 0, 0, 0};
}

extern "C" Boolean EmptyRect(const Rect *r) {
  // Nil counts as empty, and so does a rectangle whose edges meet or cross in either direction.
  return !r || r->left >= r->right || r->top >= r->bottom;
}

extern "C" Boolean SectRect(const Rect *a, const Rect *b, Rect *dst) {
  if (!a || !b || !dst) return 0;
  // Computed in a local, so dst may be a or b. Rectangles that merely touch don't intersect: right
  // 10 against left 10 gives zero width, a zeroed dst and a result of 0.
  Rect s = {std::max(a->top, b->top), std::max(a->left, b->left),
            std::min(a->bottom, b->bottom), std::min(a->right, b->right)};
  if (EmptyRect(&s)) {
    *dst = Rect{0, 0, 0, 0};
    return 0;
  }
  *dst = s;
  return 1;
}

extern "C" void UnionRect(const Rect *a, const Rect *b, Rect *dst) {
  if (!a || !b || !dst) return;
  // An empty operand is ignored rather than merged, since its corner would otherwise stretch the
  // result. If both are empty, dst gets b as it stands.
  if (EmptyRect(a)) { *dst = *b; return; }
  if (EmptyRect(b)) { *dst = *a; return; }
  *dst = Rect{std::min(a->top, b->top), std::min(a->left, b->left),
              std::max(a->bottom, b->bottom), std::max(a->right, b->right)};
}

extern "C" Boolean PtInRect(Point pt, const Rect *r) {
  // Left and top are inside, right and bottom are not: with edges 0 and 10, h may be 0 to 9. An
  // empty rectangle therefore contains no point.
  return r && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

extern "C" Boolean EqualRect(const Rect *a, const Rect *b) {
  // Compares the edges alone, so two empty rectangles with different coordinates are unequal; nil
  // on either side gives false.
  return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom &&
         a->right == b->right;
}
