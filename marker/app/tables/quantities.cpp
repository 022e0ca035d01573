/*
 * quantities.cpp: the garment quantities table (see quantities.h).
 */
#include "marker/app/tables/quantities.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "marker/app/edit/mrkundo.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/app/tables/mrktable.h"
#include "marker/model/bundles.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "marker/model/refresh.h"
#include "patmodel/garment.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/hooktrace.h"
#include "shell/windows/scrollbars.h"

namespace {

// Lets the user edit how many garments of each size the current marker orders, in a modal table
// with one row per garment size. doGarmentQuantities creates the handles, buildQuantityTable fills
// them from the garment list, runTableDialog edits the cells in place, and after OK
// applyQuantityTable writes the numbers back. Build and apply share no row map: both walk the
// garments and their sizes in the same order, so the list must stay unchanged while the table is
// open. The command is reached by its name through the run hook that installGarmentQuantities
// sets.
constexpr size_t kCell = 256;
constexpr int32_t kVisibleRows = 32, kRowHeight = 18;
constexpr short kQtyStrings = 1004;

void traceSizeMismatch(int code) {
  traceHookDefault("gQuantityHooks.traceSizeMismatch");
  traceCmd("alertGarmentSizeMismatch", code, 0, 0, 0);
}

MrkParamRec *paramsOf(MrkDoc **doc) { return doc && (*doc)->params ? *(*doc)->params : nullptr; }

// Held to 0..kMrkMaxSizes, the bound for the per-size arrays. A garment without a garmentRec
// counts 0 sizes, so it gets no rows and the row loops never dereference its nil record.
int32_t sizeCountOf(MGarmentRec **g) {
  GarmentRec **rec = (*g)->garmentRec;
  if (!rec) return 0;
  const int32_t n = (*rec)->sizeCount;
  return n < 0 ? 0 : n > kMrkMaxSizes ? kMrkMaxSizes : n;
}

// Resizes and zeroes the whole block, so earlier contents are lost and every 256-byte cell starts
// with length byte 0, an empty string. A failure is reported here, so callers just give up.
bool growTo(Handle h, Size bytes) {
  SetHandleSize(h, bytes);
  if (MemError() != noErr) {
    allocFailed(nullptr);
    return false;
  }
  memset(*h, 0, (size_t)bytes);
  return true;
}

/* The garment's name: its style name, else its file's name. */
std::string garmentNameOf(MGarmentRec **g) {
  Str255 name;
  garmentListName(g, name);
  return std::string((const char *)name + 1, name[0]);
}

/* The number a cell holds. */
long numberAt(Handle cells, int32_t colCount, int32_t row, int32_t col) {
  // Cells are row-major: with 7 columns, row 2, column 3 is cell 17, at byte 4352.
  return tableCellNumber((const unsigned char *)*cells + kCell * (size_t)(row * colCount + col));
}

const unsigned char *cellAt(Handle cells, int32_t colCount, int32_t row, int32_t col) {
  return (const unsigned char *)*cells + kCell * (size_t)(row * colCount + col);
}

// Must count through sizeCountOf as the fill and apply loops do, since the cells handle is sized
// from this number.
int32_t totalRows(MrkDoc **doc) {
  int32_t n = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) n += sizeCountOf(g);
  return n;
}

}  // namespace

// The default hook only writes a trace; another routine can be put in its place.
QuantityHooks gQuantityHooks = {traceSizeMismatch};

// Gives 0 with one layer or no parameters, 1 when laneChoice is 0 (a single column listing lane
// numbers), else one column per layer.
int32_t quantityLaneColumns(MrkDoc **doc) {
  const MrkParamRec *p = paramsOf(doc);
  if (!p || p->layerCount <= 1) return 0;
  return p->laneChoice == 0 ? 1 : p->layerCount;
}

