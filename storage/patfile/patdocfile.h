/*
 * patdocfile.h: the pattern document file (.PAT) above the single pattern: its layout, the
 * reader and the writer.
 *
 * A pattern document file, in this order (big-endian fields of storage/files/primitives.h):
 *
 *   #   PART                          PRESENT
 *   1   header, tag 'PATW'            always (storage/files/fileheader.h)
 *   2   preview block                 from 3100: L length N, then N bytes of a JPEG picture
 *   3   section index                 always; L record count R from 3130 (before: one record)
 *   4   pattern records               always (patrecord.h), found through the index
 *   5   construction lines            always: L count, per line D a, D b, D c, B flags
 *   6   image records                 from 3120; through the index from 3124 (before: L count)
 *   7   annotation records            always; through the index from 3004 (before: L count)
 *   8   saved states                  from 3130: L count, per state 4, 5, 6 and 7 again
 *   9   output settings               always: the 55 fields of PlotConfig (patdocsettings.cpp)
 *   10  saved-state descriptions      from 3130: L count, per state name, comment, owner
 *                                     (length-prefixed strings) and L date
 *   11  document trailer              always: L page width, L page height, B units,
 *                                     L pattern id counter, L annotation id counter (3004),
 *                                     L point information counter (3008), L target version,
 *                                     B trailer byte
 *
 * Section index record i (0 the document, i + 1 saved state i): three lists, patterns,
 * annotations (from 3004), images (from 3124); each S count, then per entry the object's id
 * (L, S before 3127), the absolute offset (L) and the length (L) of its record. Records carry
 * no count of their own; the reader reads each one where its entry says, and a record must
 * end exactly where its entry says.
 *
 * Image record: S flags (0x10 locked, 0x40 attached), L id, name file name, DRect bounds,
 * D angle, D natural width and D natural height (3122), name text 1 and name text 2 (3126),
 * and for an attached image (3121) L owner pattern id and B link byte.
 *
 * Annotation record: B flags (0x10 locked, 0x40 rotated, 0x80 attached), L id (3004),
 * L text length T, Rect text box, text style, D horizontal and vertical scale, D rotation
 * cosine and sine, P rotation centre, Rect rotated box, T bytes of text, and for an attached
 * annotation (above 3000) L owner pattern id and B link byte (3028).
 *
 * Hidden or deleted objects are never written. The reader refuses what cannot be read whole
 * with a numbered message: a damaged index, section or count fails the document; a pattern,
 * image or annotation record that cannot be read is left out with a message and the document
 * is marked incomplete (readIncomplete), so that it is never saved over the file it came from.
 *
 * Routines return 1 when done and 0 after the failure was shown.
 */
#ifndef VESTAMO_STORAGE_PATFILE_PATDOCFILE_H
#define VESTAMO_STORAGE_PATFILE_PATDOCFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct PatDoc;
struct AnnotRec;
struct ImageObjRec;

/* ---- Section index ---- */
enum { kIndexPats = 0, kIndexAnnots = 1, kIndexImages = 2, kIndexLists = 3 };

struct SectionIndexEntry {
  int32_t id;
  int32_t offset;   /* absolute file position of the record */
  int32_t length;   /* bytes of the record */
};

struct SectionIndexList {
  int16_t count;
  SectionIndexEntry *entries;  /* pointer block of count entries, nil when 0 */
  int16_t room;                /* entries allocated (the writer fills them one by one) */
};

struct SectionIndexRec {
  SectionIndexList lists[kIndexLists];  /* patterns, annotations, images */
};

extern SectionIndexRec *gSectionIndex;     /* pointer block of gSectionIndexCount records */
extern long gSectionIndexCount;
extern SectionIndexRec *gCurSectionIndex;  /* the record the section readers and writers use */
extern long gSectionIndexPos;              /* where the writer writes the index */

/* A zeroed index of count records (gSectionIndex, gSectionIndexCount); 0 when memory is
   short. */
int allocSectionIndex(long count);
void freeSectionIndex(long count);          /* every record's lists and the index */
int readSectionIndex(short ref);            /* makes record 0 current */
int writeSectionIndex(long count, short ref);

/* ---- Reading ---- */
/* Reads the file of ref into gCurPatDoc, an empty document the caller made. On failure the
   objects already read stay in the document, which the caller disposes. */
int readPatDoc(short ref);
int readPats(short ref);                    /* always 1: a pattern that fails is left out */
int readObjLists(short ref);
/* How readObjLists reads the construction-line section (a count, then per line three doubles
   and a flag byte): into the document by default; marker, whose pattern documents keep no
   construction lines, installs a reader that passes over the section (1, or 0 on a short
   file). */
extern int (*gReadConstrLinesHook)(short ref);
int readAnnotation(short ref);              /* one record into a new annotation at the head */
/* One image record into a new image at the head of the image list (*out); 1 or 0. */
int readImageRecord(short ref, ImageObjRec **out);
int readSavedStates(short ref);
int readOutputSettings(short ref);
int readStateDescs(short ref);
int readDocTrailer(short ref);
/* Makes the links noted while reading (pendinglinks.h); 1 when every one was made. */
int resolvePendingLinks(void);
/* The paste's form: pattern ids are translated through the paste's old and new ids first. */
int resolvePastedLinks(long count, const int32_t *oldIds, const int32_t *newIds);
void resolveGroupIds(void);

/* Reads the pattern document file name in the folder (vol, dirID) into doc, an empty document
   the caller made, as readPatDoc does with doc current for the read (the current document is
   restored afterwards); the file is opened for reading and closed again. *modTime gets the
   file's modification date. 1, or 0 after the failure was shown; on failure the caller
   disposes doc. This is what importing another file as a saved state reads with. */
int readPatDocFile(PatDoc **doc, ConstStringPtr name, short vol, long dirID, uint32_t *modTime);

/* ---- Writing ---- */
/* Writes gCurPatDoc into ref from position 0; 1 when every part was written. */
int writePatDoc(short ref);
int reserveSectionIndex(short ref);
int writePats(short ref);
int writeObjLists(short ref);
int writeSavedStates(short ref);
int writeOutputSettings(short ref);
int writeStateDescs(short ref);
int writeDocTrailer(short ref);

/* ---- Services of higher layers, installed at start-up ---- */
/* Writes the preview block of the document (L length, then the picture). The default writes
   length 0: no picture could be made. */
extern int (*gWritePatPreviewHook)(PatDoc **doc, short ref);
/* Loads the picture of an image read from the document's file; 1 when loaded. Nil (the
   default) when there is no image library: every image stays a placeholder. */
extern int (*gLoadImagePictureHook)(ImageObjRec *image, PatDoc **doc);

/* ---- Saving an incomplete document ---- */
/* 1 when saving the document must ask for a new name as Save As does: it has no file yet,
   or it was opened without something its file holds. */
Boolean patDocSaveNeedsName(PatDoc **doc);
/* The title of the document's window: the file's title, and for an incomplete document
   " (incomplete)" after it. */
void patDocWindowTitle(PatDoc **doc, StringPtr out);

#endif
