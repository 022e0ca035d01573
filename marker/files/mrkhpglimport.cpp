/*
 * mrkhpglimport.cpp: an HP-GL plot imported into the current marker (see mrkhpglimport.h).
 */
#include "marker/files/mrkhpglimport.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include <string>
#include <vector>

#include "exchange/hpgl/hpglimport.h"
#include "exchange/hpgl/plotreader.h"
#include "exchange/hpgl/plotrec.h"
#include "geometry/edge.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "marker/app/commands/mrkselect.h"
#include "marker/app/commands/mrkutil.h"
#include "marker/app/shell/mrkhooks.h"
#include "marker/app/shell/mrkwindow.h"
#include "marker/files/importpositions.h"
#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkmarkermade.h"
#include "marker/model/bump.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "marker/model/pieceoutline.h"
#include "marker/model/placed.h"
#include "marker/model/placedlists.h"
#include "marker/model/refresh.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/files.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/osdialogs.h"
#include "services/ui/questions.h"
#include "services/ui/strutils.h"
#include "shell/views/zoom.h"
#include "storage/commands/filedialogs.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileinfo.h"
#include "storage/garfile/garfile.h"
#include "storage/patfile/patdocfile.h"

namespace {

constexpr int32_t kImportPageSide = 500;
constexpr short kQuestionStyleAsk = 4;
/* Arrow key codes of the bump: up, then left. */
constexpr int kBumpUpKey = 126, kBumpLeftKey = 123;
constexpr double kWidthTolerance = 0.0001;   /* mm */

bool endsWithNoCase(const std::string &s, const char *ext) {
  const size_t n = strlen(ext);
  if (s.size() <= n) return false;
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)s[s.size() - n + i]) != toupper((unsigned char)ext[i])) return false;
  return true;
}

/* Writes the file of the kind with writer, through a temporary file that takes the name once
   complete (docfiles.h): 1 when it is in place. */
int writeWholeFile(int kind, ConstStringPtr name, short vol, long dirID, int (*writer)(short)) {
  struct Writer {
    int (*proc)(short);
  } w{writer};
  auto run = [](short ref, void *ctx) { return static_cast<Writer *>(ctx)->proc(ref); };
  OSErr err = noErr;
  const int ok = writeFileThroughTemp(name, vol, dirID, kind, kBufWrite, run, &w, &err);
  if (err != noErr) reportFileError(err, kFileOpWrite, name, vol, dirID);
  return ok;
}

/* The import garment's articles named like the pattern take the pattern file's location
   (marked found) and the pattern's id. */
void linkImportPattern(PatRec **pat) {
  if ((*pat)->name) updateArticlesOfPat(pat);
}

/* An article for the pattern in the import garment (its count and list row): 1, or 0 when it
   was refused or memory is short. A plot's patterns carry no grading, so no size question. */
int addImportArticle(PatRec **pat) { return addPatAsArticle(pat, 0, 1); }

/* Reads the pattern file back as the import garment's articles, recording each added
   pattern's position: for every pattern that is not a linked copy, linkImportPattern,
   addImportArticle and recordImportPosition. 1 when at least one article was added and every
   position was kept. */
int readPatsForGarment(ConstStringPtr name, short vol, long dirID) {
  PatDoc **doc = newPatDoc();
  if (allocFailed(doc)) return 0;
  /* So that the articles name this file. */
  setFileInfoFolderFlags(&(*doc)->fileInfo, name, vol, dirID);
  uint32_t modTime = 0;
  if (!readPatDocFile(doc, name, vol, dirID, &modTime)) {
    disposePatDoc(doc);
    return 0;
  }
  PatDoc **kept = gCurPatDoc;
  gCurPatDoc = doc;
  int added = 0;
  if (beginImportPositions()) {
    gStopAddingPats = 0;
    for (PatRec **p = (*doc)->firstPat; p && !gStopAddingPats; p = (*p)->next) {
      if ((*p)->attrs & (kAttrLinkedCopy | kAttrOpen)) continue;
      linkImportPattern(p);
      if (!addImportArticle(p)) continue;
      recordImportPosition(p);
      added = 1;
    }
    added = added && !importPositionsFailed();
  }
  gCurPatDoc = kept;
  disposePatDoc(doc);
  return added;
}

/* The marker's arrow-key bump of the selected placed pieces in the key's direction (the
   arrow keys' own command). */
bool bumpByArrowKey(int keyCode, bool shift) { return doBumpKey(keyCode, shift); }

