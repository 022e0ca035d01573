/*
 * highlevel.cpp: the table of high-level event handlers (see highlevel.h).
 */
#include "platform/toolbox/highlevel.h"

#include <map>

namespace {

struct Entry {
  AEEventHandlerProcPtr handler;
  long refCon;
};

std::map<uint32_t, Entry> &table() {
  static std::map<uint32_t, Entry> map;
  return map;
}

} // namespace

OSErr AEInstallEventHandler(uint32_t eventID, AEEventHandlerProcPtr handler, long refCon) {
  if (handler) table()[eventID] = Entry{handler, refCon};
  else table().erase(eventID);
  return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord *pEvent) {
  if (!pEvent || pEvent->what != kHighLevelEvent) return errAEEventNotHandled;
  auto it = table().find(pEvent->message);
  if (it == table().end()) return errAEEventNotHandled;
  return it->second.handler(pEvent, it->second.refCon);
}
