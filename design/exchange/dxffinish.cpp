/*
 * dxffinish.cpp: the end of a DXF import command (see dxfimport.h and dxffinish.h): the
 * patterns brought from file units to model units, each by its own file's scale, the size
 * twins hidden behind their visible pattern, the layout in rows, the plain drawing's joins,
 * drill holes and internals, and the garment's articles from the piece attributes; then the
 * import information freed.
 *
 * The nest grading itself is dxfgrade.cpp's, the translation dxftranslate.cpp's; the layout
 * is the edit commands' (reached through gDxfArrangePatsHook).
 */
#include "design/exchange/dxffinish.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "design/commands/patscale.h"
#include "design/exchange/dxfgrade.h"
#include "design/exchange/dxfimport.h"
#include "design/exchange/dxfmodel.h"
#include "design/exchange/dxftranslate.h"
#include "design/exchange/dxfwarnshow.h"
#include "design/exchange/importcmds.h"
#include "design/exchange/importstate.h"
#include "design/exchange/notchgrade.h"
#include "design/exchange/twins.h"
#include "design/tools/hiding.h"
#include "design/tools/selection.h"
#include "exchange/hpgl/plotcleanup.h"
#include "geometry/bound.h"
#include "geometry/edge.h"
#include "geometry/edgemeasure.h"
#include "geometry/lines.h"
#include "geometry/ringedit.h"
#include "geometry/seamwidth.h"
#include "geometry/units.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/gradedbound.h"
#include "patmodel/garmentadd.h"
#include "patmodel/grule.h"
#include "patmodel/joinopen.h"
#include "patmodel/mirrorline.h"
#include "patmodel/modelhooks.h"
#include "patmodel/nodegrules.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patjoin.h"
#include "patmodel/patlinks.h"
#include "patmodel/patsizes.h"
#include "patmodel/pattern.h"
#include "patmodel/pieceinfo.h"
#include "patmodel/seam.h"
#include "patmodel/sizelist.h"
#include "patmodel/sizelists.h"
#include "patmodel/sizename.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/menubar/cmdtrace.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "storage/commands/garmentcmds.h"
#include "storage/files/progress.h"


namespace {

enum { kProgressTexts = 1004, kProgressDxfRead = 12 };
enum { kGarmentRowAtEnd = 32767 };
/* A bit of the article's flag word (value1); value3 is its rotation in whole degrees. */
enum { kArticleFlipAllowed = 0x02 };
const char kSizeNotInGarment[] =
    "The following pattern was not added to the garment because its size is not defined in this "
    "garment: ";

/* Open ends that are one point; then the ends a join closes, squared, model units. */
constexpr double kPlainSameEndSq = 0.0001;
/* Closed pieces no larger than this (centimetres) inside a larger one are its drill holes. */
constexpr double kDrillHoleSide = 0.4;

void noArrange(uint8_t rebase, uint8_t withTwins) { traceCmd("arrangePats", rebase, withTwins, 0, 0); }
void noInfoReader(void) { traceHookDefault("gDxfLastInfoHook"); }

/* The pattern's own file's record, else the arguments. */
double scaleOf(PatRec **pat, double scale) {
  const DxfPatInfo *info = dxfPatInfo(pat, 0);
  return info && info->fileKept && info->fileScale > 0 ? info->fileScale : scale;
}
int rulesFlagOf(PatRec **pat, int flag) {
  const DxfPatInfo *info = dxfPatInfo(pat, 0);
  return info && info->fileKept ? info->fileRulResult < 1 : flag;
}
int32_t originOf(PatRec **pat) {
  const DxfPatInfo *info = dxfPatInfo(pat, 0);
  return info && info->fileKept ? info->fileOrigin : gDxfOrigin;
}

bool isLinked(PatRec **pat) { return ((*pat)->attrs & kAttrLinkedCopy) != 0; }
bool isHidden(PatRec **pat) { return !isPatVisible(pat) || ((*pat)->attrs & kAttrLocked); }

/* The patterns of one plain file: those in front of the first one that was in the document
   before it. */
bool isNewPat(PatRec **pat) { return (*pat)->id >= gDxfImport.firstNewPatId; }

/* The patterns of earlier files taken off the document's list (they stand behind the new
   ones), so that one file's finishing leaves them untouched; nil when there are none. */
PatRec **setAsideOldPats(void) {
  PatRec **prev = nullptr;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; prev = p, p = (*p)->next) {
    if (isNewPat(p)) continue;
    if (prev) (*prev)->next = nullptr;
    else (*gCurPatDoc)->firstPat = nullptr;
    return p;
  }
  return nullptr;
}

