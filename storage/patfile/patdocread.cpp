/*
 * patdocread.cpp: reading a pattern document file (see patdocfile.h).
 *
 * The reader trusts nothing it reads: the index's entries are checked against the file's
 * length before any record is read, every record must end where its entry says, ids must be
 * unique, and counts must fit in the bytes that are left. A pattern that cannot be read whole
 * is left out with a message and the document is marked incomplete, so the user sees it and
 * the file keeps every pattern; any other damage fails the whole read.
 */
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "geometry/constrline.h"
#include "geometry/edge.h"
#include "geometry/vertex.h"
#include "patmodel/annot.h"
#include "patmodel/gradedbound.h"
#include "patmodel/grainline.h"
#include "patmodel/imageobj.h"
#include "platform/imagelib/imagelib.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/savedstate.h"
#include "patmodel/seamupkeep.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/program.h"
#include "services/util/pstrconcat.h"
#include "storage/files/docfiles.h"
#include "storage/files/fileheader.h"
#include "storage/files/fileinfo.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patpoints.h"
#include "storage/files/progress.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patdocfileInt.h"
#include "storage/patfile/patrecord.h"
#include "storage/patfile/pendinglinks.h"

int (*gLoadImagePictureHook)(ImageObjRec *image, PatDoc **doc) = nullptr;

enum {
  kErrPatReadInPart = 49,  /* string list 1000: a pattern was read only in part, ^0 its name */
  kErrPatNotRead = 50      /* a pattern could not be read and was left out */
};

static const unsigned char kEmptyStr[] = {0};

static void markIncomplete(void) { (*gCurPatDoc)->readIncomplete = 1; }

void showPatNotRead(void) {
  errorMessage(kErrPatNotRead, kEmptyStr);
  markIncomplete();
}

/* 1 when the mark is where the record of e ends. */
bool endsAtEntry(const SectionIndexEntry &e, short ref) {
  long pos = -1;
  return getDocFilePos(ref, &pos) == noErr && pos == (long)e.offset + (long)e.length;
}

int seekBehindList(const SectionIndexList *l, short ref) {
  if (l->count == 0) return 1;
  const SectionIndexEntry &last = l->entries[l->count - 1];
  return setDocFilePos(ref, (long)last.offset + (long)last.length);
}

/* The ids of the shown patterns of the current list: a pattern read must not take one of
   them. Kept beside the list while it is read, so that a document of thousands of patterns
   is not walked once for every pattern read. */
static std::unordered_set<int32_t> shownPatIds(void) {
  std::unordered_set<int32_t> ids;
  for (PatRec **p = (*gCurPatDoc)->firstPat; p; p = (*p)->next)
    if (isPatVisible(p)) ids.insert((*p)->id);
  return ids;
}

/* Takes the pattern at the head of the list out and disposes it, with what was noted of it. */
void dropHeadPat(void) {
  PatRec **p = (*gCurPatDoc)->firstPat;
  (*gCurPatDoc)->firstPat = (*p)->next;
  (*p)->next = nullptr;
  dropPendingLinksOf(p);
  disposePat(p);
}

