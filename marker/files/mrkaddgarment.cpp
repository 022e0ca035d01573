/*
 * mrkaddgarment.cpp: adding a garment file to the current marker (see mrkaddgarment.h).
 *
 * Each garment entry keeps its pieces in a pattern document of its own (MGarmentRec.patDoc);
 * the patterns an addition reads go there, so a failed addition disposes of them with the entry.
 */
#include "marker/files/mrkaddgarment.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "geometry/cutlineswap.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "marker/app/prefs/piecebuf.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/mrkfabrics.h"
#include "marker/files/mrkfile.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/refreshhooks.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/dims.h"
#include "patmodel/garment.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/patxform.h"
#include "patmodel/seam.h"
#include "patmodel/sizelists.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/tbtime.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/messages.h"
#include "services/ui/osdialogs.h"
#include "services/ui/strutils.h"
#include "services/util/progtext.h"
#include "services/util/pstrconcat.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/fileinfo.h"
#include "storage/files/primitives.h"
#include "storage/files/progress.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/pattables.h"

// Adding a garment runs as one chain: the file is found and read, an entry is appended to the
// marker, and each article that counts is turned into one or two pieces. The steps talk through
// globals: gCurMarker is the target, gCurGarment gives the folder from which pattern files are
// located, and gCurPatDoc receives the patterns. The order matters, since the fabric decides which
// articles are read and the size check needs the loaded pieces. A failing step returns 0 or nil,
// and addGarmentFile then undoes what was built.
Boolean gWarnNoGradeRules = 1;

namespace {

// The default must answer 1, because addGarmentFile takes 0 as a failure and drops the new entry.
int paletteUnordered(MGarmentRec **) { return 1; }

const unsigned char kEmpty[] = {0};

// Byte 0 holds the length, so s must already be a valid string. Text that would pass 255
// characters is cut off without notice.
void appendC(StringPtr s, const char *text) {
  for (; *text && s[0] < 255; text++) s[++s[0]] = (unsigned char)*text;
}
void appendP(StringPtr s, ConstStringPtr t) {
  for (int i = 1; i <= t[0] && s[0] < 255; i++) s[++s[0]] = t[i];
}

/* "  ('" + text + "')" */
/* A file's path or name in a message: "  ('" text "')", shown as window titles show names. */
void framed(ConstStringPtr text, StringPtr out) {
  Str255 shown;
  fileNameToTitle(text, shown);
  out[0] = 0;
  appendC(out, "  ('");
  appendP(out, shown);
  appendC(out, "')");
}

// Turns the pattern about the origin and hands the same cosine and sine to the family's rotation
// record, so the two must stay paired. For 90 degrees these are about 0 and 1.
void rotateByDegrees(PatRec **pat, double degrees) {
  const double a = degrees / 180.0 * M_PI;
  rotatePat(pat, DPoint{0, 0}, cos(a), sin(a));
  addPatFamilyRotation(pat, cos(a), sin(a), 0);
}

// The same pair of calls for a rotation already known as cosine and sine, so no angle has to be
// worked out from them.
void rotateBy(PatRec **pat, double c, double s) {
  rotatePat(pat, DPoint{0, 0}, c, s);
  addPatFamilyRotation(pat, c, s, 0);
}

/* The progress display hidden while the pattern reader works, so that its steps do not
   advance it. */
struct HiddenProgress {
  // Both values are taken when the object is made, so it has to be made before the globals are
  // cleared. hide() and restore() can then alternate as often as needed.
  DialogPtr dlg = gProgressDlg;
  Boolean open = gProgressOpen;
  void hide() {
    gProgressDlg = nullptr;
    gProgressOpen = 0;
  }
  void restore() {
    gProgressDlg = dlg;
    gProgressOpen = open;
  }
};

/* The cut line of the pattern built anew: 1, -1 when it could not be built, -2 when the
   pattern has no seam allowance to build one from. */
int rebuildPatCutLine(PatRec **pat) {
  // An open pattern is treated like one without seam allowance. A zero from buildCutLine also
  // becomes -2, so only a negative result is reported as a failed build.
  if (!((*pat)->upkeep & kUpkeepHasSeam) || ((*pat)->attrs & kAttrOpen)) return -2;
  const int r = buildCutLine(pat, pat, ((*pat)->seamMode & kSeamExchanged) != 0, 0, 0);
  return r > 0 ? 1 : (r == 0 ? -2 : -1);
}

void noPaletteToDrop(MGarmentRec **, MrkDoc **) {}

}  // namespace

