/*
 * nestqueuecheck.cpp: the check before queueing and dialog 437 (nestqueuecheck.h).
 */
#include "marker/nesting/nestqueuecheck.h"

#include <math.h>
#include <string.h>

#include "marker/app/commands/mrkselect.h"
#include "marker/app/draw/mrkinval.h"
#include "marker/model/matchlink.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/nestqueries.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "patmodel/pattern.h"
#include "marker/model/pointxform.h"
#include "marker/nesting/altwidth.h"
#include "marker/nesting/nestcheck.h"
#include "marker/nesting/nestconstraints.h"
#include "marker/nesting/nestdata.h"
#include "marker/nesting/nestjobs.h"
#include "marker/nesting/nestjobwin.h"
#include "marker/nesting/nestrun.h"
#include "marker/nesting/nestsections.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/questions.h"
#include "storage/commands/cmdmessages.h"

namespace {

// Decides whether the current marker may be queued for automatic nesting, and adjusts it on the
// way. checkMarkerForNesting runs its steps in order and stops at the first refusal or declined
// question; later steps read what earlier ones changed, such as the rotation mode. Near the end
// askKeepPlacement settles what happens to the pieces already placed, through a dialog whose
// procedure writes the answers straight into the marker's nesting record. nestOnlyFlaggedPlaced
// passes one fact from askKeepPlacement to that procedure, so it must be computed before the
// dialog opens. Texts from the message list pass through nestTextWithName, which fills in the
// marker's name.
void markChanged(MrkDoc **doc) {
  if ((*doc)->patDoc && (*(*doc)->patDoc)->state)
    (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
}

// Gives the record itself, not its handle, and null while the marker has no pattern document or
// that has no state; test it before use.
MrkStateRec *stateOf(MrkDoc **doc) {
  return (*doc)->patDoc && (*(*doc)->patDoc)->state ? *(*(*doc)->patDoc)->state : nullptr;
}

// A step of 0 is not accepted: a piece that keeps its direction must carry 360 to pass.
bool isHalfOrFullTurn(int32_t a) { return a == 180 || a == -180 || a == 360 || a == -360; }

/* Every piece of every garment turns only by half or full turns. */
bool onlyHalfTurns(MrkDoc **doc) {
  // The count is also bounded by kMrkMaxPieces, the limit used for the per-piece arrays. A marker
  // without garments passes.
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    for (int32_t k = 0; k < (*g)->pieceCount && k < kMrkMaxPieces; k++)
      if (!isHalfOrFullTurn((*g)->rotationStep[k])) return false;
  return true;
}

bool pieceToLay(MPieceRec **e) { return (*e)->requested > 0; }

// The group is a ring through groupNext, so the walk ends on coming back to p; the null test
// covers a piece that is in no group.
bool flaggedPlacedOf(PatInstance **p) {
  if ((*p)->entry && isFlaggedGarment((*(*p)->entry)->garment)) return true;
  for (PatInstance **q = (*p)->groupNext; q && q != p; q = (*q)->groupNext)
    if ((*q)->entry && isFlaggedGarment((*(*q)->entry)->garment)) return true;
  return false;
}

/* A visible placed piece belongs to a flagged garment or to a group with one. */
bool anyFlaggedPlaced(MrkDoc **doc) {
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    if (flaggedPlacedOf(p)) return true;
  return false;
}

/* Flagged garments' placed pieces: counts the fabric allows and orientations a run keeps. */
int32_t checkFlaggedPlaced(MrkDoc **doc) {
  const bool folded = nestFolded(doc);
  // Folded fabric allows two copies of a flagged piece, open fabric one.
  const int32_t most = folded ? 2 : 1;
  MrkCursor c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c)) {
    MPieceRec **e = (*p)->entry;
    // Only grouped pieces of flagged garments that still have a requested count are checked; the
    // others pass untouched.
    if (!e || !isFlaggedGarment((*e)->garment) || !(*p)->groupNext || (*e)->requested < 1) continue;
    const int32_t code = (*p)->orientation;
    // total minus remaining is the number already placed. On folded fabric a total of 4 with 1
    // remaining means 3 placed, which is over 2 and refused.
    if ((*e)->total - (*e)->remaining > most || (*e)->requested > most) return kNestMsgFlaggedCopies;
    // On folded fabric orientation codes above 4 go with exactly one requested copy and codes up
    // to 4 with exactly two. Code 5 with 2 requested is refused, code 1 with 2 requested passes.
    if (folded && ((code > 4 && (*e)->requested != 1) || (code < 5 && (*e)->requested != 2)))
      return kNestMsgFlaggedCopies;
    if (code != kOrientNormal && code != kOrientHalfTurn && code != kOrientFoldSecond) {
      // The offending piece is selected so the user can find it. The flag test keeps an already
      // selected piece from being counted twice in selectedPieces.
      if (!((*p)->flags & kInstSelected)) {
        (*p)->flags |= kInstSelected;
        if (MrkStateRec *st = stateOf(doc)) {
          st->selectedPieces++;
          setSelectionKind(st->selectedPieces, st->selectedGuides);
        }
      }
      invalDocSelection(doc);
      return kNestMsgFlaggedOrientation;
    }
    // The fold state is noted piece by piece during the walk, so entries written before a later
    // piece is refused stay in the garment's record.
    NestGarmentRec *g = nestGarmentRec((*e)->garment);
    if (g && (*e)->pieceIndex >= 0 && (*e)->pieceIndex < kMrkMaxPieces)
      g->pieceOnFold[(*e)->pieceIndex] = code >= kOrientFoldFirst ? 1 : 0;
  }
  return 0;
}

