/*
 * dbmenucmds.h: the database exports of the Garment menu.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBMENUCMDS_H
#define VESTAMO_STORAGE_DATABASE_DBMENUCMDS_H

#include <stdint.h>

struct GarmentRec;

long exportPatternDataFile(void);
long exportStyleToDatabase(GarmentRec **garment);

#endif
