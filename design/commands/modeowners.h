/*
 * modeowners.h: the headers of the commands that own edit modes of this folder (curve copy,
 * edge chains, edge collapsing, point information copy, fold lines, the grading modes, the text
 * tool, annotation frames, slash and spread, spirals), included here for the mode table.
 *
 * Owns nothing.
 */
#ifndef VESTAMO_DESIGN_COMMANDS_MODEOWNERS_H
#define VESTAMO_DESIGN_COMMANDS_MODEOWNERS_H

#include <stdint.h>

#include "design/commands/annotframe.h"
#include "design/commands/annottext.h"
#include "design/commands/copygrading.h"
#include "design/commands/curvecopy.h"
#include "design/commands/edgecollapse.h"
#include "design/commands/edgepick.h"
#include "design/commands/foldcmds.h"
#include "design/commands/pointinfocmds.h"
#include "design/commands/refgrading.h"
#include "design/commands/sizepats.h"
#include "design/commands/slashspread.h"
#include "design/commands/spiralpat.h"
#include "geometry/dpoint.h"
#include "platform/toolbox/types.h"

#endif