int (*gOrderPaletteHook)(MGarmentRec **entry) = paletteUnordered;
void (*gDropGarmentFromPaletteHook)(MGarmentRec **entry, MrkDoc **doc) = noPaletteToDrop;

/* ---------------------------------------------------------------- the command */

int askGarmentFile(StringPtr name, short *vol, long *dirID) {
  return askOpenFileName(kFileKindGarment, name, vol, dirID);
}

int doAddGarment(void) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  if (!gConfirmDiscardVersionsHook(doc)) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  // Cancelling still returns 1, since the command itself ran; 0 is left for the cases with no
  // marker or with versions to be kept.
  if (!askGarmentFile(name, &vol, &dirID)) return 1;
  if (gMarkerWindow) redrawMarkerWindow(gMarkerWindow);
  if (addGarmentFile(name, vol, dirID, 0)) {
    gRefreshHooks.invalPieceBar();
    gRefreshHooks.invalStatusStrip();
    (*(*doc)->options)->outlineState = 0;
  }
  return 1;
}

// Each failure path releases what exists at that point. Until the garment is stored in the entry
// it is disposed of directly; afterwards it goes together with the entry.
MGarmentRec **addGarmentFile(ConstStringPtr name, short vol, long dirID, int lookInMarkerFolder) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return nullptr;
  Str255 fileName;
  copyPStr(name, fileName);
  short ref = 0;
  // While this flag is set, the result of openDocFile is read as an error code with 0 for success.
  // The opening after the file dialog runs with the flag cleared and is read the other way round,
  // with 0 for failure.
  gQuietFileErrors = 1;
  int code = openDocFile(fileName, vol, dirID, &ref, kOpenRead, kBufNone);
  if (code != 0 && lookInMarkerFolder) {
    Str255 markerName;
    short mvol = 0;
    long mdir = 0;
    resolveFileInfoDir((*(*doc)->patDoc)->fileInfo, markerName, &mvol, &mdir);
    if (fileExists(fileName, mvol, mdir) == noErr) {
      code = openDocFile(fileName, mvol, mdir, &ref, kOpenRead, kBufNone);
      if (code == 0) {
        // The folder variables follow the file, because closing it and recording the garment's
        // location both use them later.
        vol = mvol;
        dirID = mdir;
      }
    }
  }
  gQuietFileErrors = 0;
  if (code != 0) {
    Str255 text, shown;
    GetIndString(text, 1001, kMsgGarmentNotFound);
    fileNameToTitle(fileName, shown);
    // When the name has already been put into the text, the separate parameter stays empty so that
    // the name is not given twice.
    const bool bPlaced = placeAlertParam(text, shown);
    alertLogRecordOwn(kMsgGarmentNotFound, text, bPlaced ? kEmpty : shown);
    // The alert is recorded even when it cannot be shown, and the file dialog follows in both
    // cases.
    if (alertsCanShow()) {
      ParamText(text, bPlaced ? kEmpty : shown, kEmpty, kEmpty);
      positionDialogRes(FOUR_CC('A', 'L', 'R', 'T'), kGarmentAlertId);
      showAlertKind(kGarmentAlertId, 3);
    }
    if (!askGarmentFile(fileName, &vol, &dirID)) return nullptr;
    if (!openDocFile(fileName, vol, dirID, &ref, kOpenRead, kBufNone)) return nullptr;
  }
  GarmentRec **garment = newDefaultGarment();
  if (!garment) {
    closeDocFile(ref, vol);
    return nullptr;
  }
  // On success the garment stays current, which the pattern reading depends on. The failure paths
  // clear this global so that it does not point to a disposed garment.
  gCurGarment = garment;
  startBusyCursor();
  int converted = 0;
  if (!readGarment(ref, &converted)) {
    Str255 quoted, shown;
    char cname[256];
    fileNameToTitle(fileName, shown);
    CopyPascalStringToC(shown, cname);
    quotePatName(cname, quoted);
    errorMessage(kMsgGarmentNotRead, quoted);
    gCurGarment = nullptr;
    disposeGarment(garment);
    closeDocFile(ref, vol);
    useArrowCursor();
    return nullptr;
  }
  closeDocFile(ref, vol);
  if ((*garment)->articleCount == 0 || !(*garment)->articles) {
    errorMessage(kMsgNoArticleQty, kEmpty);
    gCurGarment = nullptr;
    disposeGarment(garment);
    useArrowCursor();
    return nullptr;
  }
  // This has to come before the pieces are loaded: readNeededPatterns takes the garment's folder
  // from this record to locate the pattern files.
  setFileInfoFolderFlags(&(*garment)->fileInfo, fileName, vol, dirID);
  // The size check compares every graded piece with the global size list, so the garment's sizes
  // are installed before any piece is looked at.
  installGarmentSizes(garment);
  PatDoc **pats = newPatDoc();
  // appendMGarment gives the entry before the new one: nil when the new one is the first, -1 on
  // failure. With one garment present, tail is that garment and the new entry is its next. After a
  // failure the pattern document is still ours to dispose of.
  MGarmentRec **tail = pats ? appendMGarment(pats, doc) : (MGarmentRec **)-1;
  if (tail == (MGarmentRec **)-1) {
    if (pats) disposePatDoc(pats);
    gCurGarment = nullptr;
    disposeGarment(garment);
    useArrowCursor();
    return nullptr;
  }
  MGarmentRec **entry = tail ? (*tail)->next : (*doc)->garments;
  (*entry)->garmentRec = garment;
  // The order is needed: loading filters articles by the entry's fabric, and the size check goes
  // through the loaded pieces. The first step that fails stops the rest.
  if (!chooseGarmentFabric(garment, entry) || !loadMGarmentPieces(entry) ||
      !checkMGarmentSizes(entry) || !gOrderPaletteHook(entry)) {
    /* The entry goes with its patterns and garment; the garment stops being current. */
    if (tail) disposeNextMGarment(tail, doc);
    else disposeMGarmentReturnNext(entry, doc);
    useArrowCursor();
    return nullptr;
  }
  uint32_t now = 0;
  GetDateTime(&now);
  (*entry)->filesWord = (int32_t)now;
  if (gWarnNoGradeRules) warnIfNoGradeRules(entry);
  useArrowCursor();
  return entry;
}

