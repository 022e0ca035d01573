/*
 * articlerename.h: the garment's articles following a pattern renamed by Undo or Redo.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_ARTICLERENAME_H
#define VESTAMO_DESIGN_GARMENTS_ARTICLERENAME_H

/* Gives the current garment's articles that refer to the first selected pattern of the current
   document (by its id and the document's file) that pattern's present name. */
void renameArticlesAfterUndo(void);

#endif
