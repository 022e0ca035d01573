/*
 * annottext.h: the text tool (tool 8) and the typing of annotation texts in the pattern
 * window.
 *
 * A click of the text tool on an empty place opens an empty text field there (edit mode 51);
 * a click on an annotation opens a field holding its text, laid out at the current zoom, in
 * place of the annotation (edit mode 53). The field is a toolbox text-edit record held in the
 * document state (DocStateRec.textField, nil while no field is open); its rectangles are in
 * drawing coordinates (the window's origin set from its scroll bars), so every routine here
 * sets that origin before it touches the field. The field's style carries the size at the
 * current zoom; annotations store the size at zoom 1.
 *
 * The mode ends by a click outside the field, Enter, or anything that ends the edit mode
 * (zoom, scroll, undo, closing the window); every route runs the mode's finishing routine,
 * so typed text is never dropped. On ending, the text becomes a new annotation (undoable
 * command 4) or replaces the edited one (command 6, which removes the old one inside the
 * command, so that Undo brings it back from its snapshot). A field emptied of an existing
 * annotation deletes that annotation through the delete command (code 2), so that one Undo
 * restores it with its id; no annotation is freed outside the recorder.
 *
 * Owns gAnnotUnderEdit (shared with the frame editing of annotframe.h) and the open field.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_ANNOTTEXT_H
#define VESTAMO_DESIGN_COMMANDS_ANNOTTEXT_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/textedit.h"
#include "platform/toolbox/types.h"

struct AnnotRec;
struct AnnotTextStyle;
struct PatDoc;

enum { kCodeNewAnnotText = 4, kCodeEditAnnotText = 6 };
enum { kBeepAnnotAttached = 70 };
enum {
  kTextFieldMargin = 30,     /* pixels (at zoom 1) right of a new field's widest line */
  kTextFieldFarRight = 32000 /* right edge of a field opened on an annotation: never wraps */
};

/* The annotation whose text (mode 53) or frame (mode 63) is being edited; nil otherwise. */
extern AnnotRec *gAnnotUnderEdit;

/* ---- The tool and its mode ---- */
/* Tool 8 at a model point; 0 (the document changes only when the mode ends). */
long doTextTool(DPoint p);
/* Tool 8 chosen in the palette: the document's selection marks drawn and selection 1 emptied.
   (The text-editing set-up of the platform that the tool once started has no counterpart
   here: the text fields are the toolbox's own.) */
void selectTextTool(void);
/* A click in modes 51 and 53 (drawing coordinates): outside the field it ends the mode and
   returns to the arrow tool, inside it goes to the field (shift extends the selection). 0. */
long clickInTextEdit(Point where, DPoint pt, int16_t modifiers);
/* A key while the field is open: Enter (3) ends the mode, Return grows the field by a line
   first, everything else is typed. 1 when the key went to the field. */
int keyInTextEdit(short ch);
/* Blinks the open field's caret. */
void idleTextEdit(void);
/* Draws the open field again (after the window was drawn anew). */
void redrawTextEdit(void);
/* The finishing routines of modes 51 and 53. */
void finishNewAnnotText(void);
void finishAnnotTextEdit(void);

/* ---- Fields and annotations ---- */
/* The first annotation of the current document, neither hidden nor removed, whose frame (its
   rotated bounds when rotated) holds the point rounded to a toolbox point; nil for none. */
AnnotRec *findAnnotAtPt(DPoint p);
/* The window rectangle in which the annotation's text is typed: its frame laid out at the
   zoom, at the window point of the frame's top-left corner. The annotation is left as it was. */
void annotEditRect(AnnotRec *annot, Rect *out);
/* A new annotation (not in any list) from the field: its text, its style at zoom 1 and its
   top-left corner in model coordinates, laid out; nil when memory runs out. */
AnnotRec *annotFromTextEdit(TEHandle field);
/* The rightmost end of any line of the field (window pixels): the place of every Return and
   the end of the last character; the destination's left edge for an empty text. */
short widestTextLine(TEHandle field);
/* Bottom to the lines' height plus one line; a field that may grow sideways (right edge below
   kTextFieldFarRight) ends kTextFieldMargin x zoom pixels right of its widest line. */
void fitTextEditFrame(TEHandle field);
/* The style new annotations take: gCurTextStyle, or while that was never set (size 0) the
   preferences' text font and size. */
AnnotTextStyle newAnnotTextStyle(void);
void setTextEditDefaultStyle(TEHandle field);  /* newAnnotTextStyle, size zoomed */
/* The whole text in style (size zoomed), the caret after the last character. */
void setTextEditStyle(AnnotTextStyle style, TEHandle field);
/* Size times (or divided by) the zoom, rounded half away from zero; nothing when the zoom
   differs from 1 by less than 0.0001. */
void zoomTextSize(AnnotTextStyle *style);
void unzoomTextSize(AnnotTextStyle *style);
/* Lays the annotation out from its text and scales; one flagged as rotated gets its turned
   picture again, also when the turn is back at 0 (the flag is never dropped here). */
void relayoutAnnot(AnnotRec *annot);
/* Invalidates the annotation's screen rectangle; gEraseOnUpdate is cleared. */
void invalAnnot(const AnnotRec *annot);
/* The text of the document's first annotation onto the clipboard as text. */
void copyAnnotTextToScrap(PatDoc **doc);

/* ---- Command callbacks ---- */
int32_t newAnnotTextCallback(CmdArgsRec args);   /* code 4 */
int32_t editAnnotTextCallback(CmdArgsRec args);  /* code 6 */

#endif
