/*
 * pgsimport.h: the PGS and EXP import as the user meets it: Import > PGS/EXP asks for a file,
 * reads it whole, offers recovery of a damaged export, lets the user choose pieces or one model
 * (the chooser of the Gerber import, names sorted and cut to 20 characters), makes the new
 * garment of a model, translates the chosen pieces into a new pattern document and shows the
 * warnings collected.
 *
 * The garment of a model is named after the model's stream name, made fit to be a file name by
 * the shared file-name sanitiser.
 *
 * Owns these routines and their hooks; reading is pgsreader.h's, translation pgstranslate.h's.
 */
#ifndef VESTAMO_DESIGN_EXCHANGE_PGSIMPORT_H
#define VESTAMO_DESIGN_EXCHANGE_PGSIMPORT_H

#include <stdint.h>

#include <string>

#include "platform/toolbox/types.h"

/* The Import menu's entry: modelFlag 1 imports a model of an EXP file into a garment, 0 pieces
   of an EXP or PGS file. 1 when the import ran to its end. */
long importPgsExp(int32_t modelFlag);

/* Reads the named file and runs the import into a new pattern document: 1, or 0 on failure
   (after its message). */
int readPgsExpFile(ConstStringPtr name, short vol, long dirID, int32_t modelFlag);

/* The garment file name proposed for a model: its stream name with every dot but a last one
   turned into a blank, through the file-name sanitiser, and ".GAR". */
std::string pgsGarmentFileName(const std::string &streamName);

/* Set by readPgsExpFile when the run filled a garment from a model (a damaged export read in
   recovery mode has no model); cleared at its start. */
extern uint8_t gPgsGarmentMade;

/* The new garment of a model (saveGarmentCmd by default, which asks where to save it): 1 made,
   0 refused. */
extern long (*gPgsNewGarmentHook)(ConstStringPtr fileName);

#endif
