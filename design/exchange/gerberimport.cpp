/*
 * gerberimport.cpp: the Gerber AccuMark import commands, the pick list, the location of the
 * chosen objects and the model into a garment (see gerberimport.h). The chooser's dialog is
 * gerberchooser.cpp's; alterations are gerberalter.cpp's.
 */
#include "design/exchange/gerberimport.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "design/exchange/dxffinish.h"
#include "design/exchange/gerberalerts.h"
#include "design/exchange/gerberalter.h"
#include "design/exchange/gerberchooser.h"
#include "design/exchange/gerberpiece.h"
#include "design/tools/selsummary.h"
#include "patmodel/current.h"
#include "patmodel/docfileinfo.h"
#include "patmodel/garment.h"
#include "patmodel/garmentadd.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "patmodel/seam.h"
#include "patmodel/patsizes.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/windows.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/osdialogs.h"
#include "services/util/filenames.h"
#include "shell/views/zoom.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/filedialogs.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/docfiles.h"

// Runs the import commands from folder prompt or file choice to finished window. A catalog is
// read, or scanned from export files when it cannot be opened, names are picked from it, and each
// chosen object is located, read into memory and handed to the reader of its kind. A model import
// then loads its pieces by name through the same path and turns them into garment articles.
// Folder, export mode and failure count travel in gGerberImport, and troubles met on the way are
// gathered in gGerberWarnings and shown at the end. The folder must be set before a model is read,
// since its pieces are looked up there.
GerberImportState gGerberImport = {0, 0, 0, 0, nullptr, 0};
PickList *(*gChooseCatalogItemsHook)(const GerberCatalog *, int, int32_t, int) = runGerberChooser;

static int askGerberFolder(short *vol, long *dirID) {
  Str255 path;
  return askFileOrFolder(path, vol, dirID, true);
}
static long newGerberGarment(ConstStringPtr fileName) { return saveGarmentCmd(fileName, 0); }
// The command calls these two through pointers, so a replacement can supply the folder or create
// the garment without the command changing. A zero result from either means nothing was chosen or
// created, and the command stops there.
int (*gGerberAskFolderHook)(short *, long *) = askGerberFolder;
long (*gGerberNewGarmentHook)(ConstStringPtr) = newGerberGarment;

// The order is fixed by the flags array in showGerberWarnings: text i is shown for flag i. A new
// warning needs its place in both, and the loop bound there raised.
const char *const kGerberWarningTexts[7] = {
    "WARNING: One or more pieces in the garment have ZERO quantity specified.",
    "WARNING: One or more pieces in the garment have a quantity specified that Vestamo can't "
    "handle.  Check piece quantities in Garment Patterns.",
    "WARNING: One or more grade rules were referenced but not found. CHECK pattern grading!",
    "WARNING: One or more pieces could not be found in the data file.",
    "WARNING: Unexpected number of size steps.  CHECK grading!",
    "WARNING: Seam was not added properly to one or more pieces!",
    "WARNING: A curve point was not smoothed because it was graded!"};
const char kGerberSetGarmentInfo[] = "Set garment info: can't find pattern in pat file.";
const char kGerberNotPieceFile[] = "Wrong file type -- not a piece file.";

