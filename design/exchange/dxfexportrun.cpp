/*
 * dxfexportrun.cpp: the DXF export of the garment (see dxfexportrun.h).
 */
#include "design/exchange/dxfexportrun.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "design/commands/links.h"
#include "design/commands/patscale.h"
#include "design/exchange/dxfexport.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxfmessages.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/dxfwarnshow.h"
#include "design/exchange/dxfwriter.h"
#include "design/exchange/rulfile.h"
#include "design/garments/articlepat.h"
#include "patmodel/gradetosize.h"
#include "design/garments/sizepick.h"
#include "patmodel/altsets.h"
#include "patmodel/annot.h"
#include "patmodel/docview.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/gradedseam.h"
#include "patmodel/grainline.h"
#include "patmodel/grule.h"
#include "patmodel/nodegrules.h"
#include "patmodel/patdoc.h"
#include "patmodel/patdup.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/patxform.h"
#include "patmodel/proprules.h"
#include "patmodel/ringcopy.h"
#include "patmodel/ringutil.h"
#include "patmodel/seamupkeep.h"
#include "patmodel/sizelists.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "platform/toolbox/windows.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/prefs/shapeprefs.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/messages.h"
#include "shell/windows/docwindows.h"
#include "storage/commands/dxfcmds.h"
#include "storage/files/docfiles.h"
#include "storage/files/progress.h"

int32_t gExportPatCount = 0;
int32_t *gExportBlockStart = nullptr;
int32_t *gExportRuleStart = nullptr;
uint8_t gDxfLastExportOk = 0;

namespace {
enum { kMsgTranslationFailed = 32, kMsgNoArticles = 46, kMsgPatternMissing = 47 };
enum { kMsgRelativeRules = 73 };                /* string list 1001 */
enum { kProgressTexts = 1004, kProgressExport = 12 };
enum { kMaxExportDocs = 50 };
enum { kSplineRes = 4 };
constexpr long kMinFreeMemory = 100L * 1024;
enum { kStatusGradedToBase = 0x20 };            /* the copy was graded to the program's base */

/* What one export needs to know throughout. */
struct ExportRun {
  int mode;           /* 1, 2 or 3 */
  int metric;
  double k;           /* model units to file units */
  int perSize;        /* one block per size */
};
ExportRun sRun;

/* Each article's pattern and window, looked up once at the start of the export. */
struct ArticlePat {
  PatRec **pat;
  WindowPtr window;
};
std::vector<ArticlePat> sArticlePats;

std::string cString(ConstStringPtr p) {
  return p ? std::string((const char *)p + 1, p[0]) : std::string();
}

/* The pattern's document (the window that shows it), nil when none does. */
PatDoc **docOfPattern(WindowPtr window) {
  WindowInfoRec **wi = window ? getWindowInfo(window) : nullptr;
  return wi ? (*wi)->doc : nullptr;
}

/* The copy's box in its current units. */
Rect copyFrame(PatRec **pat) {
  refreshPatRgn(pat);
  Rect r;
  calcPatBounds(pat, &r);
  return r;
}

/* The linked copies of pat, collected before anything changes the list. */
std::vector<PatRec **> linkedCopiesOf(PatRec **pat) {
  std::vector<PatRec **> out;
  for (AttachLinkRec *l = (*pat)->copyLinks; l; l = l->next)
    if (l->object) out.push_back((PatRec **)l->object);
  return out;
}

/* The pending translation of the pattern and of its linked copies moved into their geometry. */
void applyPatTranslation(PatRec **pat) {
  for (PatRec **c : linkedCopiesOf(pat)) applyPatOffset(c);
  applyPatOffset(pat);
}

/* The outline made the sew line (the lines exchanged back when the cut line is shown as it). */
int useSewLineOutline(PatRec **pat) {
  if (!((*pat)->seamMode & kSeamExchanged)) return 1;
  return restoreAllSewCutLines(pat);
}
/* The outline made the cut line. */
int useCutLineOutline(PatRec **pat) {
  if ((*pat)->seamMode & kSeamExchanged) return 1;
  return exchangeAllSewCutLines(pat);
}

/* The original among the document's patterns that is not in before: the duplicate
   dupPatFamily just made (its linked copies swap places with it, so it need not be first). */
PatRec **newDuplicate(const std::vector<PatRec **> &before) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if ((*p)->attrs & kAttrLinkedCopy) continue;
    bool old = false;
    for (PatRec **q : before) old = old || q == p;
    if (!old) return p;
  }
  return nullptr;
}

