/*
 * digitmode.cpp: digitizing mode, its context, the button dispatcher, the keys and messages
 * (see digitmode.h).
 */
#include "design/garments/digitmode.h"

#include <math.h>
#include <stdio.h>

#include "design/commands/editmodes.h"
#include "design/garments/digitmodels.h"
#include "design/garments/digitpacket.h"
#include "design/garments/digitpat.h"
#include "design/garments/digitpen.h"
#include "design/garments/digitport.h"
#include "design/garments/digitsettings.h"
#include "design/garments/digitwork.h"
#include "design/garments/modegarments.h"
#include "geometry/pickradius.h"
#include "output/draw/drawcolors.h"
#include "output/draw/overlays.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/sizelists.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/sound.h"
#include "platform/toolbox/tbtime.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/beeps.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "shell/app/apphooks.h"
#include "shell/views/zoom.h"
#include "shell/windows/scrollbars.h"
#include "storage/commands/cmdhooks.h"
#include "storage/commands/doccommands.h"

// Runs a digitizing session in the current pattern window. For a tablet, starting sets up the
// model, opens the port and makes a context holding the scale and offset from counts to model
// units. At idle, pollDigitRecord takes a waiting record, rounds it and passes it to
// handleDigitButton, which turns its code into a point, finish, undo or other action; the mode's
// keys use the same dispatcher. The context handle is the shared state: while it is null, no
// record is picked up and messages and the area frame are skipped. Leaving asks about unfinished
// data before the port is closed and the context freed.
uint8_t gDigitizingOn = 0;
int16_t gDigitModel = 0;
int32_t gDigitModel32 = 0;
DigitContextRec **gDigitContext = nullptr;
DigitRecord gDigitRecord = {0, 0, 0};
std::atomic<int16_t> gDigitRecordState{0};
long gDigitPauseCount = 0;

