/*
 * piecetable.cpp: the piece table of a marker (see piecetable.h).
 */
#include "marker/nesting/piecetable.h"

#include <stdint.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "marker/app/palette/piecepalette.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/app/tables/mrktable.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/queries.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestjobstop.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/polygons.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/util/numbertext.h"
#include "shell/windows/scrollbars.h"

namespace {

// Each title and cell is a length-prefixed string with a fixed room of 256 bytes: the length byte
// and at most 255 characters. The cell in a given row and column starts at kCell * (row * cols +
// col), so building and reading must use the same cols.
constexpr size_t kCell = 256;
/* The table control's layout values for this table: visible rows and row height. */
constexpr int32_t kVisibleRows = 12, kRowHeight = 32;
constexpr short kGarmentTitleStrings = 1004, kStrColGarment = 5;
// These texts are compared whole when the table is read back, spaces included. A fold cell holding
// anything but exactly two spaces and an X reads as off.
const char kNoPieces[] = "---", kFoldMark[] = "  X", kNoFold[] = "               ";

/* Where the columns stand for the current marker: the seven fixed ones, then the optional
   ones when they apply, then the size columns. */
struct Layout {
  int32_t zones = 0;            /* zone count when the zones column is shown, else 0 */
  bool allowance = false, fold = false;
  // An optional column that does not apply keeps -1, so test for >= 0 before using its number as
  // an index.
  int32_t colZones = -1, colAllowance = -1, colFold = -1;
  int32_t firstSize = 0, sizeCols = 0, cols = 0;
};

/* Sizes of the garment that hold garments, in size order. */
int32_t sizesInUse(MGarmentRec **g, int32_t *aSize) {
  // aSize needs room for kMrkMaxSizes entries, and only the first n are set. Quantities 0, 2, 0, 1
  // give n = 2 and aSize = {1, 3}, so the garment's second size column stands for size index 3.
  int32_t n = 0;
  for (int32_t s = 0; s < kMrkMaxSizes; s++)
    if ((*g)->sizeQty[s] > 0) aSize[n++] = s;
  return n;
}

int32_t pieceCountOf(MGarmentRec **g) {
  // The count is clamped to 0..kMrkMaxPieces, which bounds every loop here that indexes the
  // per-piece arrays.
  const int32_t n = (*g)->pieceCount;
  return n < 0 ? 0 : n > kMrkMaxPieces ? kMrkMaxPieces : n;
}

bool excluded(MGarmentRec **g, int32_t i) {
  // A garment without a nesting record has no excluded pieces, so all its pieces get rows.
  const NestGarmentRec *ng = nestGarmentRec(g);
  return ng && ng->pieceExcluded[i];
}

// The layout is worked out afresh from the marker each time the table is built, read or refilled.
// Callers that already hold a table compare its column count with l.cols and leave it alone when
// they differ. With three zones, no dividing lines and a fold, zones is column 6, fold column 7
// and the sizes start at 8.
Layout layoutOf(MrkDoc **doc) {
  Layout l;
  const NestMarkerRec *m = nestMarkerRec(doc);
  int32_t col = 6;
  // With a single zone there is nothing to choose, so l.zones stays 0 and the column is left out.
  if (m && m->sectionDefCount > 1) {
    l.zones = m->sectionDefCount;
    l.colZones = col++;
  }
  if (m && m->dividingLineCount > 0) {
    l.allowance = true;
    l.colAllowance = col++;
  }
  // A keep-out width of 0.0001 or less counts as no band.
  if (nestFolded(doc) || (m && m->keepOutWidth - 0.0001 > 0.0)) {
    l.fold = true;
    l.colFold = col++;
  }
  int32_t aSize[kMrkMaxSizes];
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) {
    // The garment with the most sizes in use sets the number of size columns: garments with 2 and
    // 5 sizes give 5, and the first one's last three cells read "---".
    const int32_t n = sizesInUse(g, aSize);
    if (n > l.sizeCols) l.sizeCols = n;
  }
  l.firstSize = col;
  l.cols = col + l.sizeCols;
  return l;
}