namespace {

// Bit of an article's value3 recording that quantity2 was filled from the model's third quantity
// and not its second. Without it the two cases could not be told apart afterwards.
enum { kArticleSecondFromThird = 0x02 };

// The notFound text goes to the alert along with the catalog's file name. The value in several is
// passed to the chooser; it is 1 for pieces alone, and a model import stops after its first chosen
// row anyway.
struct KindInfo {
  int32_t kind;
  const char *notFound;
  int several;
};
const KindInfo kKinds[] = {
    {kGerberAlteration, "  Alteration catalog file could not be found or opened.  Can't import.", 0},
    {kGerberModel, "  Model catalog file could not be found or opened.  Can't import.", 0},
    {kGerberOrder, "  Order catalog file could not be found or opened.  Can't import.", 0},
    {kGerberPiece, "  Piece catalog file could not be found or opened.  Can't import.", 1},
    {kGerberSizeCode, "  Size code catalog file could not be found or opened.  Can't import.", 0}};

// Returns nil for a kind not in the table, which importGerberCmd uses to turn down unknown kinds
// before prompting for anything.
const KindInfo *kindInfo(int32_t kind) {
  for (const KindInfo &k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

/* The garment's name of the running model import (sanitised), for its document's title. */
char gGarmentName[64];

/* The name taken from a file, fit to name a file; fallback when nothing is left of it. */
void safeName(const char *name, const char *fallback, char *out, size_t size) {
  sanitiseFileName(name ? name : "", out, size, size - 1);
  if (!out[0]) snprintf(out, size, "%s", fallback);
}

int newImportWindow(void) {
  // Both tests are needed by the callers: they go on to use the current document, so 0 is returned
  // unless a window was made and a document is current.
  if (!newUntitledPWindow() || !gCurPatDoc) return 0;
  (*gCurPatDoc)->grainDir = kGrainHorizontal;
  return 1;
}

/* The document's title and file name: the garment's name and ".PAT". */
void nameModelDocument(const char *garment) {
  if (!gCurPatDoc || !gCurPatWindow) return;
  // Callers pass at most 63 characters, so with ".PAT" and the terminator at most 68 bytes are
  // needed. The result also fits a Str255.
  char text[80];
  snprintf(text, sizeof text, "%s.PAT", garment);
  Str255 title;
  CopyCStringToPascal(text, title);
  /* The Windows menu lists the window by its title: out under the old one, in under the new. */
  removeWindowMenuItem(gCurPatWindow);
  SetWTitle(gCurPatWindow, title);
  addPWindowMenuItem(gCurPatWindow);
  setFileInfoName(&(*gCurPatDoc)->fileInfo, title);
  /* The page with the zoom limit that keeps it within the window's 16-bit coordinates. */
  setDefaultPageSize(gCurPatDoc);
}


bool endsWithPce(const unsigned char *name) {
  const int n = name[0];
  // The length byte is at index 0, so the last character is name[n]. For "piece001.pce" n is 12:
  // the dot is at 9 and the letters at 10, 11 and 12, matched in either case.
  return n >= 4 && name[n - 3] == '.' && toupper(name[n - 2]) == 'P' &&
         toupper(name[n - 1]) == 'C' && toupper(name[n]) == 'E';
}

}  // namespace

// Takes the garment's sizes from the first pattern that has grade rules and a positive size count;
// later patterns are not looked at. If none qualifies the garment's sizes stay as they were. A
// current document and garment are required; setGarmentFromModel checks both before calling.
void setGarmentSizesFromPats(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!patNodesHaveGRules(p)) continue;
    int32_t count, base;
    char **names;
    getPatSizes(p, &count, &base, &names);
    if (count <= 0) continue;
    installPatSizesInGarment(count, base, names, gCurGarment, p);
    return;
  }
}

/* ---- Pick lists ---- */

int32_t findCatalogEntry(const char *name, const GerberCatalog *cat) {
  if (!name || !cat) return -1;
  int32_t last = -1, lastKey0 = -1;
  for (int32_t i = 0; i < cat->count; i++) {
    if (strcmp(cat->entries[i].name, name) != 0) continue;
    last = i;
    if (cat->entries[i].versionKey == 0) lastKey0 = i;
  }
  return lastKey0 >= 0 ? lastKey0 : last;
}