namespace {

// Dereferences the handle anew at each call, so a caller that asks again after a dispose or a new
// context does not keep an old pointer. Null means there is no session.
DigitContextRec *context(void) { return gDigitContext ? *gDigitContext : nullptr; }
DocStateRec *curState(void) {
  return gCurPatDoc && (*gCurPatDoc)->state ? *(*gCurPatDoc)->state : nullptr;
}
bool frontIsDigitizing(void) {
  const DocStateRec *st = curState();
  return gCurPatWindow && st && st->editMode == kModeDigitizing;
}

/* The drawing origin of the current pattern window set from its scroll position for a
   step; afterwards the origin is (0, 0) and the clip the port again. */
struct ScrollOrigin {
  GrafPtr saved = nullptr;
  bool on = false;
  // The port is saved even without a pattern window; on then stays false and the destructor puts
  // back the port alone.
  ScrollOrigin() {
    GetPort(&saved);
    if (!gCurPatWindow) return;
    SetPortWindowPort(gCurPatWindow);
    setOriginFromScroll(gCurPatWindow);
    on = true;
  }
  // Reads gCurPatWindow again, so the current window must stay the same while the object lives.
  ~ScrollOrigin() {
    if (on) {
      SetOrigin(0, 0);
      Rect r;
      GetWindowPortBounds(gCurPatWindow, &r);
      ClipRect(&r);
    }
    if (saved) SetPort(saved);
  }
};

/* The pause after a button: the tablet's buttons bounce. On the test clock it is counted. */
void digitPause(void) {
  gDigitPauseCount++;
  if (!tbTestClockStarted()) Delay(12, nullptr);
}

// Works on the magnitude and puts the sign back: -2.5 gives -3 and 2.5 gives 3, where floor(v +
// 0.5) alone would give -2 for the first.
short roundHalfAway(double v) { return (short)(v < 0 ? -floor(-v + 0.5) : floor(v + 0.5)); }

// Needs an existing context, as c is used unchecked. The scroll position is in zoomed units, so it
// is divided by the zoom: a scroll of 300 at zoom 2 puts the left edge at 150. A missing document
// or a zoom of 0 counts as 1.
void setDigitArea(int32_t w, int32_t h) {
  DigitContextRec *c = context();
  int32_t sh = 0, sv = 0;
  if (gCurPatWindow) setOriginFromScroll(gCurPatWindow);
  if (gCurScrollInfo) getScrollPos(gCurScrollInfo, &sh, 0, &sv, 0);
  const double zoom = curState() && curState()->zoom > 0 ? curState()->zoom : 1.0;
  c->area.left = roundHalfAway(sh / zoom);
  c->area.top = roundHalfAway(sv / zoom);
  c->area.right = (short)(c->area.left + w);
  c->area.bottom = (short)(c->area.top + h);
}

// The model comes first because the context's scale is computed from the resolution it sets. A
// context that cannot be made closes the port again, so a return of 0 leaves no port open.
int startTabletDigitizing(void) {
  if (!setupDigitModel()) return 0;
  if (!openCommPort()) {
    static const unsigned char kEmpty[] = {0};
    errorMessage(kDigitErrPortOpen, kEmpty);
    return 0;
  }
  gDigitModel = gDigitSettings.model;
  {
    // The inner block ends the changed origin and clip before the readouts are cleared.
    ScrollOrigin origin;
    if (!newDigitContext()) {
      closeCommPort();
      return 0;
    }
    showDigitArea();
  }
  clearReadouts();
  return 1;
}

/* Alert 503 with message 1 of the digitizer list: 1 to go on, 0 to keep the data. */
int confirmLoseData(void) {
  Str255 text;
  GetIndString(text, kDigitMessageList, kDigitMsgLoseData);
  return askText(text, 1);
}
// Data counts as unfinished once the history has an entry and no finish has marked the context. A
// session without points therefore ends without a question.
bool unfinishedData(void) {
  return gDigitWork && (*gDigitWork)->historyCount > 0 && context() && !context()->finished;
}

/* Dialog 400: the modal loop with the digitizer's key filter until an item is hit. */
Boolean digitAlertFilter(DialogPtr dialog, EventRecord *event, short *itemHit) {
  if (event->what != keyDown && event->what != autoKey) return 0;
  const int code = (int)((event->message >> 8) & 0xFF);
  const char ch = (char)(event->message & 0xFF);
  short item = 0;
  // Key codes 36 and 76 are Return and keypad Enter, 53 is Escape; Command-period also stands for
  // item 2. Other keys return 0 and are left to ModalDialog.
  if (code == 36 || code == 76) item = 1;
  else if (code == 53 || (ch == '.' && (event->modifiers & cmdKey))) item = 2;
  if (!item) return 0;
  flashButton(dialog, item);
  *itemHit = item;
  return 1;
}
void messageDialogProc(DialogPtr dialog) {
  showDialogWindow(dialog);
  short item = 0;
  ModalDialog(digitAlertFilter, &item);
}

int digitMessageHook(void) { return doDigitMessage(); }
int confirmDigitizingClose(void) { return endDigitizingOnClose(gCurPatWindow); }
Boolean pollTabletHook(void) { return pollDigitRecord(); }

}  // namespace

long digitizerClick(int32_t how) {
  /* Points come from the tablet's buttons; a mouse click in the mode adds nothing. */
  traceCmd("digitizerClick", how, 0, 0, 0);
  return 0;
}

int32_t countGradedSizes(void) {
  int32_t n = 0;
  // A flag on the base size is skipped: with sizes 0 to 4 flagged and base 2 the result is 4.
  for (int32_t s = 0; s < gSizeCount && s < kMaxSizes; s++)
    if (gSizeFlags[s] && s != gBaseSize) n++;
  return n;
}

void digitToModel(int32_t x, int32_t y, double *mx, double *my) {
  const DigitContextRec *c = context();
  *mx = c ? x * c->scaleX + c->offsetX : 0;
  *my = c ? y * c->scaleY + c->offsetY : 0;
}