/* The name of the marker's file. */
void markerName(MrkDoc **doc, Str255 out) {
  // These are Pascal strings: byte 0 holds the length, hence the copy of length plus one bytes.
  // Without a document the name is empty.
  out[0] = 0;
  if (doc && (*doc)->patDoc) memcpy(out, (*(*doc)->patDoc)->fileInfo.name, (size_t)(*(*doc)->patDoc)->fileInfo.name[0] + 1);
}

bool refuse(short n, MrkDoc **doc) {
  showNestMessage(n, doc);
  return false;
}

// 1 when the visible placed pieces all belong to flagged garments or to groups with one. Set by
// askKeepPlacement and read by keepPlacementDialogProc, which has no parameter for it.
uint8_t nestOnlyFlaggedPlaced = 0;

/* Held pieces may turn on their own: sizes do not turn together and at most one garment is
   not flagged. */
bool canTurnAlone(MrkDoc **doc) {
  int32_t unflagged = 0;
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if (!isFlaggedGarment(g)) unflagged++;
  NestMarkerRec *m = nestMarkerRec(doc);
  return m && !m->sameSizeRotation && unflagged <= 1;
}

}  // namespace

void nestMessageText(short n, MrkDoc **doc, Str255 out) {
  Str255 name;
  markerName(doc, name);
  nestTextWithName(n, name, out);
}

void nestTextWithName(short n, ConstStringPtr name, Str255 out) {
  Str255 text;
  GetIndString(text, kNestMessageList, n);
  /* ^1 becomes the name; the text is cut at 255 bytes. */
  int32_t len = 0;
  for (int32_t i = 1; i <= text[0]; i++) {
    // The test i < text[0] keeps the look-ahead inside the string, so a caret at the very end is
    // copied as it is. With the name "A", "^1 is full" becomes "A is full".
    if (text[i] == '^' && i < text[0] && text[i + 1] == '1') {
      for (int32_t k = 1; k <= name[0] && len < 255; k++) out[++len] = name[k];
      i++;
    } else if (len < 255) {
      out[++len] = text[i];
    }
  }
  out[0] = (unsigned char)len;
}

void showNestMessage(short n, MrkDoc **doc) {
  Str255 text;
  nestMessageText(n, doc, text);
  gMessageCount++;
  gLastMessage = n;
  runCmdAlertText(kErrorAlertId, text, 4, alertFilter, 1);
}

void showNestRefusal(const char *text) {
  Str255 s;
  const size_t n = strlen(text);
  // The length must fit in the one length byte, so a 300-character text is cut to its first 255.
  s[0] = (unsigned char)(n < 255 ? n : 255);
  memcpy(s + 1, text, s[0]);
  // Only the message count is raised; gLastMessage stays as it was, because this text has no entry
  // number.
  gMessageCount++;
  runCmdAlertText(kErrorAlertId, s, 4, alertFilter, 1);
}