PickList *buildPickList(const GerberCatalog *cat) {
  if (!cat || cat->count <= 0) return nullptr;
  PickList *list = (PickList *)NewPtrClear((Size)sizeof(PickList));
  if (!list) return nullptr;
  // Room for one row per catalog entry is the upper limit, as duplicates only make the list
  // shorter. The cleared block starts with count 0 and no row chosen.
  list->items = (PickItem *)NewPtrClear((Size)sizeof(PickItem) * (Size)cat->count);
  if (!list->items) {
    DisposePtr((Ptr)list);
    return nullptr;
  }
  for (int32_t i = 0; i < cat->count; i++) {
    const char *name = cat->entries[i].name;
    bool seen = false;
    // Only the first occurrence of a name makes a row, so rows keep catalog order. The row's index
    // still comes from findCatalogEntry and may point to a later entry of that name.
    for (int32_t j = 0; j < list->count && !seen; j++) seen = strcmp(list->items[j].name, name) == 0;
    if (seen) continue;
    PickItem &row = list->items[list->count++];
    snprintf(row.name, sizeof row.name, "%s", name);
    row.index = findCatalogEntry(name, cat);
  }
  return list;
}

void disposePickList(PickList *list) {
  if (!list) return;
  DisposePtr((Ptr)list->items);
  DisposePtr((Ptr)list);
}

// The caller owns the returned list and frees it with disposePickList. A nil result is treated by
// importGerberCmd as no choice made.
PickList *chooseCatalogItems(const GerberCatalog *cat, int several, int32_t kind, int boxes) {
  return gChooseCatalogItemsHook(cat, several, kind, boxes);
}

/* ---- Quantities ---- */

int setArticleQuantities(ArticleRec **article, int32_t q1, int32_t q2, int32_t q3, int32_t q4) {
  // All zero is accepted but leaves the article's quantities as they are.
  if (q1 == 0 && q2 == 0 && q3 == 0 && q4 == 0) return 1;
  if (q1 <= 0 || q4 != 0 || (q2 != 0 && q3 != 0) || q2 < 0 || q3 < 0) return 0;
  // With a nil article the call is a check of the numbers alone.
  if (!article) return 1;
  (*article)->quantity = q1;
  if (q2 > 0) {
    (*article)->quantity2 = q2;
  } else if (q3 > 0) {
    (*article)->quantity2 = q3;
    (*article)->value3 |= kArticleSecondFromThird;
  }
  return 1;
}

void applyModelQuantities(ArticleRec **article, const GerberModelPiece *piece) {
  if (!setArticleQuantities(article, piece->quantity[0], piece->quantity[1], piece->quantity[2],
                            piece->quantity[3]))
    gGerberWarnings.badQuantity = 1;
}

/* ---- Objects ---- */

int importGerberObject(const char *name, short vol, long dirID, const GerberCatalog *cat,
                       int32_t kind, long index, int fromExport) {
  if (!cat) return 0;
  if (index < 0) index = findCatalogEntry(name, cat);
  if (index < 0 || index >= cat->count) {
    gGerberWarnings.missingObject = 1;
    gGerberImport.failed++;
    return 0;
  }
  long start = 0, end = 0;
  // The catalog knows only a creation stamp, so it serves for both at first. openGerberObject is
  // given both to replace; export objects keep the catalog's value as created and modified alike.
  uint32_t created = cat->entries[index].created, modified = created;
  Ptr buf = fromExport ? openExportObject(vol, dirID, index, cat, &start, &end)
                       : openGerberObject(kind, vol, dirID, index, cat, &start, &end, &created,
                                          &modified);
  if (!buf) {
    gGerberImport.failed++;
    return 0;
  }
  const uint8_t *bytes = (const uint8_t *)buf;
  const char *objName = cat->entries[index].name;
  int read = 0;
  switch (kind) {
    case kGerberPiece: read = importGerberPiece(start, objName, created, modified, bytes, end); break;
    case kGerberModel: read = importGerberModel(start, bytes, end); break;
    case kGerberOrder: read = importGerberOrder(start, bytes, end); break;
    case kGerberAlteration: read = importGerberAlteration(start, objName, bytes, end); break;
    case kGerberSizeCode: read = importGerberSizeCodes(start, objName, bytes, end); break;
    default: break;
  }
  if (!read) gGerberImport.failed++;
  DisposePtr(buf);
  return 1;
}

