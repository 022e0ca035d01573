/*
 * cmdregister.cpp: the register of the undoable commands (see cmdregister.h): the callbacks
 * that forward a record's fields to their body, the callbacks that do more, the stand-ins of
 * the callbacks installed from above, and the table.
 */
#include "design/commands/cmdregister.h"

#include <stddef.h>

#include "design/commands/alignvertex.h"
#include "design/commands/annotframe.h"
#include "design/commands/annotstyle.h"
#include "design/commands/annottext.h"
#include "design/commands/closespread.h"
#include "design/commands/copygrading.h"
#include "design/commands/cornerround.h"
#include "design/commands/curvecopy.h"
#include "design/commands/edgechainpat.h"
#include "design/commands/edgecollapse.h"
#include "design/commands/flipcmds.h"
#include "design/commands/foldcmds.h"
#include "design/commands/gradehandles.h"
#include "design/commands/gradepoint.h"
#include "design/commands/gradingsel.h"
#include "design/commands/groupcmds.h"
#include "design/commands/grulefile.h"
#include "design/commands/imagecmds.h"
#include "design/commands/links.h"
#include "design/commands/mirrorext.h"
#include "design/commands/offsetdlg.h"
#include "design/commands/patinfo.h"
#include "design/commands/patscale.h"
#include "design/commands/pointinfocmds.h"
#include "design/commands/refgrading.h"
#include "design/commands/reflinecmd.h"
#include "design/commands/rotatecmds.h"
#include "design/commands/runsplines.h"
#include "design/commands/seamcorners.h"
#include "design/commands/seamwidthcmd.h"
#include "design/commands/selcmds.h"
#include "design/commands/sizepats.h"
#include "design/commands/slashspread.h"
#include "design/commands/spiralpat.h"
#include "design/commands/splitpat.h"
#include "design/commands/vertexkinds.h"
#include "design/commands/vertextools.h"
#include "design/garments/measuretables.h"
#include "design/garments/patdims.h"
#include "design/garments/sizerangeapply.h"
#include "design/tools/dartcmds.h"
#include "design/tools/dartplace.h"
#include "design/tools/drawtoolcmds.h"
#include "design/tools/hiding.h"
#include "design/tools/jointool.h"
#include "design/tools/nudge.h"
#include "design/tools/parallines.h"
#include "design/tools/patclick.h"
#include "design/tools/pointhandles.h"
#include "design/tools/rubberband.h"
#include "design/tools/scrap.h"
#include "design/tools/selection.h"
#include "design/tools/seldrag.h"
#include "design/tools/splitlinetool.h"
#include "design/tools/walktool.h"
#include "design/tools/toolentries.h"
#include "geometry/dartgrade.h"
#include "geometry/edge.h"
#include "geometry/ringedit.h"
#include "output/draw/outputcmds.h"
#include "shell/views/screenbounds.h"
#include "patmodel/altsets.h"
#include "patmodel/current.h"
#include "patmodel/imageobj.h"
#include "patmodel/innerpts.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "patmodel/seamupkeep.h"
#include "services/menubar/cmdtrace.h"
#include "storage/commands/orientation.h"

