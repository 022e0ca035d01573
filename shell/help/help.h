/*
 * help.h: the help index, the help key, help mode and the help window.
 *
 * A help topic is a 16-bit number; 0 means no help. buildHelpIndex numbers the topics from the
 * menus' item counts at start-up: first the menus (each its item count + 1 topics, the first for
 * the title), then the garment and table windows, the areas of a pattern window's palette, the
 * dialogs, the drags, the edit modes and the tools. The help file beside the program holds a
 * text per topic, found through its index (big-endian):
 *
 *   OFFSET  SIZE     FIELD
 *   0       2        N
 *   2       10 each  N + 1 entries: topic (2), offset of the text (4), its length (4)
 *
 * An entry of topic 0 holds the text shown for topics without their own; the last byte of each
 * text is not shown. Help is asked for by the help key (Help, F1 or Command-/) in a dialog
 * (dialogFilter), while a tool waits for a click (the tool waiting loops), or from the event
 * loop: outside an edit mode that answers at once, the key starts help mode, and the next menu
 * choice or click shows help instead of acting.
 *
 * Owns gHelpMode, the topic bases, the help file's name and folder and the help window.
 */
#ifndef VESTAMO_SHELL_HELP_HELP_H
#define VESTAMO_SHELL_HELP_HELP_H

#include <stdint.h>

#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/events.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

enum {
  kHelpStrList = 1007,       /* 3 no help text, 4 to 9 window parts, 10 the help file's name */
  kHelpWindowWidth = 550,
  kHelpWindowHeight = 342,
  kHelpMenuPicture = 3101,
  kHelpDialogPicture = 3102,
  kHelpLogoPicture = 3100,
  kHelpCursorId = 516
};

/* Fixed topics */
enum {
  kHelpCloseBox = 1, kHelpZoomBox = 2, kHelpGrowBox = 3, kHelpTitleBar = 4, kHelpDesktop = 5,
  kHelpSystemWindow = 6, kHelpOtherWindow = 7, kHelpBackWindow = 8, kHelpScrollBars = 9,
  kHelpDrawingArea = 10, kHelpRulers = 11
};

extern unsigned char gHelpMode;      /* nonzero while help mode is on or help is shown */
extern Str255 gHelpFileName;
extern int16_t gHelpVolume;
extern int32_t gHelpDirId;
extern int32_t gHelpMenuBase[26];
extern int32_t gHelpGarmentTopic, gHelpTableTopic;
extern int32_t gHelpToolBase[11];
extern int32_t gHelpDialogBase, gHelpDragBase, gHelpModeBase, gHelpToolModeBase;
extern short gHelpPictureId;
extern Rect gHelpViewRect, gHelpDestRect;

/* Hooks for what lives above: the page of the paged dialogs 412 and 418 (-1 none), the current
   tool, the variant a document remembers for a palette tool and the kind of the drag under
   way. Safe defaults: no page, tool 0, the tool itself, drag kind 0. */
struct HelpHooks {
  int32_t (*dialogPage)(void);
  int32_t (*currentTool)(void);
  int32_t (*rememberedTool)(short tool);
  int32_t (*dragKind)(void);
};
extern HelpHooks gHelpHooks;

void buildHelpIndex(void);
Boolean isHelpKey(short keyCode, short ch, EventModifiers modifiers);
void doHelpKey(void);
void doHelpClick(const EventRecord *event);
void showMenuItemHelp(short menuId, short item);
void showMenuResultHelp(long menuResult);
void showHelpTopic(short topic, short pictureId, ConstStringPtr title);
void showHelpOverTool(short topic, short pictureId, ConstStringPtr title);
short showDialogHelp(void);
void showDragHelp(void);
void showTableWindowHelp(void);
void showGarmentWindowHelp(void);
void showEditModeHelp(void);
void showWindowPartHelp(short part);
void showPatWindowHelp(WindowPtr window, Point where);
void showHelpCursor(void);

/* Topics of what the user points at */
short menuItemHelpTopic(short menuId, short item);   /* the title, for item 0 */
/* The title the help window gives a menu item: its text, a submenu's behind its parent's. */
void menuItemHelpTitle(short menuId, short item, StringPtr title);
short paletteHelpTopic(short area, short index);
/* Variant v (0 the group's main tool) of palette group g; 0 when there is no such tool. */
short toolVariantHelpTopic(short group, short variant);
short dialogHelpTopic(void);
void dialogHelpTitle(StringPtr title);
short dragHelpTopic(void);
short editModeHelpTopic(void);
short toolHelpTopic(void);

Boolean dialogFilter(DialogPtr dialog, EventRecord *event, short *itemHit);
/* The help key of a dialog's key-down: the dialog's help topic is shown and the default
   button outlined again; false for any other event. buildHelpIndex installs it as the plain
   dialog key filter's help (gDialogHelpKeyHook). */
Boolean dialogHelpKey(DialogPtr dialog, const EventRecord *event);
Boolean getToolClick(EventRecord *event);
Boolean getToolClickOrKey(EventRecord *event);
Boolean getToolClickOrUpdate(EventRecord *event);

/* The last help asked for, for the caller and its tests: topic, the text as shown (title line
   included), how many help windows ran and how many topics found no text. */
extern short gHelpShownTopic;
extern long gHelpShownCount;
extern char gHelpShownText[512];
extern long gHelpNoTextCount;               /* topics the help file has no text for */
extern long gMenuHelpCount;                  /* menu items whose help was asked for */
extern short gMenuHelpMenu, gMenuHelpItem;   /* the last one */

#endif
