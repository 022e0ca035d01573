/*
 * svgexport.h: the patterns of the current pattern document written as SVG drawings at true
 * size, one file per selected size, each handed to the desktop's opener.
 *
 * One SVG user unit is one millimetre: a model length L (kModelUnitsPerCm to the centimetre)
 * becomes L / 5 x 10 = 2 L units, the factor gSvgScale. The whole document is one line. The
 * element texts are fixed (svgwriter.cpp); numbers are "%2.1f" or "%8.2f" (eight characters, so
 * that most carry leading blanks) or plain integers.
 *
 * The canvas holds the drawn patterns with a margin of kSvgMarginMm all round (its viewBox starts
 * where they start; a drawing of nothing covers the configuration's plot area). The patterns
 * written are those inside the document configuration's plot area. The drawing lies as the
 * pattern window shows it (model x to the right, y down) in every plot orientation; the labels
 * run along the grain as on the plot.
 *
 * Each pattern is written from a temporary copy at the head of the document's pattern list,
 * graded to the size, unfolded and with its notches cut; the copy is gone before the next
 * pattern, and the document's id counters are put back with it, so the document after an
 * export is the one before it.
 *
 * Safety: every text and attribute value from a document is XML-escaped; an image is linked
 * only by a plain file name (no folder part), percent-encoded; the output file name is built
 * from allowed characters only (outfiles.h) and stays in the document's folder. A file is
 * handed to the opener only when it was written whole.
 *
 * Owns the export's globals and routines; the element writers are svgwriter.h's, the file names
 * and the writing of whole files outfiles.h's, dialog 419 and gSvgSettingsMode
 * output/plot/outputdlg.h's.
 */
#ifndef VESTAMO_OUTPUT_SVG_SVGEXPORT_H
#define VESTAMO_OUTPUT_SVG_SVGEXPORT_H

#include <stdint.h>

#include <string>

#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

struct PatDoc;
struct PatRec;

/* ---- Globals of one export (set by writeSvgDocument, kept until the next) ---- */
extern DPoint gSvgAreaMin;    /* the drawing area, the document configuration's areaMin */
extern DPoint gSvgAreaMax;    /*   and areaMax */
extern DPoint gSvgOrigin;     /* added to every model point before scaling */
extern double gSvgScale;      /* millimetres per model unit: 10 / kModelUnitsPerCm */
/* What svgPoint has mapped since the export began, in millimetres of the drawing. */
struct SvgExtent {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
extern SvgExtent gSvgDrawn;
constexpr double kSvgMarginMm = 10;  /* the canvas's margin round the drawn patterns */

/* ---- Commands ---- */
/* File menu item 17: dialog 419 in SVG mode on the program's default configuration, then the
   export; 1 when exported, 0 when cancelled. */
long exportSvgCommand(PatDoc **doc);
/* The File menu's name for exportSvgCommand, recorded in the command trace. */
long exportSvgCmd(PatDoc **doc);
/* One file for each selected size of the current configuration (gCurPlotConfig). */
void exportSvgSizes(PatDoc **doc);
/* The file of one size: written, closed and handed to the opener; 1, or 0 when it could not be
   made or written whole. */
int exportSvgFile(PatDoc **doc, int32_t size, const char *sizeName);

/* ---- Building the text ---- */
/* The file name of a size: the configuration's name without ".PAT", "-", the size name and
   ".svg", in allowed characters only. */
void svgFileName(PatDoc **doc, const char *sizeName, StringPtr out);
/* The whole SVG document of the size into out: area, header, patterns,
   footer; 1. */
int writeSvgDocument(PatDoc **doc, int32_t size, const char *sizeName, std::string &out);
/* The elements of one pattern of the document in the size (through its temporary copy); 0
   when the pattern has no such size (reported) or could not be copied. */
int svgPatternForSize(PatDoc **doc, PatRec **pat, int32_t size, const char *sizeName,
                      std::string &out);

/* ---- Coordinates ---- */
DPoint svgPoint(DPoint p);
/* svgPoint rounded half away from zero. */
void svgIntPoint(DPoint p, int32_t *x, int32_t *y);

#endif
