/*
 * cutprefs.h: the settings the cut output reads: the cut file writer, the knife path of a
 * piece, the label data block and the piece label texts.
 *
 * The file name extension, the preset-folder switch and the preset folder are the marker
 * preferences' own settings (gCutFileExtension, gCutFileUseFolder, gCutFileFolder in
 * marker/app/prefs/mrkprefs.h); the two notch-shape switches are the marker model's
 * (gCutDefaultNotchesAsV, gCutAllNotchesAsV in marker/model/notchkind.h). Every other setting
 * lives here with its built-in value; the preferences set them when they are applied.
 *
 * Owns these variables and nothing else.
 */
#ifndef VESTAMO_MARKER_FILES_CUTPREFS_H
#define VESTAMO_MARKER_FILES_CUTPREFS_H

#include <stdint.h>

/* ---- The cut file writer ---- */
extern uint8_t gCutSplitAtGuides;     /* one file per section between guide lines across; 0 */
extern uint8_t gCutCountUp;           /* section files numbered 1..n (off: n..1); 1 */
extern uint8_t gCutOriginBlock;       /* "X0Y0*" and the width block after piece 1; 0 */
extern uint8_t gCutStrokeLabels;      /* labels drawn in the stroke font; 0 */
extern uint8_t gCutTextLabels;        /* labels as cutter texts ("M31*"); 0 */
extern uint8_t gCutMarkerMadePieces;  /* marker-made pieces are cut (see isPieceInCutSection); 1 */

/* ---- The knife path of a piece ---- */
extern uint8_t gCutNotchesFirst;      /* all slits of a run before its outline; forces replunge */
extern uint8_t gCutReplunge;          /* each slit starts knife up, move, knife down */
extern uint8_t gCutSkipMarkedPoints;  /* marked points are not cut */
extern uint8_t gCutSkipInternalLines; /* internal lines are not cut */
extern uint8_t gCutFromFirstVertex;   /* a closed outline is not turned to start at a corner */
extern double gDefaultNotchWidth;     /* cm, width of default-kind notches; 0.5 */
extern uint8_t gStretchShortSlits;    /* slits up to the limit get the stretch length */
extern double gSlitStretchLimit;      /* cm; 1.0 */
extern double gSlitStretchLength;     /* cm; 1.0 */
extern uint8_t gFoldRunsFromEnds;     /* a folded piece is cut from both fold ends; 1 */
extern uint8_t gFoldLeads;            /* the runs of a folded piece start and end with a lead */
extern double gFoldLeadLength;        /* cm; 5.0 */

/* ---- Labels: the data block and the piece label texts ---- */
extern uint8_t gCutLabelData;         /* the label data block is written at all; 0 */
extern uint8_t gLabelNumber;          /* field 1: the running piece number */
extern uint8_t gLabelMarkerCode;      /* field 2: the marker code */
extern uint8_t gLabelModelName;       /* field 3: the garment's model name */
extern uint8_t gLabelPieceName;       /* field 4: the piece name; 1 (no page item) */
extern uint8_t gLabelSize;            /* field 5: the size name */
extern uint8_t gLabelBundle;          /* field 6: the bundle number text */
extern double gCutLabelLineHeight;    /* cm, height of a stroke label line; 1.0 */

/* Puts every setting above back to its built-in value (tests and a preferences reset). */
void resetCutPrefs(void);

/* Takes the settings the cut and label files page of the preferences shows from the marker
   preferences, before a cut command runs:
     gCutSplitAtGuides  cutFileFlag17   "Split at guide lines"
     gCutLabelData      cutFileFlag6    "Write label files"
     gLabelSize         cutFileFlag7    "Labels with sizes"
     gLabelModelName    cutFileFlag8    "Labels with garments"
     gLabelBundle       cutFileFlag9    "Labels with bundles"
     gLabelNumber       cutFileFlag10   "Labels with piece numbers"
   The page has no item for the others; they keep their values (the piece name on, the
   marker code off). */
void takeCutPrefs(void);

#endif
