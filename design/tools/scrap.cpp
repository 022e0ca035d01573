/*
 * scrap.cpp: Cut, Copy and Paste through the private scrap, the picture of the copy on the
 * clipboard, and unique pattern names (see scrap.h).
 *
 * The scrap's envelope, its token file and replacing files whole are scrapfile.cpp's; the
 * records are the document files' (storage/patfile); the clipboard is the toolbox scrap.
 */
#include "design/tools/scrap.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "design/garments/articlepat.h"
#include "design/tools/scrapfile.h"
#include "design/tools/selection.h"
#include "design/tools/seldrag.h"
#include "geometry/constrline.h"
#include "geometry/lines.h"
#include "output/draw/cutlinedraw.h"
#include "output/draw/gradeddraw.h"
#include "output/draw/movedraw.h"
#include "output/draw/overlays.h"
#include "output/draw/patdraw.h"
#include "output/images/docpicture.h"
#include "patmodel/altsets.h"
#include "patmodel/annot.h"
#include "patmodel/constrbuild.h"
#include "patmodel/current.h"
#include "patmodel/garment.h"
#include "patmodel/imageobj.h"
#include "patmodel/modelhooks.h"
#include "patmodel/objkinds.h"
#include "patmodel/patattrs.h"
#include "patmodel/patdoc.h"
#include "patmodel/patlinks.h"
#include "patmodel/pattern.h"
#include "patmodel/viewmap.h"
#include "patmodel/windowinfo.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pictures.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/scrap.h"
#include "platform/toolbox/sysclip.h"
#include "services/menubar/cmdtrace.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/strutils.h"
#include "services/util/layerinfo.h"
#include "shell/prefsfile/prefsstore.h"
#include "shell/views/screenbounds.h"
#include "shell/windows/docwindows.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/patrecord.h"
#include "storage/patfile/pendinglinks.h"

Str255 gScrapFileName = {0};
short gScrapVolume = kScrapNoVolume;
long gScrapDirID = 0;
uint32_t gScrapFormat = 0;

namespace {

void plainAnnotText(PatDoc **doc) {
  AnnotRec *a = doc ? (*(*doc)->objLists)->annots : nullptr;
  if (a && a->text) PutScrap(a->textLen, FOUR_CC('T', 'E', 'X', 'T'), a->text);
}
void noInval(const AnnotRec *) { traceHookDefault("gScrapHooks.invalAnnot"); }
int markAnnot(AnnotRec *a) {
  a->flags |= kAnnotHidden;
  return 1;
}
int markLine(ConstrLineRec *c) {
  c->flags |= kObjHidden;
  if (gCurPatDoc && (*(*gCurPatDoc)->state)->curConstrLine == c)
    (*(*gCurPatDoc)->state)->curConstrLine = nullptr;
  return 1;
}
int markImage(ImageObjRec *i) {
  i->flags |= kObjHidden;
  return 1;
}

} // namespace

ScrapHooksRec gScrapHooks = {plainAnnotText, noInval, markAnnot, markLine, markImage};

namespace {

const ResType kDavuType = FOUR_CC('D', 'A', 'V', 'U');
const ResType kTextType = FOUR_CC('T', 'E', 'X', 'T');
const ResType kPictType = FOUR_CC('P', 'I', 'C', 'T');
const unsigned char kNoParam[] = {0};
const long kLineRecordSize = 25;      /* three doubles and the flag byte */
const long kMinAnnotRecordSize = 73;  /* an annotation record without text or style */
const long kMinPatRecordSize = 4;     /* the point count that starts every pattern record */
const uint8_t kLineHideMark = 0x10;   /* the hide command's mark in a line's flag byte */
const uint8_t kTokenItem[4] = {0xFF, 0xFF, 0xFF, 0xFF};  /* the token item: -1 */

Str255 gTokenFileName = {0};          /* gScrapFileName and ".tok" */
uint64_t gOwnCopyId = 0;              /* the copy this instance last put a token for */

bool scrapFolderKnown() { return gScrapVolume != kScrapNoVolume; }
bool gScrapOpened = false;  /* openPrivateScrap has run */

PatDoc **curDoc() { return gCurPatDoc; }
DocObjLists *listsOf(PatDoc **doc) { return *(*doc)->objLists; }

/* ---- The system clipboard's text, for the token ---- */

void hostTextSum(uint32_t *pLength, uint32_t *pCrc) {
  long n = tbGetClipData(kClipText, nullptr, 0);
  *pLength = 0;
  *pCrc = scrapCrc32(nullptr, 0);
  if (n <= 0) return;
  Ptr p = NewPtr((Size)n);
  if (!p) return;
  tbGetClipData(kClipText, p, n);
  *pLength = (uint32_t)n;
  *pCrc = scrapCrc32(p, n);
  DisposePtr(p);
}

int readToken(ScrapTokenRec *pToken) {
  if (!scrapFolderKnown()) return 0;
  uint8_t *aBytes = nullptr;
  long n = 0;
  if (!readScrapFileBytes(gTokenFileName, gScrapVolume, gScrapDirID, &aBytes, &n)) return 0;
  long at = 0, len = 0;
  int ok = checkScrapEnvelope(kTokenMagic, aBytes, n, &at, &len) &&
           decodeScrapToken(aBytes + at, len, pToken);
  if (aBytes) DisposePtr((Ptr)aBytes);
  return ok;
}

int writeToken(uint64_t copyId, uint16_t flags, StringPtr pOldKept) {
  ScrapTokenRec token = {copyId, flags, 0, 0};
  hostTextSum(&token.textLength, &token.textCrc);
  uint8_t aFile[kScrapHeaderSize + kTokenPayloadSize];
  encodeScrapToken(&token, aFile + kScrapHeaderSize);
  makeScrapHeader(kTokenMagic, aFile + kScrapHeaderSize, kTokenPayloadSize, aFile);
  return replaceScrapFile(gTokenFileName, gScrapVolume, gScrapDirID, aFile, sizeof aFile,
                          pOldKept);
}

long localDavuLength() {
  long offset = 0;
  return GetScrap(nullptr, kDavuType, &offset);
}

/* ---- Writing the payload ---- */

/* The payload written by write(ref) into a memory stream: a pointer block (*pBytes, the
   envelope's room left free at its start) and its length; 1 or 0. */
template <typename Writer>
int writePayload(Writer write, uint8_t **pBytes, long *pLength) {
  *pBytes = nullptr;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, nullptr, 0);
  if (ref == 0) return 0;
  long version = gWriteFileVersion;
  gWriteFileVersion = kScrapRecordVersion;
  int ok = write(ref);
  gWriteFileVersion = version;
  closeDocFile(ref, 0);
  if (ok) {
    Ptr p = NewPtr((Size)(mem.nLen + kScrapHeaderSize));
    if (allocFailed(p)) {
      ok = 0;
    } else {
      if (mem.nLen) memcpy(p + kScrapHeaderSize, mem.aData, (size_t)mem.nLen);
      makeScrapHeader(kScrapMagic, p + kScrapHeaderSize, mem.nLen, (uint8_t *)p);
      *pBytes = (uint8_t *)p;
      *pLength = mem.nLen + kScrapHeaderSize;
    }
  }
  memStreamFree(&mem);
  return ok;
}

