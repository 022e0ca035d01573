/*
 * sections.cpp: split lines and the sections of a marker (see sections.h).
 */
#include "marker/model/sections.h"

#include <string.h>

#include <string>
#include <vector>

#include "geometry/realarrays.h"
#include "geometry/units.h"
#include "marker/model/guidedialog.h"
#include "marker/model/guidelines.h"
#include "marker/model/markerhooks.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"

// Set only when the dialog is left with item 1 and a valid length, so a length tried with Compute
// and then cancelled is not kept. The dialog opens with this value in its length field.
double gMrkSectionLength = 0.0;

namespace {

// In model units: a bump shorter than this counts as no move, and the cut probe is set this far
// inside a piece.
constexpr double kTolerance = 0.0001;
// Positions and the marker length are in model units, section lengths and table rows in
// centimetres; this factor converts between them.
constexpr double kOneCm = kModelUnitsPerCm;
constexpr short kLengthCode = 52;
/* A section length far below any fabric's keeps the placement from running away. */
constexpr int32_t kMaxSplitLines = 10000;

// autoPlaceSplitLines hides the old lines before it purges them, so a hidden split line must not
// count here.
bool isLiveSplit(GuideLineRec **g) {
  return ((*g)->flags & kGuideSplit) && !((*g)->flags & kGuideHidden);
}

double markerLength(MrkDoc **doc) { return (*(*doc)->options)->markerLength; }

/* The live split lines in ascending order of position. */
std::vector<GuideLineRec **> sortedSplitLines(MrkDoc **doc) {
  // The positions are sorted together with their indices, and the indices then pick the lines.
  // Positions 300, 100, 200 with tags 0, 1, 2 leave the tags as 1, 2, 0.
  std::vector<GuideLineRec **> lines;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next)
    if (isLiveSplit(g)) lines.push_back(g);
  std::vector<double> positions;
  std::vector<int32_t> tags;
  for (size_t i = 0; i < lines.size(); i++) {
    positions.push_back((*lines[i])->position);
    tags.push_back((int32_t)i);
  }
  sortRealsWithTags(positions.data(), tags.data(), (long)positions.size());
  std::vector<GuideLineRec **> sorted;
  for (int32_t t : tags) sorted.push_back(lines[(size_t)t]);
  return sorted;
}

void lengthText(double cm, StringPtr text) { inchesToText(cm, text, kLengthCode); }

/* The distance typed into the item, in centimetres, when it is a positive length. */
bool readSectionLength(DialogPtr dialog, double *cm) {
  Str255 text;
  getItemText(dialog, kSectionLengthItem, text);
  double v = 0.0;
  // Written as a negated comparison so that a NaN is refused along with zero and negative lengths.
  // On false *cm is left unset.
  if (!parseLengthText(text, &v) || !(v > 0.0)) return false;
  *cm = v;
  return true;
}

/* ---- The dialog ---- */

MrkDoc **gSectionsDoc = nullptr;
// The item routine receives nothing but the dialog, so runSectionsDialog hands over the document
// and collects both results through these variables. Two runs cannot be nested.
bool gSectionsChanged = false, gSectionsCancelled = false;

// With no split lines, or when memory is short, rows is nil and count is 0; the fill then blanks
// each row without reading rows.
void refillFromMarker(DialogPtr dialog, double sectionLength) {
  int32_t count = 0;
  double *rows = buildSectionTable(gSectionsDoc, &count);
  fillSectionsDialog(dialog, count, rows, sectionLength);
  if (rows) DisposePtr((Ptr)rows);
}

// The table is built again from the marker, not read from the dialog's cells, so rows past the 25
// shown are copied too.
void copyFromMarker(void) {
  int32_t count = 0;
  double *rows = buildSectionTable(gSectionsDoc, &count);
  copySectionTable(count, rows);
  if (rows) DisposePtr((Ptr)rows);
}