/* ---------------------------------------------------------------- the pieces */

int loadMGarmentPieces(MGarmentRec **entry) {
  GarmentRec **garment = (*entry)->garmentRec;
  Str255 title;
  GetIndString(title, 1004, kStrReadingGarment);
  openProgressDlog(title, 0, (*garment)->articleCount);
  // Reading, copying and numbering all work on gCurPatDoc, so the entry's document takes its place
  // during the loop. Errors leave the loop by break or by clearing ok, never by return, so that
  // the old document is put back.
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = (*entry)->patDoc;
  int ok = 1;
  int32_t n = 0;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    // An article with no quantity, or in another fabric than the entry's, is passed over without
    // being an error.
    if ((*a)->quantity <= 0 || !isFabricMatch((*entry)->fabricName, (*a)->text2)) continue;
    PatRec **pat = nullptr;
    // An unreadable pattern ends the loop, whereas a piece that fails later only clears ok and the
    // remaining articles are still tried.
    if (!readNeededPatterns(a, &pat)) {
      Str255 fname;
      fileNameToTitle((*a)->fileInfo.name, fname);
      errorMessage(kMsgPatNotRead, fname);
      ok = 0;
      break;
    }
    /* The piece is the pattern the article names, not the newest of the list: its internal
       lines and other linked copies are read after it. */
    (*pat)->attrs &= (uint8_t)~kAttrLinkedCopy;
    // An article can give a piece and a partner, so room for two is asked for. With only one place
    // left, even an article without a partner is refused.
    if (n + 2 > kMrkMaxPieces || !addArticlePiece(a, pat, entry, &n)) ok = 0;
  }
  gCurPatDoc = saved;
  (*entry)->pieceCount = n;
  // The message is given only if nothing else has failed, so that an earlier error is not followed
  // by a second one.
  if (ok && n == 0) {
    errorMessage(kMsgNoPieceLoaded, kEmpty);
    ok = 0;
  }
  if (ok) flagPiecesWithPatValues(entry);
  closeProgressDlog();
  return ok;
}