// Fills the caller's handles and sets the two counts only on success; 0 means no garments or no
// memory. The columns are garment, size, ordered, L lane columns, then nesting, so cols is L + 4.
// With 3 layers and laneChoice 1 that makes 7: lanes in 3 to 5 and nesting in 6.
int buildQuantityTable(Handle widths, Handle flags, Handle titles, Handle totals, Handle sumFirsts, Handle sumLasts,
                       Handle cells, int32_t *colCount, int32_t *rowCount) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments) return 0;
  const MrkParamRec *p = paramsOf(doc);
  const int32_t L = quantityLaneColumns(doc);
  const bool perLane = L > 1;
  const int32_t cols = L + 4, rows = totalRows(doc);
  // At least one cell is allocated even when no garment has sizes. totals may be nil and is then
  // skipped.
  if (!growTo(widths, (Size)(4 * cols)) || !growTo(flags, (Size)(4 * cols)) ||
      !growTo(titles, (Size)(kCell * (size_t)cols)) || !growTo(sumFirsts, (Size)(4 * cols)) ||
      !growTo(sumLasts, (Size)(4 * cols)) || !growTo(cells, (Size)(kCell * (size_t)(rows * cols > 0 ? rows * cols : 1))) ||
      (totals && !growTo(totals, (Size)(kCell * (size_t)cols))))
    return 0;
  // These pointers are taken only after every resize, because SetHandleSize can move a block.
  int32_t *w = (int32_t *)*widths, *fl = (int32_t *)*flags, *sf = (int32_t *)*sumFirsts, *sl = (int32_t *)*sumLasts;
  unsigned char *t = (unsigned char *)*titles;
  for (int32_t c = 0; c < cols; c++) sf[c] = sl[c] = -1;
  w[0] = 200;
  fl[0] = kColReadOnly;
  w[1] = 60;
  fl[1] = kColReadOnly;
  w[2] = 60;
  fl[2] = kColSummed | kColSigned;
  if (perLane) {
    fl[2] |= kColSumCheck;
    // Ordered is checked against the lane columns 3 to L + 2, which is 3 to 5 for 3 lanes.
    sf[2] = 3;
    sl[2] = L + 2;
  }
  GetIndString(t + kCell * 0, kQtyStrings, kStrQtyGarment);
  GetIndString(t + kCell * 1, kQtyStrings, kStrQtySize);
  GetIndString(t + kCell * 2, kQtyStrings, kStrQtyOrdered);
  if (L == 1) {
    w[3] = 100;
    fl[3] = kColNumberList;
    GetIndString(t + kCell * 3, kQtyStrings, kStrQtyLanes);
  }
  for (int32_t j = 0; perLane && j < L; j++) {
    w[3 + j] = 60;
    fl[3 + j] = kColSummed | kColUnsigned;
    Str255 title;
    GetIndString(title, kQtyStrings, kStrQtyLane);
    char number[16];
    snprintf(number, sizeof number, " %d", (int)(j + 1));
    // Appends to a Pascal string: the length byte goes up first and then indexes the new
    // character, stopping at 255.
    for (const char *q = number; *q && title[0] < 255; q++) title[++title[0]] = (unsigned char)*q;
    memcpy(t + kCell * (size_t)(3 + j), title, kCell);
  }
  w[cols - 1] = 60;
  fl[cols - 1] = kColSigned;
  GetIndString(t + kCell * (size_t)(cols - 1), kQtyStrings, kStrQtyNesting);
  unsigned char *cell = (unsigned char *)*cells;
  int32_t row = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    GarmentRec **rec = (*g)->garmentRec;
    const std::string name = garmentNameOf(g);
    for (int32_t s = 0; s < sizeCountOf(g); s++, row++) {
      unsigned char *r = cell + kCell * (size_t)(row * cols);
      putTableCellText(r, name.c_str());
      std::string size = (*rec)->sizeNames[s] ? (*rec)->sizeNames[s] : "";
      // Cut to 253 so that the " *" marking the base size still fits in the 255 characters a cell
      // can hold.
      if (size.size() > 253) size.resize(253);
      if (s == (*rec)->baseSize) size += " *";
      putTableCellText(r + kCell, size.c_str());
      putTableCellNumber(r + 2 * kCell, (*g)->sizeQty[s]);
      if (L == 1) {
        std::string lanes;
        // Bit k stands for lane k, counted from 1, so bit 0 is not used. Bits 1 and 3 build
        // "1,3,", and dropping the last comma leaves "1,3"; no bits give "0".
        for (int32_t k = 1; k <= p->layerCount && k <= kMrkMaxLayers; k++)
          if ((*g)->layerBits[s] & (1u << k)) lanes += std::to_string(k) + ",";
        if (!lanes.empty()) lanes.pop_back();
        putTableCellText(r + 3 * kCell, lanes.empty() ? "0" : lanes.c_str());
      }
      for (int32_t j = 0; perLane && j < L && j < kMrkMaxLayers; j++)
        putTableCellNumber(r + kCell * (size_t)(3 + j), (*g)->layerCounts[s][j]);
      putTableCellNumber(r + kCell * (size_t)(cols - 1), (*g)->sizeOnes[s]);
    }
  }
  *colCount = cols;
  *rowCount = rows;
  return 1;
}