/* ---------------------------------------------------------------- the context */

int newDigitContext(void) {
  // An earlier session's work and context go first, since the handle is about to be overwritten.
  disposeDigitContext();
  // The cleared block gives finished and madePatId their starting value of 0.
  Handle h = NewHandleClear((Size)sizeof(DigitContextRec));
  if (allocFailed(h)) return 0;
  gDigitContext = (DigitContextRec **)h;
  gDigitModel32 = gDigitModel;
  /* Model units per count at gPickRadius units to the centimetre. */
  const double scale = gDigitResolutionMetric ? gPickRadius / (double)gDigitResolution / 10.0
                                              : gPickRadius / (double)gDigitResolution * 2.54;
  // With gPickRadius units to the centimetre, the large model covers 330 by 250 cm and the others
  // 153 by 110 cm.
  const int32_t w = (gDigitModel32 == kDigitModelLarge ? 330 : 153) * gPickRadius;
  const int32_t ht = (gDigitModel32 == kDigitModelLarge ? 250 : 110) * gPickRadius;
  setDigitArea(w, ht);
  DigitContextRec *c = context();
  // At 1000 counts to the inch a count is 0.00254 times gPickRadius; at 40 counts to the
  // millimetre it is 0.0025 times.
  c->scaleX = scale;
  c->scaleY = -scale;
  // Count (0, 0) falls on the lower left corner of the area. As scaleY is negative, a growing
  // tablet y moves up from there towards the top edge.
  c->offsetX = c->area.left;
  c->offsetY = c->area.top + ht;
  c->gradedSizeCount = countGradedSizes();
  c->lastMessage = kDigitMsgFirst;
  // The context is dropped again when the work record fails, so later code does not find a context
  // without work.
  if (!newDigitWork()) {
    DisposeHandle((Handle)gDigitContext);
    gDigitContext = nullptr;
    return 0;
  }
  return 1;
}

void disposeDigitContext(void) {
  disposeDigitWork();
  if (gDigitContext) DisposeHandle((Handle)gDigitContext);
  gDigitContext = nullptr;
}

void showDigitArea(void) {
  DigitContextRec *c = context();
  DocStateRec *st = curState();
  if (!c || !st || !gCurPatWindow) return;
  // The view is stored only at a zoom of 1, before zoomToRect changes it; starting from another
  // zoom leaves the stored view alone.
  if (fabs(st->zoom - 1.0) < 0.0001) getPWindowView(&st->unitView, gCurPatWindow);
  Rect r = c->area;
  // A negative inset enlarges the rectangle, here by 2 cm on each side.
  InsetRect(&r, (short)(-2 * gPickRadius), (short)(-2 * gPickRadius));
  zoomToRect(&r, 1.0);
}

int handleDigitizerInput(void) {
  if (!gDigitizingOn) return 0;
  // Tells the decoder's repeat test that the first record has no predecessor to be compared with.
  gDigitFirstRecord.store(1);
  gDigitizerKind = gDigitSettings.inputKind;
  if (gDigitizerKind == kDigitKindTablet) return startTabletDigitizing();
  if (gDigitizerKind == kDigitKindPen) return importPenFolder();
  return 0;
}