/* The file of a copy in place and the token put. The scrap goes first and the token file only
   after it; when the token file cannot be written, the previous scrap comes back, and the
   clipboard is emptied for the new token only once both are in place. 1 or 0. */
int storeCopy(const uint8_t *aFile, long nFile) {
  Str255 kept;
  /* Another instance reads the token and the scrap under the shared lock: neither sees the
     new scrap with the old token. */
  const int lock = lockScrapFolder(gScrapVolume, gScrapDirID, 1);
  if (!replaceScrapFile(gScrapFileName, gScrapVolume, gScrapDirID, aFile, nFile, kept)) {
    unlockScrapFolder(lock);
    return 0;
  }
  const uint64_t copyId = newScrapNonce();
  if (!writeToken(copyId, 0, nullptr)) {
    swapScrapFileBack(gScrapFileName, kept, gScrapVolume, gScrapDirID);
    unlockScrapFolder(lock);
    return 0;
  }
  unlockScrapFolder(lock);
  dropKeptScrapFile(kept, gScrapVolume, gScrapDirID);
  gOwnCopyId = copyId;
  ZeroScrap();
  return PutScrap(4, kDavuType, kTokenItem) == noErr;
}

/* A pattern whose linked-copy bit names a parent outside the copy is written as an ordinary
   pattern; the bit comes back afterwards, also when the write failed. */
int writePatAlone(PatRec **p, short ref, bool parentCopied) {
  const bool orphan = ((*p)->attrs & kAttrLinkedCopy) && !parentCopied;
  if (orphan) (*p)->attrs &= (uint8_t)~kAttrLinkedCopy;
  Boolean skip;
  int ok = writePat(p, ref, &skip);
  if (orphan) (*p)->attrs |= kAttrLinkedCopy;
  return ok;
}

/* The one test of the three walks over the patterns, so that the count, the ids and the
   records always agree. */
bool copiedPat(PatRec **p) { return p && isPatVisible(p) && isPatSelected(p, 1); }

/* ---- Reading the payload ---- */

/* What one read of a payload made, in reading order, in its own document. */
struct ScrapReadRec {
  PatDoc **doc;            /* the document read into */
  long nPats, nAnnots, nLines;
  PatRec ***aPats;         /* the patterns, in reading order (pointer block) */
  AnnotRec **aAnnots;      /* the annotations, in reading order */
  int32_t *aOldIds;        /* the ids the patterns had when they were copied */
  int32_t *aNewIds;        /* the ids they have now */
  bool bSomeHidden;        /* a line or annotation came with the hide command's mark */
};

void freeScrapRead(ScrapReadRec *r) {
  if (r->aPats) DisposePtr((Ptr)r->aPats);
  if (r->aAnnots) DisposePtr((Ptr)r->aAnnots);
  if (r->aOldIds) DisposePtr((Ptr)r->aOldIds);
  if (r->aNewIds) DisposePtr((Ptr)r->aNewIds);
  r->aPats = nullptr;
  r->aAnnots = nullptr;
  r->aOldIds = r->aNewIds = nullptr;
}

/* A count of the payload at ref, refused when negative or when its records cannot fit in the
   bytes left. */
int readCount(short ref, long nRecordSize, int32_t *pCount) {
  if (!readBELong(pCount, ref)) return 0;
  long left = docFileBytesLeft(ref);
  return *pCount >= 0 && left >= 0 && (long)*pCount <= left / nRecordSize;
}

/* A read that stopped before its links were made leaves copies without their parent and
   annotations without their owner: they become ordinary ones, so that the document they are
   in keeps its invariants until it is disposed. */