void putBackOldPats(PatRec **old) {
  if (!old) return;
  PatRec **last = (*gCurPatDoc)->firstPat;
  if (!last) {
    (*gCurPatDoc)->firstPat = old;
    return;
  }
  while ((*last)->next) last = (*last)->next;
  (*last)->next = old;
}

/* The plain-mode finishing of the document's patterns, or (onlyNew) of one file's. */
void finishPlainPats(bool onlyNew) {
  if (!gCurPatDoc) return;
  PatRec **old = onlyNew ? setAsideOldPats() : nullptr;
  int changed = 0;
  joinOpenPats(kPlainSameEndSq, 0, &changed);
  simplifyImportedOutlines();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isLinked(p)) continue;
    scalePatAll(p, gDxfImport.scale, gDxfImport.scale, 0, 1, 0);
    updatePatAfterEdit(p);
  }
  changed = 0;
  if (joinOpenPats(kJoinOpenTolSq, 0, &changed) && changed)
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (!isLinked(p)) updatePatAfterEdit(p);
  deselectAll(gCurPatDoc, 1);
  convertSmallPiecesToPoints(kDrillHoleSide);
  linkInnerPats(1);
  /* A text that landed on an internal belongs to the piece that holds it. */
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    PatRec **parent = (*p)->parent;
    if (!isLinked(p) || !parent) continue;
    while ((*p)->annotLinks) {
      AnnotRec *a = (AnnotRec *)(*p)->annotLinks->object;
      detachAnnotFromPat(a, p);
      attachAnnotToPat(a, parent, 0);
    }
  }
  putBackOldPats(old);
}

/* The name unique among the garment's patterns met so far: a number appended. */
void uniqueName(PatRec **pat, std::unordered_set<std::string> &taken) {
  std::string base = (*pat)->name ? (*pat)->name : "";
  std::string name = base;
  for (int k = 2; taken.count(name) != 0; k++) name = base + std::to_string(k);
  if (name != base) setPatName(pat, name.c_str());
  taken.insert(name);
}

/* The article's counts from a quantity text: "n" the count, "n,m" both. A text that gives no
   count the article can hold (none, negative, above 9999), or a second count it cannot hold,
   leaves that count as it was and names the article in the quantity warning. */
void setQuantity(ArticleRec **article, const char *text, bool consult) {
  const char *t = text;
  while (*t == ' ' || *t == '\t') t++;
  if (!*t) return;
  char *end = nullptr;
  long first = strtol(text, &end, 10);
  if (end == text) {
    dxfWarn(*article, kDxfMsgBadQuantity);
    return;
  }
  long second = -1;
  while (*end == ' ') end++;
  if (*end == ',') {
    char *end2 = nullptr;
    second = strtol(end + 1, &end2, 10);
    if (end2 == end + 1) second = -1;
  }
  if (consult && first == -2 && second < 0) {
    first = 1;
    second = 1;
  } else if (consult && first < 0) {
    first = -first;
  }
  if (first < 0 || first > 9999) {
    dxfWarn(*article, kDxfMsgBadQuantity);
    return;
  }
  (*article)->quantity = (int32_t)first;
  if (second >= 0 && second <= 9999) (*article)->quantity2 = (int32_t)second;
  else if (second != -1) dxfWarn(*article, kDxfMsgBadQuantity);
}

/* The last article of the current garment, looked for from `from` on (an article of the
   garment, or nil for its first): the import only appends articles, so it goes on from the
   last one it found. */