int writeCurrentPatDoc(short ref) { return writePatDoc(ref); }
int writeCurrentGarment(short ref) { return writeGarment(ref); }

/* Box of the selected, visible placed pieces of the marker (left, top, right, bottom in model
   units): false when there is none. The box is the pieces' outlines' own, not their whole-unit
   list boxes: those stand up to a unit beyond the outline, so a layout that spans the fabric
   exactly would widen it, and the plot drawn again would stand that much off across it. */
bool placedPiecesBounds(MrkDoc **doc, double box[4]) {
  bool any = false;
  MrkCursor cursor = nullptr;
  for (PatInstance **p = getFirstPatInstance(kOrderLeft, doc, &cursor); p;
       p = getNextPatInstance(&cursor)) {
    const PatInstance *i = *p;
    if (!(i->flags & kInstSelected) || (i->flags & kInstHidden)) continue;
    double b[4] = {(double)i->left, (double)i->top, (double)i->right, (double)i->bottom};
    if (outlineHoldsData(i->outline)) {
      const double *o = (*i->outline)->box;
      b[0] = o[0] + i->position.x, b[1] = o[1] + i->position.y;
      b[2] = o[2] + i->position.x, b[3] = o[3] + i->position.y;
    }
    if (!any) {
      for (int k = 0; k < 4; k++) box[k] = b[k];
      any = true;
      continue;
    }
    if (b[0] < box[0]) box[0] = b[0];
    if (b[1] < box[1]) box[1] = b[1];
    if (b[2] > box[2]) box[2] = b[2];
    if (b[3] > box[3]) box[3] = b[3];
  }
  return any;
}

/* Whether the closed polyline is a box drawn with its diagonals: every point on a corner of its
   own bounds, and a stroke from one corner to the opposite one. That is the mark a marker plot
   draws beside the fabric at a split line, never a piece (a piece's outline does not run
   through itself). */
bool isCrossedBox(const HpglPolyline &pl) {
  if (pl.open || pl.count < 5 || !pl.points) return false;
  const DPoint *p = (const DPoint *)*pl.points;
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int32_t k = 1; k < pl.count; k++) {
    if (p[k].x < x0) x0 = p[k].x;
    if (p[k].x > x1) x1 = p[k].x;
    if (p[k].y < y0) y0 = p[k].y;
    if (p[k].y > y1) y1 = p[k].y;
  }
  constexpr double kCornerTol = 0.01;  /* model units: a plotter unit is 1/80 */
  if (x1 - x0 <= kCornerTol || y1 - y0 <= kCornerTol) return false;
  auto corner = [&](DPoint q) {
    const int hx = fabs(q.x - x0) <= kCornerTol ? 0 : fabs(q.x - x1) <= kCornerTol ? 1 : -1;
    const int hy = fabs(q.y - y0) <= kCornerTol ? 0 : fabs(q.y - y1) <= kCornerTol ? 1 : -1;
    return hx < 0 || hy < 0 ? -1 : hx + 2 * hy;
  };
  bool diagonal = false;
  for (int32_t k = 0; k < pl.count; k++) {
    const int a = corner(p[k]), b = corner(p[(k + 1) % pl.count]);
    if (a < 0 || b < 0) return false;
    diagonal = diagonal || a + b == 3;  /* corners 0 and 3, or 1 and 2 */
  }
  return diagonal;
}

/* Takes the split marks out of a plot read back into a marker. */
void dropCrossedBoxes(HpglPlotRec *rec) {
  int32_t kept = 0;
  for (int32_t i = 0; i < rec->polylineCount; i++) {
    if (isCrossedBox(rec->polylines[i])) {
      DisposeHandle(rec->polylines[i].points);
      continue;
    }
    rec->polylines[kept++] = rec->polylines[i];
  }
  rec->polylineCount = kept;
}

/* Whether the pattern's outline is a closed rectangle along the axes (every vertex on its box's
   border, every edge straight); its box then. */
