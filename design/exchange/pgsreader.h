/*
 * pgsreader.h: the pieces, field records and size sets of PGS and EXP files, as the import reads
 * them.
 *
 * A piece is a header, ten optional special lines, the outline segments and a closing record.
 * Lines hold points whose extra blocks depend on a point class: a point either declares its
 * class (tag 0xFFFF, a schema number and a class name) or refers to one declared earlier in the
 * piece (tag 0x80nn). Objects and classes share one counter per piece. All numbers are
 * little-endian; coordinates are single-precision floats in millimetres, and an infinity or NaN
 * fails its read. Every read goes through gPgsCursor and is bounded by its size.
 *
 * Owns the piece, point, line and grade-table records, the field records of EXP streams, the
 * models and the size sets; the container is in pgscontainer.*.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSREADER_H
#define VESTAMO_DESIGN_EXCHANGE_PGSREADER_H

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "design/exchange/pgscontainer.h"

enum {
  kPgsMaxSteps = 80,       /* n + 1 of a grade table */
  kPgsMaxFields = 50,      /* fields of a field record; the rest are dropped */
  kPgsMaxRecord = 254,     /* characters of a field record */
  kPgsMaxSizes = 100,      /* sizes of a size set (100 make it invalid) */
  kPgsSpecialLines = 10,
  kPgsClasses = 256        /* class indices stay below this */
};

/* Point kinds, from the class name. */
enum {
  kPgsPointPlain = 0,      /* "CPuntoPGS" */
  kPgsPointAttr = 1,       /* "CPuntoAtributos" */
  kPgsPointNotch = 2,      /* "CPuntoPiquete" */
  kPgsPointText = 3,       /* "CPuntoTexto" */
  kPgsPointDrill = 4,      /* "CPuntoTacon" */
  kPgsPointOther = 5
};

struct PgsGradeTable {
  int16_t n = 0;
  std::vector<int16_t> breaks;        /* n values */
  std::vector<float> dx, dy;          /* n + 1 each */
};

struct PgsPointAttr {
  std::string text;
  bool has[4] = {};
  PgsGradeTable tables[4];
};

struct PgsNotch {
  uint8_t type = 0;
  float v[4] = {};                    /* two values for types 2 and 4, four for type 4 */
};

struct PgsDrill {
  uint8_t firstType = 0;
  float u = 0, v = 0;                 /* the corner direction, first type 2 */
  uint8_t cornerType = 0, subType = 0;
  float cornerValue = 0;              /* corner type 5 */
  float extra[4] = {};                /* corner type 6 */
};

struct PgsPoint {
  uint8_t classRef = 0;               /* 0xFF for a point that declares its class */
  int kind = kPgsPointPlain;
  float x = 0, y = 0;
  uint16_t word = 0;
  PgsPointAttr attr;                  /* kind 1 */
  PgsNotch notch;                     /* kind 2 */
  std::string text;                   /* kind 3 */
  PgsDrill drill;                     /* kind 4 */
};

struct PgsLine {
  std::string name;
  float seam = 0;                     /* the seam width of an outline segment, millimetres */
  int16_t count = 0;
  std::vector<PgsPoint> points;
  uint8_t endKind = 0;
  int16_t endValues[2] = {};
};

struct PgsHeader {
  std::string signature;              /* 10 bytes; begins with "PGSWIN" */
  uint8_t raw[11] = {};               /* the byte after the first zero byte and five 2-byte fields */
  std::string name;
  int16_t dims[4] = {};               /* the piece's position in up to four size dimensions */
  std::string text1;
  std::string sizeName;
  uint8_t symmetry = 0;
};

struct PgsSize {
  std::string number, name;
  double dims[4] = {};
};

struct PgsSizeSet {
  std::string name, text1, text2;
  std::vector<PgsSize> sizes;         /* sorted by the first value for a one-dimensional set */
  bool multi = false;
  std::vector<double> values[4];      /* per dimension the distinct values, sorted */
  std::vector<std::string> names[4];  /* and their names */
};

struct PgsPiece {
  PgsHeader header;
  bool hasSpecial[kPgsSpecialLines] = {};
  PgsLine special[kPgsSpecialLines];
  std::vector<PgsLine> outline;
  uint8_t closingKind = 0;
  bool hasAttrs = false;
  std::vector<std::string> attrs;     /* the fields of the piece's attribute record */
  const PgsSizeSet *sizeSet = nullptr;
  std::string streamName;
  long number = 0;                    /* counted from 1 */
};

struct PgsModel {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> lines;
  std::string streamName;
  const PgsSizeSet *sizeSet = nullptr;
};

/* The run state of one import. */
enum { kPgsModePgs = 0, kPgsModeExp = 1, kPgsModeRecover = 2 };
struct PgsRun {
  int mode = kPgsModePgs;
  std::vector<uint8_t> file;          /* the whole file's bytes */
  PgsDirectory dir;
  long pieceCount = 0;
  long searchPos = 0;                 /* where recovery looks next; for a PGS file, 1 once read */
  std::unique_ptr<PgsModel> model;
  std::map<std::string, std::unique_ptr<PgsSizeSet>> sizeSets;  /* nil entries: known missing */
};
extern PgsRun gPgsRun;

/* Reads a field record at the cursor: fields separated by byte 3, ended by a zero byte, at most
   254 characters and 50 fields (the rest dropped). 0 when no zero byte ends it in time. */
int readPgsFields(std::vector<std::string> *fields);

/* Reads one piece at the cursor (the header, special lines, outline and closing record): 1, or
   0 when the header, a line or a point is short or broken. */
int readPgsPieceBody(PgsPiece *piece);

/* The next piece of gPgsRun: nil when there is none or it failed; done is set when the caller
   should stop (no more pieces, or the user chose not to go on after a damaged one). */
std::unique_ptr<PgsPiece> readPgsPiece(int *done);

/* The size set of that name (read once, then from the cache), or nil. */
const PgsSizeSet *readPgsSizeSet(const std::string &name);

/* Reads the first selected model stream: 1, or 0 when there is none. */
int readPgsModel(void);

/* The kind of file by its name's ending (any case): kPgsModePgs for ".pgs", kPgsModeExp for
   ".exp", -1 for anything else. */
int pgsFileKind(const std::string &name);

/* Sets gPgsRun up for the file's bytes (copied): a PGS file as it is; an EXP file through its
   container, and when that is damaged, after "Reading EXP data failed. " and the recovery
   question, in recovery mode over the whole file. 0 when the name is of neither kind (the file
   is then not looked at) or the user declined recovery. */
int openPgsRun(const std::string &name, const uint8_t *bytes, long size);

/* Shows the text; with ask, as a question whose first button answers yes (result 1). */
int pgsMessage(const std::string &text, bool ask);
/* The questions of the import (recovery, continue after a damaged piece); nil asks the user.
   The command line answers them with their default. */
extern int (*gPgsQuestionHook)(const std::string &text);

/* Field 0 of a model's piece line as the piece's stream name reads: byte 5 becomes "*" and
   every byte below 31 or above 127 a blank. */
std::string pgsPieceLineName(const std::vector<std::string> &line);

#endif