void dropUnmadeLinks() {
  const PendingLinkTable *t = &gPendingLinks[kPendingCopies];
  for (long i = 0; i < t->count; i++) {
    PatRec **copy = (PatRec **)t->entries[i].object;
    if (!(*copy)->parent) (*copy)->attrs &= (uint8_t)~kAttrLinkedCopy;
  }
  t = &gPendingLinks[kPendingAnnots];
  for (long i = 0; i < t->count; i++) {
    AnnotRec *a = (AnnotRec *)t->entries[i].object;
    if (!a->owner) a->flags &= (uint16_t)~kAnnotAttached;
  }
}

/* Reads the payload at ref into gCurPatDoc, a document of the read's own whose counters were
   set to the target's. With forPicture, the lines are not read and no link is made. 1, or 0
   (r holds what must be freed; the document is disposed by the caller). */
int readScrapPayload(short ref, bool forPicture, ScrapReadRec *r) {
  PatDoc **doc = gCurPatDoc;
  int32_t n = 0, m = 0, k = 0;
  if (!readCount(ref, 4 + kMinPatRecordSize, &n)) return 0;
  r->aOldIds = (int32_t *)NewPtr((Size)(n + 1) * 4);
  r->aNewIds = (int32_t *)NewPtr((Size)(n + 1) * 4);
  r->aPats = (PatRec ***)NewPtr((Size)(n + 1) * sizeof(PatRec **));
  if (allocFailed(r->aOldIds) || allocFailed(r->aNewIds) || allocFailed(r->aPats)) return 0;
  if (n > 0 && !readBELongArray(r->aOldIds, n, ref)) return 0;
  for (int32_t i = 0; i < n; i++) {
    if (!readPat(ref)) return 0;
    PatRec **p = (*doc)->firstPat;
    /* The group a pattern belonged to is the source document's. */
    if ((*p)->importInfo) disposePatInfoBlock(p);
    (*p)->groupNext = nullptr;
    (*p)->id = (*doc)->nextPatId;
    r->aNewIds[i] = (*p)->id;
    r->aPats[i] = p;
    r->nPats = i + 1;
  }
  gGroupIdsPending = 0;
  (*doc)->nextPatId++;
  if (!readCount(ref, kMinAnnotRecordSize, &m)) return 0;
  r->aAnnots = (AnnotRec **)NewPtr((Size)(m + 1) * sizeof(AnnotRec *));
  if (allocFailed(r->aAnnots)) return 0;
  for (int32_t i = 0; i < m; i++) {
    if (!readAnnotation(ref)) return 0;
    AnnotRec *a = listsOf(doc)->annots;
    selectAnnot(a, 1);
    a->id = (*doc)->nextAnnotId++;
    if (a->flags & kAnnotHideCmd) r->bSomeHidden = true;
    r->aAnnots[i] = a;
    r->nAnnots = i + 1;
  }
  if (forPicture) return resolvePastedLinks(n, r->aOldIds, r->aNewIds);
  if (!readCount(ref, kLineRecordSize, &k)) return 0;
  if ((long)k * kLineRecordSize != docFileBytesLeft(ref)) return 0;
  for (int32_t i = 0; i < k; i++) {
    double a, b, c;
    uint8_t flags;
    if (!readBEDouble(&a, ref) || !readBEDouble(&b, ref) || !readBEDouble(&c, ref) ||
        !readFileByte(&flags, ref))
      return 0;
    /* A line the plane cannot hold (no direction, or not a number) is damage. */
    if (!(a * a + b * b > 0.0) || c != c || !addConstrLine(doc, a, b, c)) return 0;
    ConstrLineRec *line = listsOf(doc)->constrLines;
    line->flags |= kObjSel1;
    if (flags & kLineHideMark) {
      line->flags |= kLineHideMark;
      r->bSomeHidden = true;
    }
    r->nLines = i + 1;
  }
  return resolvePastedLinks(n, r->aOldIds, r->aNewIds);
}

/* The payload of a whole scrap file's bytes read into a new document made current (the
   target's counters copied into it first). 1 with *r filled; 0 after a message, nothing made.
   The caller restores gCurPatDoc and disposes r->doc. */
int readScrapIntoOwnDoc(const uint8_t *aBytes, long nBytes, bool forPicture, PatDoc **target,
                        ScrapReadRec *r) {
  memset(r, 0, sizeof *r);
  long at = 0, len = 0;
  if (!checkScrapEnvelope(kScrapMagic, aBytes, nBytes, &at, &len)) {
    /* A picture that cannot be made is only a picture less; a paste says why it failed. */
    if (!forPicture) errorMessage(kErrScrapDamaged, kNoParam);
    return 0;
  }
  const AnnotTextStyle style = gCurTextStyle;  /* a new document resets it */
  r->doc = newPatDoc();
  gCurTextStyle = style;
  if (!r->doc) return 0;
  if (target) {
    (*r->doc)->nextPatId = (*target)->nextPatId;
    (*r->doc)->nextAnnotId = (*target)->nextAnnotId;
    (*(*r->doc)->state)->zoom = (*(*target)->state)->zoom;
  }
  gCurPatDoc = r->doc;
  MemStreamRec mem;
  short ref = memStreamOpen(&mem, aBytes + at, len);
  int ok = 0;
  if (ref != 0) {
    long version = gReadFileVersion;
    gReadFileVersion = kScrapRecordVersion;
    resetPendingLinks();
    long quiet = gQuietAlerts;
    /* The record readers' own complaints would only repeat the one message below. */
    gQuietAlerts = 1;
    ok = readScrapPayload(ref, forPicture, r);
    gQuietAlerts = quiet;
    dropUnmadeLinks();
    freePendingLinks();
    gReadFileVersion = version;
    closeDocFile(ref, 0);
    memStreamFree(&mem);
  }
  if (!ok) {
    /* A read that stopped after a pattern took the counter's value as its id leaves the
       counter on it; past every id again, the document is whole for its disposal. */
    for (PatRec **p = (*r->doc)->firstPat; p; p = (*p)->next)
      if ((*p)->id >= (*r->doc)->nextPatId) (*r->doc)->nextPatId = (*p)->id + 1;
    freeScrapRead(r);
    /* Memory running out is reported when the command ends (memfail.h), not as damage. */
    if (!forPicture && !gMemFailed) errorMessage(kErrScrapDamaged, kNoParam);
  }
  return ok;
}

