/*
 * strategy_choice.cpp: the AUTO portfolio statistics.
 */
#include "nestengine/placement/strategy_choice.h"

AutoStrategyStats g_auto_stats = {0, 0, 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr};
