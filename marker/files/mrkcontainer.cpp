/*
 * mrkcontainer.cpp: the marker file as a whole (see mrkfile.h): version and tag, thumbnail,
 * section directory, the order of the sections, the refusals and the failure path, the legacy
 * end of older files and the conversions that run after an older file was read. The sections
 * themselves are in the other files of this folder.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "marker/app/prefs/piecebuf.h"
#include "marker/files/mrkfile.h"
#include "marker/files/mrkfileInt.h"
#include "marker/model/placed.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/current.h"
#include "patmodel/patdoc.h"
#include "patmodel/pattern.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/files/docfiles.h"
#include "storage/files/docstream.h"
#include "storage/files/fileerrors.h"
#include "storage/files/fileheader.h"
#include "storage/files/primitives.h"
#include "storage/files/progress.h"
#include "storage/patfile/patdocfile.h"
#include "storage/patfile/pendinglinks.h"

long gMrkFileVersion = kMrkFileVersion;
long gMrkHeaderVersion = kCurFileVersion;
uint8_t gMrkBefore3080 = 0;
uint8_t gMrkReading = 0;
int32_t gMrkDirectory[kMrkDirEntries];
MrkRefusal gMrkLastRefusal = {-1, ""};
Ptr (*gMakeMarkerThumbnail)(MrkDoc **doc) = nullptr;

/* Directory entries */
enum { kDirSettings, kDirGarments, kDirOutlines, kDirPieces, kDirPlaced, kDirParams, kDirGuides,
       kDirOutput };

static long gDirPos;            /* where the directory lies in the file being written */
static long gPendingCode;       /* a platform result code the failure path reports */
static long gSavedReadVersion;  /* the file layer's read version before the read, put back */

/* ---------------------------------------------------------------- refusals */

enum { kMessageList = 1001, kProgressList = 1004, kProgressTitle = 13 };

static void recordRefusal(short number, ConstStringPtr text, ConstStringPtr param) {
  gMrkLastRefusal.number = number;
  char *out = gMrkLastRefusal.text;
  size_t n = text ? text[0] : 0;
  memcpy(out, text ? text + 1 : (const unsigned char *)"", n);
  size_t p = param ? param[0] : 0;
  if (p > 0 && n + 1 + p < sizeof gMrkLastRefusal.text) {
    if (n > 0) out[n++] = ' ';
    memcpy(out + n, param + 1, p);
    n += p;
  }
  out[n] = 0;
}

int mrkRefuseMessage(short n) {
  Str255 text;
  GetIndString(text, kMessageList, n);
  recordRefusal(n, text, nullptr);
  doMessage(n);
  return 0;
}

int mrkRefuseError(short n, ConstStringPtr param) {
  Str255 text;
  GetIndString(text, kErrorStrList, n);
  recordRefusal(n, text, param);
  errorMessage(n, param ? param : (ConstStringPtr) "");
  return 0;
}

int mrkRefuseInternal(const char *text) {
  Str255 t;
  size_t n = strlen(text);
  if (n > 255) n = 255;
  t[0] = (unsigned char)n;
  memcpy(t + 1, text, n);
  recordRefusal(0, t, nullptr);
  internalMessageC(text);
  return 0;
}

static const char kDamagedText[] = "The marker file is damaged: a count or a position lies outside the file.";

int mrkRefuseDamaged(void) { return mrkRefuseInternal(kDamagedText); }

static int reportCode(short n, long code) {
  if (code == 0) return 0;
  Str255 param;
  codeMessageText("File Error: ", code, param);
  return mrkRefuseError(n, param);
}

int reportMrkWriteError(long code) { return reportCode(kMrkErrWrite, code); }
int reportMrkReadError(long code) { return reportCode(kMrkErrRead, code); }

int mrkCheckCount(int32_t count, int32_t max, long each, short ref) {
  if (count < 0 || count > max) return mrkRefuseDamaged();
  long left = docFileBytesLeft(ref);
  if (left >= 0 && each > 0 && (long long)count * each > left) return mrkRefuseDamaged();
  return 1;
}

int mrkCheckCoords(const double *values, int n) {
  for (int i = 0; i < n; i++)
    if (!(fabs(values[i]) <= kMrkMaxCoord)) return mrkRefuseDamaged();  /* NaN fails too */
  return 1;
}

int mrkNoMemory(void) {
  gMemFailed = 1;
  return 0;
}

/* ---------------------------------------------------------------- the marker's own document */

PatDoc **markerFilesDoc(MrkDoc **doc) {
  MrkPatDoc **header = (*doc)->patDoc;
  if (!(*header)->filesDoc) {
    PatDoc **d = newPatDoc();
    if (allocFailed(d)) return nullptr;
    (*header)->filesDoc = d;
  }
  return (*header)->filesDoc;
}