/* Renames pat when another visible pattern of doc has its name: the name, a blank and number
   right-aligned in four places. Made once: a new name that collides again is kept. */
void renameIfTaken(PatRec **pat, PatDoc **doc, int32_t number) {
  if (!(*pat)->name || !findOtherPatByName((*pat)->name, doc, pat)) return;
  char aNumber[16];
  snprintf(aNumber, sizeof aNumber, "%4d", (int)number);
  size_t n = strlen((*pat)->name);
  char *z = (char *)NewPtr((Size)(n + 2 + strlen(aNumber)));
  if (allocFailed(z)) return;
  memcpy(z, (*pat)->name, n);
  z[n] = ' ';
  strcpy(z + n + 1, aNumber);
  setPatName(pat, z);
  DisposePtr(z);
}

/* The objects of a successful read moved into target, at the heads of its lists in reading
   order as if read there; r->doc is left empty. */
void moveReadIntoDoc(ScrapReadRec *r, PatDoc **target) {
  PatDoc **from = r->doc;
  for (long i = 0; i < r->nPats; i++) {
    PatRec **p = r->aPats[i];
    PatRec **prev = nullptr;
    for (PatRec **q = (*from)->firstPat; q && q != p; q = (*q)->next) prev = q;
    if (prev) (*prev)->next = (*p)->next;
    else (*from)->firstPat = (*p)->next;
    (*p)->next = (*target)->firstPat;
    (*target)->firstPat = p;
    renameIfTaken(p, target, (*p)->id);
  }
  for (long i = 0; i < r->nAnnots; i++) {
    AnnotRec *a = r->aAnnots[i];
    AnnotRec *prev = nullptr;
    for (AnnotRec *q = listsOf(from)->annots; q && q != a; q = q->next) prev = q;
    if (prev) prev->next = a->next;
    else listsOf(from)->annots = a->next;
    a->next = listsOf(target)->annots;
    listsOf(target)->annots = a;
  }
  /* The lines were read to the head of their list; they keep their order in front. */
  ConstrLineRec *first = listsOf(from)->constrLines;
  if (first) {
    ConstrLineRec *last = first;
    for (long i = 1; i < r->nLines && last->next; i++) last = last->next;
    listsOf(from)->constrLines = last->next;
    last->next = listsOf(target)->constrLines;
    listsOf(target)->constrLines = first;
  }
  (*target)->nextPatId = (*from)->nextPatId;
  (*target)->nextAnnotId = (*from)->nextAnnotId;
  if ((*(*from)->state)->lockedObjects) (*(*target)->state)->lockedObjects = 1;
  if (r->bSomeHidden) (*(*target)->state)->dispA |= kDispASomeHidden;
}

/* The half of a length, rounded half away from zero to whole pixels. */
long halfRounded(long v) { return v >= 0 ? (v + 1) / 2 : -((-v + 1) / 2); }

/* The centre of r, a rectangle of window pixels at the zoom, in whole model units. */
Point centreAtZoom(const Rect &r, double zoom) {
  Point c;
  c.h = (short)(r.left + halfRounded(r.right - r.left));
  c.v = (short)(r.top + halfRounded(r.bottom - r.top));
  DPoint m = {c.h / zoom, c.v / zoom};
  Point out;
  dPtToPt(m, &out);
  return out;
}

/* The pasted objects (the first of each list of the current document) moved so that the
   middle of their window rectangle comes to the middle of the view. Lines alone have no
   rectangle and stay where they were. */
void centrePaste(const ScrapReadRec *r) {
  PatDoc **doc = curDoc();
  /* The patterns' regions are kept at zoom 1: the pasted objects' rectangle is taken at zoom 1,
     where its pixels are model units, so that a paste lands alike at every zoom. */
  Rect paste;
  DocStateRec *st = *(*doc)->state;
  const double zoom = st->zoom;
  st->zoom = 1.0;
  int bHasRect = calcPictureBounds(doc, r->nPats, r->nAnnots, &paste);
  (*(*doc)->state)->zoom = zoom;
  if (!bHasRect) return;
  Rect view = gPWinRects[0];
  long h = 0, v = 0;
  getOrigin(&h, &v);
  OffsetRect(&view, (short)h, (short)v);
  Point from = centreAtZoom(paste, 1.0), to = centreAtZoom(view, zoom);
  DPoint offset;
  intsToDPt(to.h - from.h, to.v - from.v, &offset);
  PatRec **p = (*doc)->firstPat;
  for (long i = 0; i < r->nPats && p; i++, p = (*p)->next)
    setPatOffset(p, (*p)->pendingOffset.x + offset.x, (*p)->pendingOffset.y + offset.y);
  AnnotRec *a = listsOf(doc)->annots;
  for (long i = 0; i < r->nAnnots && a; i++, a = a->next) offsetAnnot(a, offset);
  ConstrLineRec *c = listsOf(doc)->constrLines;
  for (long i = 0; i < r->nLines && c; i++, c = c->next)
    translateLineEq(c->a, c->b, &c->c, offset.x, offset.y);
}