ArticleRec **lastArticle(ArticleRec **from) {
  ArticleRec **a = from ? from : (*gCurGarment)->articles;
  while (a && (*a)->next) a = (*a)->next;
  return a;
}

/* A copy of the article with another material, linked after it and counted. */
ArticleRec **addMaterialCopy(ArticleRec **after, const char *material) {
  ArticleRec **copy = dupArticle(after);
  if (!copy) return nullptr;
  setArticleMaterial(copy, material);
  (*copy)->next = (*after)->next;
  (*after)->next = copy;
  (*gCurGarment)->articleCount++;
  gAddGarmentListRowHook(kGarmentRowAtEnd, (*copy)->name ? (*copy)->name : "",
                         (*gCurGarment)->articleCount);
  return copy;
}

/* The garment takes the sizes of the first graded pattern. */
/* The one size of an import whose pieces are all of one size: their SIZE texts when they all
   agree, the file's sample size when none has one; "" otherwise. */
std::string oneSizeOfImport(void) {
  std::string size;
  bool any = false, none = true;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isHidden(p) || isLinked(p)) continue;
    const std::string s = dxfPatText(p, kDxfInfoSize);
    if (!s.empty()) none = false;
    if (any && s != size) return "";
    size = s;
    any = true;
  }
  if (!any) return "";
  if (none) size = dxfHeaderValue(kDxfHeaderSampleSize);
  return size;
}

/* Every visible original gets a grade rule of the one size on its reference point, so that
   it carries that size as the garment does. */
void giveOneSize(const std::string &size) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isHidden(p) || isLinked(p) || !(*p)->refPoint || (*p)->refPoint->gRule) continue;
    GRuleRec **rule = newGRule(0, 1);
    if (!rule) return;
    (*rule)->sizeNames[0] = dupSizeName(size.c_str(), nullptr);
    (*p)->refPoint->gRule = rule;
  }
}

/* The garment's sizes from the first graded pattern; false when none is graded. */
bool sizesFromFirstGraded(void) {
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (isHidden(p) || isLinked(p) || !patNodesHaveGRules(p)) continue;
    int32_t count, base;
    char **names;
    getPatSizes(p, &count, &base, &names);
    installPatSizesInGarment(count, base, names, gCurGarment, p);
    return true;
  }
  return false;
}

void garmentSizesFromPats(void) {
  if (sizesFromFirstGraded()) return;
  /* No piece is graded: a file of one size gives the garment that size, not the default
     range, and its pieces carry it. */
  const std::string size = oneSizeOfImport();
  if (size.empty()) return;
  giveOneSize(size);
  sizesFromFirstGraded();
}

/* The pattern's sizes are the garment's (the base ignored); nothing is shown. */
bool patFitsGarment(PatRec **pat) {
  int32_t count, base, reason;
  char **names;
  getPatSizes(pat, &count, &base, &names);
  return sameSizeLists(count, base, names, gSizeCount, gBaseSize, gSizeNames, 1, &reason) != 0;
}

/* Separate sizes: the pattern's rule (made for the garment's sizes when its reference point has
   none) takes the pattern's size as its base, and its size list uses that size only; false
   when the size is not among the rule's. */
bool fitRuleToGarment(PatRec **pat, const char *size) {
  VertexRec *ref = (*pat)->refPoint;
  if (!ref) return true;
  if (!ref->gRule) {
    GRuleRec **rule = newGRule(0, gSizeCount > 0 ? gSizeCount : 1);
    if (!rule) return true;
    for (int32_t j = 0; j < (*rule)->sizeCount; j++)
      (*rule)->sizeNames[j] = dupSizeName(gSizeNames[j] ? gSizeNames[j] : "", nullptr);
    ref->gRule = rule;
  }
  GRuleRec **rule = ref->gRule;
  const int32_t at = findSizeIndex(size, (*rule)->sizeCount, (*rule)->sizeNames);
  if (at < 0) return false;
  (*rule)->baseSize = at;
  if (!(*pat)->sizeList && !((*pat)->sizeList = newSizeList())) return true;
  setOwnSizeOnly((*pat)->sizeList, (*rule)->sizeCount, at, (*rule)->sizeNames);
  return true;
}