bool matchedPiecesFit(MrkDoc **doc) {
  NestMarkerRec *m = nestMarkerRec(doc);
  // Without stripe links no piece is tied to a position across the width, so there is nothing to
  // check.
  if (!m || !m->stripeLinks) return true;
  const double W = nestFabricWidth(doc);
  for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
    if ((*e)->requested <= 0 || !(*e)->outline) continue;
    const MatchLinkRec *s = findStripeLink((*e)->outline);
    if (!s) continue;
    const double *box = (*(*e)->outline)->box;
    const double d = s->point.y / kNestCoordFactor, q = s->offsetY / kNestCoordFactor;
    const double t = box[1] / kNestCoordFactor, h = (box[3] - box[1]) / kNestCoordFactor;
    MGarmentRec **g = (*e)->garment;
    const int32_t k = (*e)->pieceIndex;
    // Only steps of 180 and 360 go through without a question. Agreeing sets the step to 180 for
    // this piece of the garment; declining ends the whole check.
    if (g && k >= 0 && k < kMrkMaxPieces && (*g)->rotationStep[k] != 180 && (*g)->rotationStep[k] != 360) {
      if (!askByIndex(kNestAskMatchedRotation, 4)) return false;
      (*g)->rotationStep[k] = 180;
      markChanged(doc);
    }
    double lo, hi;
    if (s->modeY == kMatchSideNear) {
      lo = q - d;
      hi = lo + h;
    } else {
      // Here the stripe is measured back from the far edge. With W 150, q 10, h 40, t 0 and d 30,
      // hi is 140 + 10 = 150 and lo is 110, which just fits; with d 15, hi is 165 and the piece is
      // refused.
      hi = (W - q) + (h - (d - t));
      lo = hi - h;
    }
    // The 0.0001 tolerance absorbs rounding, so with W 150 an edge at 150.00005 still counts as
    // inside.
    if (lo + 0.0001 < 0.0 || lo - 0.0001 > W || hi + 0.0001 < 0.0 || hi - 0.0001 > W) {
      showNestMessage(kNestMsgMatchedPiece, doc);
      Str255 name;
      name[0] = 0;
      if (g && k >= 0 && k < kMrkMaxPieces && (*g)->piecePats[k] && (*(*g)->piecePats[k])->name) {
        const char *nm = (*(*g)->piecePats[k])->name;
        // The name is a C string and is cut at 255 bytes to fit the Pascal string the alert takes.
        const size_t len = strnlen(nm, 255);
        memcpy(name + 1, nm, len);
        name[0] = (unsigned char)len;
      }
      runCmdAlert(kErrorAlertId, kNestMsgMatchedPieceName, name, 4, alertFilter, 1);
      return false;
    }
  }
  return true;
}

int32_t checkMarkerForNesting(uint8_t *listWasEmptyOut, uint8_t quiet) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  // The old selection goes first, so that a piece checkFlaggedPlaced selects as the offending one
  // does not get lost among others.
  clearPieceSelection(1);
  invalDocSelection(doc);
  // Taken before an older job is removed: replacing the only job in the list still reports a list
  // that was not empty.
  const uint8_t wasEmpty = gNestJobs ? 0 : 1;
  if (listWasEmptyOut) *listWasEmptyOut = wasEmpty;
  if (!wasEmpty && !quiet) {
    if (NestJobRec *job = findJobOfMarker(doc)) {
      if (!askByIndex(kNestAskReplaceJob, 4)) return 0;
      // The old job goes as soon as the user agrees, so a refusal further down leaves the marker
      // without a job.
      removeNestJob(job);
    }
  }
  MrkParamRec *p = (*doc)->params ? *(*doc)->params : nullptr;
  // This comes before nestFolded is read, so the steps below work with the layout the run will
  // get.
  if (!quiet && p && p->fabricLayout == kFabricFolded) {
    p->fabricLayout = kFabricStepAcross;
    markChanged(doc);
  }
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  const bool folded = nestFolded(doc);
  if (folded && m->rotationMode == 3) {
    if (!askByIndex(kNestAskRotationMode, 4)) return 0;
    m->rotationMode = 2;
    markChanged(doc);
  }
  if (folded && hasPairedFoldEntry(doc) && !askByIndex(kNestAskFoldPairs, 4)) return 0;
  // On open fabric other rotation steps raise a question only when the two axis factors differ by
  // 0.0001 or more; on folded fabric they always do.
  const bool equalAxes = fabs(m->axisFactorX - m->axisFactorY) < 0.0001;
  if ((folded || !equalAxes) && !onlyHalfTurns(doc) &&
      !askByIndex(folded ? kNestAskFoldedRotations : kNestAskOpenRotations, 4))
    return 0;
  if (!anyPieceToLay(doc)) return refuse(kNestMsgNothingToLay, doc);
  // Mode 3 was lowered to 2 above, so agreeing to that question does not exempt the marker from
  // this test.
  if (folded && m->rotationMode > 1)
    for (MPieceRec **e = firstNestEntry(doc); e; e = (*e)->next) {
      NestEntryRec *r = nestEntryRec(e);
      if (r && r->paired && pieceToLay(e)) return refuse(kNestMsgPairedEntries, doc);
    }
  if (const int32_t n = checkFlaggedPlaced(doc)) return refuse((short)n, doc);
  if (!compactSectionNumbers(doc)) return 0;
  if (!groupSectionsAgree(doc)) return refuse(kNestMsgGroupSections, doc);
  if (!alignSizeSections(doc)) return refuse(kNestMsgSectionsAligned, doc);
  if (!piecesFitWidth(doc)) return refuse(kNestMsgTooWide, doc);
  // Unlike the width test before it, this one is only a question: the user may go on with pieces
  // wider than the gaps.
  if (!lineGapsFit(doc) && !askByIndex(kNestAskLineGaps, 4)) return 0;
  if (!matchedPiecesFit(doc)) return 0;
  if (!askKeepPlacement()) return 0;
  // Zones are aligned last, once nothing can refuse or cancel any more.
  alignGroupZones(doc);
  return 1;
}