bool isAxisRectangle(PatRec **pat, double box[4]) {
  const PatRec *p = *pat;
  if (!p->outline || (p->attrs & kAttrOpen)) return false;
  box[0] = box[2] = p->outline->pos.x;
  box[1] = box[3] = p->outline->pos.y;
  const VertexRec *v = p->outline;
  do {
    if (v->outEdge && v->outEdge->curveType != kCurveLine) return false;
    if (v->pos.x < box[0]) box[0] = v->pos.x;
    if (v->pos.x > box[2]) box[2] = v->pos.x;
    if (v->pos.y < box[1]) box[1] = v->pos.y;
    if (v->pos.y > box[3]) box[3] = v->pos.y;
    v = v->next;
  } while (v && v != p->outline);
  constexpr double kTol = 0.01;
  v = p->outline;
  do {
    const bool onSide = fabs(v->pos.x - box[0]) <= kTol || fabs(v->pos.x - box[2]) <= kTol;
    const bool onEnd = fabs(v->pos.y - box[1]) <= kTol || fabs(v->pos.y - box[3]) <= kTol;
    if (!onSide && !onEnd) return false;
    v = v->next;
  } while (v && v != p->outline);
  return box[2] - box[0] > kTol && box[3] - box[1] > kTol;
}

/* A marker plot draws the fabric's edges round the pieces, once for the plot or once for each
   panel or strip it is drawn in; the clean-up joins them into rectangles round the pieces.
   Pieces of a marker never lie inside one another, so a rectangle that holds other closed
   outlines and that no pattern crosses is the fabric, not a piece: it is taken out. A rectangle alone, or beside the others, is a piece. */
void dropFabricFrames(PatDoc **doc) {
  constexpr double kTol = 0.01;  /* pieces laid against the fabric's edge touch it */
  std::vector<PatRec **> frames;
  for (PatRec **frame = (*doc)->firstPat; frame; frame = (*frame)->next) {
    double box[4];
    if (((*frame)->attrs & kAttrLinkedCopy) || !isAxisRectangle(frame, box)) continue;
    int inside = 0;
    bool crossed = false;
    for (PatRec **q = (*doc)->firstPat; q && !crossed; q = (*q)->next) {
      if (q == frame || ((*q)->attrs & kAttrLinkedCopy) || !(*q)->outline) continue;
      bool in = false, out = false;
      const VertexRec *v = (*q)->outline;
      do {
        const DPoint p = v->pos;
        in = in || (p.x > box[0] + kTol && p.x < box[2] - kTol && p.y > box[1] + kTol && p.y < box[3] - kTol);
        out = out || p.x < box[0] - kTol || p.x > box[2] + kTol || p.y < box[1] - kTol || p.y > box[3] + kTol;
        v = v->next;
      } while (v && v != (*q)->outline);
      crossed = in && out;
      /* Open strokes inside (a piece's own marks and lines) make no fabric of a piece. */
      inside += in && !out && !((*q)->attrs & kAttrOpen) ? 1 : 0;
    }
    if (!crossed && inside > 0) frames.push_back(frame);
  }
  for (PatRec **frame : frames) deletePat(frame, 1);
}

/* The plot's strokes as patterns of the current (temporary) document, cleaned up as the
   options say: 1 when patterns were made. Memory running out part way refuses the plot as a
   damaged one. */
int hpglToPatterns(const HpglPlotRec *rec) {
  if (rec->polylineCount == 0) {
    internalMessageC("read HPGL - no patterns found");
    return 0;
  }
  try {
    return plotRecToPatterns(rec);
  } catch (const std::bad_alloc &) {
    internalMessageC("read HPGL - the plot is damaged: there is not enough memory to read it");
    return 0;
  }
}

/* The plot at path, nil after its message: a file that cannot be opened, a damaged or too
   large plot. A truncated plot or one with undecodable PE data comes back after its warning. */
HpglPlotRec *readHpglPlotFile(const char *path) {
  int status = kHpglReadOK;
  errno = 0;
  HpglPlotRec *rec = readPlotFile(path, &status);
  if (!rec) {
    char text[300];
    if (status == kHpglReadCannotOpen) {
      snprintf(text, sizeof text, "read HPGL - the plot file could not be opened: %s", path);
      internalMessageC(text);
    } else if (status == kHpglReadFatal) {
      snprintf(text, sizeof text, "read HPGL - the plot is damaged: %s", hpglLastFatalMessage());
      internalMessageC(text);
    } else if (status == kHpglReadTooLarge) {
      snprintf(text, sizeof text, "read HPGL - the plot is too large: it makes more than %ld points or %ld labels",
               (long)kHpglMaxPlotPoints, (long)kHpglMaxPlotLabels);
      internalMessageC(text);
    } else {
      allocFailed(nullptr);
    }
    return nullptr;
  }
  reportHpglReadDamage(rec);
  return rec;
}

/* A piece of the entry taken from stock and placed at the position: false (the piece back in
   stock) when it cannot be placed. */
