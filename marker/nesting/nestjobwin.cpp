/*
 * nestjobwin.cpp: the job list window (nestjobwin.h).
 */
#include "marker/nesting/nestjobwin.h"

#include <stddef.h>
#include <string.h>

#include <vector>

#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/nesting/nestjobrows.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestrun.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/util/environment.h"
#include "storage/commands/cmdmessages.h"

// Runs the job queue's window: it lists the jobs of gNestJobs and lets the user pause, run,
// reorder, open and remove them. Events arrive through the hooks set by installJobWindow; the
// handlers change the queue, the selection or the shared queue flags and mostly just mark areas
// for redrawing. The update event then reaches drawJobWindow, where syncRows makes the rows match
// the jobs again. Rows and jobs are matched by index alone, so whatever reorders or unlinks jobs
// must be followed by a matching change of the rows. Routines that touch the window go through
// jobWindowOpen first, since it also clears stale globals.
WindowPtr gNestJobWindow = nullptr;
ListHandle gJobList = nullptr;
int32_t gJobRowCount = 0;
Rect gJobListRect = {0, 0, 0, 0};

namespace {

constexpr ResType kPictType = FOUR_CC('P', 'I', 'C', 'T');
// Each left edge is the one before plus a 32-pixel button and a 5-pixel gap: 5 + 32 + 5 = 42.
constexpr short kButtonLefts[kJobButtonCount] = {5, 42, 79, 116};
constexpr short kButtonTop = 5;
/* The band's grey. */
const RGBColor kBandGrey = {0xDDDD, 0xDDDD, 0xDDDD};
/* The cells are wider than any window, so a row is always as wide as the list however the
   window is grown: the list draws each cell cut to its view. */
constexpr short kCellWidth = 4096;

/* The window's record, so that a window disposed without its close does not leave it behind. */
MrkWindowHandle gJobRec = nullptr;

/* The last click on a row that was not a drag, for the double click. */
int32_t gLastClickRow = -1;
// In ticks, sixtieths of a second, as TickCount gives them.
uint32_t gLastClickTicks = 0;

Rect windowRect(void) {
  Rect r = {0, 0, 0, 0};
  if (gNestJobWindow) GetWindowPortBounds(gNestJobWindow, &r);
  return r;
}

/* The list's rectangle for the window's size. */
Rect listRectFor(const Rect &port) {
  // A new window of 650 x 286 gives top 61, left 0, bottom 286, right 635: 225 pixels of height,
  // room for exactly 15 rows.
  return Rect{(short)(port.top + kJobBandBottom), port.left, port.bottom, (short)(port.right - kJobBarWidth)};
}

// Walks the links from the head. An index past the end gives nil, and so does a negative one, so
// the -1 of selectedJobRow can be passed straight in.
NestJobRec *jobAt(int32_t index) {
  NestJobRec *job = gNestJobs;
  for (int32_t i = 0; job && i < index; i++) job = job->next;
  return index < 0 ? nullptr : job;
}

void setRowText(int32_t row, NestJobRec *job) {
  Str255 text;
  // The formatter gets a number counted from 1 while cells count from 0. The text is a Pascal
  // string: its length is in text[0] and its characters start at text + 1.
  formatJobRow(job, row + 1, text);
  LSetCell(text + 1, text[0], Cell{(short)row, 0}, gJobList);
}

// The old row is deselected before the new one is selected; left selected, it could still be the
// one selectedJobRow finds first. A row outside the list, such as -1, just clears the selection.
void selectRow(int32_t row) {
  if (!gJobList) return;
  const int32_t sel = selectedJobRow();
  if (sel == row) return;
  if (sel >= 0) LSetSelect(0, Cell{(short)sel, 0}, gJobList);
  if (row >= 0 && row < gJobRowCount) LSetSelect(1, Cell{(short)row, 0}, gJobList);
}

/* The row under the window point, -1 outside the rows. */
int32_t rowAtPoint(Point p) {
  if (!gJobList) return -1;
  Rect view, visible;
  GetListViewBounds(gJobList, &view);
  if (p.v < view.top || p.v >= view.bottom || p.h < view.left || p.h >= view.right) return -1;
  GetListVisibleCells(gJobList, &visible);
  // With the view's top at 61 and the list scrolled to row 3, a click at v = 100 gives 3 + 39 / 15
  // = row 5. The check below catches clicks in the empty space under the last row.
  const int32_t row = visible.top + (p.v - view.top) / kJobRowHeight;
  return row < gJobRowCount ? row : -1;
}

int32_t buttonAt(Point p) {
  for (int32_t b = 0; b < kJobButtonCount; b++) {
    const Rect r = jobButtonRect(b);
    if (PtInRect(p, &r)) return b;
  }
  return -1;
}

void drawButton(int32_t button, int32_t form) {
  // Three pictures per button, form 0 enabled, 1 dimmed, 2 pressed: the run button pressed is 510
  // + 3 * 1 + 2 = 515. A picture that cannot be loaded leaves the button undrawn.
  PicHandle pic = (PicHandle)GetResource(kPictType, (short)(kJobFirstPicture + 3 * button + form));
  if (!pic) return;
  const Rect r = jobButtonRect(button);
  DrawPicture(pic, &r);
}

/* The pressed picture while the mouse stays inside the button and the enabled one while it is
   outside, until the button is released; the mouse-up stays queued for jobWindowMouseUp. */
void trackButton(int32_t button) {
  // A mouse-moved event is an operating system event with 0xFA in the high byte of its message.
  constexpr uint32_t kMouseMovedMessage = 0xFAu << 24;
  const Rect r = jobButtonRect(button);
  bool inside = true;
  drawButton(button, 2);
  for (;;) {
    EventRecord e;
    Point p;
    // EventAvail looks without taking the event, which is what leaves the mouse-up in the queue.
    if (EventAvail(mUpMask | osMask, &e)) {
      if (e.what == mouseUp) break;
      if ((e.message & 0xFF000000u) == kMouseMovedMessage) {
        // This one has to be taken out, or the next EventAvail would report the same move again.
        GetNextEvent(osMask, &e);
        p = e.where;
        GlobalToLocal(&p);
        const bool now = PtInRect(p, &r) != 0;
        if (now != inside) drawButton(button, now ? 2 : 0);
        inside = now;
        continue;
      }
    }
    // Ends the loop when no mouse-up will come, so that tracking cannot hang on a release that was
    // already consumed.
    if (tbNoMoreEvents() || !StillDown()) break;
    GetMouse(&p);
    const bool now = PtInRect(p, &r) != 0;
    if (now != inside) drawButton(button, now ? 2 : 0);
    inside = now;
  }
  // Only the picture is put back here; the action itself belongs to jobWindowMouseUp.
  drawButton(button, 0);
}

/* The rows brought to the jobs: row i shows job i; rows without a job go. */
void syncRows(void) {
  int32_t i = 0;
  for (NestJobRec *job = gNestJobs; job; job = job->next, i++) {
    // addJobRow raises gJobRowCount, so for each further job i equals the count again and the new
    // row lands at the job's own index.
    if (i >= gJobRowCount) {
      addJobRow(job);
      continue;
    }
    job->listed = 1;
    setRowText(i, job);
  }
  // With 5 rows and 3 jobs this deletes 2 rows starting at row 3.
  if (gJobRowCount > i) {
    LDelRow((short)(gJobRowCount - i), (short)i, gJobList);
    gJobRowCount = i;
  }
}

/* Runs the body with the window as the drawing port, the previous port put back after it. */
template <typename F>
void inJobWindow(F &&body) {
  // A return inside the body leaves only the body, so the port is still put back. Calls may nest,
  // as when updateJobWindow calls drawJobWindow: each level restores the port it found.
  if (!jobWindowOpen()) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gNestJobWindow);
  body();
  SetPort(saved);
}

