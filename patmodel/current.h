/*
 * current.h: the current documents of the program.
 *
 * A PatDoc and a GarmentRec each begin with their own FileInfo (patmodel/docfileinfo.h);
 * code that needs only the file location reads it through that first field.
 *
 * Provisional: the records themselves belong to the pattern model and are only declared here;
 * the model will define them and set these globals.
 */
#ifndef VESTAMO_PATMODEL_CURRENT_H
#define VESTAMO_PATMODEL_CURRENT_H

struct PatDoc;
struct GarmentRec;

extern PatDoc **gCurPatDoc;         /* the current pattern document, nil for none */
extern GarmentRec **gCurGarment;    /* the current garment, nil for none */

#endif
