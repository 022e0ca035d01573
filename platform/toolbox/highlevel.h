/*
 * highlevel.h: high-level events: requests from the system to the program, and their handlers.
 *
 * A high-level event (kind kHighLevelEvent) carries its request in the message: open the
 * application, open documents, print documents, quit, or close the frame (its close box, the
 * end of the session). All are of class 'aevt'. The program installs one handler per class
 * and request; AEProcessAppleEvent builds the event record and hands it to its handler.
 *
 * The documents of an open or print request are the event's direct object ('----'), a list of
 * file references (FSSpec). They come from the paths waiting when the event is processed, which the
 * display layer hands over through gAENextDocumentPath (files dropped on the frame or named on
 * the command line); each path becomes one item: its folder's volume and id and its name. A
 * path whose folder does not exist or whose name is empty or longer than 255 bytes gives an
 * item that cannot be read as a file reference (errAECoercionFail).
 *
 * The missed-keyword attribute ('miss') tells whether a handler left a required parameter
 * unread: the direct object of an open or print request is required until AEGetParamDesc
 * has read it. The capability query 'evnt' (sysenv.h) answers bit 0: events are supported.
 *
 * This file owns the handler table, the event and list records and the path hook; the meaning
 * of each request is the program's.
 */
#ifndef VESTAMO_TOOLBOX_HIGHLEVEL_H
#define VESTAMO_TOOLBOX_HIGHLEVEL_H

#include <stddef.h>

#include "platform/toolbox/events.h"
#include "platform/toolbox/files.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef OSType AEEventClass;
typedef OSType AEEventID;
typedef OSType AEKeyword;
typedef OSType DescType;

enum { kCoreEventClass = FOUR_CC('a', 'e', 'v', 't') };

/* Requests (the event's message) */
enum {
  kAEOpenApplication = FOUR_CC('o', 'a', 'p', 'p'),
  kAEOpenDocuments = FOUR_CC('o', 'd', 'o', 'c'),
  kAEPrintDocuments = FOUR_CC('p', 'd', 'o', 'c'),
  kAEQuitApplication = FOUR_CC('q', 'u', 'i', 't'),
  kAECloseFrame = FOUR_CC('c', 'l', 'o', 's')  /* the frame's close box or the session's end */
};

enum {
  keyDirectObject = FOUR_CC('-', '-', '-', '-'),
  keyMissedKeywordAttr = FOUR_CC('m', 'i', 's', 's'),
  typeAEList = FOUR_CC('l', 'i', 's', 't'),
  typeFSS = FOUR_CC('f', 's', 's', ' '),
  typeWildCard = FOUR_CC('*', '*', '*', '*'),
  typeKeyword = FOUR_CC('k', 'e', 'y', 'w')
};

enum {
  errAECoercionFail = -1700,
  errAEDescNotFound = -1701,
  errAEIllegalIndex = -1719,
  errAEEventNotHandled = -1708,
  errAEParamMissed = -1715
};

/* One document of a list: its file reference (ok 0 when the path could not be made one) and
   the path it was handed over as. */
typedef struct AEDocItem {
  Boolean ok;
  FSSpec spec;
  char *path;
} AEDocItem;

typedef struct AEDescList {
  DescType descriptorType;  /* typeAEList, or 0 for an empty descriptor */
  long count;
  AEDocItem *items;         /* owned by the descriptor; AEDisposeDesc frees them */
} AEDescList;

typedef struct AppleEvent {
  AEEventClass eventClass;
  AEEventID eventID;
  Boolean hasDirectObject;  /* open and print requests */
  Boolean directObjectRead; /* set by AEGetParamDesc */
  AEDescList documents;     /* the direct object; the event record owns it */
} AppleEvent;

typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent *event, AppleEvent *reply, long refCon);

/* The next path waiting for an open or print request into path (cap bytes): 1, or 0 when none
   waits. The default has none; the display layer installs its dropped-file list. */
extern Boolean (*gAENextDocumentPath)(char *path, size_t cap);

/* Installs (or, with nil, removes) the handler of a class and request. isSysHandler is
   accepted for the program's handlers only (0); 1 gives paramErr. */
OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                            AEEventHandlerProcPtr handler, long refCon, Boolean isSysHandler);
/* The handler's result; errAEEventNotHandled when none is installed or the event is not a
   high-level one. */
OSErr AEProcessAppleEvent(const struct EventRecord *pEvent);

/* The direct object as a list (desiredType typeAEList or typeWildCard): a copy the caller
   disposes; errAEDescNotFound for an event without one. */
OSErr AEGetParamDesc(const AppleEvent *event, AEKeyword keyword, DescType desiredType,
                     AEDescList *result);
OSErr AECountItems(const AEDescList *list, long *count);
/* Item index (1 = first) as a file reference (desiredType typeFSS, maxSize at least
   sizeof(FSSpec)); errAEIllegalIndex past the list, errAECoercionFail for an item that is no
   file reference. */
OSErr AEGetNthPtr(const AEDescList *list, long index, DescType desiredType, AEKeyword *keyword,
                  DescType *typeCode, void *dataPtr, long maxSize, long *actualSize);
/* The path item index was handed over as, into path (cap bytes); 0 when the index is bad. */
Boolean AEGetNthPath(const AEDescList *list, long index, char *path, size_t cap);
/* Attribute 'miss': noErr with the keyword when a required parameter was not read, else
   errAEDescNotFound. Other attributes: errAEDescNotFound. */
OSErr AEGetAttributePtr(const AppleEvent *event, AEKeyword keyword, DescType desiredType,
                        DescType *typeCode, void *dataPtr, long maxSize, long *actualSize);
OSErr AEDisposeDesc(AEDescList *desc);
/* The object support the handlers may use: nothing to set up over this layer. */
OSErr AEObjectInit(void);

#ifdef __cplusplus
}
#endif

#endif