/* The current window drawn again whole: a paste deselects what was selected and a cut takes
   objects away, so every highlight and every object may have changed. */
void redrawAfterEdit() {
  gDocRedrawHook();
  if (gCurPatWindow) updatePWindow(gCurPatWindow, 0);
}

/* The pasted patterns' regions brought up to date (a move too far for the pending translation
   went into the geometry itself), and the window drawn again. */
void showPaste(const ScrapReadRec *r) {
  PatDoc **doc = curDoc();
  PatRec **p = (*doc)->firstPat;
  for (long i = 0; i < r->nPats && p; i++, p = (*p)->next)
    if (((*p)->status & kStatusRgnStale) || !(*p)->region) makePatRgn(p);
  redrawAfterEdit();
}

/* The scrap file's bytes (pointer block, freed by the caller); 1 or 0 after a message. */
int readScrapFile(uint8_t **pBytes, long *pLength) {
  if (readScrapFileBytes(gScrapFileName, gScrapVolume, gScrapDirID, pBytes, pLength)) return 1;
  errorMessage(kErrScrapDamaged, kNoParam);
  return 0;
}

} // namespace

/* ---- Start-up, suspend and quit ---- */

int scrapCopyAvailable(void) { return !gScrapOpened || scrapFolderKnown(); }

void openPrivateScrap(void) {
  gScrapOpened = true;
  gScrapFormat = tbRegisterClipFormat("DAVU");
  short vol = 0;
  long dirID = 0;
  findPrefsFolder(&vol, &dirID, kPrefsFolderUser);
  Str255 version, hotFix, third;
  version[0] = hotFix[0] = third[0] = 0;
  getVersionInfo(version, hotFix, third);
  char aName[256];
  snprintf(aName, sizeof aName, "Patscrap%.*s", (int)version[0], (const char *)version + 1);
  CopyCStringToPascal(aName, gScrapFileName);
  snprintf(aName, sizeof aName, "Patscrap%.*s.tok", (int)version[0], (const char *)version + 1);
  CopyCStringToPascal(aName, gTokenFileName);
  gScrapVolume = kScrapNoVolume;
  if (vol == 0 && dirID == 0) {
    internalMessageC("openPrivateScrap: can't create private scrap");
    return;
  }
  if (fileExists(gScrapFileName, vol, dirID) == noErr) {
    /* Its content is the scrap of the last copy. */
    gScrapVolume = vol;
    gScrapDirID = dirID;
    return;
  }
  if (!replaceScrapFile(gScrapFileName, vol, dirID, nullptr, 0, nullptr)) {
    /* Copy and Paste of patterns stay off; the rest of the program works without them. */
    internalMessageC("openPrivateScrap: can't create private scrap");
    return;
  }
  gScrapVolume = vol;
  gScrapDirID = dirID;
  /* The new scrap takes over the scrap data an earlier instance left on this clipboard when
     they are a whole scrap; anything else under that name is another program's and is left
     alone. */
  long nData = localDavuLength();
  if (nData > 4) {
    Handle h = NewHandle(0);
    long offset = 0;
    long at = 0, len = 0;
    if (h && GetScrap(h, kDavuType, &offset) == nData &&
        checkScrapEnvelope(kScrapMagic, (const uint8_t *)*h, nData, &at, &len)) {
      if (!replaceScrapFile(gScrapFileName, vol, dirID, (const uint8_t *)*h, nData, nullptr))
        internalMessageC("after create scrap, can't open it");
    }
    DisposeHandle(h);
  }
}

int scrapTokenOnClipboard(void) {
  if (!scrapFolderKnown()) return 0;
  const long nLocal = localDavuLength();
  if (nLocal > 4) return 1;
  ScrapTokenRec token;
  if (!readToken(&token)) return 0;
  uint32_t nText = 0, crc = 0;
  hostTextSum(&nText, &crc);
  const bool bSameText = nText == token.textLength && crc == token.textCrc;
  /* The instance that quit took its clipboard text with it. */
  const bool bLeftAtQuit = (token.flags & kTokenLeftAtQuit) && nText == 0;
  if (!bSameText && !bLeftAtQuit) return 0;
  /* Our own copy's token is gone when something else was put on our clipboard since. */
  if (token.copyId == gOwnCopyId && nLocal != 4) return 0;
  return 1;
}

int putScrapToken(void) {
  if (!scrapFolderKnown()) return 0;
  if (gOwnCopyId == 0) gOwnCopyId = newScrapNonce();
  if (!writeToken(gOwnCopyId, 0, nullptr)) return 0;
  return PutScrap(4, kDavuType, kTokenItem) == noErr;
}