void updateHook(WindowPtr window) {
  if (window == gNestJobWindow) updateJobWindow();
}
void mouseUpHook(WindowPtr window, const EventRecord *event) { jobWindowMouseUp(window, event); }
void resizedHook(WindowPtr window) {
  if (window == gNestJobWindow) resizeJobWindow();
}
void closingHook(WindowPtr window) {
  // closeJobWindow clears gNestJobWindow before it disposes of the window, so a closing call for
  // that window stops here and the list is not freed twice.
  if (window != gNestJobWindow) return;
  disposeJobList();
  gNestJobWindow = nullptr;
}

}  // namespace

// More than a query: it may free the list and reset the globals, so callers must ask it before
// they use gJobList or gJobRowCount.
bool jobWindowOpen(void) {
  /* A window disposed without its close (the whole display torn down) leaves nothing behind. */
  if (gNestJobWindow && !mrkWindowRec(gNestJobWindow)) {
    // The teardown may already have freed the record, hence the validity test before it is
    // disposed of.
    if (gJobRec && IsHandleValid((Handle)gJobRec)) DisposeHandle((Handle)gJobRec);
    gJobRec = nullptr;
    if (gJobList) LDispose(gJobList);
    gJobList = nullptr;
    gJobRowCount = 0;
    gNestJobWindow = nullptr;
  }
  return gNestJobWindow != nullptr;
}

