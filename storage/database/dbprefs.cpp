/*
 * dbprefs.cpp: provisional database folder preferences (see dbprefs.h).
 */
#include "storage/database/dbprefs.h"

unsigned char gDbFolderSet = 0;

void readDbPreferences(void) {}