int renderScrapToClip(int32_t keepToken) {
  if (!scrapTokenOnClipboard()) return 1;
  uint8_t *aBytes = nullptr;
  long nBytes = 0;
  if (!readScrapFileBytes(gScrapFileName, gScrapVolume, gScrapDirID, &aBytes, &nBytes)) return 0;
  long nData = localDavuLength();
  if (nBytes == 0 && nData > 4) {
    /* An empty scrap takes over the whole scrap another instance left on the clipboard. */
    Handle h = NewHandle(0);
    long offset = 0, at = 0, len = 0;
    int ok = h && GetScrap(h, kDavuType, &offset) == nData &&
             checkScrapEnvelope(kScrapMagic, (const uint8_t *)*h, nData, &at, &len) &&
             replaceScrapFile(gScrapFileName, gScrapVolume, gScrapDirID, (const uint8_t *)*h,
                              nData, nullptr);
    DisposeHandle(h);
    return ok;
  }
  PatDoc **saved = curDoc();
  ScrapReadRec r;
  int ok = readScrapIntoOwnDoc(aBytes, nBytes, true, nullptr, &r);
  DisposePtr((Ptr)aBytes);
  if (!ok) {
    gCurPatDoc = saved;
    disposePatDoc(r.doc);
    return 0;
  }
  (*(*r.doc)->state)->dispA &= (uint8_t)~kDispACornerMarks;
  ZeroScrap();
  ok = putPatternInClip((int32_t)r.nPats, (int32_t)r.nAnnots);
  /* The token goes back after the picture or text, so that it names the text now there. */
  if (keepToken) putScrapToken();
  freeScrapRead(&r);
  disposePatDoc(r.doc);
  gCurPatDoc = saved;
  return ok;
}

void exportScrapAtQuit(void) {
  if (!scrapFolderKnown() || !scrapTokenOnClipboard()) return;
  uint8_t *aBytes = nullptr;
  long nBytes = 0;
  /* Memory too short (or the file unreadable) leaves the clipboard as it is. */
  if (!readScrapFileBytes(gScrapFileName, gScrapVolume, gScrapDirID, &aBytes, &nBytes)) return;
  renderScrapToClip(0);
  if (nBytes > 0) PutScrap(nBytes, kDavuType, aBytes);
  if (aBytes) DisposePtr((Ptr)aBytes);
  if (gOwnCopyId == 0) gOwnCopyId = newScrapNonce();
  writeToken(gOwnCopyId, kTokenLeftAtQuit, nullptr);
}

/* ---- Copy, Cut and Paste ---- */

int writeSelPatsToScrap(short ref) {
  PatDoc **doc = curDoc();
  int32_t n = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (copiedPat(p)) n++;
  if (!writeBELong(n, ref)) return 0;
  int32_t *aIds = (int32_t *)NewPtr((Size)(n + 1) * 4);
  if (allocFailed(aIds)) return 0;
  long i = 0;
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (copiedPat(p)) aIds[i++] = (*p)->id;
  int ok = writeBELongArray(aIds, n, ref);
  DisposePtr((Ptr)aIds);
  for (PatRec **p = (*doc)->firstPat; ok && p; p = (*p)->next)
    if (copiedPat(p)) ok = writePatAlone(p, ref, copiedPat((*p)->parent));
  return ok;
}

int writeSelAnnotsToScrap(short ref) {
  PatDoc **doc = curDoc();
  int32_t m = 0;
  for (AnnotRec *a = listsOf(doc)->annots; a; a = a->next)
    if (isAnnotVisible(a) && isAnnotSelected(a, 1)) m++;
  if (!writeBELong(m, ref)) return 0;
  for (AnnotRec *a = listsOf(doc)->annots; a; a = a->next) {
    if (!isAnnotVisible(a) || !isAnnotSelected(a, 1)) continue;
    const bool orphan = (a->flags & kAnnotAttached) && !copiedPat(a->owner);
    if (orphan) a->flags &= (uint16_t)~kAnnotAttached;
    Boolean skip;
    int ok = writeAnnotation(a, ref, &skip);
    if (orphan) a->flags |= kAnnotAttached;
    if (!ok) return 0;
  }
  return 1;
}

int writeSelConstrLinesToScrap(short ref) {
  PatDoc **doc = curDoc();
  int32_t k = 0;
  for (ConstrLineRec *c = listsOf(doc)->constrLines; c; c = c->next)
    if (isConstrVisible(c) && isConstrSelected(c, 1)) k++;
  if (!writeBELong(k, ref)) return 0;
  for (ConstrLineRec *c = listsOf(doc)->constrLines; c; c = c->next) {
    if (!isConstrVisible(c) || !isConstrSelected(c, 1)) continue;
    if (!writeBEDouble(c->a, ref) || !writeBEDouble(c->b, ref) || !writeBEDouble(c->c, ref) ||
        !writeFileByte((uint8_t)c->flags, ref))
      return 0;
  }
  return 1;
}

namespace {

/* Copy; the failure is shown when report is set. */
long copySel(bool report) {
  if (!curDoc()) return 0;
  if (!scrapFolderKnown()) {
    if (report) errorMessage(kErrScrapUnavailable, kNoParam);
    return 0;
  }
  uint8_t *aFile = nullptr;
  long nFile = 0;
  /* The records hold the grade rules of the first grading set, as the document files do. */
  PatDoc **doc = curDoc();
  const int32_t mode = (*(*doc)->state)->gradeMode;
  setGradingMode(doc, 0);
  int ok = writePayload(
      [](short ref) -> int {
        return writeSelPatsToScrap(ref) && writeSelAnnotsToScrap(ref) &&
               writeSelConstrLinesToScrap(ref);
      },
      &aFile, &nFile);
  setGradingMode(doc, mode);
  if (ok) ok = storeCopy(aFile, nFile);
  if (aFile) DisposePtr((Ptr)aFile);
  if (!ok && report) errorMessage(kErrScrapNotWritten, kNoParam);
  return ok;
}

/* The hide marks and selection bits that Cut changes before it copies, so that a Cut whose
   copy failed leaves the document as it was. */
struct CutMarksRec {
  std::vector<uint8_t> aPatAttrs;
  std::vector<uint16_t> aAnnotFlags, aImageFlags;
};

void saveCutMarks(PatDoc **doc, CutMarksRec *m) {
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next) m->aPatAttrs.push_back((*p)->attrs);
  for (AnnotRec *a = listsOf(doc)->annots; a; a = a->next) m->aAnnotFlags.push_back(a->flags);
  for (ImageObjRec *i = listsOf(doc)->images; i; i = i->next) m->aImageFlags.push_back(i->flags);
}