// This has to skip the same pieces as forEachRow and the loop in buildPieceTable, because the
// blocks are allocated from this count and then indexed by their row numbers.
int32_t rowCountOf(MrkDoc **doc) {
  int32_t n = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    for (int32_t i = 0; i < pieceCountOf(g); i++)
      if (!excluded(g, i)) n++;
  return n;
}

std::string textOf(const unsigned char *cell) { return std::string((const char *)cell + 1, cell[0]); }

/* A size cell's count: "---" is 0, other text its number, a negative number 0. */
int32_t sizeCellCount(const unsigned char *cell) {
  if (textOf(cell) == kNoPieces) return 0;
  const long n = tableCellNumber(cell);
  return n < 0 ? 0 : (int32_t)n;
}

bool growTo(Handle h, Size bytes) {
  // Resizing may move the block, so pointers into it must be taken afterwards. The zero fill makes
  // every text cell an empty string and every picture nil, which lets freePictures run on a partly
  // filled table.
  SetHandleSize(h, bytes);
  if (MemError() != noErr) return false;
  memset(*h, 0, (size_t)bytes);
  return true;
}

/* The picture of a palette outline, drawn at its own origin: filled in the palette's fill
   colour and framed with a normal pen. Nil when there is no outline; *failed when one could
   not be recorded. */
PicHandle outlinePicture(const PaletteEntryRec *entry, bool *failed) {
  if (!entry || !entry->outline) return nullptr;
  PolyHandle poly = entry->outline;
  // The box is copied because OffsetPoly also shifts the polygon's own polyBBox. A box from left
  // 40, top 10 to right 100, bottom 50 is moved by -40, -10 and gets a frame 60 wide and 40 high.
  const Rect box = (*poly)->polyBBox;
  const short dh = (short)-box.left, dv = (short)-box.top;
  Rect frame = {0, 0, (short)(box.bottom - box.top), (short)(box.right - box.left)};
  OffsetPoly(poly, dh, dv);
  PicHandle pic = OpenPicture(&frame);
  if (pic) {
    setPaletteFillColor();
    // The fill comes first so that the outline lies on top of it. The foreground colour is set to
    // black in between, as FramePoly draws with the current one.
    PaintPoly(poly);
    PenNormal();
    RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    FramePoly(poly);
  }
  ClosePicture();
  // The polygon belongs to the palette entry and is not a copy, so it has to be moved back to
  // where it was.
  OffsetPoly(poly, (short)-dh, (short)-dv);
  // An outline with no width or no height may yield no picture without that counting as a failure.
  if (!pic && frame.bottom > 0 && frame.right > 0) *failed = true;
  return pic;
}

void freePictures(Handle pictures) {
  // The number of entries comes from the block's size, so a block that was never grown has none.
  // Each entry is set to nil once killed, so a second call cannot free it again.
  const size_t n = (size_t)GetHandleSize(pictures) / sizeof(PicHandle);
  PicHandle *pics = (PicHandle *)*pictures;
  for (size_t i = 0; i < n; i++) {
    if (pics[i]) KillPicture(pics[i]);
    pics[i] = nullptr;
  }
}

std::string zonesText(uint32_t mask, int32_t zones) {
  std::string text;
  // Bit j of the mask stands for zone j and bit 0 is not used. Mask 10 (bits 1 and 3) with three
  // zones gives "1,3"; no listed zone gives "0". The limit of 32 keeps the shift within the 32-bit
  // mask.
  for (int32_t j = 1; j <= zones && j < 32; j++)
    if (mask & (1u << j)) {
      if (!text.empty()) text += ",";
      text += std::to_string(j);
    }
  return text.empty() ? "0" : text;
}

/* The piece's entry is the mirrored partner of the piece before it. */
bool isSecondOfPair(MPieceRec **e, int32_t i) {
  // Partners point at each other, so only the piece numbers tell which comes first. For partners 4
  // and 5 this is true for 5 and false for 4.
  return e && (*e)->partner && i > 0 && (*(*e)->partner)->pieceIndex == i - 1;
}