int importGerberOrder(long start, const uint8_t *buf, long end) {
  GerberOrderRec rec;
  if (!readGerberOrderRec(start, buf, end, &rec)) return 0;
  disposeGerberOrderRec(&rec);
  return 1;
}

// The record is read first and the piece catalog opened before the window, so a bad model or a
// folder without pieces leaves no empty document behind. Each exit after the record is read frees
// the record and the catalog.
int importGerberModel(long start, const uint8_t *buf, long end) {
  GerberModelRec rec;
  if (!readGerberModelRec(start, buf, end, &rec)) return 0;
  const short vol = gGerberImport.vol;
  const long dirID = gGerberImport.dirID;
  const int fromExport = gGerberImport.fromExport;
  long err = 0;
  GerberCatalog *pieces = fromExport ? scanGerberExportData(kGerberPiece, vol, dirID, &err)
                                     : readGerberCatalog(gerberCatalogName(kGerberPiece), vol,
                                                         dirID, &err);
  if (!pieces || !newImportWindow()) {
    disposeGerberCatalog(pieces);
    disposeGerberModelRec(&rec);
    return 0;
  }
  char garment[64];
  // A name set by importGerberCmd is used first, so that the document and the garment file share
  // it. Otherwise the name inside the model record is made fit for a file.
  if (gGarmentName[0]) snprintf(garment, sizeof garment, "%s", gGarmentName);
  else safeName(rec.name, "MODEL", garment, sizeof garment);
  nameModelDocument(garment);
  // The result is ignored on purpose of the loop: a piece that is missing is flagged and counted,
  // and the remaining pieces are still imported.
  for (int32_t i = 0; i < rec.pieceCount; i++)
    importGerberObject(rec.pieces[i].name, vol, dirID, pieces, kGerberPiece, -1, fromExport);
  // Must follow the piece loop, since it looks the patterns up by name in the document just
  // filled.
  setGarmentFromModel(&rec);
  disposeGerberCatalog(pieces);
  disposeGerberModelRec(&rec);
  return 1;
}

void setGarmentFromModel(const GerberModelRec *model) {
  if (!gCurPatDoc || !(*gCurPatDoc)->firstPat || !gCurGarment) return;
  setGarmentSizesFromPats();
  gStopAddingPats = 0;
  // k is the index of the next article, counted from 0 and advanced with each article added here.
  // It matches the garment's own indexes only if the garment had no articles at the start.
  int32_t k = 0;
  for (int32_t i = 0; i < model->pieceCount; i++) {
    const GerberModelPiece *piece = &model->pieces[i];
    PatRec **pat = findPatByName(piece->name, gCurPatDoc);
    if (!pat) {
      gerberNamedAlert(piece->name, kGerberSetGarmentInfo);
      continue;
    }
    if (gStripStylePrefix && model->name[0])
      updatePatName(pat, model->name, gStripPrefixSeparator);
    // The count is compared as well as the result, because a call that succeeds without adding an
    // article must not advance k; the quantities would then land on the wrong article.
    const int32_t before = (*gCurGarment)->articleCount;
    if (!addPatToGarment(pat) || (*gCurGarment)->articleCount == before) continue;
    ArticleRec **article = getArticleFromIndex(k++, gCurGarment);
    if (!article) continue;
    applyModelQuantities(article, piece);
    if (piece->material[0][0]) setArticleMaterial(article, piece->material[0]);
    // The first material goes on the pattern's first article, and each further material that is
    // named gets an article of its own with the same quantities. Materials "A", "", "B", "" give
    // two articles, for A and B.
    for (int m = 1; m < 4; m++) {
      if (!piece->material[m][0]) continue;
      const int32_t was = (*gCurGarment)->articleCount;
      if (!addPatAsArticle(pat, 0, 0) || (*gCurGarment)->articleCount == was) continue;
      ArticleRec **more = getArticleFromIndex(k++, gCurGarment);
      if (!more) continue;
      applyModelQuantities(more, piece);
      setArticleMaterial(more, piece->material[m]);
    }
  }
}