namespace {

// Without a document the mode reads as 0, so cmdInvalBefore can ask at any time without following
// a null document handle.
int32_t snapModeOfDoc(void) {
  return gCurPatDoc ? (*(*gCurPatDoc)->state)->snapMode : 0;
}

/* Nothing at all is selected (the selection summary's kinds 1 to 12). */
int nothingSelected(void) {
  // The first selected kind ends the walk. Cut and hide ask this before they touch the document,
  // so that an empty selection gives 0, the result of a command that did nothing.
  for (int k = 1; k <= 12; k++)
    if (isKindSelected(k)) return 0;
  return 1;
}

/* ---- Defaults of the callbacks whose bodies sit a layer up (design/editcmds installs them
   at start-up: installEditCmdCallbacks); reached only when nothing installed them ---- */

int32_t trackPointHandleDrag(CmdArgsRec a) { return (int32_t)notBuiltCmd("trackPointHandleDrag", a.mode); }
int32_t applyNotchSettingsToSel(CmdArgsRec a) { return (int32_t)notBuiltCmd("applyNotchSettingsToSel", a.mode); }
int32_t arrangePats(CmdArgsRec a) { return (int32_t)notBuiltCmd("arrangePats", a.mode); }

/* ---- Forwarding callbacks ---- */

int32_t alignVertexCb(CmdArgsRec a) {
  // The record carries untyped references, and the casts here are the one place that says what
  // each of them holds. Nothing checks them, so whoever issues code 7 must fill ref1, ref2 and
  // ref3 with vertices in this order. The same goes for the other forwarding callbacks: a change
  // of argument order has to be made on both sides.
  return alignVertex((VertexRec *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3, a.mode);
}
int32_t joinPatsCb(CmdArgsRec a) {
  // The four vertices and the mode go on as they are, while pt3 is taken apart into two separate
  // numbers. The row for code 12 has to list all six fields, since one left out would reach
  // joinPatsCmd as zero.
  return joinPatsCmd(a.mode, (VertexRec *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3,
                     (VertexRec *)a.ref4, a.pt3.x, a.pt3.y);
}
int32_t pasteFromClipboard(CmdArgsRec) { return (int32_t)pasteScrap(); }
int32_t roundCornerCb(CmdArgsRec) { return roundCorner(); }
int32_t makeRunSplineCb(CmdArgsRec a) {
  // The run is given by its two end vertices in the record and not read from the selection here,
  // so the caller settles both ends before the command starts.
  return makeRunSpline((VertexRec *)a.ref1, (VertexRec *)a.ref2);
}
int32_t splineEdgeToLinesCb(CmdArgsRec a) { return splineEdgeToLines((EdgeRec *)a.ref1); }
int32_t copyCurveToEdgeCb(CmdArgsRec a) {
  // Codes 33, 34 and 35 all come here. A callback receives the argument record and not the command
  // code, so whatever sets the three commands apart has to travel in the mode.
  return copyCurveToEdge((EdgeRec *)a.ref1, (EdgeRec *)a.ref2, (VertexRec *)a.ref3,
                         (VertexRec *)a.ref4, a.mode);
}
// The picked-edges form of codes 33, 34 and 35. The record brings the mode alone, with no edge
// references, and as with the clicked-edge form the mode is what can tell the three codes apart.
int32_t copyCurveToPickedEdgesCb(CmdArgsRec a) { return copyCurveToPickedEdges(a.mode); }
int32_t collapseEdgeCb(CmdArgsRec a) { return collapseEdge((EdgeRec *)a.ref1, a.mode); }
int32_t setRefLineCb(CmdArgsRec) { return setRefLineFromSel(); }
int32_t addParallelConstrLines(CmdArgsRec a) { return makeParallelConstrLines((ConstrLineRec *)a.ref1); }
int32_t gradeBetweenCb(CmdArgsRec a) {
  // The two references are the vertices between which the selected points are graded; the points
  // themselves are not in the record.
  return gradeSelPointsBetween((VertexRec *)a.ref1, (VertexRec *)a.ref2);
}
int32_t gradeByRatioCb(CmdArgsRec a) {
  return gradeSelPointsByRatio((VertexRec *)a.ref1, (VertexRec *)a.ref2);
}
int32_t gradeFromSizesCb(CmdArgsRec a) {
  // Here ref1 is an array of vertex pointers, not one vertex. The register copies the pointer and
  // not the array, so the caller must keep the array alive until the command has returned.
  return gradeFromSizePats((VertexRec **)a.ref1, a.mode, a.param);
}
int32_t alignSizesCallback(CmdArgsRec a) {
  return alignSizesAlongLine((VertexRec *)a.ref1, (VertexRec *)a.ref2);
}
int32_t straightenSelPats(CmdArgsRec) { return restoreSelPatsOrientation(); }
int32_t resetSelPatRotations(CmdArgsRec) { return resetSelPatsOrientation(); }
int32_t rebuildSelPatSeams(CmdArgsRec) { return applySeamToSelected(0); }
/* The least the model asks of clearing the selected patterns' edge seam widths: the widths go
   and the seam allowance follows the outline again. */
int32_t clearSelEdgeSeams(CmdArgsRec) { return removeSeamFromSelected(); }
// Both rows of code 64 end in foldCmdCallback. They differ in their flags: the fold line is put
// back from the snapshot when it fails, the plain fold is not.
int32_t foldLineCb(CmdArgsRec a) { return foldCmdCallback(a); }
int32_t walkAnnotAlongPat(CmdArgsRec a) { return patWalkClick(a.pt1); }
int32_t edgeChainCb(CmdArgsRec a) {
  // The three references are arrays, two of doubles and one of 32-bit integers, which the caller
  // must keep alive until the command returns. The record has no third integer field, so the last
  // argument rides in scrPt1.h as a plain number and not as a screen position; the row lists
  // kFldScrPt1 for this reason.
  return makePatFromEdgeChain((const double *)a.ref1, (const double *)a.ref2,
                              (const int32_t *)a.ref3, a.mode, a.param, a.scrPt1.h);
}
int32_t deleteHiddenCb(CmdArgsRec) { return deleteHiddenPats(); }
int32_t applyDartItem1(CmdArgsRec a) {
  return defineDartCmd((VertexRec *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3);
}
int32_t applyDartItem7(CmdArgsRec a) {
  // As in the join, pt3 brings two numbers that are passed on one by one, here followed by param.
  return insertDartCmd((VertexRec *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3,
                       (VertexRec *)a.ref4, a.pt3.x, a.pt3.y, a.param);
}
int32_t unlinkCb(CmdArgsRec) { return unlinkSel(); }
// Codes 80 and 99 share this body, for a split line and a cut line. The code does not reach the
// callback, so the mode has to say which of the two is meant.
int32_t copyFromSplitOrCutCb(CmdArgsRec a) { return copyFromSplitOrCutSel(a.mode); }
int32_t linkOptionsCb(CmdArgsRec) { return applyLinkOptions(); }
int32_t cutLineFromCopyCb(CmdArgsRec a) { return cutLineFromCopy((PatRec **)a.ref1); }
int32_t addPatDimCb(CmdArgsRec a) {
  // Here ref1 is text and the other two references are vertices. As the register copies the
  // pointer and not the characters, the caller's buffer must last until the command returns.
  return doAddPatDim((char *)a.ref1, (VertexRec *)a.ref2, (VertexRec *)a.ref3, a.mode, a.param);
}
int32_t deleteSelPatDimsCb(CmdArgsRec) { return deleteSelPatDims(); }
int32_t editPatDimTableCb(CmdArgsRec) { return editPatDimTable(); }
// Codes 85 and 86, new and edited information, both run this dialog and can differ in the mode
// alone. The mode is cut to eight bits, so 257 would arrive as 1; keep its values within 0 to 255.
int32_t pointInfoDlgCb(CmdArgsRec a) { return runPointInfoDlg((uint8_t)a.mode); }
int32_t copyPointInfoCb(CmdArgsRec a) { return copyPointInfoToSel((VertexRec *)a.ref1); }
int32_t removePointInfoCb(CmdArgsRec) { return removeSelPointInfo(); }
int32_t changeGradingModeCb(CmdArgsRec a) { return changeGradingMode(gCurPatDoc, a.mode); }
/* setSelAltGrading: mode 1 switches alternate grading on, 0 off. */
int32_t setSelAltGrading(CmdArgsRec a) { return altGradingCommand(a.mode == 1); }
int32_t groupCb(CmdArgsRec) { return groupSelectedPats(); }
int32_t ungroupCb(CmdArgsRec) { return ungroupSelectedPats(); }
int32_t setMirrorLinesCb(CmdArgsRec) { return setSelMirrorLines(); }
int32_t clearMirrorLinesCb(CmdArgsRec) { return clearSelMirrorLines(); }
// The types come in param and not in mode, so doRegisteredCmdMode cannot issue this command: the
// value it sets is dropped by the row's field mask.
int32_t pointTypesCb(CmdArgsRec a) { return setSelPointTypes(a.param); }
int32_t switchShrinkAxes(CmdArgsRec) { return applyPercentScaleToggle(); }
int32_t secondPointsCb(CmdArgsRec) { return markSelSecondPoints(); }
int32_t clearSecondPointsCb(CmdArgsRec) { return clearSelSecondPoints(); }
int32_t joinOpenCb(CmdArgsRec) { return joinSelOpenPats(); }
int32_t runPictureDialog(CmdArgsRec a) { return imageInfoDialog((ImageObjRec *)a.ref1); }
int32_t moveImageCb(CmdArgsRec a) {
  ImageObjRec *image = (ImageObjRec *)a.ref1;
  // A missing picture gives 0 before anything is marked for redrawing.
  if (!image) return 0;
  // Invalidated once before the move and once after it, so that both the area the picture leaves
  // and the one it enters are drawn again. With either call gone, a stale picture would stay at
  // the old place or the new place would not be redrawn. Here pt1 is a distance, not a position.
  invalImageObj(image);
  offsetImageObj(image, a.pt1.x, a.pt1.y);
  invalImageObj(image);
  return 1;
}
int32_t outlineStartsCb(CmdArgsRec) { return setSelOutlineStarts(); }
int32_t placePicture(CmdArgsRec) { return placeImageFromFile(); }
int32_t rotateMenuCb(CmdArgsRec a) { return rotateSelPats(a.pt3.x, a.pt3.y); }
int32_t dartLegCb(CmdArgsRec a) {
  VertexRec *v = (VertexRec *)a.ref1;
  // A missing vertex or a refused grading leaves before the pattern is marked. On success the
  // owner is marked stale first, because the refresh that follows works on the marked patterns and
  // would pass this one over if the two steps changed places.
  if (!v || !gradeDartPoint(v, (DartRec *)a.ref2, a.mode)) return 0;
  (*v->owner)->status |= kStatusGradedStale;
  gToolEntries.refreshMarkedGradedBounds(0);
  return 1;
}
// The whole record goes on, but the row passes the mode and pt1 alone, so patToolCmd finds zero in
// the other fields.
int32_t shapeToolCb(CmdArgsRec a) { return patToolCmd(a); }
// The row for code 107 lists no fields, so the record handed on here is all zero when the command
// comes through the register.
int32_t colorsCb(CmdArgsRec a) { return setSelPatColorsCallback(a); }

/* ---- Callbacks that do more than forward ---- */

/* Code 15 (16) from the vertex tool: the edge leaves selection 1, then the vertex goes in. */
int32_t insertVertexCb(CmdArgsRec a) {
  // Shared by codes 15 and 16, a vertex and a notch. Both rows pass the same fields, so the mode
  // is what chooses the sort of vertex that goes in.
  EdgeRec *edge = (EdgeRec *)a.ref1;
  if (!edge) return 0;
  deselectEdge(edge, 1);
  // The body returns the new vertex; a command result is a number, so the pointer is reduced to 1
  // for success and 0 for none.
  return insertVertexOnEdge(a.pt1, edge, a.mode) != nullptr;
}
/* Code 15 evenly: the edge leaves selection 1, then param vertices are spread over it. */
int32_t insertEvenVerticesCb(CmdArgsRec a) {
  EdgeRec *edge = (EdgeRec *)a.ref1;
  // A missing edge ends the command before the selection is touched.
  if (!edge) return 0;
  deselectEdge(edge, 1);
  return insertEvenVertices(edge, a.mode, a.param) ? 1 : 0;
}
/* Code 17: an inner point at pt1 (relative to the pattern ref1); the pattern is drawn again. */
int32_t addInnerPointCb(CmdArgsRec a) {
  PatRec **pat = (PatRec **)a.ref1;
  // The test for a missing pattern stands first, so addPatPoint is not called without one. When no
  // point could be added the pattern is neither updated nor drawn again, and the command gives 0.
  if (!pat || !addPatPoint(a.pt1.x, a.pt1.y, pat)) return 0;
  updatePatAfterEdit(pat);
  gInvalPatHook(pat);
  return 1;
}
/* Code 18 from tool 402: the inner point ref1 leaves its pattern ref2, whose area is
   invalidated while the point is still there. */
int32_t removeInnerPointCb(CmdArgsRec a) {
  VertexRec *point = (VertexRec *)a.ref1;
  PatRec **pat = (PatRec **)a.ref2;
  // Both references are needed: the point to take out and the pattern to update and redraw
  // afterwards. With either missing nothing has been changed yet.
  if (!point || !pat) return 0;
  gInvalPatHook(pat);
  removePatPoint(point, pat);
  updatePatAfterEdit(pat);
  return 1;
}
/* Code 18 from the vertex tool: deleteVertex passes a head vertex's role to its previous
   vertex, unlinks it with its edges and updates the pattern. */
int32_t removeVertexCb(CmdArgsRec a) {
  VertexRec *v = (VertexRec *)a.ref1;
  // The conditional applies to the whole of the and-expression: a missing vertex gives 0 without
  // calling deleteVertex, and a refused deletion gives 0 as well.
  return v && deleteVertex(v) ? 1 : 0;
}

/* Code 24: Cut with nothing selected changes nothing. */
int32_t cutSelToScrap(CmdArgsRec) {
  // Checked ahead of the drawing and the cut, so that an empty selection does not reach
  // cutSelection.
  if (nothingSelected()) return 0;
  drawPatDoc();
  return cutSelection() ? 1 : 0;
}
/* Code 26: hiding an empty selection changes nothing. */
int32_t hideSelCb(CmdArgsRec) {
  if (nothingSelected()) return 0;
  return hideSelection() ? 1 : 0;
}
/* Code 27 from the menu: nothing hidden, nothing shown. */
int32_t showAllHiddenCb(CmdArgsRec) {
  // The document is tested first, as the flag is read through its handle. The flag alone answers
  // for all hidden objects, so any code that hides something has to set kDispASomeHidden or this
  // command will do nothing.
  if (!gCurPatDoc || !((*(*gCurPatDoc)->state)->dispA & kDispASomeHidden)) return 0;
  return showAllHidden() ? 1 : 0;
}
/* Code 27 from a click: the hidden objects picked into selection 1 are shown and selected. */
int32_t showSelHidden(CmdArgsRec) { return unhideMarked() ? 1 : 0; }

int32_t toggleKindsCb(CmdArgsRec) { return toggleSelVertexKinds(); }
int32_t reverseNotchesCb(CmdArgsRec) { return reverseSelNotchDirs(); }

/* Code 53: the size-range changes of the selected patterns with their owners and
   attachments. */
int32_t applySizeChangesCb(CmdArgsRec a) {
  // The order matters: the owners of selected dependents join the selection first, so that
  // selectAttachmentsOfSelected, which goes by the selection, also brings in the attachments of
  // those owners. The redraw stands between the two and so comes before the attachments are added.
  selectOwnersOfSelDependents();
  redrawSelectedObjects();
  selectAttachmentsOfSelected();
  return applySizeChanges(a.mode);
}
/* Code 51: in grading mode 0 the rules of every set turn when a pattern with alternate sets
   has a selected node. */
int32_t rotateSelRulesCb(CmdArgsRec a) { return rotateGRulesCallback(a); }

/* Codes 74, 98 and 106: Darts items 2, 5 and 6 on the dart ref1. */
int32_t applyDartItem2(CmdArgsRec a) { return a.ref1 ? turnDartCmd((DartRec *)a.ref1) : 0; }
// A missing dart gives 0 here instead of being handed to the body; the callbacks for items 2 and 6
// do the same.
int32_t applyDartItem5(CmdArgsRec a) { return a.ref1 ? removeDartCmd((DartRec *)a.ref1) : 0; }
int32_t applyDartItem6(CmdArgsRec a) { return a.ref1 ? dartCmdWithPlotValue((DartRec *)a.ref1) : 0; }
/* Codes 75 and 76: the first selected visible dart; none gives 0. */
int32_t rotateDartCb(CmdArgsRec a) {
  // The dart is looked up when the callback runs and is not taken from the record; the row passes
  // the clicked point alone. When several darts are selected, the first visible one is turned.
  DartRec *d = (DartRec *)getFirstSelVisObj(kKindDart);
  return d ? rotateDartClick(a.pt1, d) : 0;
}
int32_t closeDartCb(CmdArgsRec a) {
  // Found in the same way as for rotation, so that both dart tools act on the same dart for a
  // given selection.
  DartRec *d = (DartRec *)getFirstSelVisObj(kKindDart);
  return d ? closeDartClick(a.pt1, d) : 0;
}

/* Code 97: the outline-is-cut-line switch of the selected patterns, with their owners. */
int32_t toggleSelCutSwitch(CmdArgsRec) {
  // Owners come in and attachments go out before the switch is flipped, so that it acts on the
  // patterns and not on what hangs on them. The size-range command starts in the same way but adds
  // the attachments instead.
  selectOwnersOfSelDependents();
  redrawSelectedObjects();
  deselectAttachmentsOfSel();
  return toggleOutlineRoleOfSelected();
}
/* Code 29: after the direction handle moved (or its length was typed) the vertex's grade marks
   follow, direction editing starts again and the pending seams are applied. */
void reenterNotchDirEdit(void) {
  // The edited edge is read from the document's state first, before endNotchDirEdit closes the
  // editing it belongs to. Without a document, an edited edge or a start vertex the grade marks
  // are skipped, and the remaining steps still run.
  EdgeRec *edge = gCurPatDoc ? (EdgeRec *)(*(*gCurPatDoc)->state)->editObj : nullptr;
  if (edge && edge->start) gToolEntries.drawVertexGradeMarks(edge->start);
  // Editing is ended before it is started again, so that it takes up the changed direction afresh;
  // the pending seams come last, once the direction is settled.
  endNotchDirEdit();
  startDirectionEdit();
  applyPendingSeams();
}
int32_t notchDirDragCb(CmdArgsRec a) {
  // A drag that changed nothing gives 0 and leaves the current direction editing as it is.
  if (!trackNotchDirDrag(a.scrPt1, a.pt1)) return 0;
  reenterNotchDirEdit();
  return 1;
}
int32_t typedHandleLengthCb(CmdArgsRec) {
  // Unlike the drag, this has no refusal: the typed length is applied, editing starts again and
  // the result is 1.
  applyTypedHandleLength(0);
  reenterNotchDirEdit();
  return 1;
}
/* Code 32: the control-point drag; a moved point re-enters spline editing without redrawing,
   no move lets the window erase on its next update. */
int32_t splineCtrlDragCb(CmdArgsRec a) {
  // The result steers the rest: nonzero means that the point moved. param is cut to 16 bits on the
  // way in, so it has to fit a signed short.
  const long r = trackSplineCtrlDrag(a.scrPt1, a.pt1, (int16_t)a.param);
  // The drag is ended in both cases, and the argument tells the routine which one it is: 1 when
  // nothing moved, 0 after a move. It comes before editSelSpline, so the old drag is closed when
  // editing starts again.
  endSplineCtrlDrag(r == 0);
  if (r) editSelSpline(0);
  else gEraseOnUpdate = 1;
  return (int32_t)r;
}
int32_t reduceSplinesCb(CmdArgsRec) { return reduceSelSplines(); }
int32_t edgeMarksCb(CmdArgsRec) { return toggleSelEdgeMarks(); }
/* Code 126: the selected patterns as a saved state holds them. */
int32_t restoreSavedStateOfSel(CmdArgsRec a) {
  // Both deselections come before the state is read: first the attachments, then vertices selected
  // on patterns that are not selected themselves. What is left is the selected patterns with their
  // own vertices, which is what the saved state is to replace.
  deselectAttachmentsOfSel();
  deselectVertsOfUnselPats(gCurPatDoc, 1);
  return takeFromStateCmd(a.mode) ? 1 : 0;
}
/* Code 127: hidden copies of the patterns picked on the saved state mode shows. */
int32_t copySelFromSavedState(CmdArgsRec a) { return takePickedFromShownState(a.mode) ? 1 : 0; }
/* Code 67: hiddenCopiesBody takes the attachments and the vertices of unselected patterns out
   of the selection first. */
int32_t hiddenCopiesCb(CmdArgsRec) { return hiddenCopiesBody(); }
int32_t deleteSelCb(CmdArgsRec) { return deleteSelectionBody(); }
int32_t duplicateSelCb(CmdArgsRec) { return duplicateSelectionBody(); }

/* ---- The table ----
   The mirror tool (9), unfolding (14), the fold line (64), splitting at the split line (39)
   and the join (12, which turns the second pattern before it refuses a split line) are put
   back from the snapshot when they fail: their bodies can fail after they changed the
   document. */

#define F(x) kFld##x
// Fills two neighbouring fields from one word, the callback's name as text and its address, so the
// two agree when the table is built. Replacing a callback later changes the address alone, and the
// text then still names the function written in the row.
#define CB(fn) #fn, fn
/* One entry: code, form, command, flags, callback, fields, body, provisional. */
#define E(code, form, cmd, ib, rf, cb, fields, body) {code, form, cmd, ib, rf, CB(cb), fields, body, 0}
#define P(code, form, cmd, ib, rf, cb, fields, body) {code, form, cmd, ib, rf, CB(cb), fields, body, 1}

// A row is found by its code and form together, so one code can have several rows, as code 8 has
// four. The pair must be unique, because findEntry stops at the first match. The two numbers after
// the description are the invalidation and the restore-on-failure flags. The fields mask must name
// every argument the callback reads: one left out reaches it as zero, with no warning. The table
// is not const because callbacks are replaced in it while the program runs.
CmdRegEntry gaRegister[] = {
    E(2, 0, "delete the selection", 1, 0, deleteSelCb, 0, "deleteSelectionBody"),
    E(3, 0, "pattern drawing tools 1, 2, 3 and 301", 0, 0, shapeToolCb, F(Mode) | F(Pt1), "patToolCmd"),
    E(3, kFormSpiral, "spiral pattern from parameters", 1, 0, spiralCmdCallback, F(Pt1) | F(Pt3) | F(Mode), "makeSpiralByLength"),
    E(3, kFormPicture, "place a picture", 0, 0, placePicture, 0, "placeImageFromFile"),
    E(4, 0, "new annotation from the text tool", 0, 0, newAnnotTextCallback, 0, "annotFromTextEdit"),
    E(5, 0, "construction-line tool 5", 0, 0, constrLineToolCmd, F(Pt1), "trackConstrLineTool"),
    E(6, 0, "edited annotation from the text tool", 0, 0, editAnnotTextCallback, F(Ref1), "annotFromTextEdit"),
    E(7, 0, "align a vertex", 0, 0, alignVertexCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Mode), "alignVertex"),
    E(8, 0, "rotate by angle and the rotate menu", 1, 0, rotateMenuCb, F(Pt3), "rotateSelPats"),
    E(8, kFormPivot, "pivot rotation tool", kInvalUnlessSnapOff, 0, rotateCmdCallback, F(Mode) | F(Ref1) | F(Ref2) | F(Pt1) | F(Pt2), "trackPivotRotation"),
    E(8, kFormCenter, "centre rotation tool", 0, 0, rotateCmdCallback, F(Mode) | F(Ref1) | F(Ref2) | F(Pt1), "trackCenterRotation"),
    E(8, kFormQuarter, "quarter-turn tool", 1, 0, rotateCmdCallback, F(Mode) | F(Ref1), "rotatePat90"),
    E(9, 0, "flip tool", 1, 0, flipCmdCallback, F(Ref1) | F(Mode), "flipPatOrGroup"),
    E(9, kFormMirror, "mirror tool", 1, 1, flipCmdCallback, F(Ref1) | F(Mode), "mirrorPatAtEdge"),
    E(10, 0, "cut along a drawn line, tool 6", 0, 1, splitCmdWork, F(Mode) | F(Pt1), "trackCutLine"),
    E(11, 0, "cut along a drawn line, tool 601", 0, 1, splitCmdWork, F(Mode) | F(Pt1), "trackCutLine, splitPatAtSplit"),
    E(12, 0, "turn and join patterns at a line", 1, 1, joinPatsCb, F(Mode) | F(Ref1) | F(Ref2) | F(Ref3) | F(Ref4) | F(Pt3), "joinPatsCmd"),
    E(13, 0, "cut along a drawn line, tool 1201", 0, 1, splitCmdWork, F(Mode) | F(Pt1), "trackCutLine, splitPatAtSplit"),
    E(14, 0, "unfold at an edge", 1, 1, unfoldCmdCallback, F(Ref1) | F(Ref2), "unfoldPatAtEdge"),
    E(15, 0, "insert a vertex on an edge", 1, 0, insertVertexCb, F(Pt1) | F(Ref1) | F(Mode), "insertVertexOnEdge"),
    E(15, kFormEvenVertices, "insert evenly spaced vertices", 1, 0, insertEvenVerticesCb, F(Ref1) | F(Mode) | F(Param), "insertEvenVertices"),
    E(16, 0, "insert a notch on an edge", 1, 0, insertVertexCb, F(Pt1) | F(Ref1) | F(Mode), "insertVertexOnEdge"),
    E(17, 0, "add an inner point", 0, 0, addInnerPointCb, F(Pt1) | F(Ref1), "addPatPoint"),
    E(18, 0, "delete a vertex", 1, 0, removeVertexCb, F(Ref1), "unlinkVertex"),
    E(18, kFormInnerPoint, "remove an inner point", 1, 0, removeInnerPointCb, F(Ref1) | F(Ref2), "removePatPoint"),
    E(19, 0, "drag-move of the selection", 0, 0, arrowDragCallback, F(Pt1) | F(ScrPt1), "trackSelDrag"),
    E(19, kFormArrowDrag, "move of the selection by the arrow tool's keys", 0, 0, nudgeCallback, F(Pt1), "nudgeSelection"),
    E(20, 0, "drag a grading handle", 0, 0, gradeHandleCallback, F(Ref1) | F(Mode) | F(ScrPt1), "dragGradeHandle"),
    E(21, 0, "annotation style", 0, 0, annotStyleCallback, 0, "applyAnnotStyleToSel"),
    E(22, 0, "round a corner", 0, 1, roundCornerCb, 0, "roundCorner"),
    E(23, 0, "duplicate", 1, 0, duplicateSelCb, 0, "duplicateSelectionBody"),
    E(24, 0, "cut to the scrap", 0, 0, cutSelToScrap, 0, "cutSelection"),
    E(25, 0, "paste from the clipboard", 0, 0, pasteFromClipboard, 0, "pasteScrap"),
    E(26, 0, "hide the selection", 0, 0, hideSelCb, 0, "hideSelection"),
    E(27, 0, "show all hidden patterns and objects", 0, 0, showAllHiddenCb, 0, "showAllHidden"),
    E(27, kFormClick, "show the hidden objects picked", 0, 0, showSelHidden, 0, "unhideMarked"),
    E(28, 0, "corners to notches and back", 0, 0, toggleKindsCb, 0, "toggleVertexKind"),
    E(29, 0, "notch direction handle drag", 0, 0, notchDirDragCb, F(ScrPt1) | F(Pt1), "trackNotchDirDrag"),
    E(29, kFormTypedLength, "notch direction length typed", 0, 0, typedHandleLengthCb, 0, "applyTypedHandleLength"),
    E(30, 0, "lines to spline", 1, 0, makeRunSplineCb, F(Ref1) | F(Ref2), "makeRunSpline"),
    E(31, 0, "spline edge to lines", 1, 0, splineEdgeToLinesCb, F(Ref1), "splineEdgeToLines"),
    E(32, 0, "spline control-point drag", 0, 0, splineCtrlDragCb, F(ScrPt1) | F(Pt1) | F(Param), "trackSplineCtrlDrag"),
    E(33, 0, "copy a curve to a clicked edge", 1, 0, copyCurveToEdgeCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Ref4) | F(Mode), "copyCurveToEdge"),
    E(33, kFormPickedEdges, "copy a curve to picked edges", 0, 0, copyCurveToPickedEdgesCb, F(Mode), "copyCurveToPickedEdges"),
    E(34, 0, "copy a curve to a clicked edge", 1, 0, copyCurveToEdgeCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Ref4) | F(Mode), "copyCurveToEdge"),
    E(34, kFormPickedEdges, "copy a curve to picked edges", 0, 0, copyCurveToPickedEdgesCb, F(Mode), "copyCurveToPickedEdges"),
    E(35, 0, "copy a curve to a clicked edge", 1, 0, copyCurveToEdgeCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Ref4) | F(Mode), "copyCurveToEdge"),
    E(35, kFormPickedEdges, "copy a curve to picked edges", 0, 0, copyCurveToPickedEdgesCb, F(Mode), "copyCurveToPickedEdges"),
    E(36, 0, "collapse an edge", 1, 0, collapseEdgeCb, F(Ref1) | F(Mode), "collapseEdge"),
    E(37, 0, "reference line from the selection", 0, 0, setRefLineCb, 0, "setRefLineFromSel"),
    E(38, 0, "parallel construction lines", 0, 0, addParallelConstrLines, F(Ref1), "makeParallelConstrLines"),
    E(39, 0, "split a pattern at its split line", 0, 1, splitPatCallback, F(Ref1) | F(Mode), "splitPatAtSplit"),
    E(40, 0, "reset the reference points' grade rules", 0, 0, clearRefGradingCb, 0, "zeroRefPointRules"),
    E(41, 0, "grade point", 0, 0, gradePointCallback, F(Ref1) | F(Ref2) | F(Mode), "gradePointCallback"),
    E(42, 0, "load grade rules from a file", 0, 0, loadGRuleCallback, 0, "doLoadGRuleCmd"),
    E(43, 0, "copy grading between points", 1, 0, copyGradeCallback, F(Ref2) | F(Mode) | F(Param), "copyGRuleToSelPoints"),
    E(44, 0, "copy grading along a run", 1, 0, copyGradeRunCallback, F(Ref1) | F(Ref2), "copyGradeRun"),
    E(45, 0, "grade points between", 1, 0, gradeBetweenCb, F(Ref1) | F(Ref2), "gradeSelPointsBetween"),
    E(46, 0, "remove grade rules", 1, 0, removeGradingCb, 0, "clearPointGRules, removeVertexGRules"),
    E(47, 0, "grade a pattern from its size patterns", 1, 0, gradeFromSizesCb, F(Ref1) | F(Mode) | F(Param), "gradeFromSizePats"),
    E(48, 0, "grade points by ratio", 1, 0, gradeByRatioCb, F(Ref1) | F(Ref2), "gradeSelPointsByRatio"),
    E(49, 0, "align sizes on a line", 1, 0, alignSizesCallback, F(Ref1) | F(Ref2), "alignSizesAlongLine"),
    E(50, 0, "grade a dart point", 1, 0, dartLegCb, F(Ref1) | F(Ref2) | F(Mode), "gradeDartPoint"),
    E(51, 0, "rotate the selected points' grade rules", 1, 0, rotateSelRulesCb, F(Pt3), "rotateSelPointGRules"),
    E(52, 0, "flip the selected points' grade rules", 1, 0, mirrorGradingCb, F(Mode), "flipSelGRules"),
    E(53, 0, "apply size-range changes", 1, 0, applySizeChangesCb, F(Mode), "applySizeChanges"),
    E(53, kFormSizesSwitch, "apply size-range changes from dialog 424's switch", 0, 0, applySizeChangesCb, F(Mode), "applySizeChanges"),
    E(54, 0, "straighten the selected patterns", 1, 0, straightenSelPats, 0, "restoreSelPatsOrientation"),
    E(55, 0, "reset the selected patterns' rotations", 1, 0, resetSelPatRotations, 0, "resetSelPatsOrientation"),
    E(56, 0, "offset dialog: move edges or offset split line", 1, 1, offsetCmdCallback, F(Mode), "makeOffsetSplitLine, moveSelEdgesByOffset"),
    E(57, 0, "extract the part beyond the split line", 0, 0, extractSplitPartCallback, F(Ref1), "extractSplitPart"),
    E(58, 0, "offset dialog: offset command", 1, 1, offsetCmdCallback, F(Mode), "applyOffsetCmd"),
    E(58, kFormFoldOut, "fold out the part beyond a split line", 1, 1, doFoldOutSplitCallback, 0, "doFoldOutSplitCmd"),
    E(59, 0, "edge seam width", 0, 0, applyEdgeSeamWidthCallback, 0, "applyEdgeSeamWidth"),
    E(59, kFormSeamCorner, "first Apply of a seam-corner dialog", 0, 0, applySeamCornersCallback, 0, "applySeamCornersToSel"),
    E(60, 0, "rebuild the selected patterns' seams", 1, 1, rebuildSelPatSeams, 0, "applySeamToSelected"),
    E(61, 0, "pattern seam settings", 1, 0, applyPatSeamSettingsCallback, 0, "applyPatSeamSettings"),
    E(62, 0, "clear the selected patterns' edge seam widths", 1, 0, clearSelEdgeSeams, 0, "removeSeamFromSelected"),
    E(63, 0, "scale the selected patterns", 1, 0, scaleCmdCallback, F(Mode), "scaleSelPats"),
    E(64, 0, "fold at a split line", 1, 0, foldCmdCallback, F(Ref1) | F(Mode) | F(Ref2), "foldPatAtSplit"),
    E(64, kFormFoldLine, "fold line at a split line", 1, 1, foldLineCb, F(Mode) | F(Ref1) | F(Ref2), "makeFoldSplitLine"),
    E(65, 0, "walk an annotation along a pattern", 0, 0, walkAnnotAlongPat, F(Pt1), "patWalkClick"),
    E(66, 0, "pattern from an edge chain", 0, 0, edgeChainCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Mode) | F(Param) | F(ScrPt1), "makePatFromEdgeChain"),
    E(67, 0, "hidden copies of the selected patterns", 0, 0, hiddenCopiesCb, 0, "makeHiddenCopies"),
    E(68, 0, "delete hidden patterns", 1, 0, deleteHiddenCb, 0, "deleteHiddenPats"),
    E(69, 0, "offset dialog: spread", 1, 1, offsetCmdCallback, F(Mode), "applyOffsetCmd"),
    E(70, 0, "close a spread at the split line (parallel)", 0, 1, closeSpreadCallback, F(Mode), "closeSpreadAtSplit"),
    E(71, 0, "offset dialog: spread about a pivot", 1, 1, offsetCmdCallback, F(Mode), "applyOffsetCmd"),
    E(72, 0, "close a spread at the split line (pivot)", 0, 1, closeSpreadCallback, F(Mode), "closeSpreadAtSplit"),
    E(73, 0, "dart item 1: define a dart", 0, 0, applyDartItem1, F(Ref1) | F(Ref2) | F(Ref3), "defineDartCmd"),
    E(74, 0, "dart item 2: turn a dart over", 0, 1, applyDartItem2, F(Ref1) | F(Mode), "turnDartCmd"),
    E(75, 0, "dart item 3: rotate a dart", 0, 1, rotateDartCb, F(Pt1), "rotateDartClick"),
    E(76, 0, "dart item 4: close a dart", 0, 0, closeDartCb, F(Pt1), "closeDartClick"),
    E(77, 0, "dart item 7: insert a dart", 0, 1, applyDartItem7, F(Ref1) | F(Ref2) | F(Ref3) | F(Ref4) | F(Pt3) | F(Param), "insertDartCmd"),
    E(78, 0, "link the selection to a picked pattern", 1, 0, linkCallback, F(Ref1), "linkSelToPat"),
    E(79, 0, "unlink", 1, 0, unlinkCb, 0, "unlinkSel"),
    E(80, 0, "split line to a linked copy", 1, 0, copyFromSplitOrCutCb, F(Mode), "copyFromSplitOrCutSel"),
    E(81, 0, "link options", 0, 0, linkOptionsCb, 0, "applyLinkOptions"),
    E(82, 0, "add a measurement", 0, 0, addPatDimCb, F(Ref1) | F(Ref2) | F(Ref3) | F(Mode) | F(Param), "doAddPatDim"),
    E(83, 0, "delete the selection's measurements", 0, 0, deleteSelPatDimsCb, 0, "deleteSelPatDims"),
    E(84, 0, "edit a pattern's measurement table", 0, 0, editPatDimTableCb, 0, "editPatDimTable"),
    E(85, 0, "new point information", 0, 0, pointInfoDlgCb, F(Mode), "runPointInfoDlg"),
    E(86, 0, "edit point information", 0, 0, pointInfoDlgCb, F(Mode), "runPointInfoDlg"),
    E(87, 0, "copy point information to the selection", 0, 0, copyPointInfoCb, F(Ref1), "copyPointInfoToSel"),
    E(88, 0, "remove point information", 0, 0, removePointInfoCb, 0, "removeSelPointInfo"),
    E(89, 0, "annotation frame editing", 0, 0, annotFrameCallback, F(ScrPt1), "annotFrameCallback"),
    P(91, 0, "notch settings of dialog 440 on the selected notches", 1, 0, applyNotchSettingsToSel, 0, "applyNotchSettingsToSel"),
    E(92, 0, "slash and spread", 1, 1, slashSpreadCallback, F(Ref1) | F(Ref2) | F(Pt1) | F(Pt3) | F(Mode) | F(Param), "doSlashSpread"),
    E(93, 0, "change the grading display mode", 0, 0, changeGradingModeCb, F(Mode), "changeGradingMode"),
    E(94, 0, "switch alternate grading on", 0, 0, setSelAltGrading, F(Mode), "altGradingCommand"),
    E(95, 0, "switch alternate grading off", 0, 0, setSelAltGrading, F(Mode), "altGradingCommand"),
    E(96, 0, "seam corners", 0, 0, applySeamCornersCallback, 0, "applySeamCornersToSel"),
    E(97, 0, "flip the outline-is-cut-line switch", 1, 1, toggleSelCutSwitch, 0, "toggleOutlineRoleOfSelected"),
    E(98, 0, "dart item 5: remove a dart", 0, 1, applyDartItem5, F(Ref1) | F(Mode), "removeDartCmd"),
    E(99, 0, "cut line to a linked copy", 1, 0, copyFromSplitOrCutCb, F(Mode), "copyFromSplitOrCutSel"),
    E(100, 0, "linked copy back to a cut line", 1, 0, cutLineFromCopyCb, F(Ref1), "cutLineFromCopy"),
    E(101, 0, "size patterns from the selected patterns", 0, 0, makeSizePatsCallback, 0, "makeSizePats"),
    E(102, 0, "reverse a split line", 0, 0, splitLineCallback, F(Ref1) | F(Mode), "reverseOrDeletePatSplit"),
    E(103, 0, "delete a split line", 0, 0, splitLineCallback, F(Ref1) | F(Mode), "reverseOrDeletePatSplit"),
    E(104, 0, "reduce the spline nodes of the selected edges", 1, 0, reduceSplinesCb, 0, "reduceEdgeSpline"),
    P(105, 0, "arrange patterns", 0, 0, arrangePats, 0, "arrangePats"),
    E(106, 0, "dart item 6: dart with the plot value", 0, 1, applyDartItem6, F(Ref1) | F(Mode), "dartCmdWithPlotValue"),
    E(107, 0, "pattern colours", 0, 0, colorsCb, 0, "setSelPatColors"),
    E(108, 0, "group", 1, 0, groupCb, 0, "groupSelectedPats"),
    E(109, 0, "ungroup", 1, 0, ungroupCb, 0, "ungroupSelectedPats"),
    E(110, 0, "set mirror lines", 0, 0, setMirrorLinesCb, 0, "setSelMirrorLines"),
    E(111, 0, "clear mirror lines", 0, 0, clearMirrorLinesCb, 0, "clearSelMirrorLines"),
    E(112, 0, "point types", 1, 0, pointTypesCb, F(Param), "setSelPointTypes"),
    E(113, 0, "pattern information", 0, 0, applyPatInfoCallback, 0, "applyPatInfo"),
    P(114, 0, "point-handle drag in the pattern window", 0, 0, trackPointHandleDrag, F(ScrPt1) | F(Pt1), "trackPointHandleDrag"),
    E(115, 0, "switch the shrinkage axes", 0, 0, switchShrinkAxes, 0, "applyPercentScaleToggle"),
    E(116, 0, "mark second points", 0, 0, secondPointsCb, 0, "markSelSecondPoints"),
    E(117, 0, "clear second points", 0, 0, clearSecondPointsCb, 0, "clearSelSecondPoints"),
    E(118, 0, "reverse the direction of selected notches", 0, 0, reverseNotchesCb, 0, "reverseSelNotchDirs"),
    E(119, 0, "scale the selected patterns (shrinkage)", 1, 0, scaleCmdCallback, F(Mode), "scaleSelPats"),
    E(120, 0, "clear the selected patterns' shrinkage", 1, 0, clearShrinkageCallback, 0, "clearSelPatsShrinkage"),
    E(121, 0, "join open patterns", 0, 1, joinOpenCb, 0, "joinSelOpenPats"),
    E(122, 0, "picture dialog", 0, 0, runPictureDialog, F(Ref1), "imageInfoDialog"),
    E(123, 0, "move a picture", 0, 0, moveImageCb, F(Ref1) | F(Pt1), "offsetImageObj"),
    E(124, 0, "toggle edge marks", 1, 0, edgeMarksCb, 0, "toggleEdgeMark"),
    E(125, 0, "set outline start points", 0, 0, outlineStartsCb, 0, "setSelOutlineStarts"),
    E(126, 0, "restore the selected patterns from a saved state", 0, 0, restoreSavedStateOfSel, F(Mode), "takeFromStateCmd"),
    E(127, 0, "hidden copies of the selected patterns from a saved state", 0, 0, copySelFromSavedState, F(Mode), "takePickedFromShownState"),
};

