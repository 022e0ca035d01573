/*
 * patinfo.h: the pattern information dialog (403: name, area, perimeter, edge count, dates,
 * alternate grade-rule sets, how the grain line is placed; command 113) and the pattern colour
 * dialog (449: the colour of every selected pattern; command 107).
 *
 * Every confirmation of dialog 403 starts from "nothing changed": only what differs from the
 * pattern is applied, and nothing at all is recorded when nothing differs. A new name may not
 * be empty nor the name of another visible pattern of the document; a hidden pattern's name may
 * be taken. Renaming renames the current garment's articles of this pattern in this file too
 * (the garment is saved then), and Undo and Redo of command 113 give them the restored name
 * (design/garments/articlerename.h).
 *
 * Owns the dialogs' globals, their item procedures and the two commands.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_PATINFO_H
#define VESTAMO_DESIGN_COMMANDS_PATINFO_H

#include <stdint.h>

#include "design/commands/undocmd.h"
#include "platform/toolbox/dialogs.h"

struct PatRec;

enum { kCodeColorPats = 107, kCodePatInfoCmd = 113 };
enum { kPatInfoDialogId = 403, kPatColorDialogId = 449 };
/* Dialog 403's items. */
enum { kPiOK = 1, kPiCancel = 2, kPiName = 4, kPiArea = 6, kPiPerimeter = 8, kPiEdges = 10,
       kPiMadeDate = 14, kPiMadeTime = 15, kPiChangedDate = 19, kPiChangedTime = 20,
       kPiAltSets = 21, kPiGrainFixed = 22, kPiGrainOff = 24, kPiGrainOn = 25, kPiGrainBox = 26 };
/* Dialog 449's items; the pop-up is menu 140, value 10 its custom colour. */
enum { kPcOK = 1, kPcCancel = 2, kPcPopup = 3, kPcCustomValue = 10, kPcPopupNumber = 1 };
/* Texts: list 1001 messages, list 1005 unit names, list 1002 the pop-up's first entry. */
enum { kMsgPatNameTaken = 5, kMsgPatNameEmpty = 18, kQuestionAltSetsOn = 80 };
enum { kUnitPerimeterMetric = 2, kUnitPerimeterImperial = 4, kUnitAreaMetric = 66,
       kUnitAreaImperial = 67 };
enum { kTextNoColour = 65 };
enum { kBeepColorNoPat = 2 };
enum { kOptGrainSecond = 0x80 };  /* PatRec.options: the second grain-line option */
enum { kAlertNameRefused = 502 };

/* Dialog 403's state, from its opening to the end of its command. */
extern PatRec **gPatUnderInfo;
extern char *gPatInfoNewName;      /* pointer block, nil when the name stays */
extern uint8_t gPatInfoNameChanged;
extern uint8_t gPatInfoConfirmed;
extern uint8_t gPatInfoAltSets;    /* the chosen state of the alternate sets */
extern uint8_t gPatInfoGrainFixed; /* option bit 0x40 chosen */
extern uint8_t gPatInfoGrainSecond;/* option bit 0x80 chosen */
/* Dialog 449's state. */
extern int16_t gPatColorValue;     /* pop-up value: colour index + 2 */
extern RGBColor gPatColorRGB;
extern uint8_t gPatColorChanged;

/* ---- Dialog 403 ---- */
long doPatInfoCmd(void);
void patInfoDialog(DialogPtr dialog);
PatRec **fillPatInfoDialog(DialogPtr dialog);
/* 1 to close, 0 to stay with *item the text field to select. */
int checkPatInfoDialog(DialogPtr dialog, PatRec **pat, short *item);
void enablePatInfoItems(DialogPtr dialog);
/* Command 113's body and callback. */
int32_t applyPatInfo(void);
int32_t applyPatInfoCallback(CmdArgsRec args);

/* ---- Dialog 449 ---- */
long doPatColorCmd(void);
int getSelPatColor(void);
void patColorDialog(DialogPtr dialog);
int initPatColorDialog(DialogPtr dialog);
int checkPatColorDialog(DialogPtr dialog);
/* Command 107's body: whether any pattern was visited. */
int32_t setSelPatColors(void);
int32_t setSelPatColorsCallback(CmdArgsRec args);

#endif
