/*
 * startup.h: the entry of the program, its frame on the screen, the profile file, the open
 * commands of later starts and the files dropped on the frame.
 *
 * The files a drop hands over come one drop at a time to openDroppedFiles, which opens each
 * through the program's open (openFileByPath in design); the command line's files come as the
 * system's open request instead.
 *
 * WinMain runs first: it keeps the command line and the start folder, makes this process the
 * program's single instance (a later start hands its files over and ends with 0), opens the
 * resource file, places the frame as the profile says, starts the toolbox layer with its start
 * record (startToolboxLayer) and runs the program's main routine
 * (appMain: initialisation, then the event loop). When the loop has ended it writes the
 * frame's placement to the profile and returns the exit code.
 *
 * The profile is "Vestamo-Design.INI" (the help file's name with "INI" for its last three
 * characters) in the user's preferences folder; sections FRAME (left, top, right, bottom,
 * Maximized) and MDI (3D, ScrollBars).
 *
 * Owns the start globals, the frame placement, the document-type table and the open paths.
 */
#ifndef VESTAMO_SHELL_APP_STARTUP_H
#define VESTAMO_SHELL_APP_STARTUP_H

#include <stddef.h>
#include <stdint.h>

#include "platform/toolbox/startrec.h"
#include "platform/toolbox/types.h"
#include "platform/toolbox/windows.h"

constexpr int kPathBytes = 256;     /* the program's own paths, terminator included */
constexpr int kProfilePathBytes = 1024;

extern char gStartDir[kPathBytes];             /* the current folder at start */
extern int gInstance;  /* this start's role among the program's starts (InstanceRole) */
extern char gCmdLine[kCmdLineBytes];           /* the arguments after the program, space-separated */
extern char gHelpFilePath[kPathBytes];         /* the help file beside the program */
extern char gManualPath[kPathBytes];           /* the HTML manual beside the help file */
extern char gProfilePath[kProfilePathBytes];   /* the profile; empty when there is none */
extern uint32_t gFrameFlags;                   /* 0x29; bit 20 from "3D" of section MDI */
extern int gScrollBars;                        /* "ScrollBars" of section MDI */

/* The document types the file dialogs offer, ended by an entry of type 0 and "???". */
struct DocTypeRec {
  uint32_t fileType;
  char extension[4];     /* three characters */
  char filter[33];       /* at most 32 characters */
};
constexpr int kDocTypeCount = 3;
extern DocTypeRec gDocTypes[kDocTypeCount + 1];

int WinMain(int argc, char **argv);  /* the exit code */
void appMain(void);                  /* initToolbox, initApplication, the event loop */

int registerWindowClasses(uint32_t styleBits);
int initInstance(void);
int createFrameWindow(ConstStringPtr title);
/* Fills the start record (initStartHooks, layerCallback, the program's resource-type procedure
   and types through gAppHooks.startResTypes, gCmdLine, gStartDir) and starts the toolbox layer
   with it; 0 when the layer refuses. */
int startToolboxLayer(void);
/* The resource-type procedure of the start record: a 'HEX#' resource's leading 16-bit count
   comes to host order; the other listed types load as they are. 1, or 0 for an index outside
   the list. */
long resTypeCallback(short index, Ptr data, long size);
ResTypeProc getResTypeCallback(void);
/* design's resource types into the start record: resTypeCallback and its nine types. */
void fillStartResTypes(StartRec *rec);
/* argv[1..] joined by single spaces into dest (cap bytes); an argument that does not fit is
   left out with all after it. */
void joinCmdLine(int argc, char **argv, char *dest, size_t cap);
int saveFramePlacement(void);

/* dest (kPathBytes) gets name in the program's own folder; a name beginning with '.' replaces
   the program file's extension instead, and an absolute name is copied as it stands. 0, with
   dest empty, when the result would not fit. */
int makeProgramFilePath(char *dest, const char *name);
/* The same against the program file at modulePath. */
int makeProgramFilePathFrom(char *dest, const char *modulePath, const char *name);

/* The frame's commands below 256, those of its Help menu: 129 explains the last beep; 130, 131,
   133 and 134 open the manual at "command", "glossary", "procedures" and "windows", 136 at help
   on help; 132 goes to the layer's menu commands as command 0, which names no choice; others
   do nothing. A manual that is missing or cannot be shown says so. */
void doFrameCommand(int command);
/* Idle time: tells the user, once for each failure, when a page handed to the browser (the
   manual, an exported drawing) could not be shown: xdg-open found no browser, or failed. */
void reportBrowserFailure(void);
/* The frame's Help menu (menu kFrameHelpMenu, hung at the end of the bar by installFrameMenu)
   and the frame command of each of its items, 0 for none. */
constexpr short kFrameHelpMenu = 128;
void installFrameMenu(void);
int frameHelpMenuCommand(short item);

int queryCloseChildren(void);
void openFileByPath(const char *path);
/* The files dropped on a window (window may be nil: the frame), each opened through the
   program's open (gAppHooks.openPath), at most 255 bytes of path; nothing when none waits. */
void openDroppedFiles(WindowPtr window);
/* Counts path among the files asked to be opened (wasOpenedByPath). */
void noteOpenedPath(const char *path);

/* Open commands from later starts: each refused one says "Unable to open file", unless the
   program passes such a path over (gAppHooks.ignoresPath); the others go to the program's
   open (gAppHooks.openPath: openFileByPath in design). Called by the event loop between
   events. The open command comes through the instance socket (platform/winsvc/instance.h),
   which stands where a registered window message (gOpenCommandMsg) carried it. */
void takeOpenCommands(void);
/* A path that an open command may open: at most 255 bytes, an existing regular file whose
   name the program opens (gAppHooks.isOpenableName: ".PAT" or ".GAR" in design, in any case).
   A path in double quotes is judged by the text inside them. */
int isOpenablePath(const char *path);
/* design's names: ending in ".PAT" or ".GAR", in any case. */
int isPatternOrGarmentName(const char *name);
/* The text inside the double quotes that path begins with (to the closing one, or the end), or
   path itself, into dest (cap bytes); 0 when it is empty or does not fit. */
int unquotePath(const char *path, char *dest, size_t cap);
/* The file an open path names (unquoted as unquotePath does; a bare name lies in the start
   folder): its name (at most 255 bytes) and its folder's volume and id; 0 when the path is
   empty or too long or its folder does not exist. */
int splitOpenPath(const char *path, StringPtr name, int16_t *vRef, int32_t *dirID);
/* The name ends in zEnd, in any case. */
int nameEndsWithNoCase(const char *name, const char *zEnd);

/* What reached openFileByPath and the refusals, for the scripted tests' wait conditions. */
extern long gOpenByPathCount;
extern long gOpenRefusedCount;
int wasOpenedByPath(const char *path);

#endif