/* ---------------------------------------------------------------- version, thumbnail, directory */

static int writeMarkerVersion(short ref) {
  /* The pattern layer's current version and a cleared flag byte: marker files always hold
     3134 and 0, whatever version a pattern document was last saved in. */
  gWriteFileVersion = kCurFileVersion;
  return writeBEShort((int16_t)kCurFileVersion, ref) && writeFileByte(0, ref) &&
         writeBEShort((int16_t)kMrkFileVersion, ref);
}

/* The header version into gMrkHeaderVersion and the marker file version into *version. */
static int readMarkerVersion(long *version, short ref) {
  long header = readFileHeader(ref);
  if (header < 0) return 0;
  gMrkHeaderVersion = header;
  if (header < 2002) {
    *version = header;
    return 1;
  }
  int16_t v = 0;
  if (!readBEShort(&v, ref)) return 0;
  *version = (uint16_t)v;
  return 1;
}

static int writeMarkerThumbnail(MrkDoc **doc, short ref) {
  /* A thumbnail that cannot be made is stored with length 0: the save goes on, and readers
     skip the thumbnail by its length. */
  Ptr jpeg = gMakeMarkerThumbnail ? gMakeMarkerThumbnail(doc) : nullptr;
  long n = jpeg ? GetPtrSize(jpeg) : 0;
  int ok = writeBELong((int32_t)n, ref) && (n == 0 || writeFileBlock(jpeg, n, ref));
  DisposePtr(jpeg);
  return ok;
}

static int writeMrkSectionDir(short ref) {
  OSErr err = getDocFilePos(ref, &gDirPos);
  if (err != noErr) return reportMrkWriteError(err);
  memset(gMrkDirectory, 0, sizeof gMrkDirectory);
  static const unsigned char zeros[4 * kMrkDirEntries] = {0};
  return writeFileBlock(zeros, sizeof zeros, ref);
}

/* The start of a directory section at the current position. */
static int recordSection(int entry, short ref) {
  long pos = 0;
  OSErr err = getDocFilePos(ref, &pos);
  if (err != noErr) return reportMrkWriteError(err);
  gMrkDirectory[entry] = (int32_t)pos;
  return 1;
}

static int patchMrkSectionDir(short ref) {
  if (!flushWriteBuffer(ref)) return 0;
  long end = 0;
  OSErr err = getDocFilePos(ref, &end);
  if (err != noErr) return reportMrkWriteError(err);
  if (!setDocFileEnd(ref, end) || !setDocFilePos(ref, gDirPos)) return 0;
  if (!writeBELongArray(gMrkDirectory, kMrkDirEntries, ref)) return 0;
  return flushWriteBuffer(ref) && setDocFilePos(ref, end);
}

static int readMrkSectionDir(short ref) {
  return readBELongArray(gMrkDirectory, kMrkDirEntries, ref);
}

/* The file reaches the output-settings section, and every section lies in it. */
static int checkMrkFileEnd(short ref) {
  long length = docFileLength(ref);
  if (length < 0) return reportMrkWriteError(gLastFileErr ? gLastFileErr : (long)ioErr);
  if (length < gMrkDirectory[kDirOutput]) return mrkRefuseError(kMrkErrCutOff, nullptr);
  for (int32_t pos : gMrkDirectory)
    if (pos < 0 || pos > length) return mrkRefuseDamaged();
  return 1;
}

/* ---------------------------------------------------------------- writing */

int writeMarkerDoc(short ref) {
  MrkDoc **doc = gCurMarker;
  if (!doc) return 0;
  MrkOptionRec **options = (*doc)->options;
  /* A one-distance buffer is stored as the distance its outline's edges carry. */
  syncUniformBuffers(0);
  (*options)->outlineState = 0;
  if (!setDocFilePos(ref, 0)) return 0;
  if (!writeMarkerVersion(ref) || !writeFileTag('M', 'R', 'K', ref)) return 0;
  if (!writeMarkerThumbnail(doc, ref) || !writeMrkSectionDir(ref)) return 0;
  struct Step {
    int entry;
    int (*write)(short);
  };
  static const Step steps[] = {
      {kDirSettings, writeMrkSettings}, {kDirGarments, writeMrkGarments},
      {kDirOutlines, writeMrkOutlines}, {kDirPieces, writeMrkPieces},
      {kDirPlaced, writeMrkInstances},  {kDirParams, writeMrkParams},
      {kDirGuides, writeMrkGuideLines}, {kDirOutput, writeMrkOutputSettings}};
  for (const Step &s : steps)
    if (!recordSection(s.entry, ref) || !s.write(ref)) return 0;
  if (!writeMrkCostingBlock(ref) || !writeMrkPlacementBlock(ref) || !writeMrkLinkedItems(ref) ||
      !writeMrkGroupTables(ref))
    return 0;
  if (!patchMrkSectionDir(ref) || !checkMrkFileEnd(ref)) return 0;
  (*options)->outlineState = 2;
  return 1;
}

