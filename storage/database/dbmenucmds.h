/*
 * dbmenucmds.h: the database exports of the Garment menu.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 * exportStyleToDatabase first opens and closes its connection to the database server (over
 * REST when the preferences name a server host and port, else over ODBC), asking for the login
 * at first use, so that the login works before the export does; it sends no style.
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
