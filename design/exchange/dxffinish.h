/*
 * dxffinish.h: the finishing of a DXF import, after the translation and the grading of its
 * files (dxftranslate.h, dxfgrade.h).
 *
 * Each pattern is brought to model units by the scale of the file it came from (kept in its
 * DxfPatInfo at the end of that file), so that a folder of files in different units or from
 * different systems comes out right; a pattern without a record takes the arguments'. The
 * grade-rule deltas of a nest are scaled with the outline unless the file's rules came from a
 * grade-rule table, whose deltas are in model units already.
 *
 * finishDXFImport (dxfimport.h), after the last file of a command:
 *   AAMA: the half pieces unfolded about their mirror lines (before anything moves them; the
 *   translation's result keeps the marks until then), the size twins hidden behind their
 *   visible pattern, every pattern scaled, the patterns laid out in rows (their twins
 *   following them), a sew-line outline's file cut line made its seam allowance
 *   (seamsFromFileCutLines), with gImportSeparateSizes every hidden pattern shown again, a LECTRA
 *   file's patterns through gradeNotchesByDistance;
 *   plain, one file: the open pieces joined (ends within 0.0001, then within the usual 0.25
 *   after scaling), outlines simplified, small closed pieces inside larger ones their drill
 *   holes, pieces inside others their internals (linkInnerPats), texts on internals moved to
 *   the piece; plain, folder: each file was finished after it (finishPlainDXFFile, with the
 *   earlier files' patterns set aside, since every file starts at the origin), now only
 *   the layout;
 *   then the garment's articles (garmentFromImport) and the import information freed.
 *
 * garmentFromImport names each visible original by its piece name (ASSYST: its annotation),
 * unique among the garment's patterns (a number appended), optionally without the import
 * name's prefix, and adds it as an article: a quantity "n" sets the count, "n,m" both counts;
 * the material from MATERIAL (CONSULT: the category without one); a FLIP text with a "Y" the
 * flip-allowed flag; a second and third MATERIAL give copies of the article linked after it.
 * The garment takes the sizes of its first graded pattern; a pattern whose sizes differ is left
 * out. A garment with a file is saved; one without (the command-line import) stays in memory.
 *
 * The layout belongs to the edit commands, a layer above: gDxfArrangePatsHook, installed by
 * the program, lays the patterns out; its default leaves them where they are and records the
 * call.
 *
 * Owns these routines and the hook; the import settings it reads are preferences.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_DXFFINISH_H
#define VESTAMO_DESIGN_EXCHANGE_DXFFINISH_H

#include <stdint.h>

#include "services/prefs/prefsglobals.h"

struct PatRec;

/* Outline vertices nearer their successor than this over the import scale are dropped; an
   outline keeps at least kDxfSimplifyKeep vertices. */
constexpr double kDxfSimplifyTol = 0.25;
enum { kDxfSimplifyKeep = 4 };

/* gImportSeparateSizes, gStripStylePrefix and gStripPrefixSeparator are preferences
   (services/prefs/prefsglobals.h). */

/* Called by finishDXFImport just before the import information is freed, for a reader of the
   pieces' attribute texts (the command-line import's summary). Default: nothing. */
extern void (*gDxfLastInfoHook)(void);

/* Every piece whose file gave its sew line as its outline and its cut line beside it (kept as
   an internal marked kDxfPatCutLine) gets the seam allowance between the two: each edge of the
   sew line the width to the cut line at its middle, the cut line built from those widths and
   shown, the file's ring dropped. A cut line the widths cannot give (the built one misses a
   vertex of the file's by more than the file's tolerance) stays as an internal line. Run by
   finishDXFImport after the scaling. */
void seamsFromFileCutLines(void);

/* Lays out the current document's patterns in rows (arrangePats). */
extern void (*gDxfArrangePatsHook)(uint8_t rebase, uint8_t withTwins);

/* The outlines of the patterns not yet simplified (the file just translated) lose the
   vertices nearer their successor than kDxfSimplifyTol / the file's scale. */
void simplifyImportedOutlines(void);
/* Every half piece of the import (a mirror line on its outline; no linked copy,
   no size twin) unfolded about its mirror line into one piece, which keeps its import
   information; a notch at an end of the fold then points along the fold. */
void unfoldMirroredPats(void);
/* Size twins hidden, every pattern counter-clockwise and scaled (linked copies with their
   parent) by its file's scale, else scale; deltas too when its file's rules were not read from
   a table (else withRules). */
void scaleImportedPats(double scale, int withRules);
/* The current garment's articles from the document's patterns; the garment saved. */
void garmentFromImport(short vol, long dirID);

#endif