int saveMarkerFile(ConstStringPtr name, short vol, long dirID) {
  short ref = 0;
  return saveThroughTempFile(name, vol, dirID, &ref, false, kBufWrite4, writeMarkerDoc);
}

/* ---------------------------------------------------------------- reading */

/* The half width of files before 3062: stored as the file's last 8 bytes from 3049 on, else
   half the fabric width. */
static int readMrkLegacyEnd(short ref) {
  if (gMrkFileVersion >= kMrkVerNoLegacyEnd) return 1;
  MrkParamRec **params = (*gCurMarker)->params;
  long length = docFileLength(ref);
  long pos = 0;
  OSErr err = getDocFilePos(ref, &pos);
  if (length < 0 || err != noErr) {
    gPendingCode = err != noErr ? err : gLastFileErr;
    return 0;
  }
  if (pos == length - 8 && gMrkFileVersion >= kMrkVerHalfWidthEnd) {
    double h = 0;
    if (!readBEDouble(&h, ref)) return 0;
    (*params)->halfWidth = h;
  } else {
    (*params)->halfWidth = (*params)->fabricWidth / 2.0;
  }
  return 1;
}

/* Seeks a directory section and reads it. */
static int readSection(int entry, int (*read)(short), short ref) {
  const DocStreamRec *stream = docStreamOf(ref);
  OSErr err = stream ? stream->xSetPos(stream->pCtx, gMrkDirectory[entry]) : (OSErr)rfNumErr;
  if (err != noErr) {
    reportMrkReadError(err);
    return 0;
  }
  return read(ref);
}

/* Joins the linked copies and attached objects read to their patterns; a link whose partner
   is missing is dropped by the resolver itself. */
static void resolvePatLinks(MrkDoc **doc) {
  PatDoc **saved = gCurPatDoc;
  gCurPatDoc = markerFilesDoc(doc);
  if (gCurPatDoc) resolvePendingLinks();
  gCurPatDoc = saved;
}

/* Whether a record read noted a link to resolve. */
static bool anyPendingLinks(void) {
  for (int t = 0; t < kPendingTables; t++)
    if (gPendingLinks[t].count > 0) return true;
  return false;
}

static int readFailed(void) {
  /* Also after a failure: a piece read as a linked copy must not stay marked so without its
     link, or its garment's document could not be disposed consistently. */
  if (gCurMarker && anyPendingLinks()) resolvePatLinks(gCurMarker);
  closeProgressDlog();
  if (gPendingCode) reportMrkReadError(gPendingCode);
  gPendingCode = 0;
  gMrkReading = 0;
  gReadFileVersion = gSavedReadVersion;
  freeOldPieceMarks();
  if (gMemFailed) {
    mrkRefuseError(kMrkErrMemory, nullptr);
    gMemFailed = 0;
  }
  return 0;
}

/* The conversions of older files, in their order. */
static int convertOlderFile(MrkDoc **doc) {
  long v = gMrkFileVersion;
  if (v < kMrkVerCopyArrays) {
    /* The placed pieces are recomputed from their entries; a file this old holds its copy
       counts in no table, so every entry counts all its pieces as unassigned. */
    for (MPieceRec **e = (*doc)->pieces; e; e = (*e)->next) {
      int32_t copies = (*e)->perGarment ? (*e)->total / (*e)->perGarment : 0;
      if (copies <= 0) continue;
      int32_t *c = (int32_t *)NewPtrClear((Size)copies * 4);
      if (allocFailed(c)) return 0;
      for (int32_t k = 0; k < copies; k++) c[k] = (*e)->perGarment;
      DisposePtr((Ptr)(*e)->copyCounts);
      (*e)->copyCounts = c;
    }
  }
  if (v < kMrkVerCopyArrays) refreshPlacedFromEntries(doc);
  if (v < kMrkVerLastFileByte) resetVertexCacheValues(doc);
  /* The outlines of codes 7 and 8 that older files hold are built again (a failure shows its
     own message and leaves the read as it is). */
  if (v < kMrkVerFoldOutlines) remakeFoldOutlines(doc);
  if (v < 3022) computeTurnedPlacedValues(doc);
  if (v >= kMrkVerPieceMarks && v <= kMrkVerE6) resetSecondTotalCounts(doc);
  return 1;
}