int readPats(short ref) {
  const SectionIndexList *l = &gCurSectionIndex->lists[kIndexPats];
  /* The head pattern carries an id of its own making until it is given the entry's id, so
     only the patterns read before it count. */
  std::unordered_set<int32_t> taken = shownPatIds();
  for (int i = l->count - 1; i >= 0; i--) {
    const SectionIndexEntry &e = l->entries[i];
    PatRec **before = (*gCurPatDoc)->firstPat;
    gPatReadIncomplete = 0;
    int ok = setDocFilePos(ref, e.offset) && readPat(ref);
    if (ok && (*gCurPatDoc)->firstPat == before) ok = 0;
    if (ok && (!endsAtEntry(e, ref) || taken.count(e.id) != 0 || e.id > kMaxReadPatId)) {
      /* The record is not the one its entry describes, or its id is taken or leaves no id for
         a pattern to come: not to be trusted. */
      dropHeadPat();
      ok = 0;
    }
    if (!ok) {
      showPatNotRead();
      continue;
    }
    PatRec **p = (*gCurPatDoc)->firstPat;
    if (gPatReadIncomplete) {
      Str255 param;
      const char *name = (*p)->name && (*p)->name[0] ? (*p)->name : " ";
      makeQuotedNameMsg(name, param);
      errorMessage(kErrPatReadInPart, param);
      gPatReadIncomplete = 0;
      markIncomplete();
    }
    (*p)->id = e.id;
    if (isPatVisible(p)) taken.insert(e.id);
    /* Ids to come must not repeat one read, also when a later part of the file fails. */
    if (e.id >= (*gCurPatDoc)->nextPatId && e.id < 0x7fffffff) (*gCurPatDoc)->nextPatId = e.id + 1;
    deselectPat(p, 1);
  }
  return seekBehindList(l, ref);
}

/* ---- Construction lines ---- */

static int readConstrLines(short ref) {
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  long left = docFileBytesLeft(ref);
  if (count < 0 || (left >= 0 && (long)count * 25 > left)) return refuseDamagedDoc();
  PatDoc **doc = gCurPatDoc;
  for (int32_t i = 0; i < count; i++) {
    double a, b, c;
    uint8_t flags;
    if (!readBEDouble(&a, ref) || !readBEDouble(&b, ref) || !readBEDouble(&c, ref) ||
        !readFileByte(&flags, ref))
      return 0;
    ConstrLineRec *line = newConstrLine(a, b, c);
    if (allocFailed(line)) return 0;
    line->flags = 0;  /* not in selection 1 */
    if (flags & kConstrFileLocked) {
      line->flags |= kConstrFileLocked;
      (*(*doc)->state)->lockedObjects = 1;
    }
    DocObjLists *lists = *(*doc)->objLists;
    line->next = lists->constrLines;
    lists->constrLines = line;
  }
  return 1;
}

/* ---- Images ---- */

static int readImageName(char **dst, short ref) {
  char *name = readName(ref);
  /* A length that runs past the end of the file is damage the name reader does not show. */
  if (name == kReadNameFailed) return refuseDamagedDoc();
  if (allocFailed(name)) return 0;
  if (*dst) DisposePtr(*dst);
  *dst = name;
  return 1;
}

static int readImageFields(ImageObjRec *img, int32_t *ownerId, uint8_t *link, short ref) {
  int16_t flags;
  if (!readBEShort(&flags, ref) || !readBELong(&img->id, ref)) return 0;
  img->flags = (uint16_t)(flags & kImageFileFlags);
  if (!readImageName(&img->fileName, ref) || !readBEDRect(&img->bounds, ref) ||
      !readBEDouble(&img->angle, ref))
    return 0;
  img->naturalWidth = img->bounds.x1 - img->bounds.x0;
  img->naturalHeight = img->bounds.y1 - img->bounds.y0;
  if (gReadFileVersion >= kVerImageSize &&
      (!readBEDouble(&img->naturalWidth, ref) || !readBEDouble(&img->naturalHeight, ref)))
    return 0;
  if (gReadFileVersion >= kVerImageStrings &&
      (!readImageName(&img->text1, ref) || !readImageName(&img->text2, ref)))
    return 0;
  if (gReadFileVersion < kVerImageAttach) img->flags &= (uint16_t)~kImageAttached;
  if ((img->flags & kImageAttached) && (!readBELong(ownerId, ref) || !readFileByte(link, ref)))
    return 0;
  return 1;
}

/* One image record at the mark: the new image at the head of the document's list. A picture
   that cannot be loaded leaves the image as a placeholder, which is written back unchanged. */