Boolean pollDigitRecord(void) {
  // Comes before the tests, so a reader failure is reported even when no record is waiting.
  showCommReaderFailure();
  if (!context() || gDigitRecordState.load() != kDigitRecordWaiting || !frontIsDigitizing()) return 0;
  // The large model hands over packet pieces instead of a DigitRecord, so it skips the button path
  // below.
  if (gDigitModel32 == kDigitModelLarge) {
    if (!packetPieceReady()) return 0;
    feedPacketEntries();
    gDigitRecordState.store(kDigitRecordReady);
    return 1;
  }
  DigitRecord rec;
  if (!takeDigitRecord(&rec)) return 0;
  // Same rounding as roundHalfAway but to 32 bits, since some models count up to 65535, beyond a
  // short.
  const int32_t x = (int32_t)(rec.x < 0 ? -floor(-rec.x + 0.5) : floor(rec.x + 0.5));
  const int32_t y = (int32_t)(rec.y < 0 ? -floor(-rec.y + 0.5) : floor(rec.y + 0.5));
  /* Codes 1024 and 2048 carry no action; they are consumed all the same. */
  if (rec.button != 1024 && rec.button != 2048) handleDigitButton(rec.button, x, y);
  {
    // The state turns ready only after the button and its pause. Until then assembleDigitBytes
    // drops the fixed-length records it completes, which is what swallows the bounces of a key.
    std::lock_guard<std::mutex> hold(gDigitRecordLock);
    gDigitRecordState.store(kDigitRecordReady);
  }
  /* Recorded once the next record may come, so a scripted tablet can pace itself by it. */
  traceCmd("pollDigitRecord", rec.button, x, y, 0);
  return 1;
}

void handleDigitButton(uint32_t button, int32_t x, int32_t y) {
  ScrollOrigin origin;
  double mx = 0, my = 0;
  digitToModel(x, y, &mx, &my);
  const DPoint p = {mx, my};
  // After a finish, codes 1 to 128 begin new work before they are carried out. Higher codes, such
  // as save, undo or finish-closed, still act on the finished pattern.
  if (context() && context()->finished && button <= 128 && button != 0) {
    if (!newDigitWork()) return;
  }
  // Code 0 is a record without an action, such as a repeat; it gets no beep, history entry or
  // pause.
  if (button == 0) return;
  int added = 0;
  switch (button) {
    case kDigitCodeCorner: digitBeep(); added = addBoundPoint(kDigitCorner, p); break;
    case kDigitCodeNotchPt: digitBeep(); added = addBoundPoint(kDigitNotchPt, p); break;
    case kDigitCodeNotchDir: digitBeep(); added = addNotchDir(p); break;
    case kDigitCodeNotch: digitBeep(); added = addBoundPoint(kDigitNotch, p); break;
    case kDigitCodeGrade: digitBeep(); added = addGradePoint(p); break;
    case kDigitCodeInner: digitBeep(); added = addInnerPoint(p); break;
    case kDigitCodeFinishOpen: digitBeep(); finishDigitPat(1); break;
    case kDigitCodeDirection: digitBeep(); added = addDirectionPoint(p); break;
    case kDigitCodeSave:
      digitBeep();
      if (gCurPatWindow) savePatternCmd(gCurPatWindow);
      break;
    case kDigitCodeAbandon: digitBeep(); abandonDigitPat(); break;
    case kDigitCodeMessage: doDigitMessage(); break;
    case kDigitCodeUndo: digitBeep(); undoDigitAction(); break;
    case kDigitCodeFinishClosed:
      digitBeep();
      // The same button toggles: it closes an open outline, and pressed again after a finish it
      // reopens the pattern.
      if (context() && context()->finished) reopenDigitPat();
      else finishDigitPat(0);
      break;
    default: break;
  }
  // Only an action that reports success enters the history, so undo does not meet a point that was
  // refused.
  if (added) addDigitHistory((int32_t)button);
  if (gDigitModel32 != kDigitModelLarge && gDigitModel32 != kDigitModelPen) digitPause();
}

// Key codes 51, 76 and 117 are Delete, keypad Enter and Forward Delete. The position is passed as
// (0, 0) because these three actions do not use it.
void handleDigitKey(const EventRecord *event) {
  switch ((event->message >> 8) & 0xFF) {
    case 51: handleDigitButton(kDigitCodeUndo, 0, 0); break;
    case 76: handleDigitButton(kDigitCodeFinishClosed, 0, 0); break;
    case 117: handleDigitButton(kDigitCodeAbandon, 0, 0); break;
    default: break;
  }
}

