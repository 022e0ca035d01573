/*
 * devicesettings.h: the setting globals of the default plot and cut device.
 *
 * Provisional: only the plot-file folder so far, which the file layer tests before a plot
 * file is written; the preferences will fill it from their default device entry.
 */
#ifndef VESTAMO_SERVICES_PREFS_DEVICESETTINGS_H
#define VESTAMO_SERVICES_PREFS_DEVICESETTINGS_H

#include "platform/toolbox/types.h"

extern Str255 gDevFolder;  /* folder of the plot files, colon form; empty when not set */

#endif