/* Calls visit(garment, piece, row) for every row, in table order. */
template <typename Visit>
void forEachRow(MrkDoc **doc, Visit visit) {
  // The row number runs on across garments and excluded pieces take none, which matches the order
  // in which buildPieceTable fills the rows.
  int32_t row = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    for (int32_t i = 0; i < pieceCountOf(g); i++)
      if (!excluded(g, i)) visit(g, i, row++);
}

}  // namespace

MPieceRec **firstPieceEntry(MGarmentRec **garment, int32_t i) {
  if (!garment || i < 0 || i >= kMrkMaxPieces) return nullptr;
  for (int32_t s = 0; s < kMrkMaxSizes; s++)
    if ((*garment)->entries[i][s]) return (*garment)->entries[i][s];
  return nullptr;
}

// All five blocks are sized first, then the columns are described, then the rows are filled. The
// two out values are set only on success. The caller owns the blocks in every case.
int32_t buildPieceTable(Handle widths, Handle kinds, Handle titles, Handle cells, Handle pictures, int32_t *colsOut,
                        int32_t *rowsOut) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments) return 0;
  const Layout l = layoutOf(doc);
  const int32_t cols = l.cols, rows = rowCountOf(doc);
  // Room for at least one row is kept even when every piece is excluded, so the cell and picture
  // blocks are not empty.
  const size_t nCells = (size_t)(rows > 0 ? rows : 1) * (size_t)cols;
  if (!growTo(widths, (Size)(4 * cols)) || !growTo(kinds, (Size)(4 * cols)) ||
      !growTo(titles, (Size)(kCell * (size_t)cols)) || !growTo(pictures, (Size)(sizeof(PicHandle) * nCells)) ||
      !growTo(cells, (Size)(kCell * nCells)))
    return 0;
  int32_t *w = (int32_t *)*widths, *k = (int32_t *)*kinds;
  unsigned char *t = (unsigned char *)*titles;
  struct ColumnRec {
    int32_t col, width, kind;
    short list, index;
  };
  /* The fixed columns, then the optional ones where the layout put them (-1: not shown). */
  const ColumnRec aColumn[9] = {{0, 160, kColReadOnly, kGarmentTitleStrings, kStrColGarment},
                                {1, 80, kColPicture, kPieceTableStrings, kStrColOutline},
                                {2, 160, kColReadOnly, kPieceTableStrings, kStrColPiece},
                                {3, 60, kColSigned, kPieceTableStrings, kStrColRotation},
                                {4, 60, kColSigned, kPieceTableStrings, kStrColTolerance},
                                {5, 60, kColSigned, kPieceTableStrings, kStrColGroup},
                                {l.colZones, 80, kColNumberList, kPieceTableStrings, kStrColZones},
                                {l.colAllowance, 60, kColDecimal, kPieceTableStrings, kStrColAllowance},
                                {l.colFold, 60, kColToggle, kPieceTableStrings, kStrColFold}};
  for (const ColumnRec &c : aColumn) {
    // A hidden column must be skipped here, as index -1 would write in front of the blocks.
    if (c.col < 0) continue;
    w[c.col] = c.width;
    k[c.col] = c.kind;
    GetIndString(t + kCell * (size_t)c.col, c.list, c.index);
  }
  for (int32_t c = l.firstSize; c < cols; c++) {
    w[c] = 25;
    k[c] = kColSigned;
    unsigned char *title = t + kCell * (size_t)c;
    GetIndString(title, kPieceTableStrings, kStrColSize);
    char number[16];
    snprintf(number, sizeof number, "%d", (int)(c - l.firstSize + 1));
    // The digits are appended by raising the length byte, and the loop stops at 255, the most that
    // byte can hold.
    for (const char *q = number; *q && title[0] < 255; q++) title[++title[0]] = (unsigned char)*q;
  }
  /* The palette's entries run over every piece of every garment, excluded ones too. */
  int32_t paletteBase = 0;
  bool failed = false;
  int32_t row = 0;
  for (MGarmentRec **g = (*doc)->garments; g && !failed; g = (*g)->next) {
    // Without a nesting record the rows show defaults: tolerance 0, group 1, no zones, an
    // allowance of -1 and no fold.
    const NestGarmentRec *ng = nestGarmentRec(g);
    Str255 garmentName;
    garmentListName(g, garmentName);
    int32_t aSize[kMrkMaxSizes];
    const int32_t nSizes = sizesInUse(g, aSize);
    for (int32_t i = 0; i < pieceCountOf(g) && !failed; i++) {
      if (ng && ng->pieceExcluded[i]) continue;
      // With 9 columns, row 2 starts at cell 18.
      unsigned char *r = (unsigned char *)*cells + kCell * (size_t)(row * cols);
      memcpy(r, garmentName, (size_t)garmentName[0] + 1);
      PicHandle pic = outlinePicture(paletteEntryAt(doc, paletteBase + i), &failed);
      ((PicHandle *)*pictures)[row * cols + 1] = pic;
      if (failed) break;
      Str255 name;
      pieceDisplayName(g, i, name);
      memcpy(r + 2 * kCell, name, (size_t)name[0] + 1);
      putTableCellNumber(r + 3 * kCell, (*g)->rotationStep[i]);
      putTableCellNumber(r + 4 * kCell, ng ? ng->pieceRotTolerance[i] : 0);
      putTableCellNumber(r + 5 * kCell, ng ? ng->piecePlaceGroup[i] : 1);
      if (l.colZones >= 0) putTableCellText(r + kCell * (size_t)l.colZones, zonesText(ng ? ng->pieceSectionMask[i] : 0, l.zones).c_str());
      if (l.colAllowance >= 0) inchesToText(ng ? ng->pieceLineAllowance[i] : -1.0, r + kCell * (size_t)l.colAllowance, 52);
      if (l.colFold >= 0) putTableCellText(r + kCell * (size_t)l.colFold, ng && ng->pieceOnFold[i] ? kFoldMark : kNoFold);
      for (int32_t c = 0; c < cols - l.firstSize; c++) {
        unsigned char *cell = r + kCell * (size_t)(l.firstSize + c);
        // Only the first nSizes entries of aSize are set, so c is checked before it is used. Later
        // columns belong to garments with more sizes and read "---" here.
        MPieceRec **e = c < nSizes ? (*g)->entries[i][aSize[c]] : nullptr;
        if (!e || (*e)->perGarment == 0) putTableCellText(cell, kNoPieces);
        else putTableCellNumber(cell, (*e)->requested);
      }
      row++;
    }
    // The base advances by the full piece count, not by the rows made. After a garment of 5
    // pieces, piece 2 of the next one is palette entry 7, even if some of the 5 were excluded.
    paletteBase += pieceCountOf(g);
  }
  if (failed) {
    freePictures(pictures);
    allocFailed(nullptr);
    return 0;
  }
  *colsOut = cols;
  *rowsOut = rows;
  return 1;
}

