/*
 * mrkaddgarment.h: adding a garment file to the current marker. A garment lists articles, each
 * naming a pattern file, one pattern in it, a quantity, a fabric, a rotation and whether a
 * mirrored partner is wanted. The garment is found and read, its fabric chosen
 * (mrkfabrics.h), from each article's pattern file only the one pattern it names is read, every
 * piece is unfolded and turned into the marker's orientation, partners are made, the pieces
 * must share one size list, and the result is appended as a new garment entry. A failed
 * addition leaves no entry behind (patterns read for it go with it).
 *
 * Garment and pattern files are opened for reading only, wherever the garment says they lie;
 * a pattern file must carry the pattern tag before anything else of it is read, and every
 * message about a pattern file names the whole path that was opened.
 *
 * Article fields: quantity, quantity2 (mirrored partners wanted), value3 (rotation in whole
 * degrees), value1 (option word: 0x02 mirrors the partner about the rotated axis), text2
 * (fabric). Pattern flag bytes 0 to 3 are status, attrs, seamMode and upkeep, the flag word
 * options. The garment entry's time stamp is filesWord, its mirror bytes pieceByte2, its piece
 * flag bytes pieceByte1.
 *
 * Owns the addition, the orientation of pieces for the marker, the size check and the marks of
 * generated partners; the marker shell's services it needs are hooks below.
 */
#ifndef VESTAMO_MARKER_FILES_MRKADDGARMENT_H
#define VESTAMO_MARKER_FILES_MRKADDGARMENT_H

#include <stdint.h>

#include "marker/app/shell/mrkhooks.h"
#include "marker/model/mgarment.h"
#include "platform/toolbox/types.h"

struct ArticleRec;
struct GarmentRec;
struct MGarmentRec;
struct MrkDoc;
struct PatDoc;
struct PatRec;

enum {
  /* error list 1000 */
  kMsgPatNotRead = 15,          /* ^0 the article's pattern file */
  kMsgNoPieceLoaded = 23,
  kMsgPatLocation14 = 14,       /* the pattern file could not be located, ^0 its name */
  kMsgNotPatFile = 19,          /* ^0 the path: not a pattern file */
  kMsgFileTooOld = 26,          /* ^0 the path: older than version 3000 */
  kMsgNoteSizesUneven = 45,     /* note: some sizes are used by fewer pieces than others */
  kMsgPieceCutLine = 47,        /* ^0 the quoted piece name (makeQuotedNameMsg) */
  kMsgPieceSizesDiffer = 48,    /* ^0 the piece: graded over another size list */
  kMsgNoSizeUsed = 49,
  kMsgGarmentNotRead = 50,      /* ^0 the quoted garment file name */
  /* message list 1001 */
  kMsgGarmentNotFound = 53,     /* in alert 502, ^0 the garment file's name */
  kMsgNoGradeRules = 66,
  /* list 1004 */
  kStrReadingGarment = 14,      /* the progress title */
  kGarmentAlertId = 502
};

/* Bits of PatRec.options and annotation flags that mark a generated partner's family. */
enum { kPatOptGeneratedPartner = 0x04, kAnnotGeneratedPartner = 0x400 };
/* Bit of MGarmentRec.pieceByte1: the pattern carries a pair of x and y values. */
enum { kPieceHasPatValues = 0x04 };
/* Bits of MGarmentRec.flags. A marker-made entry is the marker's one kind of set-aside
   garment: the same bit keeps it out of the used area, the models and the active garments. */
enum { kGarmentMarkerMade = kGarmentSetAside, kGarmentSecondMark = 0x02 };

/* The preference: warn (message 66) after adding a garment none of whose pieces is graded. */
extern Boolean gWarnNoGradeRules;

/* ---- Services of the marker shell and the nesting driver, installed at start-up ---- */
/* gConfirmDiscardVersionsHook, the question before saved versions are discarded, is the marker
   shell's (marker/app/shell/mrkhooks.h). */
/* Orders the piece palette's entries for the new garment entry: 1, or 0 on failure. Default:
   1 (no palette to order). */
extern int (*gOrderPaletteHook)(MGarmentRec **entry);
/* Takes the garment entry's cells out of the piece palette before the entry goes. Default:
   nothing (no palette). */
extern void (*gDropGarmentFromPaletteHook)(MGarmentRec **entry, MrkDoc **doc);

/* ---- The commands ---- */
/* Marker > Add Garment...: 1 when it ran (also when the file dialog was cancelled), 0 when the
   saved versions were not to be discarded. */
int doAddGarment(void);
/* The garment file name (length-prefixed) in the folder; with lookInMarkerFolder, a garment
   missing there is looked for beside the marker's own file. The new entry, or nil. */
MGarmentRec **addGarmentFile(ConstStringPtr name, short vol, long dirID, int lookInMarkerFolder);
/* The standard get-file dialog for garment files: 1 when one was chosen. */
int askGarmentFile(StringPtr name, short *vol, long *dirID);

/* ---- Its steps ---- */
int loadMGarmentPieces(MGarmentRec **entry);
/* Reads the one pattern the article names from its pattern file into the current pattern
   document, with its linked copies, annotations and images (read after it, so they come
   first in the list). 1 or 0; *read gets the pattern itself when it is not nil. */
int readNeededPatterns(ArticleRec **article, PatRec ***read = nullptr);
/* Unfolds and orients the pattern, rebuilds its cut line and stores it as piece *n of the
   entry (and its mirrored partner as the next piece when the article asks for one). */
int addArticlePiece(ArticleRec **article, PatRec **pat, MGarmentRec **entry, int32_t *n);
/* Turns the pattern from its accumulated rotation into the marker's orientation and by
   degrees. */
void orientPatForMarker(PatRec **pat, int32_t degrees);
int checkMGarmentSizes(MGarmentRec **entry);
int patSizesFitGarment(PatRec **pat);
/* 1 when every garment entry whose garment is not the given entry is marker-made. */
int noOtherGarmentInMarker(MrkDoc **doc, MGarmentRec **entry);
void warnIfNoGradeRules(MGarmentRec **entry);
void markMirrorFamily(PatRec **pat);
/* " '" + name + "'" */
void quotePatName(const char *name, StringPtr out);
void flagPiecesWithPatValues(MGarmentRec **entry);
/* The patterns brought into the document keep their ids where they can: the document's next
   id moves past every id, and a pattern whose id an older pattern of the document has already
   (the same pattern brought in for a second article) takes a new one. */
void settleReadIds(PatDoc **doc);
void flagAllPiecesWithPatValues(MrkDoc **doc);

#endif