uint8_t showJobWindow(uint8_t show) {
  // The show argument counts only when the window has to be created; an open window is brought
  // forward and shown whatever it says.
  if (!jobWindowOpen()) return createJobWindow(show);
  SelectWindow(gNestJobWindow);
  ShowWindow(gNestJobWindow);
  return 1;
}

uint8_t createJobWindow(uint8_t show) {
  if (jobWindowOpen()) return 1;
  Rect screen;
  GetFrameBounds(&screen);
  const short usableTop = (short)(screen.top + kMenuBandHeight);
  // A fifth of the free height goes above the window. With usableTop 20 and a screen bottom of
  // 768, (748 - 286) / 5 = 92, so the top is 112. Across, the window is centred.
  const short top = (short)(usableTop + (screen.bottom - usableTop - kJobWindowHeight) / 5);
  const short left = (short)(screen.left + (screen.right - screen.left - kJobWindowWidth) / 2);
  const Rect bounds = {top, left, (short)(top + kJobWindowHeight), (short)(left + kJobWindowWidth)};
  static const unsigned char kNoTitle[1] = {0};
  // Created invisible, so that nothing appears before the record and the list are in place.
  WindowPtr window = gColorOn ? NewCWindow(nullptr, &bounds, kNoTitle, 0, documentProc, kWindowInFront, 1, 0)
                              : NewWindow(nullptr, &bounds, kNoTitle, 0, documentProc, kWindowInFront, 1, 0);
  if (allocFailed(window)) return 0;
  MrkWindowHandle rec = (MrkWindowHandle)NewHandleClear(sizeof(MrkWindowRec));
  if (allocFailed(rec)) {
    DisposeWindow(window);
    return 0;
  }
  (*rec)->kind = kMrkWinJob;
  gJobRec = rec;
  SetWindowKind(window, kMrkWindowKind);
  SetWRefCon(window, reinterpret_cast<long>(rec));
  // Set only after the record is attached: jobWindowOpen takes a window without a record for one
  // already torn down and would reset everything.
  gNestJobWindow = window;

  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  TextFont((short)gScreenFont);
  TextSize(gLabelSizeLarge);
  gJobListMono = isFontMonospaced();
  Rect port;
  GetWindowPortBounds(window, &port);
  gJobListRect = listRectFor(port);
  // No rows and one column. Rows come later, from addJobRow or from syncRows at the first drawing.
  const Rect data = {0, 0, 0, 1};
  // The cell size is given height first. The flags at the end mean: drawing on, no grow box, no
  // horizontal scroll bar, a vertical one.
  gJobList = LNew(&gJobListRect, &data, Point{kJobRowHeight, kCellWidth}, 0, window, 1, 0, 0, 1);
  if (allocFailed(gJobList)) {
    /* The window stays, empty; it is closed like any other. */
    gJobList = nullptr;
    SetPort(saved);
    return 0;
  }
  SetListSelectionFlags(gJobList, lOnlyOne);
  /* The rows are padded into columns under the header: both are drawn in the same font. */
  SetListTextFont(gJobList, (short)gScreenFont, gLabelSizeLarge);
  gJobRowCount = 0;
  formatJobHeader();
  if (show) {
    invalJobWindow();
    SelectWindow(window);
    ShowWindow(window);
  }
  SetPort(saved);
  return 1;
}

