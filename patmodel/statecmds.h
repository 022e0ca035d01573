/*
 * statecmds.h: the saved-state commands of the States menu.
 *
 * PROVISIONAL. The modules that own these commands are not built yet. Until they are, each
 * one records itself in the command trace, beeps with the explanation "not available yet"
 * and changes nothing; the ones with a result answer 0 (nothing changed, not taken).
 *
 * Owns nothing.
 */
#ifndef VESTAMO_PATMODEL_STATECMDS_H
#define VESTAMO_PATMODEL_STATECMDS_H

#include <stdint.h>

long saveStateCmd(void);
long importStateCmd(void);
long statesDialogCmd(void);
long viewSavedState(int32_t item, int32_t count);
long restoreSavedStateCmd(int32_t item);
long takeFromSavedState(int32_t item);
long changeGradingMode(int32_t mode);
long markGradingStale(int32_t dependents);

#endif