void sectionsItemProc(DialogPtr dialog) {
  SetDialogItemProc(dialog, 4, grayBottomLineItemProc);
  for (short item = 135; item <= 162; item++) SetDialogItemProc(dialog, item, grayBottomLineItemProc);
  for (short item = 163; item <= 168; item++) SetDialogItemProc(dialog, item, grayLeftLineItemProc);
  refillFromMarker(dialog, gMrkSectionLength);
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(dialogKeyFilter, &item);
    double cm;
    switch (item) {
      case 1:
        // An unreadable length still closes the dialog and keeps the earlier value. No split lines
        // are placed here; that takes kSectionCompute.
        if (readSectionLength(dialog, &cm)) gMrkSectionLength = cm;
        return;
      case 2:
        // Only noted here. The guide lines stay as Compute left them until doSectionsCommand puts
        // its copy back.
        gSectionsCancelled = true;
        return;
      case kSectionCompute:
        if (!readSectionLength(dialog, &cm)) {
          SysBeep(1);
          break;
        }
        // The marker itself is changed while the dialog is still open, which is why the caller
        // needs its copy of the lines before the dialog runs.
        autoPlaceSplitLines(gSectionsDoc, cm);
        refillFromMarker(dialog, cm);
        DrawDialog(dialog);
        gMrkShellHooks.invalMarkerContent(gMrkShellHooks.findMarkerWindow(gSectionsDoc));
        gSectionsChanged = true;
        break;
      case kSectionCopy:
        copyFromMarker();
        break;
      default:
        break;
    }
  }
}

}  // namespace

bool piecesAcrossX(MrkDoc **doc, double x, double *maxRight, double *minLeft, bool *rightFound,
                   bool *leftFound) {
  *maxRight = 0.0;
  *minLeft = markerLength(doc);
  *rightFound = *leftFound = false;
  // The limits start at their opposite ends (0 and the marker length) and are narrowed by each
  // piece found. The found flags tell a real side from these start values.
  MrkCursor cursor;
  PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &cursor);
  if (!p) return false;
  for (; p; p = getNextVisPatInstance(&cursor)) {
    const double *box = (*(*p)->outline)->box;
    const double l = box[0] + (*p)->position.x, r = box[2] + (*p)->position.x;
    // The walk is in order of left sides, so once a piece starts beyond x no later one can lie
    // across it.
    if (x < l) break;
    // Both comparisons are strict: a piece from 100 to 150 does not lie across 150, so a line that
    // just touches a piece does not cut it.
    if (l < x && x < r) {
      if (r > *maxRight) *maxRight = r, *rightFound = true;
      if (l < *minLeft) *minLeft = l, *leftFound = true;
    }
  }
  return true;
}

// With a piece from 300 to 600 and the line at 500, the cut is 300. With the line at 300 and the
// nearest piece from 100 to 250, nothing lies across; the probe goes to 250 less the tolerance,
// and the cut is 100.
bool splitCutPosition(MrkDoc **doc, GuideLineRec **line, double *cut, bool *found) {
  double maxRight, minLeft;
  bool rightFound, leftFound;
  const double at = (*line)->position;
  piecesAcrossX(doc, at, &maxRight, &minLeft, &rightFound, &leftFound);
  *found = leftFound;
  // When the leftmost piece starts within a centimetre of the line, the probe decides instead.
  // found stays true even if the probe then meets nothing and the result is false.
  if (leftFound && at - minLeft > kOneCm) {
    *cut = minLeft;
    return true;
  }
  /* The nearest piece before the line: a probe line bumped left onto its right side, and a
     hair inside it. The probe stays out of the list, so that nothing else is disturbed. */
  GuideLineRec **probe = newGuideLine(DPoint{at, 0.0}, 0);
  *cut = 0.0;
  if (!probe) return false;
  double dist;
  DPoint move;
  // Without a usable bump the probe still moves by the tolerance, which is enough to catch a piece
  // whose right side lies on the line.
  if (!guideLineBumpDistance(1, probe, &dist, &move) || dist < kTolerance) move = DPoint{0, 0};
  moveGuideLine(probe, move.x - kTolerance, 0.0);
  piecesAcrossX(doc, (*probe)->position, &maxRight, &minLeft, &rightFound, &leftFound);
  freeGuideLine(probe);
  if (!leftFound) return false;
  *found = true;
  *cut = minLeft;
  return true;
}

void settleSplitLine(MrkDoc **doc, GuideLineRec **line) {
  // The loop has no return, only breaks, so the line selected here is deselected at the end on
  // every path.
  selectGuideLine(line, doc, 1);
  const double end = markerLength(doc) - kOneCm;
  // The bump comes before the check, so even a line that already has a good cut first moves to the
  // next contact on its right. The count bounds the loop.
  for (int32_t step = 0; step < kMaxSplitLines; step++) {
    double dist;
    DPoint move;
    if (!guideLineBumpDistance(2, line, &dist, &move) || dist < kTolerance) break;
    moveGuideLine(line, move.x, 0.0);
    if ((*line)->position >= end) break;
    double cut;
    bool found;
    if (!splitCutPosition(doc, line, &cut, &found)) continue;
    bool splitBeyond = false;
    for (GuideLineRec **g = (*doc)->guides; g && !splitBeyond; g = (*g)->next)
      splitBeyond = g != line && isLiveSplit(g) && (*g)->position > cut;
    if (!splitBeyond) break;
  }
  selectGuideLine(line, doc, 0);
}

