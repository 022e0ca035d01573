/*
 * highlevel.cpp: the high-level event manager (see highlevel.h).
 */
#include "platform/toolbox/highlevel.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolbox/pstrings.h"

namespace {

// What one table slot holds: refCon is kept as given at installation and passed back unchanged on
// each call of the handler.
struct Entry {
  AEEventHandlerProcPtr handler;
  long refCon;
};

// Built on first use, so a handler can be installed even while static objects in other source
// files are still being constructed.
std::map<std::pair<AEEventClass, AEEventID>, Entry> &table() {
  static std::map<std::pair<AEEventClass, AEEventID>, Entry> map;
  return map;
}

// Default for gAENextDocumentPath, so takeDocuments can call the hook without testing it for nil.
Boolean noDocumentPath(char *, size_t) { return 0; }

/* A path as a file reference: its folder (the working folder for a bare name) and its
   last component. */
bool pathToSpec(const std::string &path, FSSpec *spec) {
  if (path.empty() || path.back() == '/') return false;
  size_t slash = path.rfind('/');
  // "a.txt" gives folder ".", "/a.txt" gives "/" and "docs/a.txt" gives "docs". The root needs its
  // own case because cutting at slash 0 would leave an empty folder.
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A Pascal string keeps its length in one byte, so 255 is the longest name the specification can
  // hold.
  if (name.empty() || name.size() > 255) return false;
  int16_t vRef = 0;
  int32_t dirID = 0;
  if (PathToDirID(folder.c_str(), &vRef, &dirID) != noErr) return false;
  spec->vRefNum = vRef;
  spec->parID = dirID;
  CopyCStringToPascal(name.c_str(), spec->name);
  return true;
}

// Frees only the first count paths, so whoever fills a list must raise count after an item's path
// is set. The reset to an empty descriptor makes a second call harmless.
void freeItems(AEDescList *list) {
  for (long i = 0; i < list->count; i++) free(list->items[i].path);
  free(list->items);
  *list = AEDescList{0, 0, nullptr};
}

/* The waiting paths as the event's direct object. */
void takeDocuments(AEDescList *list) {
  std::vector<std::string> paths;
  char buf[4096];
  while (gAENextDocumentPath(buf, sizeof buf)) paths.emplace_back(buf);
  // The type is set before any early return: a request with no waiting paths still carries a list,
  // of zero items, which AECountItems accepts.
  list->descriptorType = typeAEList;
  list->count = 0;
  list->items = nullptr;
  if (paths.empty()) return;
  list->items = static_cast<AEDocItem *>(calloc(paths.size(), sizeof(AEDocItem)));
  if (!list->items) return;
  for (const std::string &p : paths) {
    AEDocItem *item = &list->items[list->count];
    item->path = strdup(p.c_str());
    if (!item->path) break;
    // A path that cannot become a specification keeps its place with ok 0, so item numbers still
    // follow the order of the paths and AEGetNthPath can still return it.
    item->ok = pathToSpec(p, &item->spec) ? 1 : 0;
    list->count++;
  }
}

bool copyList(const AEDescList *from, AEDescList *to) {
  *to = AEDescList{from->descriptorType, 0, nullptr};
  if (from->count == 0) return true;
  to->items = static_cast<AEDocItem *>(calloc((size_t)from->count, sizeof(AEDocItem)));
  if (!to->items) return false;
  for (long i = 0; i < from->count; i++) {
    // The struct copy brings along the source's path pointer, which the next line replaces with a
    // duplicate. As count is not yet raised, freeItems on failure never touches this item.
    to->items[i] = from->items[i];
    to->items[i].path = strdup(from->items[i].path);
    if (!to->items[i].path) {
      freeItems(to);
      return false;
    }
    to->count++;
  }
  return true;
}

} // namespace

Boolean (*gAENextDocumentPath)(char *path, size_t cap) = noDocumentPath;

