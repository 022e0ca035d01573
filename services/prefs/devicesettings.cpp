/*
 * devicesettings.cpp: the default device's setting globals (see devicesettings.h).
 */
#include "services/prefs/devicesettings.h"

Str255 gDevFolder = {0};
