/*
 * gerberfile.h: the files of a Gerber AccuMark storage area: the bounded buffer readers with
 * their byte-order hook, the catalogs (".ctl"), the eight-entry directories of the data files,
 * the location of one object in its data file, and the single-object export data files
 * (".tmp") found by scanning a folder.
 *
 * Every Gerber integer is little-endian. Each file is read into memory whole and parsed from
 * the buffer; every read is checked against an end position, so that no field of a hostile
 * file is read outside its object. Buffers returned here are pointer blocks the caller frees
 * with DisposePtr.
 *
 * Owns these readers and the catalog records. The records inside objects are
 * gerberrecords.h's; the translation of pieces gerberpiece.h's; the messages gerberalerts.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERFILE_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* Object kinds, as the catalogs and the export data header number them */
enum {
  kGerberAlteration = 1,
  kGerberModel = 12,
  kGerberOrder = 13,
  kGerberPiece = 20,
  kGerberSizeCode = 24
};

enum {
  kGerberCtlRecord = 64,     /* bytes of a catalog record and of a directory entry */
  kGerberDirEntries = 8,     /* directory entries at the head of a data file */
  kGerberExportHead = 54,    /* bytes of the export data header */
  kGerberExportGrow = 500    /* entries a scanned export catalog grows by */
};

/* Added to a Gerber stamp (seconds since 1970) to give the system's (seconds since 1904). The
   value is the one earlier releases stored (the epoch distance and two hours); stamps already
   saved rely on it. */
constexpr uint32_t kGerberStampOffset = 2082852000u;

/* ---- Buffer readers ----
   Each reads at *pos, checked against end (exclusive): 1 and *pos advanced, or 0 with *pos as
   it was when the read would pass end (or pos is negative). */
int bufReadBytes(const uint8_t *buf, long *pos, long end, long n, void *dst);
int bufReadShort(const uint8_t *buf, long *pos, long end, int16_t *dst);
int bufReadLong(const uint8_t *buf, long *pos, long end, int32_t *dst);
int bufReadName20(const uint8_t *buf, long *pos, long end, char *dst);  /* dst: 21 bytes; one
                                                                           filler byte skipped */
int bufReadString(const uint8_t *buf, long *pos, long end, long n, char *dst); /* dst: n + 1 */
int bufSkip(const uint8_t *buf, long *pos, long end, long n);

/* The byte order of the files against the host's: each 16-bit and 32-bit value read passes
   through these. The defaults leave the value on a little-endian host and reverse its bytes on
   a big-endian one. */
extern uint16_t (*gGerberOrder16)(uint16_t v);
extern uint32_t (*gGerberOrder32)(uint32_t v);
/* Each skipped byte that is neither zero nor blank is passed here; the default does nothing. */
extern void (*gGerberSkippedByteHook)(uint8_t byte);

/* ---- Catalogs ---- */
struct GerberCatalogEntry {
  char name[21];             /* object name, terminated */
  char fileNumber[4];        /* three digits of the data file's name, terminated */
  uint8_t slot;              /* directory slot in the data file */
  uint16_t versionKey;       /* 0 marks the entry to prefer among entries of one name */
  uint32_t created;          /* creation stamp (seconds since 1970) */
  int16_t length;            /* object length, as the catalog's 16 bits read signed */
  Str255 fileName;           /* export data only: the file's name; else empty */
};

struct GerberCatalog {
  int32_t count;
  int32_t capacity;
  GerberCatalogEntry *entries;  /* count used of capacity */
};

void disposeGerberCatalog(GerberCatalog *cat);  /* nil does nothing */

/* The catalog file of a kind ("piece.ctl" ...) and the data file of an entry ("piece001.pce");
   nil or 0 for an unknown kind. */
const char *gerberCatalogName(int32_t kind);
int gerberDataFileName(int32_t kind, const char *fileNumber, char *out, long outSize);

/* Reads the catalog named name (a C string) in the folder. nil with *err = -1 when the file
   cannot be opened; nil after its named alert when it is empty or corrupt. */
GerberCatalog *readGerberCatalog(const char *name, short vol, long dirID, long *err);
/* Parses catalog bytes (what readGerberCatalog does after reading the file). */
GerberCatalog *parseGerberCatalog(const char *name, const uint8_t *bytes, long size);

/* ---- Data files ---- */
struct GerberDirEntry {
  uint8_t flags[16];         /* entry 0: byte 0 is the file type (3 or 4) */
  int32_t offset;            /* object offset from the start of the file */
  int32_t length;            /* object length */
  char name[21];
  uint16_t versionKey;
  uint32_t modified;
  uint32_t created;
};

struct GerberDirTable {
  int32_t count;             /* objects: the entries before the first with offset 0 or no name */
  GerberDirEntry entries[kGerberDirEntries];
};

int readDirEntry(long *pos, const uint8_t *buf, long size, GerberDirEntry *out);
/* 1 and the table for a Gerber data file whose objects all lie inside it; 0 after the alert
   (wrong file type, or a short file or an object beyond its end). */
int checkGerberDirectory(const uint8_t *buf, long size, GerberDirTable *out);
/* The data file of catalog entry index, read whole, with the object at [*start, *end); nil
   after an alert when the file is not there or does not hold the object. */
Ptr openGerberObject(int32_t kind, short vol, long dirID, long index, const GerberCatalog *cat,
                     long *start, long *end, uint32_t *created, uint32_t *modified);
/* The check of openGerberObject on bytes already read (fileName for the alert). */
int locateGerberObject(const uint8_t *buf, long size, const GerberCatalogEntry *entry,
                       const char *fileName, long *start, long *end, uint32_t *created,
                       uint32_t *modified);

/* ---- Export data ---- */
/* A catalog of the folder's ".tmp" files of the kind, sorted by name; nil when there is none
   (*err then as the caller set it) or a file cannot be read (*err = -1). */
GerberCatalog *scanGerberExportData(int32_t kind, short vol, long dirID, long *err);
/* Adds the export file's entry to cat when head (its first 54 bytes) is of the kind: 1 added,
   0 not of the kind, -1 the catalog could not grow (after the alert). */
int addExportEntry(GerberCatalog *cat, int32_t kind, const uint8_t *head, long headSize,
                   ConstStringPtr fileName);
/* The export file of entry index read whole, the object at [*start, *end); nil after an alert. */
Ptr openExportObject(short vol, long dirID, long index, const GerberCatalog *cat, long *start,
                     long *end);
/* The first *count bytes of the open file (all of it when *count is 0) in a new block, *count
   set to the bytes read; nil when the file is shorter or a read fails. */
Ptr readFileHead(short ref, long *count);

#endif