#undef E
#undef P
#undef CB
#undef F

// Taken from the table's size, so it follows when rows are added or removed.
constexpr int kRegisterCount = (int)(sizeof gaRegister / sizeof gaRegister[0]);

// A plain walk from the top; with one lookup per command and a table this short, no index is
// needed. The result can be written through, which the two routines that replace callbacks rely
// on, while findCmdEntry hands the same row out as const.
CmdRegEntry *findEntry(int32_t code, int32_t form) {
  for (CmdRegEntry &e : gaRegister)
    if (e.code == code && e.form == form) return &e;
  return nullptr;
}

}  // namespace

// Gives null for a pair that has no row, such as code 90. doRegisteredCmd answers 0 for such a
// pair, the same as for a command that failed, so this is the way to tell the two apart.
const CmdRegEntry *findCmdEntry(int32_t code, int32_t form) { return findEntry(code, form); }

const CmdRegEntry *cmdRegister(int *n) {
  // The count is optional: a caller that passes null gets the table alone. The table belongs to
  // the register and must not be freed.
  if (n) *n = kRegisterCount;
  return gaRegister;
}

// Turns a row's flag into the value doUndoableCmd takes. A null row gives 0.
uint8_t cmdInvalBefore(const CmdRegEntry *entry) {
  if (!entry) return 0;
  // This flag is settled at the moment of the call, since the snap mode can change between two
  // commands. For the pivot rotation tool it gives 0 while the document's mode is kSnapOff and 1
  // in any other mode. The remaining values are passed on as they stand in the row.
  if (entry->invalBefore == kInvalUnlessSnapOff) return snapModeOfDoc() == kSnapOff ? 0 : 1;
  return entry->invalBefore;
}