int readImageRecord(short ref, ImageObjRec **out) {
  ImageObjRec *img = newImageObj();
  if (!img) return 0;
  int32_t ownerId = 0;
  uint8_t link = 0;
  if (!readImageFields(img, &ownerId, &link, ref)) {
    disposeImageObj(img);
    return 0;
  }
  PatDoc **doc = gCurPatDoc;
  if (!gLoadImagePictureHook || !gLoadImagePictureHook(img, doc)) {
    img->flags |= kImageMissing;
    /* A picture simply missing from the document's folder is kept quietly (it may be on
       another machine); a refused name or a damaged picture is said. */
    if (gLoadImagePictureHook && !myImageLib::lastImageWasMissing()) {
      /* The image library's reason: damaged, or a stored name that is not a plain file name of
         the document's folder. */
      Str255 msg, name, why;
      CopyCStringToPascal("Could not open the image: ", msg);
      CopyCStringToPascal(img->fileName, name);
      concatPStrMax(msg, name, msg);
      const std::string &reason = myImageLib::lastImageError();
      if (!reason.empty()) {
        CopyCStringToPascal((" (" + reason.substr(0, 200) + ")").c_str(), why);
        concatPStrMax(msg, why, msg);
      }
      internalMessage(msg);
    }
  }
  if ((img->flags & kImageAttached) && !addPendingLink(kPendingImages, img, ownerId, link, 0)) {
    disposeImageObj(img);
    return 0;
  }
  if (img->flags & kImageLocked) (*(*doc)->state)->lockedObjects = 1;
  DocObjLists *lists = *(*doc)->objLists;
  img->next = lists->images;
  lists->images = img;
  *out = img;
  return 1;
}

/* Takes the image at the head of the list out again. */
void dropHeadImage(void) {
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  ImageObjRec *img = lists->images;
  lists->images = img->next;
  dropPendingLinksOf(img);
  disposeImageObj(img);
}

static bool imageIdTaken(int32_t id, const ImageObjRec *except) {
  for (ImageObjRec *i = (*(*gCurPatDoc)->objLists)->images; i; i = i->next)
    if (i != except && i->id == id) return true;
  return false;
}

static int readImages(short ref) {
  if (gReadFileVersion < kVerImages) return 1;
  if (gReadFileVersion < kVerImageIndex) {
    int32_t count;
    if (!readBELong(&count, ref)) return 0;
    long left = docFileBytesLeft(ref);
    if (count < 0 || (left >= 0 && (long)count * 48 > left)) return refuseDamagedDoc();
    for (int32_t i = 0; i < count; i++) {
      ImageObjRec *img = nullptr;
      if (!readImageRecord(ref, &img)) return 0;
    }
    return 1;
  }
  const SectionIndexList *l = &gCurSectionIndex->lists[kIndexImages];
  for (int i = l->count - 1; i >= 0; i--) {
    const SectionIndexEntry &e = l->entries[i];
    ImageObjRec *img = nullptr;
    if (!setDocFilePos(ref, e.offset) || !readImageRecord(ref, &img)) return 0;
    if (!endsAtEntry(e, ref) || imageIdTaken(e.id, img)) {
      dropHeadImage();
      return refuseDamagedDoc();
    }
    img->id = e.id;
  }
  return seekBehindList(l, ref);
}

/* ---- Annotations ---- */

static bool isRotation(double c, double s) {
  return std::isfinite(c) && std::isfinite(s) && std::fabs(c * c + s * s - 1.0) < 1e-6;
}

/* The largest text scale an annotation can be drawn at: the drawing holds a scale as a ratio of
   16-bit numbers, so a larger one is no scale this program wrote. */
constexpr double kMaxAnnotScale = 32767.0;

static bool isTextScale(double s) { return std::isfinite(s) && std::fabs(s) <= kMaxAnnotScale; }