// The alert is logged every time but shown only when alertsCanShow allows it. The texts go to
// ParamText first, as the alert takes them from there.
void alertBelowPlaced(MGarmentRec **garment, int32_t size) {
  Str255 count, sizeName, name;
  char number[16];
  snprintf(number, sizeof number, "%d", (int)(*garment)->placedGarments[size]);
  CopyCStringToPascal(number, count);
  GarmentRec **rec = (*garment)->garmentRec;
  CopyCStringToPascal(rec && (*rec)->sizeNames[size] ? (*rec)->sizeNames[size] : "", sizeName);
  CopyCStringToPascal(garmentNameOf(garment).c_str(), name);
  static const unsigned char kEmpty[1] = {0};
  ParamText(count, sizeName, name, kEmpty);
  alertLogRecordOwn(kAlertBelowPlaced, sizeName, name);
  if (alertsCanShow()) showAlertKind(kAlertBelowPlaced, 3);
}

// colCount must be the one the table was built with, since it locates both the rows and the last
// column. Returns 0 with nothing changed when the user keeps the versions.
int applyQuantityTable(Handle cells, int32_t colCount) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  const MrkParamRec *p = paramsOf(doc);
  const int32_t last = colCount - 1;
  // With versions present, a first pass compares the ordered and last columns with the stored
  // values and stops at the first difference. It runs before any write, so that refusing leaves
  // the garments as they were.
  if ((*doc)->versionCount > 0) {
    bool differs = false;
    int32_t row = 0;
    for (MGarmentRec **g = (*doc)->garments; g && !differs; g = (*g)->next)
      for (int32_t s = 0; s < sizeCountOf(g) && !differs; s++, row++)
        differs = numberAt(cells, colCount, row, 2) != (*g)->sizeQty[s] ||
                  numberAt(cells, colCount, row, last) != (*g)->sizeOnes[s];
    if (differs && !gConfirmDiscardVersionsHook(doc)) return 0;
  }
  gPieceBuildCount = 0;
  bool clearUndo = false;
  int32_t row = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    for (int32_t s = 0; s < sizeCountOf(g); s++, row++) {
      long q = numberAt(cells, colCount, row, 2);
      // A quantity cannot go below the garments already placed: with 3 placed, an entry of 1
      // brings the alert and is stored as 3.
      if (q < (*g)->placedGarments[s]) {
        alertBelowPlaced(g, s);
        q = (*g)->placedGarments[s];
      }
      const int32_t old = (*g)->sizeQty[s];
      // Tested after the raise above, so an entry of 0 for a size with placed garments does not
      // count as dropping to zero.
      if (q == 0 && old > 0) clearUndo = true;
      /* The piece entries' totals and open counts follow the new quantity in the refresh
         that comes after the table (refreshMarkerPieces): it adds the change of the total to
         the open count once. Changing the open count here as well counted the change twice,
         so that the palette and the status strip showed more pieces to lay than were ordered
         and fewer than none laid. */
      (*g)->sizeQty[s] = (int32_t)q;
      long n = numberAt(cells, colCount, row, last);
      // The stored number is at least 1: 0 becomes 1 and -2 becomes 2.
      if (n == 0) n = 1;
      if (n < 0) n = -n;
      (*g)->sizeOnes[s] = (int32_t)n;
      if (p && p->layerCount > 1) {
        if (p->laneChoice == 0) {
          const unsigned char *lanes = cellAt(cells, colCount, row, 3);
          for (int32_t k = 1; k <= p->layerCount && k <= kMrkMaxLayers; k++) {
            const bool listed = memchr(lanes + 1, '0' + k, lanes[0]) != nullptr;
            if (listed) (*g)->layerBits[s] |= 1u << k;
            else (*g)->layerBits[s] &= ~(1u << k);
          }
        } else {
          for (int32_t j = 0; j < p->layerCount && j < kMrkMaxLayers; j++)
            (*g)->layerCounts[s][j] = (int32_t)numberAt(cells, colCount, row, 3 + j);
        }
      }
      // Adds up the pieces of garments whose size has a quantity but sizeBytes still 0; the total
      // was reset before the loop.
      if ((*g)->sizeBytes[s] == 0 && (*g)->sizeQty[s] != 0) gPieceBuildCount += (*g)->pieceCount;
    }
  }
  if (clearUndo) clearMarkerUndo();
  return 1;
}