bool garmentHasFile(void) { return (*gCurGarment)->fileInfo.name[0] != 0; }

/* The distance from p to the ring (straight between its vertices), its positions moved by
   shift. */
double distToRing(DPoint p, VertexRec *ring, DPoint shift) {
  double best = -1;
  for (VertexRec *v = ring; v && v->next;) {
    const DPoint a = makeDPt(v->pos.x + shift.x, v->pos.y + shift.y);
    const DPoint b = makeDPt(v->next->pos.x + shift.x, v->next->pos.y + shift.y);
    double x = 0, y = 0, t = 0;
    projectPtOnLine(p, a, b, &x, &y, &t);
    if (t <= 0) x = a.x, y = a.y;
    else if (t >= 1) x = b.x, y = b.y;
    const double d = hypot(p.x - x, p.y - y);
    if (best < 0 || d < best) best = d;
    if ((v = v->next) == ring) break;
  }
  return best;
}

/* The seam allowance of pat from the file's cut line cut beside its sew line: each edge takes
   as its seam width the distance from its middle to the cut line, and the cut line is built
   from them. True when the built cut line runs through every vertex of the file's within tol
   (model units); otherwise pat is left without a seam allowance. */
bool seamFromCutLine(PatRec **pat, PatRec **cut, double tol) {
  VertexRec *first = (*pat)->outline;
  if (!first || !(*cut)->outline || ((*pat)->attrs & kAttrOpen)) return false;
  const DPoint shift = makeDPt((*cut)->pendingOffset.x - (*pat)->pendingOffset.x,
                               (*cut)->pendingOffset.y - (*pat)->pendingOffset.y);
  bool any = false;
  for (VertexRec *v = first; v && v->outEdge;) {
    double x = 0, y = 0;
    edgeMidPt(v->outEdge, &x, &y);
    double w = distToRing(makeDPt(x, y), (*cut)->outline, shift);
    if (!(w >= kSeamWidthTol)) w = 0;
    v->outEdge->ringSeamWidth = w;
    v->outEdge->seamWidth = 0;
    any |= w > 0;
    if ((v = v->next) == first) break;
  }
  if (!any) {
    clearSeamWidths(pat, 1);
    return false;
  }
  (*pat)->upkeep |= kUpkeepHasSeam | kUpkeepEdited;
  (*pat)->seamMode |= kSeamFollows;
  (*pat)->seamMode &= (uint8_t)~kSeamExchanged;
  const int built = buildCutLine(pat, pat, 0, 0, 0);
  bool same = built > 0 && (*pat)->cutLine;
  /* Each line's points on the other: the file's vertices on the built line as drawn (its
     curves through their evaluated points), the built line's on the file's. */
  VertexRec *drawn = same ? copyBound((*pat)->cutLine, pat) : nullptr;
  same = same && drawn && flattenSplineEdges(drawn);
  const DPoint back = makeDPt(-shift.x, -shift.y);
  for (VertexRec *rings[2] = {(*cut)->outline, drawn}, **r = rings; same && r < rings + 2; r++) {
    VertexRec *other = r == rings ? drawn : (*cut)->outline;
    const DPoint by = r == rings ? shift : back;
    for (VertexRec *c = *r; same && c;) {
      same = distToRing(makeDPt(c->pos.x + by.x, c->pos.y + by.y), other, makeDPt(0, 0)) <= tol;
      if ((c = c->next) == *r) break;
    }
  }
  disposeBound(drawn);
  if (!same) {
    disposeCutLine(pat, 0);
    clearSeamWidths(pat, 1);
    (*pat)->upkeep &= (uint8_t)~(kUpkeepHasSeam | kUpkeepEdited);
    (*pat)->seamMode &= (uint8_t)~kSeamFollows;
    return false;
  }
  (*pat)->status |= kStatusSeamShown;
  (*pat)->status &= (uint8_t)~kStatusSeamStale;
  return true;
}

/* The texts of the pieces where the file put them, to the model unit: their frames took
   whole file units until the scaling. A text no longer attached to a pattern of the document
   is left alone. */
