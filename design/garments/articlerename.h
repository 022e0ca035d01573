/*
 * articlerename.h: the garment's articles following a pattern renamed by Undo or Redo.
 *
 * PROVISIONAL. The garment's article list is not built yet: until it is, the routine records
 * itself in the command trace, beeps with the explanation "not available yet" and changes
 * nothing.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_GARMENTS_ARTICLERENAME_H
#define VESTAMO_DESIGN_GARMENTS_ARTICLERENAME_H

/* Gives the current garment's articles that refer to the first selected pattern that
   pattern's present name. */
void renameArticlesAfterUndo(void);

#endif
