/*
 * dbmenucmds.h: the database exports of the Garment menu: the transfer files of the DB folder
 * (exportPatternDataFile, dbpatterndata.h) and the style stored on the database server
 * (exportStyleToDatabase, dbstyleexport.h).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_STORAGE_DATABASE_DBMENUCMDS_H
#define VESTAMO_STORAGE_DATABASE_DBMENUCMDS_H

#include "storage/database/dbpatterndata.h"
#include "storage/database/dbstyleexport.h"

#endif
