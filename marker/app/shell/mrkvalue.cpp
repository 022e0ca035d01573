/*
 * mrkvalue.cpp: the typed scale of the value box (see mrkvalue.h).
 */
#include "marker/app/shell/mrkvalue.h"

#include <math.h>
#include <string.h>

#include "marker/app/palette/mrkframe.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkkeys.h"
#include "marker/app/shell/mrklayout.h"
#include "marker/app/shell/mrkmenus.h"
#include "marker/app/shell/mrkview.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/model/mrkdoc.h"
#include "output/draw/drawglobals.h"
#include "platform/toolbox/drawing.h"
#include "platform/toolbox/drawtext.h"
#include "platform/toolbox/regions.h"
#include "platform/toolbox/textedit.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/strutils.h"
#include "services/util/numbertext.h"
#include "shell/views/screenbounds.h"
#include "shell/views/zoom.h"

namespace {

// Lets the user type a display scale over the value box, using a TextEdit field.
// startMrkValueEntry creates the field and sets the marker's word2 to kValueEntryMode; the click,
// key, idle and draw routines then do nothing unless entryState confirms that mode.
// finishMrkValueEntry applies the text and dropMrkValueEntry discards it, and both restore the
// saved mode before freeing the field. Drawing and editing go through inWindow, which sets up the
// port and puts it back.
TEHandle gEntryField = nullptr;
WindowPtr gEntryWindow = nullptr;
// Holds a meaningful value only while a field exists.
int32_t gEntrySavedMode = 0;

MrkStateRec *stateOf(MrkDoc **doc) {
  return doc && (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

/* The state of the marker whose window holds the entry, while it runs. */
MrkStateRec *entryState(void) {
  if (!gEntryField || !gEntryWindow) return nullptr;
  MrkStateRec *st = stateOf(windowMarker(gEntryWindow));
  // If something else has changed the mode, the entry counts as not running although its field
  // still exists; dropMrkValueEntry can still free it.
  return st && st->word2 == kValueEntryMode ? st : nullptr;
}

/* The field's box: the value box less its top and right edge lines. */
Rect entryBox(void) {
  Rect box = gMrkPanes[3];
  box.top = (short)(box.top - 1);
  box.right = (short)(box.right - 1);
  return box;
}

/* Runs draw with the window as the port at origin (0, 0), clipped to the port, its panes laid
   out, and everything put back afterwards. */
template <typename Draw>
void inWindow(WindowPtr window, Draw draw) {
  GrafPtr saved;
  GetPort(&saved);
  SetPortWindowPort(window);
  Point origin;
  // Origin and clip belong to the port, so they are saved after the window has become the port.
  GetOrigin(&origin);
  RgnHandle clip = NewRgn();
  GetClip(clip);
  SetOrigin(0, 0);
  Rect port;
  GetWindowPortBounds(window, &port);
  ClipRect(&port);
  // Fills the shared gMrkPanes for this window. entryBox reads them, so it must be called inside
  // draw.
  layoutMarkerWindow(window);
  draw();
  SetOrigin(origin.h, origin.v);
  SetClip(clip);
  DisposeRgn(clip);
  // The shared panes go back to the current marker window's layout, on which other code relies.
  if (gMarkerWindow && gMarkerWindow != window) layoutMarkerWindow(gMarkerWindow);
  SetPort(saved);
}

/* The percentage the value box shows: drawn again through the window's layers. */
void redrawValueBox(WindowPtr window) {
  if (!mrkWindowRec(window)) return;
  layoutMarkerWindow(window);
  invalMarkerLayers(window, &gMrkPanes[3], 3);
}

// Clears what entryState needs, so the saved mode must be put back before this is called.
void disposeField(void) {
  if (gEntryField) TEDispose(gEntryField);
  gEntryField = nullptr;
  gEntryWindow = nullptr;
}

} // namespace

void startMrkValueEntry(void) {
  WindowPtr window = gMarkerWindow;
  MrkStateRec *st = stateOf(windowMarker(window));
  // Starting again during an entry would save the typing mode as the previous one, and finishing
  // could not leave it.
  if (!st || st->word2 == kValueEntryMode) return;
  // Ends an entry left in another window, restoring that marker's mode; without a field it does
  // nothing.
  dropMrkValueEntry(gEntryWindow);
  inWindow(window, [&] {
    const Rect box = entryBox();
    /* The field takes the text style of the box. */
    TextState text;
    GetPortTextState(&text);
    TextFont((short)gScreenFont);
    TextSize(gLabelSizeLarge);
    TextFace(0);
    gEntryField = TENew(&box, &box);
    SetPortTextState(&text);
    // Leaves just the lambda; the same test after inWindow ends the routine with the marker's mode
    // untouched.
    if (!gEntryField) return;
    TESetSingleLine(gEntryField, 1);
    char z[32];
    valueBoxText(st->scale, z);
    TESetText(z, (long)strlen(z), gEntryField);
    /* The caret after the shown value, nothing selected. */
    TESetSelect(32767, 32767, gEntryField);
    RGBColor back;
    GetBackColor(&back);
    BackColor(whiteColor);
    EraseRect(&box);
    TEActivate(gEntryField);
    TEUpdate(&box, gEntryField);
    RGBBackColor(&back);
  });
  if (!gEntryField) return;
  gEntryWindow = window;
  gEntrySavedMode = st->word2;
  st->word2 = kValueEntryMode;
}

void mrkValueEntryClick(const EventRecord *event) {
  if (!entryState()) return;
  inWindow(gEntryWindow, [&] {
    Point p = event->where;
    // Converted here because inWindow has made the window the port with origin (0, 0), the
    // coordinates the field's box uses.
    GlobalToLocal(&p);
    RGBColor back;
    GetBackColor(&back);
    BackColor(whiteColor);
    TEClick(p, (event->modifiers & shiftKey) != 0, gEntryField);
    RGBBackColor(&back);
  });
}

void mrkValueEntryKey(short ch, short) {
  if (!entryState()) return;
  // 13 is Return and 3 is Enter.
  if (ch == 13 || ch == 3) {
    finishMrkValueEntry();
    return;
  }
  if (!isEntryFieldChar(ch)) return;
  inWindow(gEntryWindow, [&] {
    RGBColor back;
    GetBackColor(&back);
    BackColor(whiteColor);
    if (ch == 127 || ch == 27) {
      // Delete and Escape select the whole text, and the Backspace (8) sent next removes it.
      TESetSelect(0, 32767, gEntryField);
      TEKey(8, gEntryField);
    } else {
      TEKey(ch, gEntryField);
    }
    RGBBackColor(&back);
  });
}

void finishMrkValueEntry(void) {
  MrkStateRec *st = entryState();
  if (!st) return;
  // Kept in a local because disposeField clears gEntryWindow before the box is redrawn.
  WindowPtr window = gEntryWindow;
  st->word2 = gEntrySavedMode;
  Str255 text;
  long n = TEGetTextLength(gEntryField);
  // A Str255 holds 255 characters after its length byte, so longer text is cut.
  if (n > 255) n = 255;
  if (n > 0) memcpy(text + 1, *TEGetText(gEntryField), (size_t)n);
  text[0] = (unsigned char)(n > 0 ? n : 0);
  disposeField();
  redrawValueBox(window);
  if (text[0] == 0) return;
  double percent = 0;
  textToReal(text, &percent);
  const double screen = gRealSizeZoom > 0.0 ? gRealSizeZoom : 1.0;
  // With gRealSizeZoom at 1.25, a typed 80 gives 80 x 1.25 / 100 = 1.0.
  const double scale = percent * screen / 100.0;
  /* The scale routines work on the current marker window. */
  WindowPtr before = gMarkerWindow;
  // If another marker window has become current, the typed value is dropped instead of changing
  // the wrong marker's scale.
  if (before != window) return;
  if (!checkMarkerScale(scale)) return;
  // The third argument is ignored, as useCentre is 1 and the scale is set about the centre of pane
  // 0.
  setMarkerScale(scale, 1, Point{0, 0}, 1);
  traceCmd("typedMarkerScale", roundHalfAway(scale * 1e6), roundHalfAway(screen * 1e6), 0, 0);
}

void mrkValueEntryIdle(WindowPtr window) {
  if (!entryState() || window != gEntryWindow) return;
  inWindow(window, [&] { TEIdle(gEntryField); });
}

void drawMrkValueEntry(WindowPtr window) {
  if (!entryState() || window != gEntryWindow) return;
  inWindow(window, [&] {
    const Rect box = entryBox();
    RGBColor back;
    GetBackColor(&back);
    BackColor(whiteColor);
    // The box is cleared to white first, covering the percentage that the window's layers drew
    // there.
    EraseRect(&box);
    TEUpdate(&box, gEntryField);
    RGBBackColor(&back);
  });
}

void dropMrkValueEntry(WindowPtr window) {
  if (!gEntryField || window != gEntryWindow) return;
  // The saved mode is restored only while the typing mode is still set, so a mode set since then
  // is kept; the field is freed in both cases.
  if (MrkStateRec *st = entryState()) st->word2 = gEntrySavedMode;
  disposeField();
}

void installMrkValueEntry(void) {
  gMrkViewHooks.startValueEntry = startMrkValueEntry;
  gMrkViewHooks.valueEntryClick = mrkValueEntryClick;
  gMrkViewHooks.finishValueEntry = finishMrkValueEntry;
  gMrkKeyHooks.valueEntryKey = mrkValueEntryKey;
  /* While a value is typed every menu is dimmed. */
  gMrkMenuHooks.valueEntryMode = [](MrkDoc **doc) -> int {
    MrkStateRec **st = doc && (*doc)->patDoc ? (*(*doc)->patDoc)->state : nullptr;
    // Passes on the mode word as it is, so modes other than kValueEntryMode reach the menus too; 0
    // without a state record.
    return st ? (*st)->word2 : 0;
  };
}