// Nothing is written when the marker's present layout has another number of columns than the
// table, since the cells would then be read from the wrong places.
void applyPieceTable(Handle cells, int32_t cols) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !cells) return;
  const Layout l = layoutOf(doc);
  if (l.cols != cols) return;
  forEachRow(doc, [&](MGarmentRec **g, int32_t i, int32_t row) {
    NestGarmentRec *ng = nestGarmentRec(g);
    // The garment's rows are passed over, but forEachRow has still counted them, so the rows of
    // later garments stay aligned.
    if (!ng) return;
    const unsigned char *r = (const unsigned char *)*cells + kCell * (size_t)(row * cols);
    MPieceRec **e = firstPieceEntry(g, i);
    /* Partners point at each other; the pair follows its first piece, whose row also sets the
       second's values and counts, so the second's own row is not read (reading it would undo
       the first's and copy its values onto the piece after it). */
    if (isSecondOfPair(e, i)) return;
    // The pair is handled together only when the partner is the very next piece and lies within
    // the piece count, which keeps the writes to i + 1 in range.
    const bool paired = e && (*e)->partner && (*(*e)->partner)->pieceIndex == i + 1 && i + 1 < pieceCountOf(g);
    (*g)->rotationStep[i] = (int32_t)tableCellNumber(r + 3 * kCell);
    ng->pieceRotTolerance[i] = (int32_t)tableCellNumber(r + 4 * kCell);
    // The group ends up between 1 and 32767: 0 becomes 1, -3 becomes 3 and 40000 becomes 32767.
    long group = tableCellNumber(r + 5 * kCell);
    if (group == 0) group = 1;
    if (group < 0) group = -group;
    /* The group is a 16-bit number: a larger one is the largest group, not a wrapped one. */
    if (group > INT16_MAX) group = INT16_MAX;
    ng->piecePlaceGroup[i] = (int16_t)group;
    if (l.colZones >= 0) {
      // Only the bits of zones 1 to l.zones are set or cleared; other bits of the mask keep their
      // values. For a pair both masks are changed here, so the copying further down leaves zones
      // out.
      const std::string zones = textOf(r + kCell * (size_t)l.colZones);
      /* A zone is listed when its number's first digit appears in the text. */
      for (int32_t j = 1; j <= l.zones && j < 32; j++) {
        const bool listed = zones.find(std::to_string(j)[0]) != std::string::npos;
        for (int32_t p = i; p <= (paired ? i + 1 : i); p++) {
          if (listed) ng->pieceSectionMask[p] |= 1u << j;
          else ng->pieceSectionMask[p] &= ~(1u << j);
        }
      }
    }
    if (l.colAllowance >= 0) {
      double value = 0.0;
      parseLengthText(r + kCell * (size_t)l.colAllowance, &value);
      ng->pieceLineAllowance[i] = value;
    }
    if (l.colFold >= 0) ng->pieceOnFold[i] = textOf(r + kCell * (size_t)l.colFold) == kFoldMark ? 1 : 0;
    // This runs after the first piece's own values are stored, as it copies them from there.
    // Optional values are copied only when their column was shown; otherwise the second piece
    // keeps its own.
    if (paired) {
      (*g)->rotationStep[i + 1] = (*g)->rotationStep[i];
      ng->pieceRotTolerance[i + 1] = ng->pieceRotTolerance[i];
      ng->piecePlaceGroup[i + 1] = ng->piecePlaceGroup[i];
      if (l.colFold >= 0) ng->pieceOnFold[i + 1] = ng->pieceOnFold[i];
      if (l.colAllowance >= 0) ng->pieceLineAllowance[i + 1] = ng->pieceLineAllowance[i];
    }
    int32_t aSize[kMrkMaxSizes];
    const int32_t nSizes = sizesInUse(g, aSize);
    for (int32_t c = 0; c < nSizes && l.firstSize + c < cols; c++) {
      MPieceRec **entry = (*g)->entries[i][aSize[c]];
      // Where the piece has no entry in this size, the cell has nothing to be stored in.
      if (!entry) continue;
      const int32_t count = sizeCellCount(r + kCell * (size_t)(l.firstSize + c));
      (*entry)->requested = count;
      // A count equal to the entry's perGarment gives the partner its own perGarment; any other
      // count is copied. With perGarment 2 here and 1 on the partner, a count of 2 gives the
      // partner 1, while a count of 3 gives it 3.
      if (MPieceRec **partner = (*entry)->partner)
        (*partner)->requested = (*entry)->perGarment == count ? (*partner)->perGarment : count;
    }
  });
  traceCmd("applyPieceTable", cols, 0, 0, 0);
}