void restoreTextRemainders(void) {
  for (long i = 0; i < dxfTextRemainderCount(); i++) {
    PatRec **pat = nullptr;
    AnnotRec *annot = nullptr;
    DPoint rest;
    if (!dxfTextRemainderAt(i, &pat, &annot, &rest)) continue;
    bool listed = false;
    for (PatRec **p = (*gCurPatDoc)->firstPat; p && !listed; p = (*p)->next) listed = p == pat;
    bool attached = false;
    for (AttachLinkRec *l = listed ? (*pat)->annotLinks : nullptr; l && !attached; l = l->next)
      attached = l->object == annot;
    if (!attached) continue;
    const double s = scaleOf(pat, gDxfImport.scale);
    offsetAnnot(annot, makeDPt(rest.x * s, rest.y * s));
  }
  clearDxfTextRemainders();
}

}  // namespace

void seamsFromFileCutLines(void) {
  if (!gCurPatDoc) return;
  std::vector<PatRec **> cuts;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    const DxfPatInfo *info = dxfPatInfo(p, 0);
    if (info && (info->marks & kDxfPatCutLine) && isLinked(p) && (*p)->parent) cuts.push_back(p);
  }
  for (PatRec **cut : cuts) {
    PatRec **pat = (*cut)->parent;
    /* Twice the file's tolerance, and half a millimetre at least: a curve's offset is a
       spline fitted to it, good to about that, and a cut line refused here loses the piece
       its allowance. */
    const double tol = std::max(2 * dxfFileTolerance() * scaleOf(pat, gDxfImport.scale),
                                0.05 * kModelUnitsPerCm);
    /* A cut line the widths cannot give stays, as an internal line of the piece. */
    if (!seamFromCutLine(pat, cut, tol)) continue;
    deletePat(cut, 1);
    updatePatAfterEdit(pat);
  }
}

void (*gDxfArrangePatsHook)(uint8_t rebase, uint8_t withTwins) = noArrange;
void (*gDxfLastInfoHook)(void) = noInfoReader;

void simplifyImportedOutlines(void) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    /* Earlier files' patterns were simplified (or finished) after their own file. */
    const DxfPatInfo *kept = dxfPatInfo(p, 0);
    if (gDxfPlainImport ? !isNewPat(p) : kept && kept->fileKept) continue;
    VertexRec *first = (*p)->outline;
    if (!first) continue;
    const double scale = scaleOf(p, gDxfImport.scale);
    const double tol = scale > 0 ? kDxfSimplifyTol / scale : kDxfSimplifyTol;
    long n = 0;
    for (VertexRec *v = first; v;) {
      n++;
      if ((v = v->next) == first) break;
    }
    /* One pass along the ring from the vertex after the first, which stays the start; the
       pattern is refreshed once at the end, so that a long ring costs one pass. */
    const bool graded = (*p)->gradedBounds != nullptr;
    bool dropped = false;
    for (VertexRec *v = first->next; v && v != first && n > kDxfSimplifyKeep;) {
      VertexRec *next = v->next;
      const double dx = next->pos.x - v->pos.x, dy = next->pos.y - v->pos.y;
      /* A notch stays, however close to the next vertex: close notches are distinct marks
         on the piece, and a fold line's end keeps the fold. */
      const bool keep = v->kind == kVertexCurve || (v->flags2 & kVFlag2MirrorEnd);
      if (!keep && dx * dx + dy * dy < tol * tol) {
        if (!dropped) clearGradedBounds(p);  /* they follow the outline vertex for vertex */
        if (!unlinkVertex(v, nullptr)) break;
        disposeEdge(v->inEdge);
        disposeEdge(v->outEdge);
        disposeVertex(v);
        dropped = true;
        n--;
      }
      v = next;
    }
    if (!dropped) continue;
    for (VertexRec *v = (*p)->outline;;) {  /* the neighbours joined the selection */
      v->flags &= (uint16_t)~kVFlagSel1;
      if ((v = v->next) == (*p)->outline) break;
    }
    updatePatAfterEdit(p);
    if (graded) buildGradedBounds(p);
  }
}