void autoPlaceSplitLines(MrkDoc **doc, double sectionLength) {
  // Lines are only marked during this walk and purged after it, so that next can still be read
  // from each one.
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) {
    if (!isLiveSplit(g)) continue;
    selectGuideLine(g, doc, 0);
    (*g)->flags |= kGuideHidden;
  }
  purgeDeletedGuideLines(doc);
  // A length that is not positive therefore removes the split lines and places none.
  if (!(sectionLength > 0.0)) return;
  const double spacing = gMrkShellHooks.sectionSpacing(doc);
  double x = sectionLength;
  for (int32_t n = 0; n < kMaxSplitLines && x <= markerLength(doc) / kOneCm; n++) {
    GuideLineRec **line = newGuideLine(DPoint{kOneCm * x, 0.0}, 0);
    if (!line) return;
    (*line)->flags |= kGuideSplit;
    addGuideLineCounted(line, doc);
    settleSplitLine(doc, line);
    // Counted from where the line settled, not from where it was asked for. With a section length
    // of 200, a spacing of 5 and a line settled at 230, the next one starts at 440.
    const double next = 2.0 * spacing + (*line)->position / kOneCm + sectionLength;
    // Stops when the position does not advance, NaN included, so lines cannot pile up on one spot.
    if (!(next > x)) return;
    x = next;
  }
}

// Reads gCurMarker, unlike its neighbours that take a document, and returns model units, not
// centimetres. A shortage of memory gives nil and 0, just like a marker without split lines.
double *sortedSplitPositions(int32_t *count) {
  std::vector<GuideLineRec **> lines = sortedSplitLines(gCurMarker);
  *count = (int32_t)lines.size();
  if (lines.empty()) return nullptr;
  double *out = (double *)NewPtr((Size)(lines.size() * sizeof(double)));
  if (allocFailed(out)) {
    *count = 0;
    return nullptr;
  }
  for (size_t i = 0; i < lines.size(); i++) out[i] = (*lines[i])->position;
  return out;
}

bool hasSplitLines(MrkDoc **doc) { return countSplitLines(doc) > 0; }

int32_t countSplitLines(MrkDoc **doc) {
  int32_t n = 0;
  for (GuideLineRec **g = (*doc)->guides; g; g = (*g)->next) n += isLiveSplit(g);
  return n;
}

void getSectionColumnTitles(Str255 titles[kSectionColumns]) {
  for (short c = 0; c < kSectionColumns; c++)
    GetIndString(titles[c], kSectionTitleList, (short)(kSectionTitleEntry + c));
}

double *buildSectionTable(MrkDoc **doc, int32_t *count) {
  std::vector<GuideLineRec **> lines = sortedSplitLines(doc);
  *count = (int32_t)lines.size();
  if (lines.empty()) return nullptr;
  double *rows = (double *)NewPtr((Size)(lines.size() * kSectionColumns * sizeof(double)));
  if (allocFailed(rows)) {
    *count = 0;
    return nullptr;
  }
  const double length = markerLength(doc) / kOneCm;
  for (size_t i = 0; i < lines.size(); i++) {
    double cut;
    bool found;
    // A line without a cut keeps its row with cut 0, so its third column equals the split and its
    // last the whole marker length.
    if (!splitCutPosition(doc, lines[i], &cut, &found)) cut = 0.0;
    cut /= kOneCm;
    const double split = (*lines[i])->position / kOneCm;
    double *row = rows + i * kSectionColumns;
    // A marker of 1000 cm with a split at 400 and its cut at 350 gives 350, 400, 50, 600 and 650.
    row[0] = cut;
    row[1] = split;
    row[2] = split - cut;
    row[3] = length - split;
    row[4] = length - cut;
  }
  return rows;
}