int readAnnotation(short ref) {
  uint8_t flags;
  int32_t id = 0, textLen;
  Rect textRect, rotRect;
  TextStyle style;
  double hScale, vScale, rotCos, rotSin;
  DPoint centre;
  if (!readFileByte(&flags, ref)) return 0;
  if (gReadFileVersion >= kVerAnnotIndex && !readBELong(&id, ref)) return 0;
  if (!readBELong(&textLen, ref) || !readBERect(&textRect, ref) || !readTextStyle(&style, ref) ||
      !readBEDouble(&hScale, ref) || !readBEDouble(&vScale, ref) || !readBEDouble(&rotCos, ref) ||
      !readBEDouble(&rotSin, ref) || !readBEDoublePair(&centre, ref) || !readBERect(&rotRect, ref))
    return 0;
  long left = docFileBytesLeft(ref);
  if (textLen < 0 || (left >= 0 && textLen > left)) return refuseDamagedDoc();
  flags &= kAnnotFileFlags;
  if ((flags & kAnnotRotated) && !isRotation(rotCos, rotSin)) return refuseDamagedDoc();
  if (!isTextScale(hScale) || !isTextScale(vScale) || !checkStoredPoints(&centre, 1))
    return refuseDamagedDoc();
  AnnotRec *a = newAnnot();
  if (!a) return 0;
  a->text = (char *)NewPtr((Size)textLen + 1);
  if (allocFailed(a->text)) {
    disposeAnnot(a);
    return 0;
  }
  if (!readFileBlock(a->text, textLen, ref)) {
    disposeAnnot(a);
    return 0;
  }
  a->text[textLen] = 0;
  a->textLen = textLen;
  int32_t ownerId = 0;
  uint8_t link = 0;
  if ((flags & kAnnotAttached) && gReadFileVersion > kVerTagAndIndex) {
    if (!readBELong(&ownerId, ref) ||
        (gReadFileVersion >= kVerLinkByte && !readFileByte(&link, ref))) {
      disposeAnnot(a);
      return 0;
    }
  } else {
    flags &= (uint8_t)~kAnnotAttached;
  }
  if (gReadFileVersion >= kVerAnnotIndex) a->id = id;
  a->flags = (uint16_t)(flags & ~kAnnotRotated);
  a->textRect = textRect;
  a->style = AnnotTextStyle{style.tsFont, style.tsFace, style.tsSize, style.tsColor};
  a->hScale = hScale;
  a->vScale = vScale;
  a->rotCos = 1.0;
  a->rotSin = 0.0;
  a->rotCentre = centre;
  a->rotRect = rotRect;
  a->rotPicture = nullptr;
  if ((flags & kAnnotRotated) && !rotateAnnot(a, rotCos, rotSin, 0)) {
    disposeAnnot(a);
    return 0;
  }
  if ((flags & kAnnotAttached) && !addPendingLink(kPendingAnnots, a, ownerId, link, 0)) {
    disposeAnnot(a);
    return 0;
  }
  if (flags & kAnnotHideCmd) (*(*gCurPatDoc)->state)->lockedObjects = 1;
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  a->next = lists->annots;
  lists->annots = a;
  return 1;
}

void dropHeadAnnot(void) {
  DocObjLists *lists = *(*gCurPatDoc)->objLists;
  AnnotRec *a = lists->annots;
  lists->annots = a->next;
  dropPendingLinksOf(a);
  disposeAnnot(a);
}

static bool annotIdTaken(int32_t id, const AnnotRec *except) {
  for (AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots; a; a = a->next)
    if (a != except && a->id == id) return true;
  return false;
}