void restoreCutMarks(PatDoc **doc, const CutMarksRec *m) {
  size_t k = 0;
  for (PatRec **p = (*doc)->firstPat; p && k < m->aPatAttrs.size(); p = (*p)->next)
    (*p)->attrs = m->aPatAttrs[k++];
  k = 0;
  for (AnnotRec *a = listsOf(doc)->annots; a && k < m->aAnnotFlags.size(); a = a->next)
    a->flags = m->aAnnotFlags[k++];
  k = 0;
  for (ImageObjRec *i = listsOf(doc)->images; i && k < m->aImageFlags.size(); i = i->next)
    i->flags = m->aImageFlags[k++];
}

} // namespace

long copySelection(void) {
  traceCmd("copySelection", 0, 0, 0, 0);
  return copySel(true);
}

long cutSelection(void) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  CutMarksRec marks;
  saveCutMarks(doc, &marks);
  deselectVertsOfUnselPats(doc, 1);
  unlockAttachmentsOfSelected();
  selectAttachmentsOfSelected();
  if (!copySel(false)) {
    restoreCutMarks(doc, &marks);
    errorMessage(kErrCutNotCopied, kNoParam);
    return 0;
  }
  if (gEraseBeforeEdit && gCurPatWindow) eraseSelectionAt(0, 0);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (copiedPat(p)) invalPat(p);
  for (AnnotRec *a = listsOf(doc)->annots; a; a = a->next)
    if (isAnnotVisible(a) && isAnnotSelected(a, 1)) gScrapHooks.invalAnnot(a);
  for (ConstrLineRec *c = listsOf(doc)->constrLines; c; c = c->next)
    if (isConstrVisible(c) && isConstrSelected(c, 1) && gCurPatWindow) eraseConstrLineWide(c);
  for (ImageObjRec *i = listsOf(doc)->images; i; i = i->next)
    if (isImageVisible(i) && isImageSelected(i, 1)) invalImageObj(i);
  for (PatRec **p = (*doc)->firstPat; p; p = (*p)->next)
    if (copiedPat(p)) markPatRemoved(p);
  for (AnnotRec *a = listsOf(doc)->annots; a; a = a->next)
    if (isAnnotVisible(a) && isAnnotSelected(a, 1)) gScrapHooks.markAnnotRemoved(a);
  for (ConstrLineRec *c = listsOf(doc)->constrLines; c; c = c->next)
    if (isConstrVisible(c) && isConstrSelected(c, 1)) gScrapHooks.markConstrRemoved(c);
  for (ImageObjRec *i = listsOf(doc)->images; i; i = i->next)
    if (isImageVisible(i) && isImageSelected(i, 1)) gScrapHooks.markImageRemoved(i);
  invalSelSummary();
  redrawAfterEdit();
  return 1;
}

int readScrapBytesIntoDoc(const uint8_t *aBytes, long nBytes) {
  PatDoc **target = curDoc();
  if (!target) return 0;
  ScrapReadRec r;
  int ok = readScrapIntoOwnDoc(aBytes, nBytes, false, target, &r);
  gCurPatDoc = target;
  if (ok) {
    /* The records came in the first grading set; they take the document's. */
    gCurPatDoc = r.doc;
    setGradingMode(r.doc, (*(*target)->state)->gradeMode);
    gCurPatDoc = target;
    deselectAll(target, 1);
    moveReadIntoDoc(&r, target);
    PatRec **p = (*target)->firstPat;
    for (long i = 0; i < r.nPats && p; i++, p = (*p)->next) makePatRgn(p);
    centrePaste(&r);
    showPaste(&r);
    invalSelSummary();
  }
  freeScrapRead(&r);
  disposePatDoc(r.doc);
  return ok;
}

int readScrapIntoDoc(short ref) {
  long pos = 0;
  long nLength = docFileLength(ref);
  if (getDocFilePos(ref, &pos) != noErr || nLength < pos) {
    errorMessage(kErrScrapDamaged, kNoParam);
    return 0;
  }
  long nBytes = nLength - pos;
  Ptr p = NewPtr(nBytes > 0 ? (Size)nBytes : 1);
  if (allocFailed(p)) return 0;
  long nCount = nBytes;
  int ok = nBytes == 0 || readDocFile(ref, &nCount, p);
  if (ok) ok = readScrapBytesIntoDoc((const uint8_t *)p, nBytes);
  DisposePtr(p);
  return ok;
}

long pasteClipboard(void) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  /* The token and the scrap it names are read under one shared lock. */
  const int lock = scrapFolderKnown() ? lockScrapFolder(gScrapVolume, gScrapDirID, 0) : -1;
  if (scrapTokenOnClipboard()) {
    uint8_t *aBytes = nullptr;
    long nBytes = 0;
    const int read = readScrapFile(&aBytes, &nBytes);
    unlockScrapFolder(lock);
    if (!read) return 0;
    int ok = readScrapBytesIntoDoc(aBytes, nBytes);
    if (aBytes) DisposePtr((Ptr)aBytes);
    return ok;
  }
  unlockScrapFolder(lock);
  Handle h = NewHandle(0);
  long offset = 0;
  long n = h ? GetScrap(h, kTextType, &offset) : (long)noTypeErr;
  if (n > 0) {
    deselectAll(doc, 1);
    AnnotRec *before = listsOf(doc)->annots;
    makeAnnot(doc, (int32_t)n, h, 0);
    DisposeHandle(h);
    if (listsOf(doc)->annots == before) return 0;  /* memory ran out: nothing made */
    invalSelSummary();
    redrawAfterEdit();
    return 1;
  }
  if (h) DisposeHandle(h);
  offset = 0;
  if (GetScrap(nullptr, kPictType, &offset) > 0)
    internalMessageC(" there's a pict in the clipboard");
  else
    internalMessageC(" there's nothing useful in the clipboard");
  return 0;
}

