/*
 * dbstyleexport.h: the current garment stored as a style on the database server: one record
 * per article (pattern piece) with its quantity, flip, lock, area and fabric type, and a
 * picture of its pattern.
 *
 * With a server host and a port of at least 1 in the preferences the export goes over REST
 * (dbrest.h), otherwise over ODBC (dbodbc.h); both share the collection of the records and the
 * messages.
 *
 * ODBC: one connection, and the style's pieces changed inside one transaction: the former
 * pieces deleted (only when there are some), the new ones inserted with sequences n, n-1, ...,
 * 1 in article order, each updated with its values and given its picture. Any failure after
 * the transaction began rolls it back, so the style keeps its former pieces.
 *
 * REST: one login for the whole export, one update request per record (and its picture's
 * upload, link and clean-up), and one finishing request for that session at the end, also
 * after a failure, so that the server never keeps a session of the export open.
 *
 * Owns the export records and state below; the statements are dbodbc's, the requests dbrest's,
 * the pattern and its picture come through dbexporthooks.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBSTYLEEXPORT_H
#define VESTAMO_STORAGE_DATABASE_DBSTYLEEXPORT_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/types.h"

struct ArticleRec;
struct GarmentRec;
struct HttpConnection;
struct PatDoc;
struct PatRec;

/* One article of the garment as the server stores it. */
struct ExportPatternRec {
  Str255 code;        /* the article's name, the piece code */
  int32_t howMany;    /* its quantity */
  int32_t flip;       /* its flip value */
  uint8_t locked;     /* 1 when bit 0 of its flag word is set */
  double area;        /* its pattern's area, 0 when the pattern was not found */
  Str255 fabType;     /* its fabric type */
  Handle picture;     /* the captured picture of its pattern, nil when none */
};

enum {
  kPromptStyleCode = 53,       /* string list 1005: the style code */
  kErrPatternNotFound = 15,    /* error list: an article's pattern is not found (^0 its name) */
  kErrStyleNotFound = 29,      /* no style has the code */
  kErrStyleExportFailed = 30,  /* the export failed */
  kMsgStyleExported = 45,      /* message list: the style was stored */
  kRestBodySize = 8192         /* the longest update body */
};

extern ExportPatternRec *gExportPatterns;  /* pointer block of gExportPatternCount records */
extern long gExportPatternCount;
extern Str255 gStyleCode;                  /* the style code the user confirmed */
extern Str255 gStyleFilePath;              /* the garment's host path in the file characters */
extern int32_t gStyleId;                   /* the ID of the style's row */
extern int32_t gDbConnected;               /* the export's connection is up */

/* ---- The command ---- */

/* 1 when the style was stored. */
long exportStyleToDatabase(GarmentRec **garment);

/* ---- Collection ---- */

/* Fills the records, gStyleFilePath and the count: 0 when the block cannot be allocated or a
   picture cannot be captured (nothing kept then). */
int collectGarmentPatterns(GarmentRec **garment);
/* Frees the records (and their pictures when the flag is set). */
void freeExportPatterns(int freePictures);
/* The picture of the pattern (of the current document): nil when none was made. */
Handle capturePatternPicture(PatRec **pat);
/* The article's pattern with its area (0 without a pattern) and its document. */
PatRec **getArticlePatAndArea(ArticleRec **article, double *area, PatDoc ***doc);

/* ---- ODBC ---- */

void dbClearConnected(void);
/* Connects and describes the four tables the export uses (once per run). */
int dbOpenExport(void);
/* Asks the style code (prompt 53) and finds its style: 1 with the number of its existing
   pieces, 0 when cancelled or no single style has the code (after the message). */
int askStyleCode(GarmentRec **garment, long *pieceCount);
/* The style rows of gStyleCode; with at least one, gStyleId and the count of its pieces. */
int findStyleRows(long *styleCount, long *pieceCount);
int replaceStylePatterns(GarmentRec **garment, long pieceCount);
int deleteStylePatterns(void);
int insertStylePatterns(void);
int insertPatternRow(int32_t styleId, int32_t sequence, int32_t *rowId);
/* The area unit: the one UNITS row of area type and factor 1 that is to be loaded; an empty
   unit otherwise (after the message). 0 only when the statement failed. */
int findAreaUnit(StringPtr unit);
int storePatternPicture(long index, int32_t rowId);
void dbEndExport(void);

/* ---- REST ---- */

long restExportStyle(GarmentRec **garment);
int restExportPattern(HttpConnection *connection, long index, const char *cookieLine,
                      const char *sessionId);
/* The update body of record index into body (size bytes): 1, or 0 when it does not fit or a
   value cannot be written. */
int buildPatternUpdateBody(const char *sessionId, long index, char *body, size_t size);
int restUploadPatternPicture(HttpConnection *connection, long index, const char *cookieLine,
                             long patternId, long pictureId, const char *sessionId);
/* The link body of an upload answer: {"__KEY":"<picture id>","Sketch":{"ID":<the answer's
   ID>}}, written by the JSON writer; nil when the answer is no JSON object with a string or
   integer ID. A pointer block the caller disposes of. */
char *buildPictureLinkBody(long pictureId, const char *answer, size_t answerLength);
/* Uploads the JPEG stream of the picture (gDbPictureJPEG) to "/rest/$upload?$rawPict=true" and
   links the upload to the picture record pictureId with a POST to linkPath: 1 when the server
   took both; 0 when it did not, or after the internal message zNoImage when no JPEG could be
   made. The marker's placements send their pictures the same way. */
int restUploadLinkedPicture(HttpConnection *connection, const char *cookieLine, Handle picture,
                            long pictureId, const char *linkPath, const char *zNoImage);

#endif
