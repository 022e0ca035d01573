/*
 * cursors.h: the cursor (16 x 16 image, mask, hot spot) from 'CURS' resources or built in, the
 * mouse position and the state of the keyboard.
 *
 * Cursor bits: row 0 first, most significant bit leftmost; where the mask is 1 the image bit
 * paints black (1) or white (0); where it is 0 an image bit of 1 inverts what is below. The
 * display backend shows the cursor set last; headless, it is only remembered.
 *
 * The key map has one bit per classic virtual key code k: bit (k mod 8) of byte (k div 8), set
 * while the key is held (0x37 Command, which is Ctrl; 0x38 Shift; 0x3A Option, which is Alt).
 *
 * This file owns the current cursor and the queries; the events themselves are events.h's.
 */
#ifndef VESTAMO_TOOLBOX_CURSORS_H
#define VESTAMO_TOOLBOX_CURSORS_H

#include "platform/toolbox/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Cursor {
  uint16_t data[16];      /* image */
  uint16_t mask[16];
  struct Point hotSpot;   /* the pixel that points, (v, h) from the top-left */
} Cursor;
typedef Cursor *CursPtr, **CursHandle;

typedef uint8_t KeyMap[16];

enum { iBeamCursor = 1, crossCursor = 2, plusCursor = 3, watchCursor = 4 };

void InitCursor(void);                 /* the arrow, shown */
void SetCursor(const Cursor *crsr);
CursHandle GetCursor(short cursorID);  /* from 'CURS', else the built-in ones 1 to 4; nil with
                                          ResError() when missing or damaged */
void GetQDGlobalsArrow(Cursor *arrow);
void HideCursor(void);
void ShowCursor(void);
void ObscureCursor(void);              /* hidden until the mouse moves */
const Cursor *tbCurrentCursor(void);   /* for tests: what was set last */

void GetMouse(struct Point *mouseLoc); /* in the current port's local coordinates */
void GetKeys(KeyMap theKeys);

#ifdef __cplusplus
}
#endif

#endif
