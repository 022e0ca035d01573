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
 * The link options hold each of the copy options A (0x10 of a copy's seam-mode byte: the outline
 * is drawn with the pen, not cut), B (0x20: its points marked with the pen) and C (0x40:
 * marked with the cutting tool), and the link option (kLinkOwned of a link), as 1, 0 or -1
 * while the selected items disagree; an option at -1 is never changed.
 *
 * A split line's ends without grade rules of their own get rules interpolated along the outline
 * edges they lie on before the line becomes a linked copy, so that they stay on the outline in
 * every size.
 *
 * Owns these routines.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_LINKS_H
#define VESTAMO_DESIGN_COMMANDS_LINKS_H

#include "design/commands/undocmd.h"
#include <stdint.h>

struct AnnotRec;
struct ImageObjRec;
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
int gatherLinkOptions(void);   /* the options of the selected dependents; 1 */
int applyLinkOptions(void);    /* the gathered (or chosen) options onto them; 1 */
/* kind 0 the split line, 1 the cut line of each selected pattern becomes a linked copy; the
   new copies and their sources end up selected; beep 117 when none could. */
int32_t doCopyFromSplitOrCut(int32_t kind);
int copyFromSplitOrCutSel(int32_t kind);
int copyFromSplitOrCut(PatRec **pat, int32_t kind, int flag);
/* The first selected pattern, a closed linked copy whose parent has no cut line, becomes that
   parent's cut line; nothing (0, no beep) otherwise. */
int32_t doCutLineFromCopy(void);
int cutLineFromCopy(PatRec **copy);

/* ---- Selection rules ---- */
void selectPatAttachments(PatRec **pat, int sel);
void deselectPatAttachments(PatRec **pat, int sel);
void deselectDependents(int sel);
void deselectNonDependents(int sel);
void deselectOpenPats(int sel);
void selectOwnersOfSelDependents(void);

/* After pat's graded display was switched: each of its linked copies not in selection 1 loses
   its graded outlines when it has them and gets them built otherwise. When a build fails every
   copy's graded outlines are freed and the result is 0; else 1. */
int toggleCopiesGradedBounds(PatRec **pat);

/* After pat was cut in two (newPat the piece cut off): every linked copy, attached annotation
   and attached image of pat none of whose points (a copy's outline vertices, the corners and
   the centre of an annotation's text box or of an image's placement) lies in pat's region
   hangs on newPat instead, by the same link and its flags; the copies that stay leave
   selection 1. Allocates nothing. */
void moveAttachmentsToPat(PatRec **pat, PatRec **newPat);
/* Whether a dependant lies in pat, that is some of its points (as above) lies in pat's region
   (which must be built). */
bool copyLiesInPat(PatRec **copy, PatRec **pat);
bool annotLiesInPat(const AnnotRec *annot, PatRec **pat);
bool imageLiesInPat(const ImageObjRec *image, PatRec **pat);

/* Whether the current document's selection 1 holds a visible linked copy, attached
   annotation or attached image. */
int anySelDependent(void);

/* The callback of code 78: the selection linked to the pattern ref1. */
int32_t linkCallback(CmdArgsRec args);

#endif