/* A duplicate of src with its family, attachments and images, and the document's counters
   that the duplicate took; nil when memory ran out (the document as it was). */
struct Duplicate {
  PatRec **pat = nullptr;
  int32_t nextIds[3] = {0, 0, 0};
};
Duplicate duplicate(PatRec **src) {
  Duplicate d;
  PatDoc *doc = *gCurPatDoc;
  d.nextIds[0] = doc->nextPatId;
  d.nextIds[1] = doc->nextAnnotId;
  d.nextIds[2] = doc->nextImageId;
  std::vector<PatRec **> before;
  for (PatRec **p = doc->firstPat; p; p = (*p)->next) before.push_back(p);
  if (dupPatFamily(src)) d.pat = newDuplicate(before);
  if (!d.pat) dxfOutOfMemory();
  return d;
}
/* The duplicate deleted with everything attached, the counters as they were before it. */
void discard(const Duplicate &d) {
  if (!d.pat) return;
  deletePat(d.pat, 1);
  PatDoc *doc = *gCurPatDoc;
  doc->nextPatId = d.nextIds[0];
  doc->nextAnnotId = d.nextIds[1];
  doc->nextImageId = d.nextIds[2];
}

/* Turns the copy into its unrotated orientation about c, then mirrors it top to bottom so
   that y grows upward in the file. A copy marked mirrored is flipped back first. 1, or 0 when
   memory ran out. */
int unrotateForExport(PatRec **copy) {
  PatDoc **doc = gCurPatDoc;
  if ((*copy)->upkeep & kUpkeepMirrored) {
    if (!flipPat(copy, (*doc)->grainDir == kGrainHorizontal ? 2 : 1)) return 0;
    (*copy)->upkeep &= (uint8_t)~kUpkeepMirrored;
  }
  const Rect f = copyFrame(copy);
  const DPoint c = {f.left + (f.right - f.left) / 2.0, f.top + (f.bottom - f.top) / 2.0};
  const uint8_t grain = (*doc)->grainDir;
  if (grain == kGrainVertical) {
    /* A quarter turn, recorded as such, so that the turn back below undoes it too. */
    (*doc)->grainDir = kGrainHorizontal;
    if (!rotatePat(copy, c, 0.0, -1.0)) {
      (*doc)->grainDir = grain;
      return 0;
    }
    addPatFamilyRotation(copy, 0.0, -1.0, 0);
  }
  const double rc = (*copy)->rotCos, rs = (*copy)->rotSin;
  int ok = 1;
  if (rc >= -1.0 && rc < 1.0 && !isIdentityRotation(rc, rs)) {
    ok = rotatePat(copy, c, rc, -rs);
    if (ok) {
      (*copy)->rotCos = 1.0;
      (*copy)->rotSin = 0.0;
      for (PatRec **l : linkedCopiesOf(copy)) {
        (*l)->rotCos = 1.0;
        (*l)->rotSin = 0.0;
      }
    }
  }
  (*doc)->grainDir = grain;
  if (ok) ok = flipPat(copy, 2);
  return ok;
}

/* The pattern's size list through a rule made for it: count, base and name copies. */
struct SizeSet {
  int32_t count = 0, base = 0;
  std::vector<std::string> names;
};
int patSizes(PatRec **pat, SizeSet *out) {
  GRuleRec **r = newGRuleForPat(pat);
  if (!r) return 0;
  out->count = (*r)->sizeCount;
  out->base = (*r)->baseSize;
  for (int32_t i = 0; i < out->count; i++)
    out->names.push_back((*r)->sizeNames[i] ? (*r)->sizeNames[i] : "");
  disposeGRule(r);
  return 1;
}

