/*
 * dispatch.h: a menu choice routed to its command.
 *
 * doMenuChoice takes the packed result of a menu selection (menu id << 16 | item), remaps some
 * command keys to other items, refuses disabled items and hands the pair to doMenuCommand,
 * which routes it to one handler per menu; in help mode the choice shows the item's help
 * instead. Each handler maps item numbers to the program's commands. The handlers acting on
 * the current pattern document set its drawing origin from the scroll bars before the command
 * and put it back afterwards, and mark the document changed when the command reports a change.
 *
 * Owns nothing beyond the handlers.
 */
#ifndef VESTAMO_DESIGN_MENUS_DISPATCH_H
#define VESTAMO_DESIGN_MENUS_DISPATCH_H

#include <stdint.h>

#include "platform/toolbox/types.h"

long doMenuChoice(long menuResult, Boolean fromKey);   /* always 1 */
void doMenuCommand(short menuId, short item);

long doAppleMenu(short item);
long doFileMenu(short item);
long doEditMenu(short item);
long doMenu1004(short item);
long doViewMenu(short item);
long doGradingMenu(short item);
long doMenu1007(short item);
long doMenu1008(short item);
long doMenu1009(short item);
long doStatesMenu(short item);
long doGarmentMenu(short item);
long doRotateSubmenu(short item, int variant);
long doDartSubmenu(short item);
long doDartPointSubmenu(short item);
long doPrefsSubmenu(short item);
long doGradePickSubmenu(short item);
long doImportSubmenu(short item);
long doGradingModeSubmenu(short item);
long doGradeSetSubmenu(short item);
long doImageSubmenu(short item);
long doViewStateSubmenu(short item);

/* Makes the menus' hooks of the lower layers (services/menubar) run the rules and the dispatch. */
void installMenuHooks(void);

#endif