static int readAnnots(short ref) {
  if (gReadFileVersion < kVerAnnotIndex) {
    int32_t count;
    if (!readBELong(&count, ref)) return 0;
    long left = docFileBytesLeft(ref);
    if (count < 0 || (left >= 0 && (long)count * 102 > left)) return refuseDamagedDoc();
    for (int32_t i = 0; i < count; i++)
      if (!readAnnotation(ref)) return 0;
    return 1;
  }
  const SectionIndexList *l = &gCurSectionIndex->lists[kIndexAnnots];
  for (int i = l->count - 1; i >= 0; i--) {
    const SectionIndexEntry &e = l->entries[i];
    if (!setDocFilePos(ref, e.offset) || !readAnnotation(ref)) return 0;
    AnnotRec *a = (*(*gCurPatDoc)->objLists)->annots;
    if (!endsAtEntry(e, ref) || annotIdTaken(e.id, a)) {
      dropHeadAnnot();
      return refuseDamagedDoc();
    }
    a->id = e.id;
  }
  return seekBehindList(l, ref);
}

int (*gReadConstrLinesHook)(short ref) = readConstrLines;

int readObjLists(short ref) {
  return gReadConstrLinesHook(ref) && readImages(ref) && readAnnots(ref);
}

/* ---- Links ---- */

static int resolveTables(const int32_t *oldIds, const int32_t *newIds, long idCount) {
  int ok = 1;
  PatDoc **doc = gCurPatDoc;
  auto owner = [&](int32_t id) -> PatRec ** {
    if (oldIds) {
      long i = 0;
      while (i < idCount && oldIds[i] != id) i++;
      if (i == idCount) return nullptr;
      id = newIds[i];
    }
    return findPatByID(id, doc);
  };
  const PendingLinkTable *t = &gPendingLinks[kPendingCopies];
  for (long i = 0; i < t->count; i++) {
    const PendingLinkRec &e = t->entries[i];
    PatRec **copy = (PatRec **)e.object;
    PatRec **parent = owner(e.patId);
    /* A copy belongs to a root pattern: never to itself or to another copy. */
    if (!parent || parent == copy || ((*parent)->attrs & kAttrLinkedCopy) ||
        !linkChildPat(copy, parent, e.linkFlags, e.linkFlags2)) {
      (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
      (*copy)->parent = nullptr;
      ok = 0;
    }
  }
  t = &gPendingLinks[kPendingAnnots];
  for (long i = 0; i < t->count; i++) {
    AnnotRec *a = (AnnotRec *)t->entries[i].object;
    PatRec **pat = owner(t->entries[i].patId);
    a->flags &= (uint16_t)~kAnnotAttached;
    if (!pat || !attachAnnotToPat(a, pat, t->entries[i].linkFlags)) {
      a->flags &= (uint16_t)~kAnnotAttached;
      a->owner = nullptr;
      ok = 0;
    }
  }
  t = &gPendingLinks[kPendingImages];
  for (long i = 0; i < t->count; i++) {
    ImageObjRec *img = (ImageObjRec *)t->entries[i].object;
    PatRec **pat = owner(t->entries[i].patId);
    img->flags &= (uint16_t)~kImageAttached;
    if (!pat || !attachImageToPat(img, pat, t->entries[i].linkFlags)) {
      img->flags &= (uint16_t)~kImageAttached;
      img->owner = nullptr;
      ok = 0;
    } else {
      retransformPatImages(pat);
    }
  }
  return ok;
}

int resolvePendingLinks(void) { return resolveTables(nullptr, nullptr, 0); }

int resolvePastedLinks(long count, const int32_t *oldIds, const int32_t *newIds) {
  return resolveTables(oldIds, newIds, count);
}

void resolveGroupIds(void) {
  PatDoc **doc = gCurPatDoc;
  long n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    n++;
    if (!(*p)->importInfo) continue;
    (*p)->groupNext = findPatByID((*p)->importInfo->relatedId, doc);
    disposePatInfoBlock(p);
  }
  /* A group is a ring: a link that does not lead back round (a damaged file) is dropped,
     until every remaining link lies on a ring. */
  for (bool changed = true; changed;) {
    changed = false;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
      if (!(*p)->groupNext) continue;
      PatRec **q = (*p)->groupNext;
      for (long k = 0; q && q != p && k < n; k++) q = (*q)->groupNext;
      if (q != p) {
        (*p)->groupNext = nullptr;
        changed = true;
      }
    }
  }
}