void recordMarkers(void) {
  gExportBlockStart[gExportPatCount] = gDxfModel->blocks.count;
  gExportRuleStart[gExportPatCount] = gRulCount;
  gExportPatCount++;
}

GarmentRec **exportGarment(void) { return gCurGarment; }

/* Grades the duplicate to size s in file orientation: the rules hold the model's y-down
   deltas, so it is mirrored back about a fixed line, graded and mirrored again. */
int gradeFileCopyToSize(PatRec **dup, int32_t s) {
  if (!flipPatFamily(dup, 0.0, 2)) return 0;
  gradePatToSize(dup, s);
  return flipPatFamily(dup, 0.0, 2);
}

/* One block per size of the copy. */
int addSizeBlocks(PatRec **copy, const char *pieceName) {
  if (!gDxfPerSizeFiles) makePatRelativeGRulesAbsolute(copy);
  SizeSet sizes;
  if (!patSizes(copy, &sizes)) {
    dxfOutOfMemory();
    return 0;
  }
  /* One file per pattern of chosen sizes holds those sizes only; one file per size takes
     every pattern's block of its size by its place, so each pattern writes every size. */
  const bool onlyPicked = gXchCheck14 && sRun.mode == 1;
  bool marked = false;
  for (int32_t s = 0; s < sizes.count; s++) {
    if (onlyPicked && (s >= gSizePickCount || !gSizePickFlags[s])) continue;
    const Duplicate d = duplicate(copy);
    if (!d.pat) return 0;
    PatRec **dup = d.pat;
    /* A graded nest names its blocks piece + "_" + size with the piece's own name in its text;
       a size's own file names the block and its text piece + "_" + size, once. */
    std::string piece = pieceName;
    if (sRun.mode != 2) piece += "_" + sizes.names[(size_t)s];
    int ok = 1;
    /* The pattern's blocks begin at its first size block, where one file per pattern cuts. */
    if (!marked) {
      recordMarkers();
      marked = true;
    }
    if (s != sizes.base && (!gradeFileCopyToSize(dup, s) || !setPatSplineRes(dup, kSplineRes))) {
      dxfOutOfMemory();
      ok = 0;
    }
    if (ok) {
      updatePatAfterEdit(dup);
      ok = buildPatBlock(gDxfModel, dup, copyFrame(dup), piece.c_str(),
                         sizes.names[(size_t)s].c_str(), exportGarment(), sRun.metric,
                         sRun.mode == 2, 0);
    }
    discard(d);
    if (!ok) return 0;
  }
  return 1;
}