// The number is kept so that the message button can show its text later. A pen import logs the
// warning instead, without a beep and without changing lastMessage.
void digitWarn(int32_t n) {
  if (gDigitModel32 == kDigitModelPen) {
    logPenWarning(n);
    return;
  }
  SysBeep(30);
  if (context()) context()->lastMessage = n;
}

void digitBeep(void) {
  if (gDigitModel32 != kDigitModelLarge && gDigitModel32 != kDigitModelPen) SysBeep(30);
}

int doDigitMessage(void) {
  if (!context() || !frontIsDigitizing()) return 0;
  AlertPortState port;
  keepPortForAlert(&port);
  Str255 text;
  GetIndString(text, kDigitMessageList, (short)context()->lastMessage);
  // A length byte of 0 means the list has no such entry; the port is still restored and the result
  // is still 1.
  if (text[0] == 0) {
    internalMessageC("doDigitMessage: message not in resource");
  } else {
    static const unsigned char kEmpty[] = {0};
    ParamText(text, kEmpty, kEmpty, kEmpty);
    alertLogRecordOwn((short)context()->lastMessage, text, kEmpty);
    runModalDialog(400, messageDialogProc);
  }
  restorePortAfterAlert(&port);
  return 1;
}

/* ---------------------------------------------------------------- leaving the mode */

void stopDigitizing(void) {
  if (gDigitizerKind == kDigitKindTablet) closeCommPort();
  if (context()) {
    disposeDigitContext();
    clearReadouts();
  }
  if (DocStateRec *st = curState()) st->editMode = 0;
}

int exitDigitizingMode(void) {
  // Without a context there is nothing to ask about or free, but the edit mode must still be
  // reset.
  if (!context()) {
    if (DocStateRec *st = curState()) st->editMode = 0;
    return 1;
  }
  if (unfinishedData()) {
    if (!confirmLoseData()) return 0;
    drawDigitMarks();
  }
  // The frame is drawn in XOR, so drawing it a second time removes it. This must come before
  // stopDigitizing, which frees the area it is drawn from.
  drawDigitArea();
  stopDigitizing();
  return 1;
}

Boolean endDigitizingOnClose(WindowPtr window) {
  const DocStateRec *st = curState();
  // A window that is not the current one or not in this mode may close at once. Unlike
  // exitDigitizingMode, nothing is erased here, as the window is going away.
  if (!window || window != gCurPatWindow || !st || st->editMode != kModeDigitizing) return 1;
  if (!context()) return 1;
  if (unfinishedData() && !confirmLoseData()) return 0;
  stopDigitizing();
  return 1;
}

void exitDigitizing(void) { exitDigitizingMode(); }

void drawDigitArea(void) {
  const DigitContextRec *c = context();
  if (!c || gDigitModel32 == kDigitModelPen || !gCurPatWindow) return;
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(gCurPatWindow);
  PenState pen;
  GetPenState(&pen);
  PenNormal();
  PenSize(2, 2);
  PenPat(&gPatDkGray);
  PenMode(patXor);
  Point tl, br;
  modelToViewPt(DPoint{(double)c->area.left, (double)c->area.top}, &tl);
  modelToViewPt(DPoint{(double)c->area.right, (double)c->area.bottom}, &br);
  // A Rect is ordered top, left, bottom, right, so v comes before h.
  Rect r = {tl.v, tl.h, br.v, br.h};
  FrameRect(&r);
  SetPenState(&pen);
  SetPort(saved);
}

void installDigitizer(void) {
  gAppHooks.initDigitizerKind = initDigitizer;
  gAppHooks.pollTablet = pollTabletHook;
  gDocCmdHooks.confirmDigitizingClose = confirmDigitizingClose;
  gDocCmdHooks.digitizerKeepsInput = handleDigitizerInput;
  gDigitMessage = digitMessageHook;
}
