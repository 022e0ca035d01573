/*
 * links.h: linked copies and attachments: linking the selection to a picked pattern (code
 * 78), unlinking (code 79), the link options (code 81, dialog 438), turning a split line or cut
 * line into a linked copy (codes 80, 99) and a linked copy back into a cut line (code 100); and
 * the selection rules that keep dependents with their owners.
 *
 * Refusals beep with an explanation of list 1006 before anything changes: 3 no outline vertex
 * under the pick, 55 the parent is hidden, 63 a linked copy or an attached object, 64 a pattern
 * with dependents, 65 nothing to unlink, 67 a pattern of the garment, 68 another size list,
 * 78 the parent is selected, 117 nothing could become a linked copy, 119 a mirror line.
 *
 * PROVISIONAL: the link options dialog (438), the split-line and cut-line conversions and the
 * conversion back record themselves, beep with the explanation "not available yet" and change
 * nothing; linking by pick waits for the click through the tools' getToolClick.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_LINKS_H
#define VESTAMO_DESIGN_COMMANDS_LINKS_H

#include <stdint.h>

struct PatRec;

enum { kCodeLink = 78, kCodeUnlink = 79, kCodeCopyFromSplit = 80, kCodeLinkOptions = 81,
       kCodeCopyFromCut = 99, kCodeCutFromCopy = 100 };
enum { kBeepNoVertex = 3, kBeepParentHidden = 55, kBeepIsCopy = 63, kBeepHasDependents = 64,
       kBeepNothingLinked = 65, kBeepInGarment = 67, kBeepSizeLists = 68,
       kBeepParentSelected = 78, kBeepNoCopyMade = 117, kBeepMirrorLine = 119 };

/* ---- Commands ---- */
int32_t doLinkSelToPickedPat(void);
/* The same after the pick: the parent found, refused or linked to. */
int32_t linkSelToPickedPat(PatRec **parent);
int linkSelToPat(PatRec **parent);
int makeLinkedCopyOf(PatRec **pat, PatRec **parent);
int32_t doUnlinkSel(void);
int unlinkSel(void);
int32_t doLinkOptions(void);
int32_t doCopyFromSplitOrCut(int32_t kind);
int32_t doCutLineFromCopy(void);

/* ---- Selection rules ---- */
void selectPatAttachments(PatRec **pat, int sel);
void deselectPatAttachments(PatRec **pat, int sel);
void deselectDependents(int sel);
void deselectNonDependents(int sel);
void deselectOpenPats(int sel);
void selectOwnersOfSelDependents(void);

/* Whether the current document's selection 1 holds a visible linked copy, attached
   annotation or attached image. */
int anySelDependent(void);

#endif