/* Steps after the copy was made; the caller deletes the copy on every path. */
int exportCopy(PatRec **src, PatRec **copy, const char *pieceName) {
  GRuleRec **own = newGRuleForPat(copy);
  if (!own) {
    dxfOutOfMemory();
    return 0;
  }
  const int32_t ownBase = (*own)->baseSize;
  disposeGRule(own);
  if (ownBase != gBaseSize && gBaseSize >= 0) {
    gradePatToSize(copy, gBaseSize);
    (*copy)->status |= kStatusGradedToBase;
  }
  applyPatTranslation(copy);
  (*copy)->upkeep &= (uint8_t)~kUpkeepAltSets;
  const bool swapped = ((*src)->seamMode & kSeamExchanged) != 0;
  int r = 1;
  if (!gDxfCutLineBoundary) r = useSewLineOutline(copy);
  else if (!swapped) r = useCutLineOutline(copy);
  if (r == -1) reportSeamError(copy, -1);
  else if (r == -2 && swapped && sRun.mode >= 2) reportSeamError(copy, -3);
  if (gDxfCutLineInternal && (*copy)->cutLine) copyFromSplitOrCut(copy, 1, 0);
  /* With the cut line as the boundary the sew line of a piece with a seam allowance goes out
     on the sew line's layer (14), as the format has it, instead of being left out. */
  if (gDxfCutLineBoundary && ((*copy)->seamMode & kSeamExchanged) && (*copy)->cutLine) {
    VertexRec *sew = copyBoundWithRules((*copy)->cutLine, copy);
    if (!sew || !addLinkedCopy(copy, sew, 1, kDxfLinkSewLine, 0)) {
      dxfOutOfMemory();
      return 0;
    }
  }
  scalePatAll(copy, sRun.k, sRun.k, sRun.mode != 3, 1, 0);
  if (!(*copy)->gradedBounds && findPatGRule(copy, kGRuleSetCurrent)) buildGradedBounds(copy);
  updatePatAfterEdit(copy);
  /* The grain line as the document shows it, turned back with the copy below. */
  calcPatGrainLineNow(gCurPatDoc, copy);
  /* The block holds the piece unturned; its insert turns it back to where it lies, so that a
     piece whose grain the file gave along y comes back as it was (y is up in the file). */
  const double turn = atan2((*copy)->rotSin, (*copy)->rotCos) * 180.0 / M_PI;
  gDxfInsertRotation = isIdentityRotation((*copy)->rotCos, (*copy)->rotSin) ? 0.0 : -turn;
  if (!unrotateForExport(copy)) {
    dxfOutOfMemory();
    return 0;
  }
  updatePatAfterEdit(copy);
  if (!setPatSplineRes(copy, kSplineRes)) {
    dxfOutOfMemory();
    return 0;
  }
  if (sRun.perSize) return addSizeBlocks(copy, pieceName);
  recordMarkers();
  GarmentRec **g = exportGarment();
  const char *base = gBaseSize >= 0 && gBaseSize < gSizeCount ? gSizeNames[gBaseSize] : "";
  return buildPatBlock(gDxfModel, copy, copyFrame(copy), pieceName, base, g, sRun.metric, 0,
                       sRun.mode == 3);
}

/* Where an attempt began: what it adds is taken back when it fails. */
struct ExportMark {
  int32_t blocks, inserts, rules, pats;
};
ExportMark markNow(void) {
  return {gDxfModel->blocks.count, gDxfModel->inserts.count, gRulCount, gExportPatCount};
}
void rollBack(const ExportMark &m) {
  while (gDxfModel->blocks.count > m.blocks)
    disposeDxfBlock(dxfAt<DxfBlock>(gDxfModel->blocks, --gDxfModel->blocks.count));
  while (gDxfModel->inserts.count > m.inserts)
    disposeDxfInsert(dxfAt<DxfInsert>(gDxfModel->inserts, --gDxfModel->inserts.count));
  truncateRulTable(m.rules);
  gExportPatCount = m.pats;
}

/* The documents the export looks at: pattern windows from the front, at most 50. */
std::vector<PatDoc **> openPatternDocs(void) {
  std::vector<PatDoc **> docs;
  for (WindowPtr w = GetWindowList(); w && docs.size() < kMaxExportDocs; w = GetNextWindow(w)) {
    WindowInfoRec **wi = getWindowInfo(w);
    if (!wi || (*wi)->winType != kWinPattern || !(*wi)->doc) continue;
    bool seen = false;
    for (PatDoc **d : docs) seen = seen || d == (*wi)->doc;
    if (!seen) docs.push_back((*wi)->doc);
  }
  return docs;
}

void freeRunState(void) {
  DisposePtr((Ptr)gExportBlockStart);
  DisposePtr((Ptr)gExportRuleStart);
  gExportBlockStart = gExportRuleStart = nullptr;
  gExportPatCount = 0;
}

}  // namespace