namespace {
/* The fields of args the entry's callback reads; the others are zero. */
CmdArgsRec passedFields(const CmdRegEntry *e, const CmdArgsRec &args) {
  // Starts from a zeroed record and copies just what the mask names. For code 38, whose mask is
  // kFldRef1, a caller's mode or points are dropped and the callback sees ref1 with everything
  // else zero. A callback therefore cannot come to depend on leftovers in a field its row does not
  // declare.
  CmdArgsRec a = {};
  const uint16_t f = e->fields;
  if (f & kFldPt1) a.pt1 = args.pt1;
  if (f & kFldPt2) a.pt2 = args.pt2;
  if (f & kFldScrPt1) a.scrPt1 = args.scrPt1;
  if (f & kFldScrPt2) a.scrPt2 = args.scrPt2;
  if (f & kFldMode) a.mode = args.mode;
  if (f & kFldParam) a.param = args.param;
  if (f & kFldPt3) a.pt3 = args.pt3;
  // References are copied as pointers and what they point to is not, so the objects and arrays
  // behind them stay the caller's and must outlast the command.
  if (f & kFldRef1) a.ref1 = args.ref1;
  if (f & kFldRef2) a.ref2 = args.ref2;
  if (f & kFldRef3) a.ref3 = args.ref3;
  if (f & kFldRef4) a.ref4 = args.ref4;
  return a;
}
}  // namespace