void updateJobWindow(void) {
  inJobWindow([] {
    // BeginUpdate limits drawing to the area marked for redrawing and clears the mark; without the
    // pair the update event would keep coming back.
    BeginUpdate(gNestJobWindow);
    drawJobWindow();
    EndUpdate(gNestJobWindow);
  });
}

void drawJobWindow(void) {
  inJobWindow([] {
    const Rect port = windowRect();
    RGBColor back;
    GetBackColor(&back);
    RGBBackColor(&kBandGrey);
    // The band covers pixel rows 0 to 59; the line at 60 is drawn separately and the list starts
    // at 61.
    const Rect band = {port.top, port.left, (short)(port.top + kJobBandBottom - 1), port.right};
    EraseRect(&band);
    // Done before the list area is erased: the list may draw cells while its rows change, and the
    // back colour is still the band's grey. The erase and LUpdate below then paint the whole list
    // in the restored colour.
    if (gJobList) syncRows();
    RGBBackColor(&back);
    if (gJobList) {
      EraseRect(&gJobListRect);
      LUpdate(nullptr, gJobList);
    }
    PenNormal();
    ForeColor(blackColor);
    MoveTo(port.left, 58);
    LineTo(port.right, 58);
    MoveTo(port.left, 60);
    LineTo(port.right, 60);
    TextFont((short)gScreenFont);
    TextSize(gLabelSizeLarge);
    MoveTo(4, kJobHeaderBase);
    DrawString(gJobListHeader);
    // The buttons come after syncRows because deleting a row can take the selection with it, which
    // dims remove and open.
    for (int32_t b = 0; b < kJobButtonCount; b++) drawButton(b, jobButtonEnabled(b) ? 0 : 1);
  });
}

// The new row always goes at the end, so the job must be the one at index gJobRowCount in the
// queue. Several missing jobs have to be added in queue order.
void addJobRow(NestJobRec *job) {
  if (!jobWindowOpen() || !gJobList || !job) return;
  job->listed = 1;
  const short row = LAddRow(1, (short)gJobRowCount, gJobList);
  gJobRowCount++;
  setRowText(row, job);
  invalJobRow(row, gJobList, gNestJobWindow);
}

void relistJobRows(void) {
  if (!jobWindowOpen() || !gJobList) return;
  // A count of 0 deletes every row, and the selection goes with them.
  LDelRow(0, 0, gJobList);
  gJobRowCount = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next) j->listed = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next) addJobRow(j);
  invalJobWindow();
}

/* ---------------------------------------------------------------- mouse and keys */