int exportArticlePat(PatRec **pat, const char *pieceName) {
  if (!pat) return 0;
  if ((*pat)->attrs & kAttrLinkedCopy) return 1;
  if (FreeMem() < kMinFreeMemory) {
    dxfOutOfMemory();
    return 0;
  }
  const ExportMark mark = markNow();
  const Duplicate copy = duplicate(pat);
  if (!copy.pat) return 0;
  /* While the copy is worked on, flips neither count as mirroring (no mark, no half turn) nor
     compute the grain line anew: the line the copy had is turned and mirrored with it. */
  const unsigned char trackFlips = gTrackFlips;
  uint8_t *disp = &(*(*gCurPatDoc)->state)->dispC;
  const uint8_t dispC = *disp;
  gTrackFlips = 0;
  *disp &= (uint8_t)~kDispCGrainLines;
  const int ok = exportCopy(pat, copy.pat, pieceName);
  gDxfInsertRotation = 0.0;
  gTrackFlips = trackFlips;
  *disp = dispC;
  discard(copy);
  if (!ok) rollBack(mark);
  return ok;
}

int addFreeAnnotTexts(DxfModel *model, double k) {
  if (!gCurPatDoc || !(*gCurPatDoc)->objLists) return 1;
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next) {
    if (a->flags & (kAnnotHidden | kAnnotAttached)) continue;
    const int32_t s = annotLineSpacing(annotLineHeight(a));
    const std::string text = a->text ? std::string(a->text, (size_t)a->textLen) : std::string();
    size_t at = 0;
    for (int32_t i = 0; at <= text.size(); i++) {
      size_t end = text.find_first_of("\r\n", at);
      if (end == std::string::npos) end = text.size();
      DxfText *t = newDxfText();
      if (!t) {
        dxfOutOfMemory();
        return 0;
      }
      t->x = a->textRect.left * k;
      t->y = (a->textRect.top + i * s) * k;
      t->height = 10.0;
      const std::string line = text.substr(at, end - at);
      t->string = (char *)NewPtr((Size)line.size() + 1);
      if (t->string) memcpy(t->string, line.c_str(), line.size() + 1);
      if (!t->string || !appendDxfHeaderText(model, t)) {
        disposeDxfText(t);
        dxfOutOfMemory();
        return 0;
      }
      if (end == text.size()) break;
      at = end + 1;
    }
  }
  return 1;
}

/* The patterns of the articles' documents that no article names but that the user sees and
   the SVG export writes (a piece split off an article's pattern, a piece the garment has no
   article for): originals, not hidden, with an outline. In document order. */
std::vector<ArticlePat> unlistedPats(void) {
  std::vector<ArticlePat> out;
  std::vector<PatDoc **> docs;
  for (const ArticlePat &a : sArticlePats) {
    PatDoc **doc = a.pat ? docOfPattern(a.window) : nullptr;
    if (!doc || std::find(docs.begin(), docs.end(), doc) != docs.end()) continue;
    docs.push_back(doc);
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (((*p)->attrs & (kAttrLinkedCopy | kAttrLocked)) || !isPatVisible(p) || !(*p)->outline)
        continue;
      bool listed = false;
      for (const ArticlePat &b : sArticlePats) listed = listed || b.pat == p;
      if (!listed) out.push_back({p, a.window});
    }
  }
  return out;
}

/* The piece name of a pattern no article names: its name, told apart from the articles' and
   the unlisted patterns' before it that have the same. */
void unlistedPieceName(GarmentRec **g, const std::vector<ArticlePat> &unlisted, size_t i, char *out,
                       size_t size) {
  const char *name = (*unlisted[i].pat)->name ? (*unlisted[i].pat)->name : "";
  unsigned same = 0;
  for (ArticleRec **a = g ? (*g)->articles : nullptr; a; a = (*a)->next)
    if ((*a)->name && sameBlockName((*a)->name, name)) same++;
  for (size_t k = 0; k < i; k++)
    if ((*unlisted[k].pat)->name && sameBlockName((*unlisted[k].pat)->name, name)) same++;
  makePieceName(g, 0, name, out, size);
  if (same) {
    const size_t n = strlen(out);
    snprintf(out + n, size > n ? size - n : 0, "_%u", same);
  }
}