int readMarkerDoc(short ref) {
  MrkDoc **doc = gCurMarker;
  gMrkLastRefusal.number = -1;
  gMrkLastRefusal.text[0] = 0;
  if (!doc) return 0;
  if (!setDocFilePos(ref, 0)) return 0;
  resetPendingLinks();
  gSavedReadVersion = gReadFileVersion;
  gPendingCode = 0;
  /* The read is one operation: a shortage reported before it is not this read's. */
  gMemFailed = 0;
  memset(gMrkDirectory, 0, sizeof gMrkDirectory);
  long version = 0;
  if (!readMarkerVersion(&version, ref)) return 0;
  if (version >= kMrkMinFileVersion) {
    unsigned char c1, c2, c3, c4;
    if (!readFileTag(&c1, &c2, &c3, &c4, ref)) return 0;
    if (c1 != 'M' || c2 != 'R' || c3 != 'K') return mrkRefuseMessage(kMrkMsgNotMarker);
  }
  gMrkReading = 1;
  if (version < kMrkMinFileVersion) {
    mrkRefuseError(kMrkErrTooOld, nullptr);
    return readFailed();
  }
  long found = version;
  gMrkBefore3080 = version < kMrkVerSegFlags && version != kMrkVerAsOld;
  if (version == kMrkVerAsOld) version = 3057;
  if (version > kMrkFileVersion || gMrkHeaderVersion > kCurFileVersion) {
    /* A pattern layer newer than ours holds records we cannot read either. */
    char text[32];
    snprintf(text, sizeof text, "(version %ld)",
             version > kMrkFileVersion ? version : gMrkHeaderVersion);
    Str255 param;
    param[0] = (unsigned char)strlen(text);
    memcpy(param + 1, text, param[0]);
    mrkRefuseError(kMrkErrTooNew, param);
    gMrkReading = 0;
    return 0;
  }
  gMrkFileVersion = version;
  /* The pattern and annotation records inside the file follow the pattern layer's version. */
  gReadFileVersion = gMrkHeaderVersion;
  if (found < kMrkFileVersion) (*(*(*doc)->patDoc)->state)->flags |= kMrkStateDirty;
  Str255 title;
  GetIndString(title, kProgressList, kProgressTitle);
  openProgressDlog(title, ref, docFileLength(ref));
  if (version >= kMrkVerThumbnail) {
    int32_t n = 0;
    if (!readBELong(&n, ref)) return readFailed();
    long left = docFileBytesLeft(ref);
    if (n < 0 || (left >= 0 && n > left)) {
      mrkRefuseDamaged();
      return readFailed();
    }
    long pos = 0;
    OSErr err = getDocFilePos(ref, &pos);
    if (err != noErr) {
      gPendingCode = err;
      return readFailed();
    }
    if (!setDocFilePos(ref, pos + n)) return readFailed();
  }
  if (!readMrkSectionDir(ref) || !checkMrkFileEnd(ref)) return readFailed();
  struct Step {
    int entry;
    int (*read)(short);
  };
  static const Step steps[] = {
      {kDirSettings, readMrkSettings}, {kDirParams, readMrkParams},
      {kDirGarments, readMrkGarments}, {kDirOutlines, readMrkOutlines},
      {kDirPieces, readMrkPieces},     {kDirPlaced, readMrkInstances},
      {kDirGuides, readMrkGuideLines}, {kDirOutput, readMrkOutputSettings}};
  for (const Step &s : steps)
    if (!readSection(s.entry, s.read, ref)) return readFailed();
  if (!readMrkCostingBlock(ref) || !readMrkPlacementBlock(ref) || !readMrkLinkedItems(ref) ||
      !readMrkLegacyEnd(ref) || !readMrkGroupTables(ref))
    return readFailed();
  if (!convertOlderFile(doc)) return readFailed();
  /* A record reader below that went on without a block still marked the shortage: the marker
     is not whole, so the read fails as any out-of-memory read does. */
  if (gMemFailed) return readFailed();
  (*(*doc)->options)->outlineState = found == kMrkFileVersion ? 2 : 0;
  /* A file older than the marker's links still holds pattern records of a newer layer,
     whose links are noted all the same. */
  if (version >= kMrkVerLinks || anyPendingLinks()) resolvePatLinks(doc);
  if (version == kMrkVerFix3050) fixVersion3050Pats(doc);
  if (version >= kMrkVerParamR && version <= kMrkVerSpacing) convertOldParams(doc);
  freeOldPieceMarks();
  closeProgressDlog();
  gMrkReading = 0;
  gReadFileVersion = gSavedReadVersion;
  /* A one-distance buffer follows the distance its outline's edges carry, rebuilt where it
     differed. The pieces' fixed-outline marks are read with the garments: patterns that were
     never changed after they were made carry equal stamps too, so the stamps do not tell
     pieces from plot data apart. */
  syncUniformBuffers(1);
  return 1;
}