void jobWindowMouseDown(WindowPtr window, const EventRecord *event) {
  if (window != gNestJobWindow || !event) return;
  inJobWindow([&] {
    Point p = event->where;
    GlobalToLocal(&p);
    if (p.v >= kJobBandBottom) {
      if (!gJobList) return;
      // Taken before the drag, since tracking the mouse in the list changes the selection.
      const bool hadSelection = selectedJobRow() >= 0;
      // Also found before the drag, which may scroll the list and put another row under the same
      // point.
      const int32_t pressed = rowAtPoint(p);
      short from = -1, to = -1;
      const int dropped = dragListRow(p, gJobList, kListDropMove, &from, &to);
      /* The list's one selected row follows the mouse while it is dragged, so the row the drag
         began on is the one that moves; the jobs decide the rows' texts again. */
      if (dropped && pressed >= 0 && to != pressed) {
        // The order matters: the jobs are relinked first, the rows are then rewritten from them,
        // and last the selection is set on the row where the job now stands.
        moveJobInList(pressed, to);
        syncRows();
        selectRow(to);
        // A drag must not count as the first half of a double click.
        gLastClickRow = -1;
      } else if (pressed >= 0) {
        selectRow(pressed);
        const uint32_t now = TickCount();
        // With a double-click time of 30 ticks, clicks on one row at 1000 and 1025 are a pair. The
        // unsigned difference stays right when the tick count wraps.
        const bool twice = gLastClickRow == pressed && now - gLastClickTicks <= GetDblTime();
        // Forgotten after a pair, so a third quick click starts a new pair instead of opening the
        // marker again.
        gLastClickRow = twice ? -1 : pressed;
        gLastClickTicks = now;
        if (twice) {
          gNestHoldRedraw = 0;
          openSelectedJobMarker();
        }
      }
      // Remove and open depend only on whether a row is selected, so moving from one row to
      // another needs no redraw of the buttons.
      if ((selectedJobRow() >= 0) != hadSelection) invalJobButtons();
      return;
    }
    const int32_t button = buttonAt(p);
    if (button >= 0 && jobButtonEnabled(button)) trackButton(button);
  });
}

void jobWindowMouseUp(WindowPtr window, const EventRecord *event) {
  if (window != gNestJobWindow || !event) return;
  Point p = event->where;
  int32_t button = -1;
  // The event holds global coordinates, and GlobalToLocal converts them for the current port, so
  // the job window must be the port here.
  inJobWindow([&] {
    GlobalToLocal(&p);
    button = buttonAt(p);
  });
  // Asked again at the release, because the queue or the selection may have changed while the
  // mouse was down.
  if (button < 0 || !jobButtonEnabled(button)) return;
  switch (button) {
    case kJobPauseButton:
      gNestQueueRunning = 0;
      break;
    case kJobRunButton:
      gNestQueueRunning = 1;
      // A request to stop after the running job, made earlier, must not end the queue that was
      // just started again.
      gNestStopQueueAfterRun = 0;
      break;
    // Remove and open mark their own redraws, so they return; pause and run go on to the marks
    // below.
    case kJobRemoveButton: removeSelectedJob(event); return;
    case kJobOpenButton: openSelectedJobMarker(); return;
    default: return;
  }
  invalJobButtons();
  invalRunningJobRow();
}

void jobWindowKey(const EventRecord *event) {
  if (!event || !jobWindowOpen()) return;
  // Bits 8 to 15 hold the key's position code, not its character, so the kJobKey values do not
  // depend on the typed letter.
  switch ((event->message & keyCodeMask) >> 8) {
    case kJobKeyReturn:
    case kJobKeyEnter: openSelectedJobMarker(); break;
    case kJobKeyDelete:
    case kJobKeyClear: removeSelectedJob(event); break;
    case kJobKeyDown:
    case kJobKeyUp:
      if (!gJobList || gJobRowCount == 0) break;
      listSelectNext(gJobList, ((event->message & keyCodeMask) >> 8) == kJobKeyUp);
      invalJobButtons();
      break;
    default: break;
  }
}

void resizeJobWindow(void) {
  if (!jobWindowOpen() || !gJobList) return;
  const Rect port = windowRect();
  gJobListRect = listRectFor(port);
  inJobWindow([&] {
    // LSize takes a width and a height, not a rectangle: a window of 800 x 400 gives 785 and 339.
    // The list's top left corner stays where it is.
    LSize((short)(gJobListRect.right - gJobListRect.left), (short)(gJobListRect.bottom - gJobListRect.top), gJobList);
  });
  invalJobWindow();
}

/* ---------------------------------------------------------------- removing, opening, moving */