/* ---- Commands ---- */

void showImportedCutLines(PatDoc **doc) {
  if (!doc || !gViewFlag27) return;
  PatDoc **cur = gCurPatDoc;
  gCurPatDoc = doc;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    /* Only patterns the import gave seam widths have a cut line to build; one that cannot
       be built is left hidden and stale rather than shown without a line. */
    if (!((*p)->upkeep & kUpkeepHasSeam)) continue;
    if (refreshCutLine(p) >= 1) {
      (*p)->status = (uint8_t)(((*p)->status | kStatusSeamShown) & ~kStatusSeamStale);
    } else {
      (*p)->status = (uint8_t)(((*p)->status & ~kStatusSeamShown) | kStatusSeamStale);
    }
    makePatRgn(p);
  }
  gCurPatDoc = cur;
}

// Cut lines and regions are brought up to date before the patterns are arranged, and the zoom
// comes last, so that it fits the final layout.
void finishGerberImport(void) {
  WindowPtr w = gCurPatWindow;
  if (!w || !gCurPatDoc) return;
  showImportedCutLines(gCurPatDoc);
  gDxfArrangePatsHook(1, 0);
  setDocModified(w);
  updatePWindow(w, 0);
  zoomToFit(0);
}

void showGerberWarnings(void) {
  // Listed in the order of kGerberWarningTexts: missingObject is element 3 and so brings up the
  // text about pieces not found in the data file.
  const uint8_t flags[7] = {gGerberWarnings.zeroQuantity, gGerberWarnings.badQuantity,
                            gGerberWarnings.missingRule,  gGerberWarnings.missingObject,
                            gGerberWarnings.sizeSteps,    gGerberWarnings.seam,
                            gGerberWarnings.gradedCurvePoint};
  for (int i = 0; i < 7; i++)
    if (flags[i]) internalMessageC(kGerberWarningTexts[i]);
}

