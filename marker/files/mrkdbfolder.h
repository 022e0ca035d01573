/*
 * mrkdbfolder.h: the marker handed to the database server through the DB folder: the
 * "MarkerData.txt" and "mSearch.txt" transfer files of the current marker, a picture of it on
 * the clipboard, and the hand-over program that takes them to the server.
 *
 * "MarkerData.txt": one line of seventeen fields, a tab after each but the last, ended by a
 * line feed:
 *
 *   FIELD   CONTENT
 *   1       the marker's fabric as shown, in the file character set
 *   2       the fabric width in cm, "%5.2f"
 *   3       the marker length in cm, "%5.2f" (the cost calculation's, on a copy)
 *   4       the marker's waste in percent, "%5.2f"
 *   5       the fabric presentation: entry 6 (open), 7 (folded or tubular) or 8 (step
 *           across) of string list 1007
 *   6-15    the ordered quantities of the first ten sizes of the first garment entry, 0 for
 *           sizes beyond its garment's size count
 *   16      the marker file's folder and name as a host path, the DB root taken off its start
 *           when it begins with it, in the file character set
 *   17      "0" when the DB root was taken off field 16, "1" when not
 *
 * Without a garment entry the line ends after field 5 and its tab.
 *
 * "mSearch.txt": one line, the first garment entry's garment file name without a final ".GAR"
 * and, after a tab, the marker file's folder and name in colon form, the DB root (in colon
 * form) taken off its start; then a line feed.
 *
 * Both lines are built before anything is written: a line that cannot be built (no garment
 * entry for the search line, a field holding a tab, CR or LF, short memory) stops the export
 * with a message, and then no file is written and nothing is started. Nothing in the DB folder
 * is ever run: the hand-over program is the installation's setting "MarkerHandOver"
 * (dbhandover.h).
 *
 * Results: exportMarkerDbFolder and the line builders answer 0 for success, as the
 * transfer routines of the design side do; the names below say so.
 *
 * Owns the command and its two lines; the transfer text and files are dbtransferfile's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKDBFOLDER_H
#define VESTAMO_MARKER_FILES_MRKDBFOLDER_H

#include "platform/toolbox/types.h"

struct MrkDoc;

#define kMarkerHandOverKey "MarkerHandOver"

enum {
  kMarkerDataSizes = 10,         /* sizes of the first garment entry written */
  kDbPictureMargin = 20,         /* pixels round the clipboard picture */
  kPresentationList = 1007,      /* string list of the presentation texts, entries 6 to 8 */
  kPresentationOpen = 6
};
/* The clipboard picture is a third of the marker's size. */
constexpr double kDbPictureScale = 1.0 / 3.0;

/* File > Export Marker Data...: 0 after the files were written and the hand-over started; 1
   when it stopped at a message (no DB folder, a former file still there, a line that could
   not be built, a failed write, no picture, no hand-over program). */
long exportMarkerDbFolder(void);

/* Fill the transfer text (dbtransferfile.h) with the line of the marker: 0 when built, 1 when
   not (after a message; the text is freed then). */
int buildMarkerDataLine(MrkDoc **marker);
int buildMarkerSearchLine(MrkDoc **marker);

/* The presentation text of a fabric layout (entry 6, 7 or 8 of list 1007). */
void presentationText(int32_t fabricLayout, StringPtr out);

#endif