void removeSelectedJob(const EventRecord *event) {
  const int32_t row = selectedJobRow();
  if (row < 0) return;
  // Without an event there is no option key to read, so the question is asked.
  const uint8_t ask = event && (event->modifiers & optionKey) ? 0 : 1;
  removeJobAt(row, ask);
  if (!gNestJobs) {
    gNestQueueRunning = 0;
  } else if (gJobList) {
    // The job after the removed one has moved up to the same row. If the last of 4 rows went, row
    // 3 no longer exists and row 2 is selected. After a cancelled removal the row is still
    // selected and nothing changes.
    selectRow(row < gJobRowCount ? row : gJobRowCount - 1);
  }
  invalJobButtons();
}

void removeJobAt(int32_t index, uint8_t ask) {
  NestJobRec *job = jobAt(index);
  if (!job) return;
  if (isMarkerNestBusy(job->marker)) {
    SysBeep(1);
    return;
  }
  // Any answer but item 2 keeps the job.
  if (ask && runCmdAlertText(kRemoveJobAlertId, job->fileInfo.name, 4, alertFilter, 1) != 2) return;
  // The marker is read before the job is unlinked; after that only the index is used, never the
  // job pointer.
  if (job->marker) invalStateIndicator(findMarkerWindow(job->marker));
  unlinkNestJob(job);
  // A job queued but not yet drawn may have no row, so the index is checked against the rows and
  // not the jobs.
  if (jobWindowOpen() && gJobList && index < gJobRowCount) {
    LDelRow(1, (short)index, gJobList);
    gJobRowCount--;
  }
  invalJobWindow();
}

void removeNestJob(NestJobRec *job) {
  int32_t i = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next, i++)
    if (j == job) {
      // Removes without asking. The return is needed as well as the match: the links of a removed
      // job must not be followed.
      removeJobAt(i, 0);
      return;
    }
}

void removeJobsOfMarker(MrkDoc **doc) {
  while (NestJobRec *job = findJobOfMarker(doc)) {
    // removeJobAt leaves a busy job in the list, so without this exit the loop would find the same
    // job for ever.
    if (isMarkerNestBusy(doc)) {
      SysBeep(1);
      return;
    }
    removeNestJob(job);
  }
}

void openSelectedJobMarker(void) {
  NestJobRec *job = jobAt(selectedJobRow());
  if (!job) return;
  WindowPtr w = job->marker ? findMarkerWindow(job->marker) : openJobMarker(job);
  if (!w) return;
  ShowWindow(w);
  SelectWindow(w);
  invalJobWindow();
}

// Only the next links and the head change; the records stay where they are, so pointers to jobs
// remain valid. The rows' texts are left to the caller or to the next drawing.
void moveJobInList(int32_t from, int32_t to) {
  std::vector<NestJobRec *> jobs;
  for (NestJobRec *j = gNestJobs; j; j = j->next) jobs.push_back(j);
  const int32_t n = (int32_t)jobs.size();
  if (from == to || from < 0 || to < 0 || from >= n || to >= n) return;
  NestJobRec *moved = jobs[(size_t)from];
  jobs.erase(jobs.begin() + from);
  // The index to counts places after the removal, so it is the final place: moving 0 to 2 in A B C
  // D gives B C D, then B C A D.
  jobs.insert(jobs.begin() + to, moved);
  for (int32_t k = 0; k < n; k++) jobs[(size_t)k]->next = k + 1 < n ? jobs[(size_t)k + 1] : nullptr;
  gNestJobs = jobs[0];
  invalJobWindow();
}

int32_t selectedJobRow(void) {
  if (!jobWindowOpen() || !gJobList) return -1;
  Cell c{0, 0};
  // The search starts at the first cell and writes the cell it finds into c, so c.v is the first
  // selected row.
  return LGetSelect(1, &c, gJobList) ? c.v : -1;
}

uint8_t jobButtonEnabled(int32_t button) {
  switch (button) {
    case kJobPauseButton: return gNestQueueRunning && gNestJobs ? 1 : 0;
    case kJobRunButton: return !gNestQueueRunning && gNestJobs && hasPendingJobs() ? 1 : 0;
    case kJobRemoveButton:
    case kJobOpenButton: return selectedJobRow() >= 0 ? 1 : 0;
    default: return 0;
  }
}