/* ---- Saved states ---- */

static const char kStateLinksMsg[] =
    "Annotation references in a saved version-state could not be resolved.";

int readSavedStates(short ref) {
  PatDoc **doc = gCurPatDoc;
  int32_t count;
  if (!readBELong(&count, ref)) return 0;
  if (count != gSectionIndexCount - 1) return refuseDamagedDoc();
  if (count == 0) return 1;
  (*doc)->savedStateCount = count;
  int ok = 1;
  for (int i = 0; ok && i < count; i++) {
    gCurSectionIndex = &gSectionIndex[i + 1];
    resetPendingLinks();
    switchShownState(i, -1);
    ok = readPats(ref) && readObjLists(ref);
    /* A state has no construction lines of its own. */
    DocObjLists *lists = *(*doc)->objLists;
    disposeNodeChain(lists->constrLines);
    lists->constrLines = nullptr;
    if (!resolvePendingLinks() && ok) internalMessageC(kStateLinksMsg);
    if (gGroupIdsPending) resolveGroupIds();
    switchShownState(-1, i);
  }
  resetPendingLinks();
  gCurSectionIndex = &gSectionIndex[0];
  return ok;
}

/* ---- The document ---- */

static const char kLinksMsg[] =
    "Annotation references could not be resolved.  Check pattern annotations in this file.";

/* Ids to come must not repeat one read from the file. */
static void raiseIdCounters(PatDoc **doc) {
  PatDoc *d = *doc;
  int32_t maxPat = 0, maxAnnot = 0;
  auto scan = [&](PatRec **pats, AnnotRec *annots) {
    for (PatRec **p = pats; p; p = (*p)->next)
      if ((*p)->id > maxPat) maxPat = (*p)->id;
    for (AnnotRec *a = annots; a; a = a->next)
      if (a->id > maxAnnot) maxAnnot = a->id;
  };
  scan(d->firstPat, (*d->objLists)->annots);
  for (int i = 0; i < d->savedStateCount; i++)
    scan(d->savedStates[i].pats, d->savedStates[i].annots);
  if (maxPat < 0x7fffffff && d->nextPatId <= maxPat) d->nextPatId = maxPat + 1;
  if (maxAnnot < 0x7fffffff && d->nextAnnotId <= maxAnnot) d->nextAnnotId = maxAnnot + 1;
}

/* Files before 3006 hold no seam state bits: follow the outline, and keep outline and cut line
   apart when some edge has a seam width, else as new patterns have them. */
static void deriveSeamBits(PatDoc **doc) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) {
    (*p)->seamMode |= kSeamFollows;
    bool widths = false;
    VertexRec *v = (*p)->outline;
    if (v) {
      VertexRec *w = v;
      long guard = 0;
      do {
        EdgeRec *e = w->outEdge;
        if (e && (e->seamWidth != 0.0 || e->ringSeamWidth != 0.0)) widths = true;
        w = w->next;
      } while (w && w != v && !widths && ++guard < 10000000);
    }
    if (widths || !gNewPatOption) (*p)->seamMode &= (uint8_t)~kSeamExchanged;
    else (*p)->seamMode |= kSeamExchanged;
  }
}

/* As the display options ask: cut lines that follow their outlines rebuilt, grain lines
   computed anew. */
static void refreshReadPats(PatDoc **doc) {
  if (gViewFlag27) {
    PatDoc **cur = gCurPatDoc;
    gCurPatDoc = doc;
    for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) refreshPatSeam(p);
    gCurPatDoc = cur;
  }
  if (gViewFlag21) calcAllGrainLines(doc);
}