// Locates the file from the garment's folder, checks header, tag and version, then reads the
// tables and the one pattern. The pattern lands at the head of gCurPatDoc, which the caller must
// have set.
int readNeededPatterns(ArticleRec **article, PatRec ***read) {
  if (read) *read = nullptr;
  HiddenProgress progress;
  progress.hide();
  Str255 garName, patName, path;
  short gvol = 0, vol = 0;
  long gdir = 0, dir = 0;
  resolveFileInfoDir((*gCurGarment)->fileInfo, garName, &gvol, &gdir);
  // The search works on a copy; the article's own record changes only when the file turned out to
  // have moved.
  FileInfo info = (*article)->fileInfo;
  Boolean moved = 0;
  const OSErr code = resolveFileInfoFolder(&info, patName, &vol, &dir, gvol, gdir, &moved);
  if (code != noErr) {
    Str255 param;
    getFileInfoPathName(info, path);
    switch (code) {
      case 11:
      case 12:
      case 19:  /* not a pattern file: named with its whole path, like every later refusal */
        framed(path, param);
        break;
      case 13: {
        Str255 folder;
        getFileInfoFolderPath(info, folder);
        framed(folder, param);
        break;
      }
      case 14: copyPStr(info.name, param); break;
      default: {
        char text[80];
        snprintf(text, sizeof text, "readNeededPatterns: File error %d", (int)code);
        internalMessageC(text);
        progress.restore();
        return 0;
      }
    }
    // The location code doubles as the message number: 14, for example, is kMsgPatLocation14.
    // Codes without such a message were dealt with in the default case.
    errorMessage(code, param);
    progress.restore();
    return 0;
  }
  if (moved) (*article)->fileInfo = info;
  getFileInfoPathName(info, path);
  Str255 pathParam;
  framed(path, pathParam);
  short ref = 0;
  if (!openDocFile(patName, vol, dir, &ref, kOpenRead, kBufNone)) {
    progress.restore();
    return 0;
  }
  int ok = 0;
  MrkDoc **doc = gCurMarker;
  // The loop runs once and serves as a common exit: each break reaches the lines that close the
  // file and bring the progress display back.
  do {
    if (!setDocFilePos(ref, 0)) break;
    const long version = readFileHeader(ref);
    if (version < 0) {
      errorMessage(kMrkErrRead, pathParam);
      break;
    }
    gReadFileVersion = version;
    /* The tag first: a file that is not a pattern file is read no further. */
    unsigned char t1 = 0, t2 = 0, t3 = 0, t4 = 0;
    // The tag is looked at only from kMinFileVersion on, so an older file gets the message about
    // its age instead. The fourth tag byte is read but not compared.
    if (version >= kMinFileVersion &&
        (!readFileTag(&t1, &t2, &t3, &t4, ref) || t1 != 'P' || t2 != 'A' || t3 != 'T')) {
      errorMessage(kMsgNotPatFile, pathParam);
      break;
    }
    if (version < kMinFileVersion) {
      errorMessage(kMsgFileTooOld, pathParam);
      break;
    }
    if (version > kCurFileVersion) {
      char text[40];
      Str255 param;
      snprintf(text, sizeof text, "(version %ld)", version);
      CopyCStringToPascal(text, param);
      errorMessage(kErrVersionTooNew, param);
      break;
    }
    // The last byte is fetched by jumping to len - 1, and the position is then put back because
    // the tables are read from there.
    long pos = 0;
    const long len = docFileLength(ref);
    uint8_t last = 0;
    if (getDocFilePos(ref, &pos) != noErr || len < 1 || !setDocFilePos(ref, len - 1) ||
        !readFileByte(&last, ref) || !setDocFilePos(ref, pos))
      break;
    // orientPatForMarker chooses its turn by this byte. Each pattern file overwrites it, so a
    // piece has to be oriented before the next file is read.
    if (doc) (*(*doc)->patDoc)->lastFileByte = last;
    if (!readPatObjTables(ref)) break;
    const int r = readTablePatById((*article)->patId, 0, ref);
    if (r != 1) {
      freePatObjTables();
      settleReadIds(gCurPatDoc);
      break;
    }
    // Taken now, while the pattern is still first in the list; resolving the links puts further
    // patterns in front of it.
    PatRec **pat = (*gCurPatDoc)->firstPat;
    // The display comes back just long enough to count one step for this article, then is hidden
    // again while the links are read.
    progress.restore();
    advanceProgress(1);
    deselectPat(pat, 1);
    progress.hide();
    // The links are read with the help of the tables, so these are freed only afterwards. The ids
    // are settled last, when the linked patterns are in the list too.
    resolveDeferredLinks(pat, ref);
    freePatObjTables();
    settleReadIds(gCurPatDoc);
    if (read) *read = pat;
    ok = 1;
  } while (false);
  closeDocFile(ref, vol);
  progress.restore();
  return ok;
}