// This compares the cells with the counts still in the marker, so it must be called before
// applyPieceTable, which overwrites them.
int32_t sizeCountsChanged(Handle cells, int32_t cols) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !cells) return 0;
  const Layout l = layoutOf(doc);
  if (l.cols != cols) return 0;
  int32_t changed = 0;
  forEachRow(doc, [&](MGarmentRec **g, int32_t i, int32_t row) {
    // forEachRow cannot be stopped early, so once a change is found the remaining visits return at
    // once. The second row of a pair is skipped because applyPieceTable does not read it either.
    if (changed || isSecondOfPair(firstPieceEntry(g, i), i)) return;
    const unsigned char *r = (const unsigned char *)*cells + kCell * (size_t)(row * cols);
    int32_t aSize[kMrkMaxSizes];
    const int32_t nSizes = sizesInUse(g, aSize);
    for (int32_t c = 0; c < nSizes && l.firstSize + c < cols && !changed; c++) {
      MPieceRec **entry = (*g)->entries[i][aSize[c]];
      if (entry && sizeCellCount(r + kCell * (size_t)(l.firstSize + c)) != (*entry)->requested) changed = 1;
    }
  });
  return changed;
}

// Only the texts in the open table change. The marker's counts stay as they are until
// pieceTableCmd applies the cells after OK, so leaving the table any other way drops the refill.
void fillSizeCounts(TableModelRec *table, uint8_t toZero) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !table) return;
  finishTableCellEdit(0);
  const Layout l = layoutOf(doc);
  if (l.cols != table->colCount) return;
  forEachRow(doc, [&](MGarmentRec **g, int32_t i, int32_t row) {
    if (row >= table->rowCount) return;
    int32_t aSize[kMrkMaxSizes];
    const int32_t nSizes = sizesInUse(g, aSize);
    for (int32_t c = 0; c < nSizes && l.firstSize + c < table->colCount; c++) {
      MPieceRec **e = (*g)->entries[i][aSize[c]];
      char text[32];
      // This is the same test as in buildPieceTable, so neither button puts a number where the
      // piece has none to lay.
      if (!e || (*e)->perGarment == 0) snprintf(text, sizeof text, "%s", kNoPieces);
      else snprintf(text, sizeof text, "%d", toZero ? 0 : (int)(*e)->total);
      setTableCellText(table, row, l.firstSize + c, text);
    }
  });
}

