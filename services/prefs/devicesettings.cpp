/*
 * devicesettings.cpp: the default device's setting globals (see devicesettings.h).
 */
#include "shell/prefs/devicesettings.h"

Str255 gDevFolder = {0};