uint8_t gNestUnansweredStartsEmpty = 0;

int32_t askKeepPlacement(void) {
  MrkDoc **doc = gCurMarker;
  NestMarkerRec *m = nestMarkerRec(doc);
  if (!m) return 0;
  nestOnlyFlaggedPlaced = 0;
  MrkCursor c = nullptr;
  const bool anyPlaced = getFirstVisPatInstance(kOrderLeft, doc, &c) != nullptr;
  // With several sections, an alternative width or nothing placed there is no choice to offer: the
  // run starts empty, and the marker is marked changed only when a setting really differs.
  if (countSections(0) > 1 || isAltWidthMarker(doc) || !anyPlaced) {
    if (m->nestKeepPlaced != 0 || m->nestKeepGroups != 0 || m->nestTurnWithAnchor != 1) markChanged(doc);
    m->nestKeepPlaced = 0;
    m->nestKeepGroups = 0;
    m->nestTurnWithAnchor = 1;
    return 1;
  }
  // Assumed true, then cleared by the first piece that is neither flagged nor grouped with a
  // flagged one. The early return above guarantees at least one placed piece.
  nestOnlyFlaggedPlaced = 1;
  c = nullptr;
  for (PatInstance **p = getFirstVisPatInstance(kOrderLeft, doc, &c); p; p = getNextVisPatInstance(&c))
    if (!flaggedPlacedOf(p)) nestOnlyFlaggedPlaced = 0;
  markChanged(doc);
  if (!GetResource(FOUR_CC('D', 'L', 'O', 'G'), kKeepPlacementDialogId) || tbNoMoreEvents()) {
    /* Nobody can answer: the dialog's default, keeping the placement as the boxes stand, or
       the empty start its caller chose. */
    const bool flaggedPlaced = anyFlaggedPlaced(doc);
    if (gNestUnansweredStartsEmpty) {
      m->nestKeepPlaced = 0;
      m->nestKeepGroups = 0;
      m->nestTurnWithAnchor = 1;
      return 1;
    }
    m->nestKeepPlaced = 1;
    if (!flaggedPlaced) m->nestKeepGroups = 0;
    // Turning alone survives only when flagged pieces are placed, no others are, and canTurnAlone
    // agrees; otherwise the pieces turn with their anchor.
    if (!flaggedPlaced || !nestOnlyFlaggedPlaced || !canTurnAlone(doc)) m->nestTurnWithAnchor = 1;
  } else if (runDialogWithProc(kKeepPlacementDialogId, keepPlacementDialogProc) != 1) {
    return 0;
  }
  // Runs after either way of answering, because both can leave nestKeepPlaced set. The null marker
  // gives the message an empty name.
  if (m->nestKeepPlaced && nestFolded(doc) && checkFoldedOrientations(doc)) {
    showNestMessage(kNestMsgKeepFoldedOrientations, nullptr);
    recountMrkSelection();
    clearLineSelection(1);
    invalDocSelection(doc);
    return 0;
  }
  markChanged(doc);
  return 1;
}