// Button routine for the per-lane table. It finishes the open edit before overwriting the cells,
// and returns 0 so the table stays open. The lanes end at column layerCount + 2, so the nesting
// column after them is untouched.
int32_t clearLaneQuantities(TableModelRec *model) {
  const MrkParamRec *p = paramsOf(gCurMarker);
  if (!model || !p || p->layerCount < 1 || p->laneChoice != 1) return 0;
  finishTableCellEdit(0);
  for (int32_t r = 0; r < model->rowCount; r++)
    for (int32_t j = 0; j < p->layerCount && 3 + j < model->colCount; j++) setTableCellText(model, r, 3 + j, "0");
  return 0;
}

// Returns 1 only when the table closed with OK and the numbers were applied. result starts at 0
// and keeps that value if the table cannot open, which then counts as not OK.
int doGarmentQuantities(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments) return 0;
  // Comes first because applyQuantityTable holds each quantity to placedGarments.
  updatePlacedCounts();
  const bool perLane = quantityLaneColumns(doc) > 1;
  Handle widths = NewHandle(0), flags = NewHandle(0), cells = NewHandle(0), titles = NewHandle(0),
         sumFirsts = NewHandle(0), sumLasts = NewHandle(0);
  Handle totals = perLane ? NewHandle(0) : nullptr;
  const int32_t buttonA = perLane ? kCntlClearLanes : 0;
  int32_t cols = 0, rows = 0, result = 0, applied = 0;
  const bool made = widths && flags && cells && titles && sumFirsts && sumLasts && (!perLane || totals);
  if (made && buildQuantityTable(widths, flags, titles, totals, sumFirsts, sumLasts, cells, &cols, &rows)) {
    gSkipTableSums = 1;
    runTableDialog(rows, cols, kVisibleRows, kRowHeight, widths, flags, titles, totals, sumFirsts, sumLasts, cells,
                   nullptr, 0, 0, &result, buttonA, perLane ? clearLaneQuantities : nullptr, 0, nullptr);
    gSkipTableSums = 0;
    // The table had its own scroll info, so the marker window's is made current again.
    if (MrkWindowHandle rec = mrkWindowRec(gMarkerWindow)) setCurScrollInfo((*rec)->scroll);
    if (result == kTableOK && applyQuantityTable(cells, cols)) {
      redrawMarkerWindow(gMarkerWindow);
      refreshMarkerPieces();
      MrkParamRec *p = paramsOf(doc);
      // A negative code means the garments' sizes do not match, so acrossGarments is turned off
      // after the report.
      if (p && p->acrossGarments) {
        const int code = checkGarmentSizeCounts(doc);
        if (code < 0) {
          gQuantityHooks.alertGarmentSizeMismatch(code);
          p->acrossGarments = 0;
        }
      }
      applied = 1;
    }
  } else if (!made) {
    // Only for a handle that could not be created; a failed resize has already been reported by
    // growTo.
    allocFailed(nullptr);
  }
  // Reached after OK, Cancel and failure alike; handles that were never created are nil and
  // skipped.
  for (Handle h : {widths, flags, cells, titles, sumFirsts, sumLasts, totals})
    if (h) DisposeHandle(h);
  return applied;
}

namespace {

long (*gRunBefore)(const char *zName, int32_t arg) = nullptr;

// Other command names pass to the routine that held the hook before, or to notBuiltCmd when there
// was none.
long runQuantities(const char *zName, int32_t arg) {
  if (strcmp(zName, "doGarmentQuantities") == 0) return doGarmentQuantities();
  return gRunBefore ? gRunBefore(zName, arg) : notBuiltCmd(zName, arg);
}

}  // namespace

void installGarmentQuantities(void) {
  installTableControl();
  // Without this test a repeated call would save runQuantities as its own predecessor, and any
  // other command name would recurse without end.
  if (gMrkCmdHooks.run != runQuantities) {
    gRunBefore = gMrkCmdHooks.run;
    gMrkCmdHooks.run = runQuantities;
  }
}