void unfoldMirroredPats(void) {
  if (!gCurPatDoc) return;
  std::vector<PatRec **> halves;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    const DxfPatInfo *info = dxfPatInfo(p, 0);
    if (isLinked(p) || (info && (info->marks & kDxfPatSizeTwin))) continue;
    VertexRec *m1 = nullptr, *m2 = nullptr;
    if (getPatMirrorLine(p, &m1, &m2, 0)) halves.push_back(p);
  }
  for (PatRec **p : halves) {
    VertexRec *m1 = nullptr, *m2 = nullptr;
    if (!getPatMirrorLine(p, &m1, &m2, 0)) continue;
    /* A notch at an end of the fold points along the fold, into the unfolded piece. */
    for (auto [v, other] : {std::pair<VertexRec *, VertexRec *>{m1, m2}, {m2, m1}}) {
      if (v->kind != kVertexCurve || !v->dirPoint) continue;
      const double len = hypot(v->dirPoint->x - v->pos.x, v->dirPoint->y - v->pos.y);
      const double fold = hypot(other->pos.x - v->pos.x, other->pos.y - v->pos.y);
      if (fold <= 0) continue;
      *v->dirPoint = makeDPt(v->pos.x + (other->pos.x - v->pos.x) * len / fold,
                             v->pos.y + (other->pos.y - v->pos.y) * len / fold);
      v->dirMode = 1;
    }
    /* The unfolded piece is a new pattern: it takes over the half's import information. */
    PatInfoBlock *info = (*p)->importInfo;
    (*p)->importInfo = nullptr;
    PatRec **whole = makeUnfoldedCopy(p);
    if (!whole || whole == p) {  /* not unfolded: the half is as it was */
      (*p)->importInfo = info;
      continue;
    }
    (*whole)->importInfo = info;
    clearMirrorMarks(whole);
    updatePatAfterEdit(whole);
  }
}

void scaleImportedPats(double scale, int withRules) {
  if (!gCurPatDoc) return;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    DxfPatInfo *info = dxfPatInfo(p, 0);
    if (info && (info->marks & kDxfPatSizeTwin)) {
      selectPat(p, 1);
      info->marks &= ~(uint32_t)kDxfPatSizeTwin;
      (*p)->status |= kStatusSel1;
    } else {
      deselectPat(p, 1);
      (*p)->status &= ~kStatusSel1;
    }
  }
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    if (!assureCcwise(p)) break;
    if (!isLinked(p)) {
      const double s = scaleOf(p, scale);
      scalePatAll(p, s, s, rulesFlagOf(p, withRules), 1, 0);
    }
    updatePatAfterEdit(p);
    if ((*p)->status & kStatusSel1) {
      hidePatWithAttachments(p);
      (*(*gCurPatDoc)->state)->dispA |= kDispASomeHidden;
    }
    advanceProgress(1);
  }
  /* The hidden twins behind the pieces, as the hide command leaves what it hides: the window
     draws the list from its end, so every piece is drawn over its twins and its name stays
     clear of their fills. The pieces keep their order. */
  sendSelPatsToBack();
  gDxfImport.inFileUnits = 0;
}

void finishPlainDXFFile(void) {
  if (!gCurPatDoc || !gDxfImport.inFileUnits) return;
  finishPlainPats(true);
  gDxfImport.inFileUnits = 0;
}

