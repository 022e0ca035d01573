/*
 * mrkexportcmds.h: the menu names of the marker's exports and of the HP-GL import, put into
 * the marker's command hook: File > Database Picture... (the section pictures), File > Export
 * Costing XML..., File > Import HP-GL Marker..., File > Export Marker Data... (the DB folder)
 * and Output > Piece List.
 *
 * Owns installMarkerExports; the commands are mrkpictures.h's, mrkcostxml.h's,
 * mrkhpglimport.h's, mrkdbfolder.h's and mrkpiecelist.h's.
 */
#ifndef VESTAMO_MARKER_FILES_MRKEXPORTCMDS_H
#define VESTAMO_MARKER_FILES_MRKEXPORTCMDS_H

void installMarkerExports(void);

#endif
