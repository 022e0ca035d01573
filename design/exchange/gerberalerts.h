/*
 * gerberalerts.h: the messages of the Gerber AccuMark readers and translation, the named alert
 * that shows them, and the warning flags the translation raises for the import that drives it.
 *
 * A named alert joins a name (a file or an object), ": " and a text into one internal message.
 * The warning flags are cleared at the start of each import entry and shown together at its end
 * by the import commands, which own their texts; this file only declares and clears them.
 *
 * Owns the texts below, gerberNamedAlert and gGerberWarnings. The import commands and their
 * chooser live elsewhere.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_GERBERALERTS_H
#define VESTAMO_DESIGN_EXCHANGE_GERBERALERTS_H

#include <stdint.h>

/* Texts shown after a name and ": " */
extern const char kGerberEmptyCtl[];        /* "empty ctl file." */
extern const char kGerberCorruptCtl[];      /* "corrupt or invalid ctl file." */
extern const char kGerberNotInFile[];       /* "Object not in file - " (the file name follows) */
extern const char kGerberNoGradeRules[];    /* "Warning: could not allocate grade rules." */
extern const char kGerberMirrorUnexpected[];/* "unexpected data for mirror line" */
extern const char kGerberMirrorNotFound[];  /* "Correct mirror line not found." */
extern const char kGerberDamagedSizes[];    /* a piece with more than 80 sizes or steps */
extern const char kGerberDamagedCount[];    /* a negative count or index in an object */

/* Texts shown with an empty name or on their own */
extern const char kGerberNoMemCtl[];        /* "Not enough memory to read ctl file." */
extern const char kGerberNoMemDir[];        /* "Not enough memory to read directory." */
extern const char kGerberWrongType[];       /* "Wrong file type -- not a gerber file." */
extern const char kGerberPastEof[];         /* "Error - attempt to read beyond the eof." */
extern const char kGerberNoPointData[];     /* "Failure to allocate space for point data." */
extern const char kGerberNoInternals[];     /* "Error - can't allocate space for internals." */

/* name + ": " + text (+ tail when not nil) as one internal message; a nil name is empty. */
void gerberNamedAlert(const char *name, const char *text, const char *tail = nullptr);
/* The same for a length-prefixed name. */
void gerberNamedAlertP(const unsigned char *name, const char *text, const char *tail = nullptr);
/* A text on its own as an internal message (the readers' eof and allocation messages). */
void gerberAlert(const char *text);

/* Warnings of one import entry, shown at its end in this order (the import's texts). */
struct GerberWarnings {
  uint8_t zeroQuantity;      /* a model piece with zero quantity */
  uint8_t badQuantity;       /* a model piece's quantities fit no accepted form */
  uint8_t missingRule;       /* a point refers to a grade rule the piece does not hold */
  uint8_t missingObject;     /* a chosen or referenced name is not in the catalog */
  uint8_t sizeSteps;         /* a grade rule's steps do not match the size table */
  uint8_t seam;              /* building a piece's seam allowance failed */
  uint8_t gradedCurvePoint;  /* a smooth point was kept sharp because it is graded */
};
extern GerberWarnings gGerberWarnings;
void clearGerberWarnings(void);

#endif