int buildExportModel(const char *baseName) {
  GarmentRec **g = exportGarment();
  const int32_t articles = g ? (*g)->articleCount : 0;
  const std::vector<ArticlePat> unlisted = unlistedPats();
  const int32_t n = articles + (int32_t)unlisted.size();
  gExportBlockStart = (int32_t *)NewPtrClear((Size)(sizeof(int32_t) * (size_t)(n > 0 ? n : 1)));
  gExportRuleStart = (int32_t *)NewPtrClear((Size)(sizeof(int32_t) * (size_t)(n > 0 ? n : 1)));
  gExportPatCount = 0;
  if (!gExportBlockStart || !gExportRuleStart) {
    dxfOutOfMemory();
    return 0;
  }
  Str255 title;
  GetIndString(title, kProgressTexts, kProgressExport);
  openProgressDlog(title, 0, n);
  PatDoc **savedDoc = gCurPatDoc;
  WindowPtr savedWindow = gCurPatWindow;
  /* One pattern's blocks, the copy made in the pattern's own document with its linked copies;
     a pattern that fails twice is warned and left out. 0 when memory ran out. */
  auto exportOne = [&](PatRec **pat, WindowPtr window, const char *name) {
    gCurPatDoc = docOfPattern(window);
    gCurPatWindow = window;
    const int ok = exportArticlePat(pat, name) || (!gDxfMemFailed && exportArticlePat(pat, name));
    gCurPatDoc = savedDoc;
    gCurPatWindow = savedWindow;
    if (!ok) {
      dxfWarn(nullptr, kMsgTranslationFailed);
      if (gDxfMemFailed) {
        closeProgressDlog();
        return 0;
      }
    }
    return 1;
  };
  int32_t index = 0;
  for (ArticleRec **a = g ? (*g)->articles : nullptr; a; a = (*a)->next, index++) {
    ArticlePat found = {nullptr, nullptr};
    if ((size_t)index < sArticlePats.size()) {
      found = sArticlePats[(size_t)index];
    } else {
      int wasOpen = 0;
      found.pat = getArticlePat(a, &found.window, &wasOpen);
    }
    PatRec **pat = found.pat;
    if (pat && docOfPattern(found.window)) {
      char name[600];
      makePieceName(g, index, (*pat)->name, name, sizeof name);
      if (!exportOne(pat, found.window, name)) return 0;
    }
    advanceProgress(1);
  }
  for (size_t i = 0; i < unlisted.size(); i++) {
    char name[600];
    unlistedPieceName(g, unlisted, i, name, sizeof name);
    if (!exportOne(unlisted[i].pat, unlisted[i].window, name)) return 0;
    advanceProgress(1);
  }
  if (!addFreeAnnotTexts(gDxfModel, sRun.k)) {
    closeProgressDlog();
    return 0;
  }
  std::string style = g && (*g)->styleName ? (*g)->styleName : "";
  const char *base = gBaseSize >= 0 && gBaseSize < gSizeCount ? gSizeNames[gBaseSize] : "";
  const int ok = addExportHeaderTexts(gDxfModel, baseName, sRun.metric, sRun.mode == 3, base,
                                      style.c_str());
  closeProgressDlog();
  return ok;
}

