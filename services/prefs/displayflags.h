/*
 * displayflags.h: the program-wide switches of the Display menu (the per-document ones are the
 * display bits of DocStateRec, patmodel/patdoc.h).
 *
 *   gShowPathInTitles   pattern window titles and their Windows-menu items show the file's full
 *                       path instead of its name (read by the window titles, storage/files);
 *   gPatNameAltMode     the pattern names are drawn in their second label mode: set when the
 *                       names are switched on with the Option key held, cleared when they are
 *                       switched off.
 * Both are switched by the Display menu's commands (design/menus/displaycmds.h).
 *
 * Owns gShowPathInTitles and gPatNameAltMode.
 */
#ifndef VESTAMO_SERVICES_PREFS_DISPLAYFLAGS_H
#define VESTAMO_SERVICES_PREFS_DISPLAYFLAGS_H

extern unsigned char gShowPathInTitles;  /* nonzero: window titles show the file's full path */
extern unsigned char gPatNameAltMode;    /* nonzero: the names' second label mode */

#endif
