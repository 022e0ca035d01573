/*
 * ibaimport.cpp: the IBA commands and the row placement (see ibaimport.h).
 */
#include "design/exchange/ibaimport.h"

#include "design/exchange/ibafile.h"
#include "design/tools/selsummary.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/regions.h"
#include "services/ui/dialogitems.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/filenames.h"

namespace {

constexpr double kIbaRowGap = 100.0;    /* 20 cm */

/* The box of the pattern's region at zoom 1 (built when it has none). */
bool regionBox(PatRec **pat, Rect *box) {
  // The region is built on demand; when it still can't be made, the caller gets false and leaves
  // the pattern where it is.
  if (!(*pat)->region) makePatRgn(pat);
  if (!(*pat)->region) return false;
  *box = (**(*pat)->region).rgnBBox;
  return true;
}

void endDocument(void) {
  if (WindowPtr w = gCurPatWindow) {
    setDocModified(w);
    updatePWindow(w, 0);
    zoomToFit(0);
  }
}

}  // namespace

// With these zeros both branches of placeImportedPat send the first pattern to (100, 100),
// whatever its width.
void startIbaPlacement(IbaPlacement *s) {
  s->a = DPoint{0, 100};
  s->b = DPoint{0, 0};
  s->lowest = 0;
  s->width = 0;
}

void setImportPageSize(void) {
  if (!gCurPatDoc) return;
  /* The page with the zoom limit that keeps it within the window's 16-bit coordinates. */
  setDefaultPageSize(gCurPatDoc);
}

void placeImportedPat(PatRec **pat, IbaPlacement *s) {
  while (pat && ((*pat)->attrs & kAttrLinkedCopy)) pat = (*pat)->next;
  if (!pat || !gCurPatDoc) return;
  const double right = (double)(*gCurPatDoc)->pageWidth;
  Rect f;
  if (!regionBox(pat, &f)) return;
  const double w = f.right - f.left;
  const DPoint t = (*pat)->pendingOffset;
  // The region box doesn't include the pattern's pending offset, so the two are added to get its
  // corner on the page.
  const DPoint q{t.x + f.left, t.y + f.top};
  DPoint target;
  // With a.x 100, width 300 and b.x 400 on a page 1000 wide, a pattern 500 wide just fits (400 +
  // 500 + 100) and goes to x 500; one of 501 starts a new row at x 100.
  if (s->b.x + w + kIbaRowGap <= right)
    target = DPoint{s->a.x + s->width + kIbaRowGap, s->a.y};
  else
    target = DPoint{100, s->lowest + kIbaRowGap};
  const double dx = target.x - q.x, dy = target.y - q.y;
  setPatOffset(pat, t.x + dx, t.y + dy);
  // The linked copies move by the same distance, which keeps them in place relative to the
  // pattern.
  moveCopiesWithPat(pat, dx, dy);
  if (!regionBox(pat, &f)) return;
  const DPoint t2 = (*pat)->pendingOffset;
  s->a = DPoint{t2.x + f.left, t2.y + f.top};
  s->b = DPoint{t2.x + f.right, t2.y + f.bottom};
  s->width = w;
  // The lowest bottom never moves back up, so a new row clears the tallest pattern placed so far,
  // not just the last one.
  if (s->b.y > s->lowest) s->lowest = s->b.y;
}

long importIbaFileCmd(void) {
  traceCmd("importIbaFileCmd", 0, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindIba, name, &vol, &dirID)) return 0;
  if (!newUntitledPWindow() || !gCurPatDoc) return 0;
  (*gCurPatDoc)->grainDir = 1;
  // A failed read closes the window opened above, so no empty document stays behind.
  if (!readIbaFile(name, vol, dirID)) {
    if (gCurPatWindow) disposePWindow(gCurPatWindow);
    reportMemFailure(1);
    return 0;
  }
  endDocument();
  reportMemFailure(1);
  return 1;
}

int importIbaFolder(short vol, long dirID) {
  IbaPlacement place;
  startIbaPlacement(&place);
  bool opened = false, seen = false;
  int read = 0;
  CatInfo info;
  for (int16_t index = 1; GetCatInfoByIndex(vol, (int32_t)dirID, index, &info) == noErr; index++) {
    // Patterns read before the stop are kept, as the code after the loop still runs.
    if (tbTerminationRequested()) break;  /* ends the import between two files */
    animateBusyCursor();
    if (!(info.attributes & kioFlAttribDirMask) && hasFileExtension(info.name, ".IBA")) {
      seen = true;
      // The window waits for the first matching file, so a folder without one opens nothing.
      if (!opened) {
        if (!newUntitledPWindow() || !gCurPatDoc) return 0;
        opened = true;
        (*gCurPatDoc)->grainDir = 1;
        // This must come before the first placement, which wraps its rows at the page width.
        setImportPageSize();
      }
      if (readIbaFile(info.name, vol, dirID)) {
        read++;
        // addPattern finds its new pattern at firstPat, so the search from there meets this file's
        // patterns first.
        placeImportedPat((*gCurPatDoc)->firstPat, &place);
      }
    }
    // Leaving here keeps index++ from overflowing its 16 bits.
    if (index == 32767) break;
  }
  if (!seen) return 0;
  if (!read) {
    if (gCurPatWindow) disposePWindow(gCurPatWindow);
    return 0;
  }
  endDocument();
  return 1;
}

long importIbaFolderCmd(void) {
  traceCmd("importIbaFolderCmd", 0, 0, 0, 0);
  Str255 path;
  short vol = 0;
  long dirID = 0;
  if (!askFileOrFolder(path, &vol, &dirID, 1)) return 0;
  startBusyCursor();
  const int made = importIbaFolder(vol, dirID);
  reportMemFailure(1);
  return made;
}