long pasteScrap(void) { return pasteClipboard(); }

int canPaste(void) {
  if (scrapTokenOnClipboard()) return 1;
  long offset = 0;
  return GetScrap(nullptr, kTextType, &offset) > 0;
}

/* ---- The picture of a copy ---- */

int putPatternInClip(int32_t n, int32_t m) {
  PatDoc **doc = curDoc();
  if (!doc) return 0;
  if (n == 0 && m == 1) {
    gScrapHooks.copyAnnotTextToScrap(doc);
    return 1;
  }
  Rect r;
  if (!calcPictureBounds(doc, n, m, &r)) return 0;
  InsetRect(&r, -10, -10);
  PicHandle pic = openOffscreen(&r, 8);
  if (!pic) {
    closeOffscreen();
    return 0;
  }
  PatRec **p = (*doc)->firstPat;
  for (int32_t i = 0; i < n && p; i++, p = (*p)->next) {
    if (!isPatVisible(p)) continue;
    drawPatPicture(p, 1, 0);
    drawCutLine(p);
    if ((*p)->gradedBounds) drawGradedOutlines(p);
  }
  AnnotRec *a = listsOf(doc)->annots;
  for (int32_t i = 0; i < m && a; i++, a = a->next)
    if (isAnnotVisible(a) && !(a->flags & kAnnotAttached)) drawAnnotInPicture(a);
  closeOffscreen();
  HLock((Handle)pic);
  long err = PutScrap(GetHandleSize((Handle)pic), kPictType, *pic);
  HUnlock((Handle)pic);
  KillPicture(pic);
  if (err != noErr) {
    char aNumber[24];
    snprintf(aNumber, sizeof aNumber, "%ld", err);
    Str255 text, number;
    CopyCStringToPascal("putPatternInClip: putscrap PICT unsuccessful.  Error: ", text);
    CopyCStringToPascal(aNumber, number);
    internalMessage2(text, number);
    return 0;
  }
  return 1;
}

int copyGarmentPatsToClip(GarmentRec **garment) {
  if (!garment || !scrapFolderKnown()) return 0;
  long nArticles = (*garment)->articleCount;
  if (nArticles < 0) return 0;
  PatRec ***aPats = (PatRec ***)NewPtr((Size)(nArticles + 1) * sizeof(PatRec **));
  int32_t *aIds = (int32_t *)NewPtr((Size)(nArticles + 1) * 4);
  if (allocFailed(aPats) || allocFailed(aIds)) {
    if (aPats) DisposePtr((Ptr)aPats);
    if (aIds) DisposePtr((Ptr)aIds);
    return 0;
  }
  int32_t n = 0;
  PatDoc **saved = curDoc();
  std::vector<PatDoc **> aDocs;
  std::vector<int32_t> aModes;
  forEachArticlePat(garment, [&](WindowPtr window, PatRec **pat) {
    if (n >= nArticles) return;
    aPats[n] = pat;
    aIds[n] = (*pat)->id;
    n++;
    /* The records hold the grade rules of the first grading set, as the document files do. */
    WindowInfoRec **info = getWindowInfo(window);
    PatDoc **doc = info ? (*info)->doc : nullptr;
    if (doc && std::find(aDocs.begin(), aDocs.end(), doc) == aDocs.end()) {
      aDocs.push_back(doc);
      aModes.push_back((*(*doc)->state)->gradeMode);
      gCurPatDoc = doc;
      setGradingMode(doc, 0);
    }
  });
  gCurPatDoc = saved;
  uint8_t *aFile = nullptr;
  long nFile = 0;
  int ok = writePayload(
      [&](short ref) -> int {
        if (!writeBELong(n, ref) || !writeBELongArray(aIds, n, ref)) return 0;
        for (int32_t i = 0; i < n; i++)
          if (!writePatAlone(aPats[i], ref, false)) return 0;
        return writeBELong(0, ref) && writeBELong(0, ref);
      },
      &aFile, &nFile);
  for (size_t i = 0; i < aDocs.size(); i++) {
    gCurPatDoc = aDocs[i];
    setGradingMode(aDocs[i], aModes[i]);
  }
  gCurPatDoc = saved;
  DisposePtr((Ptr)aPats);
  DisposePtr((Ptr)aIds);
  if (ok) ok = storeCopy(aFile, nFile);
  if (aFile) DisposePtr((Ptr)aFile);
  if (!ok) {
    errorMessage(kErrScrapNotWritten, kNoParam);
    return 0;
  }
  renderScrapToClip(1);
  return 1;
}

/* ---- Unique names ---- */

void uniquePastedPatName(void) {
  PatDoc **doc = curDoc();
  if (!doc || !(*doc)->firstPat) return;
  renameIfTaken((*doc)->firstPat, doc, (*doc)->nextPatId);
}

void uniquePatName(PatRec **pat) {
  PatDoc **doc = curDoc();
  if (!doc || !pat) return;
  renameIfTaken(pat, doc, (*doc)->nextPatId);
}
