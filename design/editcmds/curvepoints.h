/*
 * curvepoints.h: the curve point settings dialog (dialog 440) of the vertex menu: the handle
 * length, the second length and the two choices of every selected curve point, edited
 * together and written back as one undoable command (code 91).
 *
 * The model keeps the two choices in VertexRec.curveKind and VertexRec.dirMode and the second
 * length in VertexRec.curveParam; the handle is the direction point (geometry/dirpoint.h), its
 * length the distance from the vertex. The dialog shows lengths in centimetres or inches: the
 * handle divided by 5 (12.7 in an imperial document), the second length by 1 (2.54).
 *
 * Owns the working values below and these routines.
 */
#ifndef VESTAMO_DESIGN_EDITCMDS_CURVEPOINTS_H
#define VESTAMO_DESIGN_EDITCMDS_CURVEPOINTS_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"

struct VertexRec;

enum {
  kCurvePointDialogId = 440, kCurvePointCmdCode = 91,
  kBeepNoCurvePoint = 99, kBeepBadLength = 110
};

extern double gCurveHandleLen;   /* model units */
extern double gCurveLen2;
extern int32_t gCurveChoice1;    /* 0 to 3, -1 when the selection is mixed */
extern int32_t gCurveChoice2;
extern uint8_t gCurveDlgOK;

/* The menu command; the undoable command's result, 0 when nothing was done. */
long curvePointSettingsCmd(void);
/* The working values from the selected curve points; 0 when none is selected. */
int collectCurvePointSettings(void);
void curvePointDialogProc(DialogPtr dialog);
void fillCurvePointDialog(DialogPtr dialog);
/* 1 when both lengths were read (the values then set), 0 after the beep with the item to
   select in badItem. */
int readCurvePointDialog(DialogPtr dialog, short *badItem);
/* The callback of command 91: the values into every selected curve point; 1 when any changed. */
int32_t applyCurvePointSettings(CmdArgsRec args);
/* One vertex; other kinds than curve points are left alone. 1 when it was changed. */
int applyToCurvePoint(VertexRec *v);

#endif
