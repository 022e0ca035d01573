/*
 * gerberpiece.h: one Gerber piece object into a pattern of the current document: the outline
 * with its notches and smooth and sharp points, the internals (drill points, internal lines,
 * the grain line, the mirror line, grade reference lines), the grade rules of every size, the
 * seam allowance with its corners, the alignment on two reference points, the name and the two
 * time stamps.
 *
 * The settings below come from the import preferences and the import's chooser (which set
 * them before a run); until those exist they hold the program's defaults. Warnings go to
 * gGerberWarnings (gerberalerts.h), named alerts are shown at once.
 *
 * Owns the translation steps and the settings. The records are gerberrecords.h's; the import
 * commands that choose objects and call importGerberPiece live with the import.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERPIECE_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERPIECE_H

#include <stdint.h>

#include "design/exchange/gerberrecords.h"
#include "geometry/dpoint.h"

struct PatRec;
struct VertexRec;

struct GerberPieceSettings {
  uint8_t keepGradedCurvePoints;  /* a graded curve point stays smooth (a copy is put back) */
  uint8_t onlyDPoints;            /* only D internals become inner points */
  uint8_t fixedLineLetters;       /* internal lines are the letters "C,H", not lineLetters */
  char lineLetters[64];           /* the user's letters of internal lines ("C,H") */
  char pointStyleLetters[64];     /* letters whose inner points keep their point style ("") */
  uint8_t internalsAsLines;       /* the chooser's box: other internals as lines (on) */
  uint8_t sInternalsAsLines;      /* the chooser's box: S internals as lines (off) */
};
extern GerberPieceSettings gGerberSettings;

/* Raw file units (ten-thousandths of an inch) into model units, and into centimetres. */
inline double gerberToModel(int32_t raw) { return raw == 0 ? 0.0 : (double)raw * 5.0 / 3937.0; }
inline double gerberToCm(int32_t raw) { return (double)raw / 3937.0; }
/* The grade id of a point: (rule number << 16) | grade reference, -1 without rule fields. */
int32_t gerberGradeId(const GerberPoint *p);

/* Reads the object at [start, end) of buf and translates it; 1 when both succeeded. */
int importGerberPiece(long start, const char *name, uint32_t created, uint32_t modified,
                      const uint8_t *buf, long end);
/* The piece record into a pattern named name (the record's own name when nil); 1 or 0. */
int pieceToPattern(const char *name, GerberPieceRec *rec);

/* ---- Steps ---- */
/* A pattern from n points, first in the document: in piece mode (lineMode 0) the outline with
   its seam, in line mode an internal line. nil on failure. */
PatRec **buildPieceOutline(const char *name, long n, const GerberPoint *points, uint8_t closing,
                           int lineMode, int open, GerberPieceRec *rec);
void applySeamSegments(PatRec **pat, const GerberPieceRec *rec);
void setVertexCorner(VertexRec *v, const GerberSeamSeg *seg);
void addPieceInternals(PatRec **pat, GerberPieceRec *rec);
void setPieceGrain(PatRec **pat, DPoint p0, DPoint p1);
void gradePiece(PatRec **pat, GerberPieceRec *rec);
void setPieceMirrorLine(PatRec **pat, const GerberPieceRec *rec);
void alignPieceToRefPoints(PatRec **pat, GerberPieceRec *rec);

#endif