int writeGarmentDXF(short ref, ConstStringPtr baseName, short vol, long dirID) {
  const std::string base = cString(baseName);
  disposeDxfModel(gDxfModel);
  gDxfModel = newDxfModel();
  int ok = gDxfModel != nullptr;
  const bool ruleTable = sRun.mode == 3;
  if (ok && ruleTable) ok = openRulTable();
  if (!ok) dxfOutOfMemory();
  if (ok) ok = buildExportModel(base.c_str()) && gDxfModel->blocks.count > 0;
  if (ok && ruleTable && !gXchCheck14) {
    Str255 rul;
    CopyCStringToPascal(base.c_str(), rul);
    ok = writeRulFile(rul, vol, dirID, 0, gRulCount);
  }
  if (ok) {
    if (gXchCheck14) {
      ok = writeDxfPatternFiles(gDxfModel, base.c_str(), vol, dirID, gExportPatCount,
                                gExportBlockStart, gExportRuleStart, ruleTable);
    } else if (gDxfPerSizeFiles) {
      ok = writeDxfSizeFiles(gDxfModel, base.c_str(), vol, dirID, gSizePickCount,
                             gSizePickNames, gSizePickFlags);
    } else {
      ok = writeDXFModel(ref, gDxfModel, 0, gDxfModel->blocks.count);
      /* A longer file of the same name keeps nothing of its old end. */
      long pos = 0;
      if (ok && getDocFilePos(ref, &pos) == noErr) ok = setDocFileEnd(ref, pos);
      if (!ok) internalMessageC("DXF Write Failed!");
    }
  }
  if (ruleTable) closeRulTable();
  disposeDxfModel(gDxfModel);
  gDxfModel = nullptr;
  freeRunState();
  return ok;
}

void reportEmptyGarmentExport(void) {
  resetDxfWarnings();
  dxfWarn(nullptr, kMsgNoArticles);
  showImportWarnings();
}

int exportGarmentDXF(short ref, ConstStringPtr baseName, short vol, long dirID) {
  gDxfLastExportOk = 0;
  gDxfMemFailed = 0;
  GarmentRec **g = exportGarment();
  if (!g || !(*g)->articles) {
    reportEmptyGarmentExport();
    return 0;
  }
  resetDxfWarnings();
  sRun.mode = gDxfExportMode == 1 || gDxfExportMode == 2 ? (int)gDxfExportMode : 3;
  PatDoc **front = gCurPatDoc;
  startBusyCursor();
  bool any = false;
  sArticlePats.clear();
  for (ArticleRec **a = (*g)->articles; a; a = (*a)->next) {
    ArticlePat found = {nullptr, nullptr};
    int wasOpen = 0;
    found.pat = getArticlePat(a, &found.window, &wasOpen);
    if (!found.pat || !found.window) {
      /* A pattern that cannot be reached is left out; the others are still exported. */
      found = {nullptr, nullptr};
      dxfWarn(*a, kMsgPatternMissing);
    } else {
      any = true;
      if (!front) front = docOfPattern(found.window);
    }
    sArticlePats.push_back(found);
  }
  if (!any) {
    sArticlePats.clear();
    useArrowCursor();
    showImportWarnings();
    return 0;
  }
  sRun.metric = !front || (*front)->units != kUnitsImperial;
  sRun.k = dxfExportUnitFactor(sRun.metric);
  sRun.perSize = sRun.mode == 2 || gDxfPerSizeFiles;
  std::vector<PatDoc **> docs = openPatternDocs();
  std::vector<int32_t> modes;
  bool built = false;
  for (PatDoc **d : docs) {
    modes.push_back((*(*d)->state)->gradeMode);
    setGradingMode(d, 0);
    if (sRun.perSize) built = buildMissingGradedBounds(d) || built;
    else if (sRun.mode == 3) built = buildRelGradedBounds(d) || built;
  }
  gDxfLastExportOk = (uint8_t)writeGarmentDXF(ref, baseName, vol, dirID);
  sArticlePats.clear();
  bool relative = false;
  for (size_t i = 0; i < docs.size(); i++) {
    setGradingMode(docs[i], modes[i]);
    relative = relative || docHasRelativeGRules(docs[i]);
  }
  useArrowCursor();
  if (sRun.mode >= 2 && relative) doMessage(kMsgRelativeRules);
  if (built && gCurPatWindow) {
    Rect all = {-32767, -32767, 32767, 32767};
    InvalWindowRect(gCurPatWindow, &all);
  }
  showImportWarnings();
  return gDxfLastExportOk;
}