// Returns 1 when the import ran, even if single objects failed, and 0 when it was cancelled, had
// no folder or found no catalog. Warnings are shown only for a run that went ahead.
long importGerberCmd(int32_t kind) {
  traceCmd("importGerberCmd", kind, 0, 0, 0);
  const KindInfo *info = kindInfo(kind);
  if (!info) return 0;
  short vol = gGerberImport.vol;
  long dirID = gGerberImport.dirID;
  // Size codes come from the folder of an earlier import, without a prompt; until one has been
  // chosen there is nothing to read.
  if (kind != kGerberSizeCode) {
    if (!gGerberAskFolderHook(&vol, &dirID)) return 0;
    gGerberImport.vol = vol;
    gGerberImport.dirID = dirID;
    gGerberImport.haveFolder = 1;
  } else if (!gGerberImport.haveFolder) {
    return 0;
  }
  clearGerberWarnings();
  const char *ctl = gerberCatalogName(kind);
  long err = 0;
  GerberCatalog *cat = readGerberCatalog(ctl, vol, dirID, &err);
  // Kept and put back on every later exit, so that a call made during another import does not
  // change where that import looks for its objects.
  const uint8_t outerExport = gGerberImport.fromExport;
  gGerberImport.fromExport = 0;
  if (!cat) {
    // Only a catalog that could not be opened (-1) leads on to the export files. A damaged one
    // ends the command, so its trouble is not hidden by a scan.
    if (err != -1) {
      gGerberImport.fromExport = outerExport;
      return 0;  /* damaged: reported by the reader */
    }
    long scanErr = 0;
    cat = scanGerberExportData(kind, vol, dirID, &scanErr);
    if (!cat || cat->count == 0) {
      disposeGerberCatalog(cat);
      gerberNamedAlert(ctl, info->notFound);
      gGerberImport.fromExport = outerExport;
      return 0;
    }
    gGerberImport.fromExport = 1;
  }
  long result = 0;
  // From here on every path reaches the clean-up at the end, which frees the catalog and the list
  // and restores the export mode.
  PickList *picks = chooseCatalogItems(cat, info->several, kind, 1);
  bool go = picks != nullptr;
  // A model needs a garment of its own, so the open one is closed first, and a refusal stops the
  // import. Pieces all share one new window, made once before the loop, while importGerberModel
  // makes its own.
  if (go && kind == kGerberModel) go = closeGarment() != 0;
  if (go && kind == kGerberPiece) go = newImportWindow() != 0;
  /* A termination request ends the import between two objects. */
  for (int32_t i = 0; go && !tbTerminationRequested() && i < picks->count; i++) {
    const PickItem &row = picks->items[i];
    if (!row.chosen) continue;
    if (kind == kGerberModel) {
      safeName(row.name, "MODEL", gGarmentName, sizeof gGarmentName);
      char file[80];
      snprintf(file, sizeof file, "%s.GAR", gGarmentName);
      Str255 pfile;
      CopyCStringToPascal(file, pfile);
      if (!gGerberNewGarmentHook(pfile)) break;
    }
    importGerberObject(row.name, vol, dirID, cat, kind, row.index, gGerberImport.fromExport);
    if (kind == kGerberModel) {
      // Saved only when the garment has a file name. The break after it means that one model is
      // imported per command, however many rows are chosen.
      if (gCurGarment && (*gCurGarment)->fileInfo.name[0]) saveGarmentFile();
      break;
    }
  }
  // Cleared so that a later importGerberModel does not take this run's name for its own model.
  gGarmentName[0] = 0;
  if (go) {
    if (gCurPatWindow) finishGerberImport();
    result = 1;
  }
  disposeGerberCatalog(cat);
  disposePickList(picks);
  gGerberImport.fromExport = outerExport;
  if (go) showGerberWarnings();
  return result;
}

// Imports the directory's objects in order, at most eight, and stops with 0 at the first that
// fails. Pieces already added are left to the caller, which discards the whole window.
int importGerberPieceFile(const uint8_t *buf, long size) {
  GerberDirTable dir;
  if (!checkGerberDirectory(buf, size, &dir)) return 0;
  for (int32_t i = 0; i < dir.count; i++) {
    const GerberDirEntry &e = dir.entries[i];
    if (!importGerberPiece(e.offset, e.name, e.created, e.modified, buf, size)) return 0;
  }
  return 1;
}

long importGerberPieceFileCmd(void) {
  traceCmd("importGerberPieceFileCmd", 0, 0, 0, 0);
  Str255 name;
  short vol = 0;
  long dirID = 0;
  if (!askOpenFileName(kFileKindPce, name, &vol, &dirID)) return 0;
  // Checked before the window is made, so a wrong choice ends with a message and no empty
  // document.
  if (!endsWithPce(name)) {
    internalMessageC(kGerberNotPieceFile);
    return 0;
  }
  if (!newImportWindow()) return 0;
  // Remembered so that a failed import disposes of the window opened here, whichever window is
  // current by then.
  WindowPtr window = gCurPatWindow;
  clearGerberWarnings();
  short ref = 0;
  Ptr bytes = nullptr;
  long size = 0;
  if (openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone) == 1) {
    bytes = readWholeDocFile(ref, &size);
    closeDocFile(ref, vol);
  }
  // bytes is still nil when the file could not be opened, and the test then skips the parsing and
  // takes the failure path.
  const int ok = bytes && importGerberPieceFile((const uint8_t *)bytes, size);
  DisposePtr(bytes);
  if (!ok) {
    disposePWindow(window);
    return 0;
  }
  finishGerberImport();
  showGerberWarnings();
  return 1;
}