Rect jobButtonRect(int32_t button) {
  if (button < 0 || button >= kJobButtonCount) return Rect{0, 0, 0, 0};
  const short left = kButtonLefts[button];
  // Button 2 gives top 5, left 79, bottom 37, right 111.
  return Rect{kButtonTop, left, (short)(kButtonTop + kJobButtonSize), (short)(left + kJobButtonSize)};
}

/* ---------------------------------------------------------------- redraw marks */

void invalJobWindow(void) {
  if (!jobWindowOpen()) return;
  const Rect r = windowRect();
  InvalWindowRect(gNestJobWindow, &r);
}

void invalJobButtons(void) {
  if (!jobWindowOpen()) return;
  Rect r = windowRect();
  // The buttons end at y = 37, so a height of 38 covers them and spares the list from redrawing.
  r.bottom = (short)(r.top + kJobButtonsHeight);
  InvalWindowRect(gNestJobWindow, &r);
}

void invalJobRow(int32_t row, ListHandle list, WindowPtr window) {
  if (!window || !list || row < 0) return;
  Rect view, visible;
  GetListViewBounds(list, &view);
  GetListVisibleCells(list, &visible);
  if (row < visible.top || row >= visible.bottom) return;
  // With the view's top at 61 and row 3 topmost, row 5 is marked from 61 + 2 * 15 = 91 to 106.
  // Rows scrolled out of view have returned above.
  const short top = (short)(view.top + (row - visible.top) * kJobRowHeight);
  const Rect r = {top, view.left, (short)(top + kJobRowHeight), view.right};
  InvalWindowRect(window, &r);
}

void invalRunningJobRow(void) {
  if (!jobWindowOpen() || !gNestQueueRunning) return;
  int32_t i = 0;
  for (NestJobRec *j = gNestJobs; j; j = j->next, i++)
    if (j->state == kJobRunning) {
      /* Only a row whose text changed (its minutes, its best version) is drawn again: the
         poller asks at every idle turn, and an update each time would keep the program from
         ever waiting for input. */
      if (i < gJobRowCount) {
        Str255 now;
        formatJobRow(j, i + 1, now);
        char shown[256];
        // Goes in as the room in the buffer and comes back as the cell's length; 255 is the
        // longest a Pascal string can be.
        short len = 255;
        LGetCell(shown, &len, Cell{(short)i, 0}, gJobList);
        if (len == now[0] && memcmp(shown, now + 1, (size_t)len) == 0) return;
      }
      // The cell keeps its old text here; syncRows rewrites it at the drawing, after which the
      // comparison above finds them equal again.
      invalJobRow(i, gJobList, gNestJobWindow);
      return;
    }
}

void disposeJobList(void) {
  gJobRec = nullptr;  /* the close frees it with the window */
  if (gJobList) LDispose(gJobList);
  gJobList = nullptr;
  gJobRowCount = 0;
  // A click in a window opened later must not pair with one made in this window.
  gLastClickRow = -1;
  for (NestJobRec *j = gNestJobs; j; j = j->next) j->listed = 0;
}

void closeJobWindow(void) {
  if (!jobWindowOpen()) return;
  WindowPtr window = gNestJobWindow;
  // The list goes before its window, since its scroll bar belongs to that window.
  disposeJobList();
  gNestJobWindow = nullptr;
  disposeMarkerWindow(window);
}

// Until this has run, the window's events do not reach the routines here. The mouse-down and key
// routines check for themselves that they apply, so they are installed directly; the small hook
// routines add the window test for the ones that take no window.
void installJobWindow(void) {
  gMrkJobWindowHooks.update = updateHook;
  gMrkJobWindowHooks.mouseDown = jobWindowMouseDown;
  gMrkJobWindowHooks.mouseUp = mouseUpHook;
  gMrkJobWindowHooks.resized = resizedHook;
  gMrkJobWindowHooks.closing = closingHook;
  gMrkKeyHooks.nestJobKey = jobWindowKey;
}