// With count 0 rows is not read and the text is the title line alone. The caller disposes of the
// handle.
Handle sectionTableText(int32_t count, const double *rows, long *length) {
  std::string text;
  Str255 titles[kSectionColumns];
  getSectionColumnTitles(titles);
  for (int c = 0; c < kSectionColumns; c++) {
    if (c) text += '\t';
    // These are Pascal strings: byte 0 is the length and the characters follow it.
    text.append((const char *)titles[c] + 1, titles[c][0]);
  }
  text += '\r';
  for (int32_t i = 0; i < count; i++) {
    for (int c = 0; c < kSectionColumns; c++) {
      Str255 cell;
      lengthText(rows[i * kSectionColumns + c], cell);
      if (c) text += '\t';
      text.append((const char *)cell + 1, cell[0]);
    }
    text += '\r';
  }
  *length = 0;
  Handle h = NewHandle((Size)text.size());
  if (allocFailed(h)) return nullptr;
  memcpy(*h, text.data(), text.size());
  *length = (long)text.size();
  return h;
}

// When memory is short it returns before the clipboard call, with no report to the caller.
void copySectionTable(int32_t count, const double *rows) {
  long length;
  Handle text = sectionTableText(count, rows, &length);
  if (!text) return;
  copyTextToScrap(length, text);
  DisposeHandle(text);
}

void fillSectionsDialog(DialogPtr dialog, int32_t count, const double *rows, double sectionLength) {
  static const unsigned char kEmpty[] = {0};
  Str255 titles[kSectionColumns];
  getSectionColumnTitles(titles);
  for (short c = 0; c < kSectionColumns; c++)
    SetDialogItemText(dialog, (short)(kSectionFirstTitle + c), titles[c]);
  // All 25 rows are written each time, so a shorter table leaves no old rows behind. Row 2, column
  // 3 is item 10 + 10 + 3 = 23.
  for (int32_t i = 0; i < kSectionRows; i++) {
    for (int c = 0; c < kSectionColumns; c++) {
      const short item = (short)(kSectionFirstCell + kSectionColumns * i + c);
      if (i < count) {
        Str255 cell;
        lengthText(rows[i * kSectionColumns + c], cell);
        SetDialogItemText(dialog, item, cell);
      } else {
        SetDialogItemText(dialog, item, kEmpty);
      }
    }
  }
  Str255 text;
  lengthText(sectionLength, text);
  SetDialogItemText(dialog, kSectionLengthItem, text);
  // The whole text is selected so that typing replaces it.
  SelectDialogItemText(dialog, kSectionLengthItem, 0, 32767);
  // The full number of split lines, which can exceed the rows shown.
  setItemLong(dialog, kSectionCountItem, count);
  setItemIndString(dialog, kSectionUnitItem, kUnitLabelList, markerUnitLabelEntry());
}

// The result stays true after a Compute followed by Cancel; callers must look at cancelled as
// well.
bool runSectionsDialog(MrkDoc **doc, bool *cancelled) {
  gSectionsDoc = doc;
  gSectionsChanged = gSectionsCancelled = false;
  runModalDialog(kSectionsDialogId, sectionsItemProc);
  gSectionsDoc = nullptr;
  *cancelled = gSectionsCancelled;
  return gSectionsChanged;
}

bool doSectionsCommand(MrkDoc **doc) {
  GuideLineRec **copy = copyGuideLineList(doc, (*doc)->guides);
  /* Without the copy a Cancel could not put the lines back. */
  if ((*doc)->guides && !copy) return false;
  gMrkShellHooks.clearAllSelection(1);
  bool cancelled = false;
  const bool changed = runSectionsDialog(doc, &cancelled);
  // Exactly one of the two lists survives. On Cancel the copy replaces the list even if nothing
  // was computed, so handles to the former guide lines must not be used afterwards.
  if (cancelled) {
    freeGuideLineList((*doc)->guides);
    (*doc)->guides = copy;
    /* The copy holds no selected line. */
    MrkStateRec **st = (*(*doc)->patDoc)->state;
    (*st)->selectedGuides = 0;
    gMrkShellHooks.setSelectionKind((*st)->selectedPieces, 0);
  } else {
    freeGuideLineList(copy);
  }
  // Compute has already redrawn the marker with the new lines, so a Cancel needs a redraw as well;
  // only a kept change marks the document dirty.
  if (changed) {
    if (!cancelled) (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
    gMrkShellHooks.invalMarkerContent(gMrkShellHooks.findMarkerWindow(doc));
  }
  return changed && !cancelled;
}