bool placePieceInstance(MrkDoc **doc, MPieceRec **entry, DPoint at) {
  int32_t orientation = 0;
  takePieceFromStock(entry, &orientation);
  if (newPatInstance(entry, at.x, at.y, orientation, 1, doc)) return true;
  returnPieceToStock(entry, orientation, 0);
  return false;
}

/* The patterns and the garment files of the plot: 1 when both files were written. */
int writeImportFiles(const HpglPlotRec *rec, ConstStringPtr patName, ConstStringPtr garName,
                     short vol, long dirID) {
  PatDoc **keptDoc = gCurPatDoc;
  GarmentRec **keptGarment = gCurGarment;
  PatDoc **temp = newPatDoc();
  GarmentRec **garment = temp ? newImportGarment() : nullptr;
  if (!temp || !garment) {
    if (temp) disposePatDoc(temp);
    gCurPatDoc = keptDoc;
    return 0;
  }
  gCurPatDoc = temp;
  setPageSize(temp, kImportPageSide, kImportPageSide);
  gCurGarment = garment;
  int ok = hpglToPatterns(rec);
  if (ok) dropFabricFrames(temp);
  ok = ok && writeNumberedPatFile(patName, vol, dirID);
  ok = ok && readPatsForGarment(patName, vol, dirID);
  /* The plot's pieces are cut from the marker's fabric: the garment joins the marker without
     changing what fabric it is for. */
  if (ok && gCurMarker && (*gCurMarker)->params) {
    const char *fabric = (*(*gCurMarker)->params)->fabricName;
    for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) setArticleMaterial(a, fabric ? fabric : "");
  }
  ok = ok && writeImportGarmentFile(garName, vol, dirID);
  gCurPatDoc = keptDoc;
  disposePatDoc(temp);
  gCurGarment = keptGarment;
  disposeGarment(garment);
  return ok;
}

/* Places the pieces of the new garment entry at the recorded positions, the last position for
   the newest entry. */
void placeImportedPieces(MrkDoc **doc, MGarmentRec **entry) {
  int32_t k = importPositionCount() - 1;
  for (MPieceRec **e = (*doc)->pieces; e && k >= 0; e = (*e)->next) {
    if ((*e)->garment != entry) continue;
    if (!placePieceInstance(doc, e, importPositionAt(k))) break;
    k--;
  }
}

}  // namespace

void hpglBaseName(const char *fileName, StringPtr base) {
  std::string name = fileName ? fileName : "";
  if (endsWithNoCase(name, ".HPGL")) name.resize(name.size() - 5);
  else if (endsWithNoCase(name, ".PLT") || endsWithNoCase(name, ".HPG")) name.resize(name.size() - 4);
  if (name.size() > 251) name.resize(251);  /* room for ".pat" */
  CopyCStringToPascal(name.c_str(), base);
}

int hpglTargetFileNames(MrkDoc **marker, ConstStringPtr base, StringPtr patName, StringPtr garName,
                        short *vol, long *dirID) {
  if (!marker || !(*marker)->patDoc) return 0;
  const FileInfo &info = (*(*marker)->patDoc)->fileInfo;
  if (info.name[0] == 0) {
    internalMessageC("Save the marker first: the imported files are written beside it.");
    return 0;
  }
  *vol = (short)info.vRefNum;
  *dirID = info.dirID;
  copyPStr(base, patName);
  copyPStr(base, garName);
  for (const char *c = ".pat"; *c; c++) patName[++patName[0]] = (unsigned char)*c;
  for (const char *c = ".gar"; *c; c++) garName[++garName[0]] = (unsigned char)*c;
  if (fileExists(patName, *vol, *dirID) == noErr || fileExists(garName, *vol, *dirID) == noErr)
    return askByIndex(kAskReplaceImportFiles, kQuestionStyleAsk);
  return 1;
}

GarmentRec **newImportGarment(void) {
  GarmentRec **g = newGarment(1);
  if (allocFailed(g)) return nullptr;
  char one[] = "1";
  char *names[1] = {one};
  if (!setGarmentSizes(1, 0, names, g)) {
    disposeGarment(g);
    allocFailed(nullptr);
    return nullptr;
  }
  for (int s = 0; s < kMaxSizes; s++) (*g)->sizeFlags[s] = 1;
  return g;
}

int writeNumberedPatFile(ConstStringPtr name, short vol, long dirID) {
  if (!gCurPatDoc) return 0;
  int32_t n = 0;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->attrs & kAttrLinkedCopy) continue;
    char *number = newCStrCopy(std::to_string(++n).c_str());
    if (allocFailed(number)) return 0;
    if ((*p)->name) DisposePtr((Ptr)(*p)->name);
    (*p)->name = number;
  }
  return writeWholeFile(kPatFileKind, name, vol, dirID, writeCurrentPatDoc);
}