// From here on the unfolded pattern is the piece. It is oriented before its cut line is rebuilt,
// and *n grows by one, or by two with a partner.
int addArticlePiece(ArticleRec **article, PatRec **pat, MGarmentRec **entry, int32_t *n) {
  MrkDoc **doc = gCurMarker;
  pat = makeUnfoldedCopy(pat);
  if (!pat) return 0;
  const int32_t degrees = (*article)->value3;
  orientPatForMarker(pat, degrees);
  clearPatDims(pat);
  if (((*pat)->upkeep & kUpkeepHasSeam) && ((*pat)->seamMode & kSeamExchanged))
    (*pat)->seamMode |= 0x04;
  int ok = 1;
  // Only two outcomes of the main pattern are acted on: a failed build with bit 0x04 set is an
  // error, and nothing to build from without that bit clears the seam book flag. The results for
  // linked copies are not looked at.
  const int r = rebuildPatCutLine(pat);
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next) rebuildPatCutLine((PatRec **)l->object);
  if (r == -1 && ((*pat)->seamMode & 0x04)) {
    /* The same parameter as the shared seam upkeep gives this message. */
    Str255 quoted;
    makeQuotedNameMsg((*pat)->name, quoted);
    errorMessage(kMsgPieceCutLine, quoted);
    ok = 0;
  } else if (r == -2 && !((*pat)->seamMode & 0x04)) {
    (*pat)->upkeep &= (uint8_t)~kUpkeepSeamBook;
  }
  if ((*pat)->cutLine) {
    // The loop ends at a nil next or on coming back to the first edge, so it handles a closed ring
    // as well as a chain.
    EdgeRec *first = (*pat)->cutLine->outEdge, *e = first;
    do {
      e->seamWidth = 0.0;
      e = e->next;
    } while (e && e != first);
  }
  (*entry)->piecePats[*n] = pat;
  setDefaultBuffer(entry, *n);
  *n += 1;
  if ((*article)->quantity2 <= 0) return ok;
  if (!dupPatFamily(pat)) return 0;
  // The duplicate is taken from the head of the current document's list, so nothing may be added
  // to that document between these two lines.
  PatRec **copy = (*gCurPatDoc)->firstPat;
  markMirrorFamily(copy);
  (*copy)->id = (*gCurPatDoc)->nextPatId++;
  const bool aboutAxis = ((*article)->value1 & 0x02) != 0;
  // For an article turned by 30 degrees, the copy is turned back by 30, flipped, and turned by 30
  // again, so that the flip takes place without the article's turn.
  if (fabs((double)degrees) >= 0.0001 && aboutAxis) {
    rotateByDegrees(copy, -degrees);
    flipPat(copy, 2);
    rotateByDegrees(copy, degrees);
  } else {
    flipPat(copy, aboutAxis ? 1 : 2);
  }
  const double rot = doc ? (*(*doc)->params)->grainAngle : 0.0;
  // The flip reverses the grain turn the piece already has. With a grain angle of 5, the copy
  // stands at -5 after the flip, and adding 10 brings it to +5 like its partner.
  if (fabs(rot) >= 0.0001) rotateByDegrees(copy, 2 * rot);
  (*entry)->piecePats[*n] = copy;
  (*entry)->pieceByte2[*n] = 1;
  *n += 1;
  return ok;
}