// Both check boxes show the opposite of their fields: a box that is on stores 0. The nesting
// record must exist, which askKeepPlacement has checked before opening the dialog.
short keepPlacementDialogProc(DialogPtr dialog) {
  enum { kKeep = 1, kCancel = 2, kEmpty = 3, kText = 4, kGroupsBox = 5, kTurnBox = 6 };
  MrkDoc **doc = gCurMarker;
  NestMarkerRec *m = nestMarkerRec(doc);
  NestMarkerRec &n = *m;
  const bool canTurn = canTurnAlone(doc);
  if (anyFlaggedPlaced(doc)) {
    if (nestOnlyFlaggedPlaced) {
      setItemIndString(dialog, kText, kNestStatusList, 16);
      HideDialogItem(dialog, kEmpty);
      setCtlTitleIndString(dialog, kKeep, kNestStatusList, 17);
    }
    setCtlItemValue(dialog, kGroupsBox, n.nestKeepGroups ? 0 : 1);
    setCtlItemValue(dialog, kTurnBox, n.nestTurnWithAnchor ? 0 : 1);
    if (n.nestKeepGroups) HideDialogItem(dialog, kTurnBox);
    if (!canTurn) {
      n.nestTurnWithAnchor = 1;
      HideDialogItem(dialog, kTurnBox);
    }
  } else {
    // The buttons read these boxes even while hidden, so they are switched on first; that makes
    // nestKeepGroups come out as 0.
    setCtlItemValue(dialog, kGroupsBox, 1);
    setCtlItemValue(dialog, kTurnBox, 1);
    HideDialogItem(dialog, kGroupsBox);
    HideDialogItem(dialog, kTurnBox);
  }
  n.nestKeepGroups = 0;
  showDialogWindow(dialog);
  for (;;) {
    short item = 0;
    ModalDialog(alertFilter, &item);
    switch (item) {
      case kKeep: {
        if (n.nestKeepPlaced != 1) markChanged(doc);
        n.nestKeepPlaced = 1;
        n.nestKeepGroups = isCtlItemOn(dialog, kGroupsBox) ? 0 : 1;
        const uint8_t t = isCtlItemOn(dialog, kTurnBox) ? 0 : 1;
        // The turn box counts only when nothing but flagged pieces is placed. With an unflagged
        // piece on the marker, a box that is on gives t 0 but turn 1.
        const uint8_t turn = nestOnlyFlaggedPlaced ? t : 1;
        if (turn != t || n.nestKeepGroups) markChanged(doc);
        n.nestTurnWithAnchor = turn;
        return kKeep;
      }
      case kCancel:
        return kCancel;
      case kEmpty: {
        if (n.nestKeepPlaced) markChanged(doc);
        n.nestKeepPlaced = 0;
        n.nestKeepGroups = isCtlItemOn(dialog, kGroupsBox) ? 0 : 1;
        if (n.nestKeepGroups) markChanged(doc);
        const uint8_t t = isCtlItemOn(dialog, kTurnBox) ? 0 : 1;
        if (n.nestTurnWithAnchor != t) {
          n.nestTurnWithAnchor = t;
          markChanged(doc);
        }
        /* Going on with an empty marker. */
        return kKeep;
      }
      case kGroupsBox:  /* the dialog manager has switched the box already */
        n.nestKeepGroups = isCtlItemOn(dialog, kGroupsBox) ? 0 : 1;
        // Starting empty is offered only while groups are not kept and some placed piece is
        // unflagged. The turn box likewise disappears while groups are kept.
        if (nestOnlyFlaggedPlaced || n.nestKeepGroups) HideDialogItem(dialog, kEmpty);
        else ShowDialogItem(dialog, kEmpty);
        if (!n.nestKeepGroups && canTurn) ShowDialogItem(dialog, kTurnBox);
        else HideDialogItem(dialog, kTurnBox);
        break;
      case kTurnBox:
        break;
      default:
        break;
    }
  }
}