int writeImportGarmentFile(ConstStringPtr name, short vol, long dirID) {
  if (!gCurGarment) return 0;
  return writeWholeFile(kGarFileKind, name, vol, dirID, writeCurrentGarment);
}


int importHpglIntoMarker(const char *path) {
  MrkDoc **doc = gCurMarker;
  if (!doc || !path) return 0;
  gHpglUnitsPerCm = gHpglOptions.unitsPerCm;
  HpglPlotRec *rec = readHpglPlotFile(path);
  if (!rec) return 0;
  if (!plotFitsImport(rec)) {
    disposePlotRec(rec);
    return 0;
  }
  dropCrossedBoxes(rec);
  Str255 base, patName, garName;
  Str255 leaf;
  fileNameFromPath(path, leaf);
  const std::string leafText((const char *)leaf + 1, leaf[0]);
  hpglBaseName(leafText.c_str(), base);
  short vol = 0;
  long dirID = 0;
  if (!hpglTargetFileNames(doc, base, patName, garName, &vol, &dirID)) {
    disposePlotRec(rec);
    return 0;
  }
  const int written = writeImportFiles(rec, patName, garName, vol, dirID);
  disposePlotRec(rec);
  if (!written) {
    endImportPositions();
    return 0;
  }
  /* Only a marker that held no garment takes the plot's open fabric. */
  if (!(*doc)->garments) (*(*doc)->params)->fabricLayout = kFabricOpen;
  /* The plot's outlines are taken as they are: no enlargement, and no note that they carry no
     grading (a plot never does). */
  const Boolean keptOption = gApplyOutlineOption, keptWarn = gWarnNoGradeRules;
  gApplyOutlineOption = 0;
  gWarnNoGradeRules = 0;
  MGarmentRec **entry = addGarmentFile(garName, vol, dirID, 0);
  gApplyOutlineOption = keptOption;
  gWarnNoGradeRules = keptWarn;
  if (!entry) {
    endImportPositions();
    return 0;
  }
  /* One garment of the one size is ordered: that makes the entry's pieces. */
  (*entry)->sizeQty[0] = 1;
  refreshMarkerPieces();
  clearAllSelection(0);
  placeImportedPieces(doc, entry);
  endImportPositions();
  double box[4] = {0, 0, 0, 0};
  bool widened = false;
  if (placedPiecesBounds(doc, box)) {
    const double width = (box[3] - box[1]) / kModelUnitsPerCm * 10.0;
    MrkParamRec *params = *(*doc)->params;
    if (width - params->fabricWidth >= kWidthTolerance) {
      params->fabricWidth = width;
      params->halfWidth = width / 2.0;
      widened = true;
    }
  }
  bumpByArrowKey(kBumpUpKey, false);
  bumpByArrowKey(kBumpLeftKey, false);
  clearAllSelection(0);
  if (widened) {
    calcMarkerScale(doc);
    markAllOutlines(doc);
  }
  if (gMarkerWindow) redrawMarkerWindow(gMarkerWindow);
  return 1;
}

short hpglImportOptionsProc(DialogPtr dialog) {
  gHpglOptionsAccepted = 0;
  hpglOptionsDlgProc(dialog);
  return gHpglOptionsAccepted;
}

long importHpglMarkerCmd(void) {
  traceCmd("importHpglMarkerCmd", 0, 0, 0, 0);
  if (!gCurMarker) return 0;
  /* A resource file without the template (an older or damaged one) refuses the import with a
     message instead of stopping the program. */
  if (!hpglOptionsTemplateFound()) return 0;
  if (runDialogWithProc(hpglOptionsDialogId(), hpglImportOptionsProc) != 1) return 0;
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindHpgl, name, &vol, &dirID)) return 0;
  std::vector<char> folder(4096);
  if (DirIDToPath(vol, (int32_t)dirID, folder.data(), folder.size()) != noErr) {
    fileErrorMessage(kErrFolderNotFound, name);
    return 0;
  }
  std::string path = folder.data();
  if (path.empty() || path.back() != '/') path += '/';
  path.append((const char *)name + 1, name[0]);
  const int imported = importHpglIntoMarker(path.c_str());
  if (imported && gMarkerWindow) setMarkerDirty(gMarkerWindow);
  reportMemFailure(1);
  return imported;
}