OSErr AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                            AEEventHandlerProcPtr handler, long refCon, Boolean isSysHandler) {
  if (isSysHandler) return paramErr;
  if (handler) table()[{eventClass, eventID}] = Entry{handler, refCon};
  else table().erase({eventClass, eventID});
  return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord *pEvent) {
  if (!pEvent || pEvent->what != kHighLevelEvent) return errAEEventNotHandled;
  // The class is fixed here, so a handler installed under any other class is not reached through
  // this function.
  AppleEvent event = {kCoreEventClass, pEvent->message, 0, 0, AEDescList{0, 0, nullptr}};
  if (event.eventID == kAEOpenDocuments || event.eventID == kAEPrintDocuments) {
    event.hasDirectObject = 1;
    // Runs before the handler lookup, so the waiting paths are used up even when no handler is
    // installed.
    takeDocuments(&event.documents);
  }
  auto it = table().find({event.eventClass, event.eventID});
  OSErr result = errAEEventNotHandled;
  if (it != table().end()) {
    AppleEvent reply = {kCoreEventClass, event.eventID, 0, 0, AEDescList{0, 0, nullptr}};
    // The iterator is not used after this call, so a handler may replace or remove its own entry
    // while it runs.
    result = it->second.handler(&event, &reply, it->second.refCon);
    freeItems(&reply.documents);
  }
  // The event's list dies here; a handler that needs the documents longer must keep its own copy.
  freeItems(&event.documents);
  return result;
}

OSErr AEGetParamDesc(const AppleEvent *event, AEKeyword keyword, DescType desiredType,
                     AEDescList *result) {
  if (!event || !result) return paramErr;
  *result = AEDescList{0, 0, nullptr};
  if (keyword != keyDirectObject || !event->hasDirectObject) return errAEDescNotFound;
  if (desiredType != typeAEList && desiredType != typeWildCard) return errAECoercionFail;
  if (!copyList(&event->documents, result)) return memFullErr;
  // Handlers get a const event, yet the read must be recorded for AEGetAttributePtr. It is set
  // only after the copy succeeds, so a failed read still counts as missed.
  const_cast<AppleEvent *>(event)->directObjectRead = 1;
  return noErr;
}

OSErr AECountItems(const AEDescList *list, long *count) {
  if (!list || !count) return paramErr;
  if (list->descriptorType != typeAEList) return errAECoercionFail;
  *count = list->count;
  return noErr;
}

OSErr AEGetNthPtr(const AEDescList *list, long index, DescType desiredType, AEKeyword *keyword,
                  DescType *typeCode, void *dataPtr, long maxSize, long *actualSize) {
  if (!list || !dataPtr) return paramErr;
  if (index < 1 || index > list->count) return errAEIllegalIndex;
  const AEDocItem &item = list->items[index - 1];
  if (desiredType != typeFSS || !item.ok || maxSize < (long)sizeof(FSSpec)) return errAECoercionFail;
  memcpy(dataPtr, &item.spec, sizeof(FSSpec));
  // Items of these lists carry no keyword, so 0 is reported.
  if (keyword) *keyword = 0;
  if (typeCode) *typeCode = typeFSS;
  if (actualSize) *actualSize = (long)sizeof(FSSpec);
  return noErr;
}

Boolean AEGetNthPath(const AEDescList *list, long index, char *path, size_t cap) {
  if (!list || !path || cap == 0 || index < 1 || index > list->count) return 0;
  const char *p = list->items[index - 1].path;
  // A long path is cut to fit and still returns 1: with cap 5, "/a/bcd" becomes "/a/b" plus the
  // terminating zero.
  size_t n = strlen(p) < cap - 1 ? strlen(p) : cap - 1;
  memcpy(path, p, n);
  path[n] = 0;
  return 1;
}

OSErr AEGetAttributePtr(const AppleEvent *event, AEKeyword keyword, DescType, DescType *typeCode,
                        void *dataPtr, long maxSize, long *actualSize) {
  if (!event) return paramErr;
  if (keyword != keyMissedKeywordAttr || !event->hasDirectObject || event->directObjectRead)
    return errAEDescNotFound;
  const AEKeyword missed = keyDirectObject;
  // A nil or too small buffer is skipped without an error; actualSize still reports the size
  // needed, so a caller can ask only whether something was missed.
  if (dataPtr && maxSize >= (long)sizeof missed) memcpy(dataPtr, &missed, sizeof missed);
  if (typeCode) *typeCode = typeKeyword;
  if (actualSize) *actualSize = (long)sizeof missed;
  return noErr;
}

OSErr AEDisposeDesc(AEDescList *desc) {
  if (desc) freeItems(desc);
  return noErr;
}

OSErr AEObjectInit(void) { return noErr; }
