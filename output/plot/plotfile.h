/*
 * plotfile.h: plot files: their names, opening (with the repeated emission, the follow-on
 * page files and the named-file mode), writing and closing; the high-character map.
 *
 * Plotters and cutters are never driven through a port: every plot or cut goes to a plot file
 * the user sends to the device. A plot file is written safely: openPlotFile creates a fresh
 * temporary file beside the target, the drivers write into it, and closePlotFile puts it in
 * the target's place only when every write and the close succeeded; otherwise the temporary
 * file is deleted and the old file (if any) stays as it was. So a failed plot leaves no half
 * file, and a shorter plot leaves nothing of a longer old one behind.
 *
 * Names that come from the configuration (the device's suffix, the named file) must be plain
 * file names: they never reach another folder.
 *
 * Owns the plot-file globals of the output code and the last plot file; the drivers' command
 * languages are in textcmd.h and hpgl.h.
 */
#ifndef VESTAMO_OUTPUT_PLOT_PLOTFILE_H
#define VESTAMO_OUTPUT_PLOT_PLOTFILE_H

#include <stdint.h>

#include "platform/toolbox/types.h"

/* Prompt of the save dialog for plot files */
enum { kPlotFilePrompt = 11 };

extern Str255 gPlotFileName;      /* the named-file mode's file name (device dialog) */
extern uint8_t gUseNamedPlotFile; /* the named-file mode is on */
extern int32_t gPlotFileNumber;   /* running number of the follow-on page files; the run resets */
extern uint8_t gPageFileFollows;  /* the file of a further page is being opened */
extern uint8_t gReplotPass;       /* the plot run repeats an emission into the last file */

/* The file most recently opened by openPlotFile; the verification and a repeat use it. */
struct LastPlotFile {
  Str255 name;
  short vol;
  long dirID;
};
extern LastPlotFile gLastPlotFile;

/* The plot file name of the current document: its file name without a final .PAT, .MRK or
   .GAR, then "." and gPlotFileSuffix. */
void currentPlotFileName(StringPtr name);

/* Opens a plot file for writing: name is the proposed name in and the name used out; with
   allowNamed the named-file mode may choose it; prompt is the save dialog's. 1 when the file is
   open (ref, vol, dirID out), 0 when the user cancelled or it could not be made (shown). */
int openPlotFile(StringPtr name, short *ref, short *vol, long *dirID, Boolean allowNamed,
                 short prompt);
/* Copies the first 128 bytes of 'MAPC' 131 into gHighCharMap when the resource exists. */
void loadHighCharMap(void);
/* Flushes and closes the file and puts it in its place; 1, or 0 when a write or the close
   failed (the error has been shown; the old file is unchanged and nothing new is left). */
int closePlotFile(short ref, short vol);
/* Closes the file and deletes what was written; the old file stays (an emission that
   stopped). */
void discardPlotFile(short ref);

/* Writing: 1 when the bytes were written; a failure is shown by the file layer once and makes
   closePlotFile discard the file. */
int writePlotCStr(const char *text, short ref);          /* nil writes nothing */
int writePlotPStr(ConstStringPtr text, short ref);       /* the characters without the length */
int writePlotChar(uint8_t c, short ref);
int writePlotBytes(const void *data, long count, short ref);
/* The current write position of the open plot file; -1 after an error. */
long plotFilePos(short ref);
/* Cuts the file at the current write position, so that a reused file loses any older tail;
   1, or 0 after the error was shown (the file is then not kept). */
int endPlotFileHere(short ref);

#endif
