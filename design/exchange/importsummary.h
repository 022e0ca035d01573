/*
 * importsummary.h: `design --import FILE [--kind hpgl|dxf] [--plain] [--print-summary]
 * [--out DOC.PAT] [--units-per-cm U] [--no-cleanup] [--sew-lines internal|outline|off]
 * [--export-dxf OUT.DXF [--format 1|2|3] [--sizes A,B] [--cut-line boundary|layer]]`, one
 * exchange file imported from the command line without a person at the screen.
 *
 * The run takes the program's ordinary start-up on the headless display (the resource file,
 * the preferences of the XDG_* folders) but never hands over to a design that already runs,
 * makes a new pattern document and a garment, imports the file by the road of File > Import
 * (importDxfFile, then the finishing hooks), saves the document to --out by the road of Save As
 * and the garment beside it (the same name with ".GAR"), and ends. Without --out the garment
 * stays in memory.
 * Alerts go to standard error; questions take the button that changes nothing.
 *
 * With --print-summary it prints one JSON line: when the file was taken
 *   {"mode":"aama"|"plain","units":"metric"|"english"|"","blocks":N,"inserts":N,
 *    "messages":[{"code":C,"count":N}...],"patterns":N,...,"garment":{"articles":N,"sizes":N}}
 * (units from the last UNITS header text, "" without one; messages: each message code the
 * import recorded, once in the order first met, with how often; patterns: those of the document afterwards, with per piece "sizes", the number of
 * sizes its grade rules carry, 1 when ungraded; garment: the articles and sizes of the garment
 * the import filled), and when it was refused
 *   {"refused":ENTRY,"text":"..."}
 * with the first message shown: its entry of the error list, 0 for an internal message.
 *
 * A plot (--kind hpgl, or without --kind a plot file name: .plt, .hpgl, .hpg, .hp) goes to the
 * HP-GL import instead (importHpglForSummary): --units-per-cm U its scale (the standard one
 * without), --no-cleanup leaves the plot's lines as drawn; its summary is that import's line.
 * --kind dxf reads a file of any name as DXF. --sew-lines sets for the run what a DXF file's
 * sew lines (layer 14) beside its cut line become (the exchange options' setting
 * gImportSewLines): internal lines of the cut line, the outline with the cut line its seam
 * allowance, or nothing.
 * Gerber folders and piece files go to gerberrun.h's run, PGS and EXP files (--kind pgs|exp,
 * or a .pgs or .exp file name) to pgsrun.h's.
 *
 * With --export-dxf OUT.DXF the run's garment is then exported as File > Export DXF does, with
 * dialog 454 answered by --format (3, AAMA with rule table, by default; 2 graded nest; 1 the
 * sizes of --sizes A,B, the base size alone without it) and its two options by --cut-line
 * (boundary: the cut line is written as the boundary, the sew line of a piece with a seam
 * allowance on layer 14; layer: the sew line is the boundary and the cut line a layer of its
 * own; neither without it). The files are written into a new
 * folder beside OUT and moved over any files of the same names only when the whole export
 * went well; the summary adds "exported", the files written. A failed export is refused with
 * {"refused":0,"text":"The DXF file was not written: ..."}, naming the write that failed and
 * its reason (or the export's own message).
 *
 * Exit codes: 0 taken (and saved and exported when asked), 1 refused, not saved or not
 * exported, 2 a usage error.
 *
 * Owns nothing past the run.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_IMPORTSUMMARY_H
#define VESTAMO_DESIGN_EXCHANGE_IMPORTSUMMARY_H

#include <string>

/* Program text (a piece name, a message) as a JSON string literal in UTF-8, as a terminal or a
   script reads the run's lines. */
std::string jsonProgramText(const std::string &text);

/* 1 when the command line asks for the import run (its first argument is --import); the
   headless display is then chosen, before the display starts. */
int beginImportCommandLine(int argc, char **argv);
/* The run itself, after the program's services are installed; the exit code. */
int runImportCommandLine(int argc, char **argv);

/* The run's garment (a new one when there is none) and, with an --out path, its file beside
   the document: the path's name with ".GAR" for its extension, made now and saved by the
   import and the document's Save As. 0 when the garment or its file cannot be made. */
int makeRunGarment(const char *out);
/* Removes the garment file makeRunGarment made, when there was none of that name before: a
   run that ends without its document leaves nothing. */
void deleteMadeGarmentFile(void);

#endif