// The steps do not commute: the stored rotation is undone first, then a mirrored pattern is
// flipped, then come the article's turn and the grain angle. Flipping later would reverse the
// sense of those turns.
void orientPatForMarker(PatRec **pat, int32_t degrees) {
  MrkDoc **doc = gCurMarker;
  const double c = (*pat)->rotCos, s = (*pat)->rotSin;
  // The usual turn (c, -s) is the inverse of the stored rotation: a stored 90 degrees gives -90.
  // The pair (-s, -c) undoes it too but adds a quarter turn, so a stored 0 gives cosine 0 and sine
  // -1, which is -90.
  if (doc && (*(*doc)->patDoc)->lastFileByte == 2)
    rotateBy(pat, -s, -c);
  else
    rotateBy(pat, c, -s);
  if ((*pat)->upkeep & kUpkeepMirrored) flipPat(pat, 2);
  if (degrees != 0) rotateByDegrees(pat, degrees);
  const double r = doc ? (*(*doc)->params)->grainAngle : 0.0;
  if (fabs(r) >= 0.0001) rotateByDegrees(pat, r);
}

/* ---------------------------------------------------------------- sizes */

int patSizesFitGarment(PatRec **pat) {
  // Without a cut line there is nothing to exchange, so the flag is cleared before it decides
  // about the swap below.
  if (((*pat)->upkeep & kUpkeepSeamBook) && !(*pat)->cutLine)
    (*pat)->upkeep &= (uint8_t)~kUpkeepSeamBook;
  const bool swapped = ((*pat)->upkeep & kUpkeepSeamBook) != 0;
  // The lines are exchanged only for the check and changed back before the return, so no early
  // return may be put in between.
  if (swapped) {
    swapSewCutLines(pat);
    (*pat)->seamMode |= kSeamExchanged;
  }
  int fits = 1;
  // A pattern without grade rules fits every garment; its size list is not compared.
  if (patNodesHaveGRules(pat)) {
    int32_t count = 0, base = 0, reason = 0;
    char **names = nullptr;
    getPatSizes(pat, &count, &base, &names);
    fits = sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 1, &reason);
  }
  if (swapped) {
    swapSewCutLines(pat);
    (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  }
  return fits;
}