void garmentFromImport(short vol, long dirID) {
  if (!gCurPatDoc || !gCurGarment || !(*gCurPatDoc)->firstPat) return;
  garmentSizesFromPats();
  gStopAddingPats = 0;
  const char *prefix = gCurGarment && (*gCurGarment)->styleName && (*gCurGarment)->styleName[0]
                           ? (*gCurGarment)->styleName
                           : gDxfImport.importName;
  std::unordered_set<std::string> taken;
  ArticleRec **last = nullptr;
  bool anyAssyst = false;
  beginGarmentAddRun();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    const int32_t origin = originOf(p);
    anyAssyst |= origin == kDxfOriginAssyst;
    if (isHidden(p) || isLinked(p)) continue;
    const char *annot = dxfPatText(p, kDxfInfoAnnotation);
    const char *piece = dxfPatText(p, kDxfInfoPieceName);
    if (origin == kDxfOriginAssyst && annot[0]) setPatName(p, annot);
    else if (piece[0]) setPatName(p, piece);
    if (gStripStylePrefix && prefix[0]) updatePatName(p, prefix, gStripPrefixSeparator);
    /* Each size its own pattern: the size joins the name before it is made unique, so that
       the sizes of one piece do not take numbers. */
    const char *size = dxfPatText(p, kDxfInfoSize);
    if (gImportSeparateSizes && size[0]) {
      std::string name = std::string((*p)->name ? (*p)->name : "") + "_" + size;
      setPatName(p, name.c_str());
    }
    uniqueName(p, taken);
    if (!gImportSeparateSizes && !patFitsGarment(p)) continue;
    if (gImportSeparateSizes && size[0] && !fitRuleToGarment(p, size)) {
      std::string text = std::string(kSizeNotInGarment) + ((*p)->name ? (*p)->name : "");
      internalMessageC(text.c_str());
      continue;
    }
    const int32_t before = (*gCurGarment)->articleCount;
    if (!addPatToGarment(p) || (*gCurGarment)->articleCount == before) continue;
    ArticleRec **article = last = lastArticle(last);
    if (!article) continue;
    const bool consult = origin == kDxfOriginConsult;
    setQuantity(article, dxfPatText(p, kDxfInfoQuantity), consult);
    const char *material = dxfPatText(p, kDxfInfoMaterial1);
    if (!material[0] && consult) material = dxfPatText(p, kDxfInfoCategory);
    if (material[0]) setArticleMaterial(article, material);
    const char *flip = dxfPatText(p, kDxfInfoFlip);
    if (strchr(flip, 'Y') || strchr(flip, 'y')) (*article)->value1 |= kArticleFlipAllowed;
    ArticleRec **at = article;
    for (DxfPatText more : {kDxfInfoMaterial2, kDxfInfoMaterial3}) {
      const char *m = dxfPatText(p, more);
      if (!m[0] || !(at = addMaterialCopy(at, m))) break;
    }
  }
  endGarmentAddRun();
  if (gImportSeparateSizes) sortGarmentArticles();
  if (anyAssyst && gAssystCompanionList) readDxfPieceInfo(vol, dirID);
  if (garmentHasFile()) saveGarmentFile();
}

void finishDXFImport(short vol, long dirID) {
  if (!gCurPatDoc) return;
  long pats = 0;
  bool gerber = false;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) {
    pats++;
    gerber |= originOf(p) == kDxfOriginGerber;
  }
  Str255 title;
  GetIndString(title, kProgressTexts, kProgressDxfRead);
  openProgressDlog(title, 0, pats * (gerber ? 4 : 2));
  if (!gDxfPlainImport) {
    /* A half piece keeps its mirror line: it is drawn, plotted and laid in the marker unfolded
       about it, and the export writes it back as the fold line. */
    scaleImportedPats(gDxfImport.scale, gDxfImport.rulResult < 1);
    seamsFromFileCutLines();
    restoreTextRemainders();
    beginTwinMoves();
    gDxfArrangePatsHook(1, 1);
    endTwinMoves();
    if (gImportSeparateSizes) showAllHidden();
    for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
      if (originOf(p) == kDxfOriginLectra) gradeNotchesByDistance(p, 0);
  } else if (gDxfImport.inFileUnits) {
    finishPlainPats(false);
    gDxfImport.inFileUnits = 0;
  } else {
    gDxfArrangePatsHook(1, 0);
  }
  garmentFromImport(vol, dirID);
  gDxfLastInfoHook();
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next) disposePatInfoBlock(p);
  clearDxfTextRemainders();
  closeProgressDlog();
  invalSelSummary();
  /* What the import met that the user must know (a fold line off its piece, a notch too far
     off, a table that grades nothing, ...) is said now, once per cause with its pieces. */
  showImportWarnings();
}
