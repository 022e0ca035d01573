/*
 * imagereport.h: the image report: one HTML page per artwork (placed image),
 * pattern and size of the current garment, written beside the garment file and handed to the
 * desktop's opener.
 *
 * A page names the pattern, the size, the garment's code and the pattern file, gives the
 * artwork's width, height, reference (its file name), type and comments (its two texts), and
 * shows an inline SVG figure of 650 x 600 pixels: the pattern's outline in the size, fitted
 * into 630 x 580 and centred on x = 315, with the artwork, its frame and its anchor distances;
 * a folded pattern shows the artwork a second time, mirrored and without frame, unless the
 * image's link forbids it.
 *
 * The texts are written in UTF-8 as outtext.h maps them, and the page declares UTF-8. Every text from a
 * document is HTML-escaped, and the page carries a Content-Security-Policy that allows no
 * script, so a name read from a foreign file shows as text and never runs.
 *
 * The figure is drawn from a temporary copy of the pattern at the head of the document's
 * list; the copy goes again afterwards, with the document's id counters, and the image is
 * anchored to its own pattern again. The document's zoom is not touched: the figure's points
 * are computed at the figure's own scale.
 *
 * Owns these routines; the command that walks the garment's articles is design's
 * (design/commands/imagecmds.h), the file names and writing outfiles.h's.
 */
#ifndef VESTAMO_OUTPUT_SVG_IMAGEREPORT_H
#define VESTAMO_OUTPUT_SVG_IMAGEREPORT_H

#include <stdint.h>

#include <string>

#include "platform/toolbox/types.h"

struct ImageObjRec;
struct PatRec;
struct PatDoc;

/* String list 1017: the page's labels. */
enum { kReportTextList = 1017 };

/* The pages of the image for every size of the pattern shown (all sizes of its list when it
   is graded, else its base size) that its own size list does not switch off. doc holds the
   pattern; patFileName is the name of its file (empty when it has none). The number of pages
   written. */
int reportImageSizes(PatDoc **doc, ImageObjRec *image, PatRec **pat, ConstStringPtr patFileName,
                     int32_t imageNumber);
/* One page: garment-pattern-size-n.html in the current garment's folder, replaced when it
   exists; 1 when written whole (and handed to the opener), else 0. */
int writeImageReport(PatDoc **doc, ImageObjRec *image, PatRec **pat, int32_t size,
                     const char *sizeName, ConstStringPtr patFileName, int32_t imageNumber);
/* The page's name (without ".html") before cleaning: garment, pattern, size and number joined
   by "-", through the code table. */
std::string reportPageName(PatRec **pat, const char *sizeName, int32_t imageNumber);
/* The HTML text of one page. */
void writeReportPage(PatDoc **doc, ImageObjRec *image, PatRec **pat, int32_t size,
                     const char *sizeName, const std::string &pageName,
                     ConstStringPtr patFileName, std::string &out);
/* The SVG figure inside the page; 0 when the pattern could not be copied (no figure). */
int writeReportFigure(PatDoc **doc, PatRec **pat, int32_t size, ImageObjRec *image,
                      std::string &out);
/* A document text: code-table step, then escaped; nothing for an empty text. */
void writeReportText(const char *text, long n, std::string &out);

#endif
