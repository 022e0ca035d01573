/*
 * entryfields.h: the keyboard entry fields of pattern windows: exact values typed while a tool
 * drags a point or waits for a click.
 *
 * The fields are the seven of the read-out bar (shell/views/rulers.h: readoutFieldRect, and the
 * texts gReadoutTexts that they show): 0 X, 1 Y, 2 DX, 3 DY, 4 length, 5 angle, 6 value. The
 * values and states are patmodel's (patmodel/tracking.h); a committed value becomes the track
 * constraint of the drag (constraints.h), and the value field feeds snap modes 8 to 10 and the
 * tools that ask for a number. Values are typed into the document's one entry text-edit record
 * (DocStateRec.entryField), parsed as lengths in the document's units (metres'centimetres, or
 * feet'inches with fractions) and shown with two decimals or in fractions of an inch. The angle,
 * and the value field under snap modes 8 and 9 or in edit mode 58, are plain numbers.
 *
 * The key results of handleToolKey, which every tracking loop feeds its key-downs to:
 *   -1  cancel the drag (Backspace, Delete or Escape with no field current; Escape in mode 80)
 *    0  the key was taken or ignored; the drag goes on
 *    1  a value was committed with Return or Enter: end the drag at the mouse position
 *    2  Return or Enter with nothing typed and no constraint: end the drag
 *
 * The field keys select fields 0 to 5 directly. Their defaults are the function keys F8 to F13
 * (key codes 0x64 X, 0x65 Y, 0x6D DX, 0x67 DY, 0x6F length, 0x69 angle); the preferences may
 * change gFieldKeys. Tab and the right arrow go to the next field, the left arrow to the
 * previous one, the up and down arrows step the snap mode.
 *
 * Owns gFieldKeys, gSnapValueKind, the remembered snap values, gSnapSwitch and the field keys'
 * handling; the beep texts are string list 1006's.
 */
#ifndef VESTAMO_DESIGN_TOOLS_ENTRYFIELDS_H
#define VESTAMO_DESIGN_TOOLS_ENTRYFIELDS_H

#include <stdint.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"

enum { kEntryFieldKeys = 6 };
enum { kBeepBadCount = 51 };
/* What the value field holds: gSnapValueKind bits. */
enum { kSnapValuePercent = 0x01, kSnapValueDistance = 0x02, kSnapValueCount = 0x04 };
/* Key results of handleToolKey. */
enum { kToolKeyCancel = -1, kToolKeyGoOn = 0, kToolKeyCommitted = 1, kToolKeyNothing = 2 };

extern short gFieldKeys[kEntryFieldKeys];
extern uint8_t gSnapValueKind;
/* The snap values the value field starts with: percentage (50), distance in centimetres (0)
   and count (2); committing the field stores into the one of its kind. */
extern double gSnapPercent, gSnapDistance, gSnapCount;

/* The palette's snap-mode switches. The tool dispatcher installs its own at start-up (they also
   draw the palette); the defaults change the document's mode and the value field only, or, for
   the stepping ones, change nothing and answer 0. toggleSnapMode(k) switches k on, or off when
   it is on (64 switches any mode off); 0 when k is refused. */
struct SnapSwitchHooks {
  int (*toggleSnapMode)(int32_t mode);
  int (*selectNextSnapMode)(void);
  int (*selectPrevSnapMode)(void);
  int (*selectFirstSnapMode)(void);
  int (*selectLastSnapMode)(void);
  /* The window's tool keys (letters, Delete, nudging), for keys the fields did not take
     outside a drag; 1 when taken. The default takes none. */
  int (*windowToolKeys)(const EventRecord *event);
};
extern SnapSwitchHooks gSnapSwitch;

/* ---- Keys ---- */
int handleToolKey(const EventRecord *event, Boolean *handled);
/* The window's key handler while no drag runs: the fields first, then the view's zoom and pan
   keys, then the tool keys; afterwards a committed X or Y is combined. The result of
   handleToolKey, but 0 when flag is set, the value field was current before the key and the
   edit mode is not one of 52, 58, 64, 80. */
int handleWindowToolKey(const EventRecord *event, int flag);
int selectEntryFieldByKey(short keyCode);   /* 1 when the key selected a field */
/* The characters a field takes are isEntryFieldChar's (services/util/numbertext.h). */

/* ---- Typing and committing ---- */
void typeIntoEntryField(short c);
void commitEntryField(void);
void clearEntryField(void);
void beginFieldTyping(void);
void showFieldValue(int field);             /* formats, redraws, commits; 100 does nothing */
void updateEntryField(void);                /* the caret's idle step */

/* ---- The strip ---- */
void clickEntryField(Point where, int dragging);   /* window point */
void showSnapValueField(int32_t mode, int show);
void showEntryValue(double value, int show);
void drawEntryFields(int first, int last, int all);
void deactivateEntryFields(void);
/* The shell's entry points for the fields: the idle caret, activating and ending the field
   with the window, and drawing them with the read-out bar. Called once at start-up. */
void installEntryFieldHooks(void);
/* Field i's rectangle in window coordinates, its right edge cut at the view's. */
void entryFieldRect(int field, Rect *out);
/* The text field i shows for its value (a length, or a plain number where the field is one). */
void formatEntryValue(int field, double value, StringPtr out);

#endif