int32_t doRegisteredCmd(int32_t code, int32_t form, CmdArgsRec args) {
  const CmdRegEntry *e = findEntry(code, form);
  // A pair without a row ends here, before doUndoableCmd is reached, so nothing is recorded for
  // it.
  if (!e) return 0;
  return doUndoableCmd(code, cmdInvalBefore(e), e->restoreOnFail, e->xCallback, passedFields(e, args));
}

int32_t doRegisteredCmdMode(int32_t code, int32_t form, int32_t mode) {
  // For commands whose one argument is a number, such as closing a spread, where the mode is the
  // kind. The row must list kFldMode, or the value is dropped on the way to the callback.
  return doRegisteredCmd(code, form, cmdArgs(mode));
}

CmdCallback setCmdCallback(int32_t code, int32_t form, CmdCallback callback) {
  CmdRegEntry *e = findEntry(code, form);
  // An unknown pair and a null callback both give null and leave the table alone, so a row cannot
  // lose its callback this way.
  if (!e || !callback) return nullptr;
  // The former callback is returned so that the caller can put it back with a second call. The
  // provisional mark stays as it was, which makes this the routine for a passing exchange and
  // installCmdCallback the one for a lasting body.
  CmdCallback was = e->xCallback;
  e->xCallback = callback;
  return was;
}

int installCmdCallback(int32_t code, int32_t form, CmdCallback callback) {
  CmdRegEntry *e = findEntry(code, form);
  // Refuses the same two cases as setCmdCallback, but answers with 0, so that an installer can
  // tell that its code and form have no row.
  if (!e || !callback) return 0;
  e->xCallback = callback;
  e->provisional = 0;
  return 1;
}
