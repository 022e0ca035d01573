/*
 * textedit.h: the text-edit manager: editable text in a rectangle of a port, with a selection,
 * typing, clicking, a blinking caret, scrolling, and copy and paste through the scrap.
 *
 * A record draws in the port that was current when it was made. Its text wraps at spaces to the
 * width of the destination rectangle (a word longer than a line is broken) and Return ends a
 * line; a single-line record never wraps and takes no Return, scrolling sideways to keep the
 * caret in view instead. Only what lies in the view rectangle is drawn. Offsets count bytes
 * from 0; a selection from selStart to selEnd is empty when they are equal (the caret).
 *
 * Keys: printable characters replace the selection; Backspace (8) deletes the selection or the
 * character before the caret, Delete (0x7F) the one after; the arrows (0x1C left, 0x1D right,
 * 0x1E up, 0x1F down) move the caret; Return (13) starts a new line in multi-line records.
 *
 * One style (font, face, size, colour) applies to the whole record.
 *
 * This file owns text-edit records; the scrap (scrap.h) holds what is copied.
 */
#ifndef VESTAMO_TOOLBOX_TEXTEDIT_H
#define VESTAMO_TOOLBOX_TEXTEDIT_H

#include "platform/toolbox/drawing.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TERec *TEHandle;
typedef Boolean (*TEClickLoopProcPtr)(void); /* called while a click is tracked; false stops */

/* TESetStyle modes */
enum { doFont = 1, doFace = 2, doSize = 4, doColor = 8, doAll = 15 };

/* Making and disposing */
TEHandle TENew(const struct Rect *destRect, const struct Rect *viewRect);
TEHandle TEStyleNew(const struct Rect *destRect, const struct Rect *viewRect);
void TEDispose(TEHandle hTE);
void TESetSingleLine(TEHandle hTE, Boolean singleLine);

/* Text and selection */
void TESetText(const void *text, long length, TEHandle hTE);
Handle TEGetText(TEHandle hTE);          /* the record's own copy; valid until the next change */
long TEGetTextLength(TEHandle hTE);
void TESetSelect(long selStart, long selEnd, TEHandle hTE); /* clamped to the text */
void TEGetSelect(long *pStart, long *pEnd, TEHandle hTE);
void TEKey(short key, TEHandle hTE);
void TEInsert(const void *text, long length, TEHandle hTE); /* before the selection */
void TEDelete(TEHandle hTE);             /* the selection */
void TEClick(struct Point pt, Boolean fExtend, TEHandle hTE); /* local point; follows the
                                            mouse until it is released */
void TESetClickLoop(TEClickLoopProcPtr clikProc, TEHandle hTE);

/* Scrap */
void TECopy(TEHandle hTE);               /* the selection as 'TEXT' */
void TECut(TEHandle hTE);
void TEPaste(TEHandle hTE);              /* the scrap's 'TEXT' over the selection */

/* Showing */
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
void TEIdle(TEHandle hTE);               /* blinks the caret of an active record */
void TEUpdate(const struct Rect *rUpdate, TEHandle hTE);
void TEScroll(short dh, short dv, TEHandle hTE); /* moves the text by (dh, dv) pixels */
void TESetStyle(short mode, const struct TextStyle *newStyle, Boolean fRedraw, TEHandle hTE);
void TEGetStyle(struct TextStyle *style, TEHandle hTE); /* the style of the whole text */
void TETextBox(const void *text, long length, const struct Rect *box, short just);

/* Layout */
short TECountLines(TEHandle hTE);
short TEGetLineHeight(TEHandle hTE);
short TEGetOffset(struct Point pt, TEHandle hTE);
struct Point TEGetPoint(short offset, TEHandle hTE); /* left edge of the character, at the
                                            bottom of its line */
void TESetDestRect(TEHandle hTE, const struct Rect *destRect);
void TESetViewRect(TEHandle hTE, const struct Rect *viewRect);
void TEGetDestRect(TEHandle hTE, struct Rect *destRect);
void TEGetViewRect(TEHandle hTE, struct Rect *viewRect);

#ifdef __cplusplus
}
#endif

#endif
