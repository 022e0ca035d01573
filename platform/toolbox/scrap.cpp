/*
 * scrap.cpp: the scrap's items, and the crossing of text to and from the system clipboard
 * through the display backend.
 *
 * Only 'TEXT' crosses: the system clipboard holds text, and pictures and private types mean
 * nothing to other programs. What was last handed over is remembered, so a paste can tell the
 * system's text from our own and take it only when it is new.
 */
#include "platform/toolbox/scrap.h"

#include <map>
#include <string>

#include "platform/toolbox/backend.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/sysclip.h"

namespace {

constexpr ResType kText = FOUR_CC('T', 'E', 'X', 'T');
constexpr long kMaxItem = 16L << 20;   /* a bigger item is refused rather than half copied */

std::map<ResType, std::string> gaItem;  /* type to bytes */
ScrapStuff gInfo = {0, nullptr, 0, 1};
std::string gExported;                  /* the system clipboard's text as we last set it */

void settleSize() {
  gInfo.scrapSize = 0;
  for (const auto &item : gaItem) gInfo.scrapSize += static_cast<long>(item.second.size());
}

/* Mac text ends lines in CR; the system's in LF. */
std::string withLineEnds(std::string s, char from, char to) {
  for (char &c : s)
    if (c == from) c = to;
  return s;
}

/* Takes the system clipboard's text in when someone else has put it there. With the program's
   exchange procedure installed, it converts; without, only line ends change. */
void importSystemText() {
  if (ScrapExchangeProc exchange = tbScrapExchange()) {
    if (!tbHostTextIsNew()) return;
    Handle h = NewHandle(0);
    long size = 0;
    if (h && exchange(kScrapImport, kClipText, nullptr, h, kText, nullptr, &size) && size >= 0) {
      ZeroScrap();
      gaItem[kText].assign(*h, static_cast<size_t>(GetHandleSize(h)));
      settleSize();
    }
    DisposeHandle(h);
    return;
  }
  const DisplayBackend *pBackend = displayBackend();
  size_t n = pBackend->xGetClipboardText(nullptr, 0);
  if (n == 0 || n > static_cast<size_t>(kMaxItem)) return;
  std::string text(n, '\0');
  pBackend->xGetClipboardText(text.data(), n);
  if (text == gExported) return;
  gExported = text;
  ZeroScrap();
  gaItem[kText] = withLineEnds(text, '\n', '\r');
  settleSize();
}

} // namespace

long ZeroScrap(void) {
  gaItem.clear();
  tbEmptyClipboard();
  gInfo.scrapCount++;
  settleSize();
  return noErr;
}

long PutScrap(long length, ResType theType, const void *source) {
  if (length < 0 || length > kMaxItem || (length > 0 && !source)) return paramErr;
  gaItem[theType].assign(static_cast<const char *>(source), static_cast<size_t>(length));
  settleSize();
  if (ScrapExchangeProc exchange = tbScrapExchange()) {
    long size = length;
    exchange(kScrapExport, 0, nullptr, nullptr, theType, source, &size);
  } else if (theType == kText) {
    gExported = withLineEnds(gaItem[theType], '\r', '\n');
    displayBackend()->xPutClipboardText(gExported.data(), gExported.size());
  }
  return noErr;
}

long GetScrap(Handle hDest, ResType theType, long *offset) {
  if (theType == kText) importSystemText();
  auto it = gaItem.find(theType);
  if (offset) *offset = 0;
  if (it == gaItem.end()) return noTypeErr;
  long n = static_cast<long>(it->second.size());
  if (hDest) {
    SetHandleSize(hDest, n);
    if (MemError() != noErr) return memFullErr;
    it->second.copy(*hDest, static_cast<size_t>(n));
  }
  return n;
}

PScrapStuff InfoScrap(void) { return &gInfo; }
long LoadScrap(void) { return noErr; }
long UnloadScrap(void) { return noErr; }
