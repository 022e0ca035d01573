/*
 * mrkdbstore.h: the current marker stored on the database server as placement records: one
 * StPlacements row per garment entry (marker-made entries aside), tied to the garment's style,
 * with the marker's lengths, widths, waste, consumption, sizes and quantities, the length unit
 * and a picture of the marker.
 *
 * With a server host and a port above 0 in the preferences the command goes over REST
 * (mrkdbrest.cpp: one server session per garment entry), otherwise over ODBC:
 *
 *   one connection for the command; the four tables described once per program run;
 *   per garment entry: the style code confirmed (prompt 23), its style looked up (error 29
 *   when there is none, "Found many styles with this code!" when there are several: the entry
 *   is skipped and the closing message 18 not shown); then one transaction: the entry's row
 *   found by file name and style (error 31 for several rows) or inserted with the style's next
 *   sequence number and an empty picture row, updated with the values, its picture stored as a
 *   BMP with the server's clean-up, and flagged HasImport false, HasLink true; COMMIT.
 *
 * Every failure after the transaction began rolls it back, so a failed store leaves no part
 * of a row; the command then stops with error 30. Nothing is rolled back that was not begun.
 * Values are bound as statement parameters (dbodbc.h), never written into a statement.
 *
 * Values go in metric units: lengths and widths in metres (in centimetres when the server's
 * only length unit of that type has factor 1), quantities of the first 15 sizes.
 *
 * Owns MarkerDbValues, the table bindings and the connection flag of the command.
 */
#ifndef VESTAMO_MARKER_FILES_MRKDBSTORE_H
#define VESTAMO_MARKER_FILES_MRKDBSTORE_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/pictures.h"
#include "platform/toolbox/types.h"

struct GarmentRec;
struct MGarmentRec;
struct MrkDoc;

enum {
  kMrkDbSizes = 15,                 /* sizes whose quantities are stored */
  kMrkDbPromptStyleCode = 23,       /* string list 1005 */
  kMrkDbMsgStored = 18,             /* message list: every entry was stored */
  kMrkDbErrStyleNotFound = 29,      /* error list: no style has the code */
  kMrkDbErrStoreFailed = 30,        /* error list: the store stopped */
  kMrkDbErrManyPlacements = 31,     /* error list: several rows for the file and style */
  kMrkDbPictureMargin = 10,         /* pixels around the marker picture */
  kMrkDbPictureLength = 1250        /* the longest picture, in pixels at scale 1 */
};

/* The values of one garment entry, as both ways of storing send them. */
struct MarkerDbValues {
  int32_t presentation;   /* the fabric layout of the parameter record, 0 to 3 */
  double laidLength;      /* metres: marker length plus extra length */
  double laidWidth;       /* metres: fabric width plus extra width */
  double netLength;       /* metres, without the extra */
  double netWidth;
  double wastePercent;    /* of the laid fabric */
  double numPieces;       /* garments the consumption is for */
  uint8_t calcConsum;     /* 0: the user's number of garments, 1: the placed ones */
  double extraPercent;
  Str255 filePath;        /* the marker file's host path, in the file character set */
  Str255 fabricName;      /* as shown */
  Str255 styleCode;       /* as the user confirmed it */
  Str255 sizeNames;       /* the first 15 size names joined by ", " */
  int32_t sizeCount;      /* the garment's sizes */
  double quantities[kMrkDbSizes];
  PicHandle picture;      /* the marker picture, nil when none */
  int32_t styleId;        /* the style's ID in STYLES */
};

extern MarkerDbValues gMarkerDbValues;
extern int32_t gMrkDbConnected;   /* the command's connection is up */

/* ---- The command ---- */

/* File > Store on Server for the marker: 1 when the loop over the garment entries ran to its
   end (also when single entries were skipped), 0 when the connection failed, the marker has
   no garment entry or is not saved, or storing an entry failed. */
int storeMarkerInDatabase(MrkDoc **marker);
/* Installs the command ("storeMarkerOnServer") and the pictures the store sends. */
void installMarkerDbCommands(void);

/* ---- ODBC ---- */

int connectMarkerTables(void);
/* Asks for the style code of the garment (prompt 23) into gMarkerDbValues and looks the style
   up: 1 with the number of its placement rows, 0 when cancelled or no single style has it. */
int findGarmentStyle(GarmentRec **garment, long *rowCount);
/* One transaction for the entry; 1 when it was committed. */
int storeGarmentPlacement(MrkDoc **marker, MGarmentRec **entry, long rowCount);
/* INSERT of the new row (file, style, sequence), its ID read back, its empty picture row. */
int insertNewPlacement(int32_t styleId, int32_t sequence, int32_t *rowId);
int updatePlacementValues(int32_t rowId);
/* The LengthUnit code of a UNITS row of length type that is to be loaded with the factor
   asked for, else the one with factor 1 (then *factor becomes 1): 1 when found, 0 when not,
   -1 when a statement failed. */
int findLengthUnit(StringPtr unitCode, double *factor);
int storePlacementPicture(MrkDoc **marker, int32_t rowId);

/* ---- Shared by both ways ---- */

/* Fills gMarkerDbValues (but the style) for the entry: 0 when no picture could be made. */
int collectMarkerDbValues(MrkDoc **marker, MGarmentRec **entry);
/* The marker drawn at 1250 pixels over its used length (at most scale 1), margin 10. */
PicHandle makeMarkerDbPicture(MrkDoc **marker);
/* Frees the collected picture. */
void releaseMarkerDbValues(void);
/* The garment's style code, the first of its texts, as the prompt proposes it. */
void garmentStyleCode(GarmentRec **garment, StringPtr code);

/* ---- REST ---- */

int storeMarkerByRest(MrkDoc **marker);
int restStoreGarment(MrkDoc **marker, MGarmentRec **entry);
/* One server session for the collected values: 1 when they and the picture were stored. */
int restUpdatePlacement(MrkDoc **marker);
/* The update body (a pointer block of 8192 bytes), nil when a value cannot be written. */
char *buildPlacementJson(MrkDoc **marker, const char *sessionId);
struct HttpConnection;
int restUploadMarkerPicture(HttpConnection *connection, const char *cookieLine, long markerId,
                            long pictureId, const char *sessionId);
/* Appends "[" and the values "%.2f" separated by "," and "]" to text (size bytes). */
void jsonNumberArray(const double *values, long count, char *text, size_t size);

#endif
