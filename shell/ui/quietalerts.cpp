/*
 * quietalerts.cpp: the alert-silencing flag (see quietalerts.h).
 */
#include "shell/ui/quietalerts.h"

long gQuietAlerts = 0;
