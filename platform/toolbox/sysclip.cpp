/*
 * sysclip.cpp: the system clipboard by format (see sysclip.h).
 */
#include "platform/toolbox/sysclip.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "platform/toolbox/backend.h"

namespace {

std::map<uint32_t, std::string> gaLocal;       /* format to bytes */
std::map<std::string, uint32_t> gaRegistered;  /* name to format */
// tbHostTextIsNew also stores here the text it reports, so an unchanged text is not reported
// again.
std::string gHanded;                           /* host text as we last set it */
ScrapExchangeProc gExchange = nullptr;

bool isTextFormat(uint32_t format) {
  return format == kClipText || format == kClipOemText || format == kClipDspText;
}

std::string hostText() {
  const DisplayBackend *pBackend = displayBackend();
  // The call without a buffer gives the length; the second fills a string of that size.
  size_t n = pBackend->xGetClipboardText(nullptr, 0);
  std::string text(n, '\0');
  if (n) pBackend->xGetClipboardText(text.data(), n);
  return text;
}

} // namespace

void tbSetScrapExchange(ScrapExchangeProc proc) { gExchange = proc; }
ScrapExchangeProc tbScrapExchange(void) { return gExchange; }

uint32_t tbRegisterClipFormat(const char *pName) {
  if (!pName || !*pName) return 0;
  auto it = gaRegistered.find(pName);
  if (it != gaRegistered.end()) return it->second;
  // Names are never removed, so the count gives an unused number: 0xC000 for the first name,
  // 0xC001 for the second.
  uint32_t format = 0xC000u + static_cast<uint32_t>(gaRegistered.size());
  gaRegistered[pName] = format;
  return format;
}

void tbEmptyClipboard(void) { gaLocal.clear(); }

Boolean tbPutClipData(uint32_t format, const void *pData, long n) {
  if (n < 0 || (n > 0 && !pData)) return false;
  std::string bytes(static_cast<const char *>(pData), static_cast<size_t>(n));
  if (isTextFormat(format)) {
    /* The host's text ends at the first zero byte, as a C string does. */
    bytes.resize(strnlen(bytes.data(), bytes.size()));
    // Stored after the cut, as the host receives it: "ab", zero, "cd" is kept as "ab". Keeping all
    // five bytes would make our own text look new.
    gHanded = bytes;
    displayBackend()->xPutClipboardText(bytes.data(), bytes.size());
    return true;
  }
  gaLocal[format] = bytes;
  return true;
}

long tbGetClipData(uint32_t format, void *pBuf, long nCap) {
  std::string bytes;
  if (isTextFormat(format)) {
    bytes = hostText();
    // Empty host text counts as no data, while another format stored with zero bytes returns 0.
    if (bytes.empty()) return -1;
  } else {
    auto it = gaLocal.find(format);
    if (it == gaLocal.end()) return -1;
    bytes = it->second;
  }
  // With 10 bytes and nCap 4, 4 are copied and 10 returned; no closing zero is added.
  if (pBuf && nCap > 0)
    std::memcpy(pBuf, bytes.data(), std::min(bytes.size(), static_cast<size_t>(nCap)));
  return static_cast<long>(bytes.size());
}

Boolean tbHostTextIsNew(void) {
  std::string text = hostText();
  // Empty text leaves gHanded alone, so the same text coming back later is not new.
  if (text.empty() || text == gHanded) return false;
  gHanded = text;
  return true;
}