int checkMGarmentSizes(MGarmentRec **entry) {
  if ((*entry)->pieceCount <= 0) return 1;
  int32_t counters[kMaxSizes];
  clearSizeCounts(counters);
  for (int32_t i = 0; i < (*entry)->pieceCount; i++) {
    PatRec **pat = (*entry)->piecePats[i];
    if (!patSizesFitGarment(pat)) {
      Str255 name;
      CopyCStringToPascal((*pat)->name ? (*pat)->name : "", name);
      errorMessage(kMsgPieceSizesDiffer, name);
      return 0;
    }
    // A generated partner is a duplicate of a piece already counted, so counting it would weigh
    // that piece twice.
    if ((*pat)->options & kPatOptGeneratedPartner) continue;
    // A piece with no size list of its own counts as used in every size, up to the length of the
    // counter array.
    if ((*pat)->sizeList)
      countPatSizesInUse(pat, counters);
    else
      for (int32_t s = 0; s < gSizeCount && s < kMaxSizes; s++) counters[s]++;
  }
  int32_t value = 0, index = 0;
  if (sameSizeCounts(counters, &value, &index)) return 1;
  if (value == 0) {
    errorMessage(kMsgNoSizeUsed, kEmpty);
    return 0;
  }
  // Uneven use is only a note: the garment is still accepted.
  errorMessageNote(kMsgNoteSizesUneven, kEmpty);
  return 1;
}

/* ---------------------------------------------------------------- small services */

int noOtherGarmentInMarker(MrkDoc **doc, MGarmentRec **entry) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next)
    if (g != entry && !((*g)->flags & kGarmentMarkerMade)) return 0;
  return 1;
}

void warnIfNoGradeRules(MGarmentRec **entry) {
  if ((*entry)->pieceCount <= 0) return;
  // One graded piece is enough to keep the warning away.
  for (int32_t i = 0; i < (*entry)->pieceCount; i++)
    if (patNodesHaveGRules((*entry)->piecePats[i])) return;
  doMessage(kMsgNoGradeRules);
}

// Marks the duplicate, its linked copies and its annotations alike. checkMGarmentSizes relies on
// the pattern's mark to leave partners out of the count.
void markMirrorFamily(PatRec **pat) {
  (*pat)->options |= kPatOptGeneratedPartner;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) (*(PatRec **)l->object)->options |= kPatOptGeneratedPartner;
  for (AttachLinkRec *l = (*pat)->annotLinks; l; l = l->next)
    if (l->object) ((AnnotRec *)l->object)->flags |= kAnnotGeneratedPartner;
}

void quotePatName(const char *name, StringPtr out) {
  out[0] = 0;
  appendC(out, " '");
  appendC(out, name ? name : "");
  appendC(out, "'");
}

// The bit is cleared as well as set, so this can be run again after the values change. Amounts
// below 0.0001 count as zero: 0.00005 and 0 clear the bit, 0.02 in either direction sets it.
void flagPiecesWithPatValues(MGarmentRec **entry) {
  if ((*entry)->flags & kGarmentMarkerMade) return;
  for (int32_t i = 0; i < (*entry)->pieceCount; i++) {
    PatRec **pat = (*entry)->piecePats[i];
    if (!pat) continue;
    const bool none = fabs((*pat)->shrinkAlong) < 0.0001 && fabs((*pat)->shrinkAcross) < 0.0001;
    if (none)
      (*entry)->pieceByte1[i] &= (uint8_t)~kPieceHasPatValues;
    else
      (*entry)->pieceByte1[i] |= kPieceHasPatValues;
  }
}

void flagAllPiecesWithPatValues(MrkDoc **doc) {
  for (MGarmentRec **g = (*doc)->garments; g; g = (*g)->next) flagPiecesWithPatValues(g);
}

void settleReadIds(PatDoc **doc) {
  // The first pass lifts nextPatId above every id, so the numbers given out below cannot clash.
  // With ids 7, 3, 7 and a next id of 5, it becomes 8; the front 7 then takes 8 and the next id is
  // 9.
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if ((*p)->id >= (*doc)->nextPatId) (*doc)->nextPatId = (*p)->id + 1;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    for (PatRec **q = (*p)->next; q; q = (*q)->next)
      if ((*q)->id == (*p)->id) {
        (*p)->id = (*doc)->nextPatId++;
        break;
      }
}