int32_t resetSizeCountsButton(TableModelRec *table) {
  fillSizeCounts(table, 0);
  return 0;
}

int32_t clearSizeCountsButton(TableModelRec *table) {
  fillSizeCounts(table, 1);
  return 0;
}

int32_t pieceTableCmd(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !(*doc)->garments) return 0;
  // The blocks start empty, and buildPieceTable grows them once it knows the numbers of rows and
  // columns.
  Handle widths = NewHandle(0), kinds = NewHandle(0), titles = NewHandle(0), cells = NewHandle(0),
         pictures = NewHandle(0);
  int32_t cols = 0, rows = 0, result = 0, accepted = 0;
  const bool made = widths && kinds && titles && cells && pictures;
  if (made && buildPieceTable(widths, kinds, titles, cells, pictures, &cols, &rows)) {
    runTableDialog(rows, cols, kVisibleRows, kRowHeight, widths, kinds, titles, nullptr, nullptr, nullptr, cells,
                   pictures, 0, 0, &result, kCntlResetSizeCounts, resetSizeCountsButton, kCntlClearSizeCounts,
                   clearSizeCountsButton);
    // The marker window's scroll record is made the current one again after the dialog, before the
    // window is redrawn.
    if (MrkWindowHandle rec = mrkWindowRec(gMarkerWindow)) setCurScrollInfo((*rec)->scroll);
    if (result == kTableOK) {
      /* Changed counts make the saved versions wrong: they go only when the user agrees. */
      const bool keep = (*doc)->versions && sizeCountsChanged(cells, cols) && !confirmDiscardVersions(doc);
      // The question is put only when there are saved versions and a count differs. If the user
      // refuses to discard them, none of the table is applied, including edits to rotation, group
      // or zones.
      if (!keep) applyPieceTable(cells, cols);
      redrawMarkerWindow(gMarkerWindow);
      accepted = 1;
    }
    /* The table window frees its pictures when it closes; any it never took are freed here. */
    freePictures(pictures);
  } else if (!made) {
    allocFailed(nullptr);
  }
  // Disposing of the pictures block frees only the array of handles, so the pictures themselves
  // have to be gone by now.
  for (Handle h : {widths, kinds, titles, cells, pictures})
    if (h) DisposeHandle(h);
  return accepted;
}
