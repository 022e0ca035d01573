/*
 * dbpatterndata.h: the garment handed to the database server through the DB folder: the
 * "PatternData.txt" and "pSearch.txt" transfer files of the current garment and the hand-over
 * that follows them.
 *
 * "PatternData.txt": one line per article, in article order, nine fields separated by tabs,
 * each line ended by a line feed:
 *
 *   FIELD  CONTENT
 *   1      the garment's name without a final ".GAR" (any case), in the file character set
 *   2      the garment's folder and name as a host path, the DB root taken off its start when
 *          it begins with it, in the file character set
 *   3      "0" when the DB root was taken off field 2, "1" when not
 *   4      the line's running number, from 1
 *   5      the article's name, as stored
 *   6      its quantity, decimal
 *   7      its flip value, decimal
 *   8      its fabric type, as stored
 *   9      "0" when the article is locked (bit 0 of its flag word), "1" when not
 *
 * "pSearch.txt": one line, field 1 above and a line feed. A text field holding a tab, CR or LF
 * stops the export before anything is written (the message names the article or garment).
 *
 * Owns the command; the file mechanics are dbtransferfile's, the hand-over dbhandover's.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBPATTERNDATA_H
#define VESTAMO_STORAGE_DATABASE_DBPATTERNDATA_H

#include <stdint.h>

#include "platform/toolbox/types.h"

struct ArticleRec;
struct FileInfo;
struct GarmentRec;

/* The installation setting of the garments' hand-over program (dbhandover.h). */
#define kPatternHandOverKey "PatternHandOver"

/* The article's flip value and flag word (bit 0: locked), the record's fourth and sixth
   numbers. */
int32_t articleFlipValue(const ArticleRec *article);
int32_t articleFlagWord(const ArticleRec *article);

/* The file's folder and name as a host path in the file character set. */
void fileInfoHostPath(const FileInfo &info, StringPtr out);
/* The garment's folder and name as a host path in the file character set (not yet stripped). */
void garmentHostPath(GarmentRec **garment, StringPtr out);
/* The garment's name without a final ".GAR", in the file character set. */
void garmentStyleName(GarmentRec **garment, StringPtr out);

/* The menu command: 0 after the hand-over program was started, 1 when it stopped at a
   message (no DB folder, a former file still there, a field that cannot be carried, a failed
   write, no hand-over program). */
long exportPatternDataFile(void);
/* Fill the transfer text with the lines of the current garment: 0, or 1 when the text cannot
   grow or a field cannot be carried (after its message). */
int buildPatternDataText(void);
int buildSearchText(void);
/* Build their text and write it into the DB folder (gTransferVol, gTransferDir), then free
   the text: 1 when the file was written. */
int writePatternDataTransfer(void);
int writeSearchTransfer(void);

#endif