int skipPreviewBlock(long version, short ref) {
  if (version < kVerPreview) return 1;
  int32_t n;
  if (!readBELong(&n, ref)) return 0;
  long left = docFileBytesLeft(ref);
  if (n < 0 || (left >= 0 && n > left)) return refuseDamagedDoc();
  long pos = 0;
  return getDocFilePos(ref, &pos) == noErr && setDocFilePos(ref, pos + n);
}

static int readPatDocFrom(short ref);

int readPatDoc(short ref) {
  /* Thousands of patterns of small fields: read from a block read ahead, not a call of the
     file manager each. */
  beginDocReadBuffer(ref);
  int ok = readPatDocFrom(ref);
  endDocReadBuffer(ref);
  return ok;
}

static int readPatDocFrom(short ref) {
  PatDoc **doc = gCurPatDoc;
  gGroupIdsPending = 0;
  if (!setDocFilePos(ref, 0)) return 0;
  long version = 0;
  if (!acceptFileHeader(ref, 'P', 'A', 'T', kMsgNotPatDoc, &version)) return 0;
  /* marker takes the patterns as they were stored: it neither marks an older file nor
     renumbers, derives, grades or refreshes anything; only the group links are made. */
  const bool marker = gProgram == kProgramMarker;
  if (version < kCurFileVersion && !marker) (*(*doc)->state)->olderFile = 1;
  Str255 text;
  GetIndString(text, 1004, 10);
  openProgressDlog(text, ref, 0);
  int ok = skipPreviewBlock(version, ref) && readSectionIndex(ref);
  if (ok) {
    resetPendingLinks();
    ok = readPats(ref) && readObjLists(ref);
    /* Also after a failure: a copy or an attached object must not stay marked as linked
       without its link, or the document could not even be disposed consistently. */
    if (!resolvePendingLinks() && ok) internalMessageC(kLinksMsg);
    freePendingLinks();
  }
  if (ok && version >= kVerSavedStates) ok = readSavedStates(ref);
  ok = ok && readOutputSettings(ref);
  if (ok && version >= kVerSavedStates) ok = readStateDescs(ref);
  ok = ok && readDocTrailer(ref);
  if (ok) {
    if (!marker && version <= kVerPatColor) renumberAnnots(doc);
    if (gGroupIdsPending) resolveGroupIds();
    if (!marker && version < kVerPatFlags2) deriveSeamBits(doc);
    raiseIdCounters(doc);
    if (!marker) {
      for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
        if (!buildGradedBounds(p)) break;
      refreshReadPats(doc);
    }
  }
  freePendingLinks();
  closeProgressDlog();
  freeSectionIndex(gSectionIndexCount);
  gGroupIdsPending = 0;
  return ok;
}

int readPatDocFile(PatDoc **doc, ConstStringPtr name, short vol, long dirID, uint32_t *modTime) {
  *modTime = 0;
  short ref = 0;
  if (!openDocFile(name, vol, dirID, &ref, kOpenRead, kBufNone)) return 0;
  /* A document read into a new, unnamed record (a file imported as a saved state) takes the
     file's place first: its images are found by name in the folder of the file read. */
  if (docHasNoFile(doc)) setFileInfo(&(*doc)->fileInfo, name, vol, dirID);
  if (getFileModDate(name, vol, dirID, modTime) != noErr) *modTime = 0;
  PatDoc **cur = gCurPatDoc;
  gCurPatDoc = doc;
  int ok = readPatDoc(ref);
  gCurPatDoc = cur;
  if (!closeDocFile(ref, vol)) ok = 0;
  return ok;
}

/* ---- Saving an incomplete document ---- */

Boolean patDocSaveNeedsName(PatDoc **doc) {
  return docHasNoFile(doc) || (*doc)->readIncomplete;
}

void patDocWindowTitle(PatDoc **doc, StringPtr out) {
  docWindowTitle((*doc)->fileInfo, out);
  if ((*doc)->readIncomplete) {
    Str255 suffix;
    CopyCStringToPascal(" (incomplete)", suffix);
    concatPStrMax(out, suffix, out);
  }
}
