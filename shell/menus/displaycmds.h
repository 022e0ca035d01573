/*
 * displaycmds.h: the display switches of the View menu and the commands that change the drawing order of
 * the selection, its graded and cut lines and the construction lines.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_SHELL_MENUS_DISPLAYCMDS_H
#define VESTAMO_SHELL_MENUS_DISPLAYCMDS_H

#include <stdint.h>

long togglePathInTitles(void);
long toggleConstrLines(void);
long togglePageLayout(void);
long toggleVertexMarks(void);
long togglePatNames(void);
long toggleGrainLines(void);
long togglePointIcons(void);
long togglePointTexts(void);
long toggleVertexDetails(void);
long toggleLinkedCopies(void);
long togglePatSizes(void);
long toggleEdgeLengths(int32_t which);
long togglePatXY(void);
long toggleAltSnap(void);
long togglePatDates(void);
long toggleRulers(void);
long bringSelToFront(int32_t toFront);
long toggleSelPatLines(int32_t which);
long deleteAllConstrLines(void);

#endif
