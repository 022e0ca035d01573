/*
 * resources.cpp: the resource manager: the chain of open resource files, lookup by type and
 * number or name, and the string-list accessors.
 *
 * A resource file is read whole into memory when it is opened (the programs' files are small),
 * checked completely once, and from then on every lookup works on trusted offsets. The file is
 * treated as hostile: every count, length and offset is checked against the bytes actually read
 * before it is used, and any violation fails the open with mapReadErr through corruptResFile().
 *
 * Layout of a resource file. All integers are big-endian. Offsets in the header count from the
 * start of the file; offsets in index entries count from the start of their area.
 *
 *   File header
 *   OFFSET SIZE DESCRIPTION
 *   0      4    magic "VRES" (kResFileMagic)
 *   4      2    layout version, 1 (kResFileVersion); any other value is refused
 *   6      2    reserved, written as 0, ignored
 *   8      4    number of resources n, at most 32767 (callers count with 16-bit integers)
 *   12     4    offset of the index: n entries of 20 bytes, at or after byte 32
 *   16     4    offset of the name area
 *   20     4    size of the name area in bytes
 *   24     4    offset of the data area
 *   28     4    size of the data area in bytes
 *
 *   Index entry (kResEntrySize bytes; the compiler writes them sorted by type, then number; the
 *   reader sorts them itself and refuses a type and number that occur twice)
 *   OFFSET SIZE DESCRIPTION
 *   0      4    resource type, four-character code
 *   4      2    resource number, signed
 *   6      2    reserved, written as 0, ignored
 *   8      4    offset of the resource's bytes within the data area
 *   12     4    length of the resource's bytes
 *   16     4    offset of its name within the name area, or 0xFFFFFFFF (kResNoName) for none
 *
 *   Name: a length byte L then L characters. Data: the resource's bytes, as its type lays them
 *   out (see resources.h for the types settled here).
 *
 * Ownership: a loaded resource is a memory-manager handle recorded in its entry, so that repeated
 * lookups give the same handle and closing the file frees it. What each type's bytes mean is left
 * to the manager that uses the type.
 */
#include "platform/toolbox/resources.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>


#include "platform/base/checks.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/programfile.h"
#include "platform/toolbox/resfilelayout.h"
#include "platform/toolbox/startrec.h"

namespace {

struct ResEntry {
  ResType type;          /* four-character code */
  short id;              /* resource number */
  uint32_t dataOffset;   /* from the start of the file's data area; checked at open */
  uint32_t dataLength;   /* checked at open: the bytes lie inside the data area */
  bool bNamed;           /* false for an unnamed resource */
  std::string name;      /* at most 255 bytes, compared byte for byte */
  Handle hLoaded;        /* the handle given to callers; nil until first asked for */
};

struct ResFile {
  short refNum;                  /* the number callers name the file by */
  std::vector<uint8_t> aBytes;   /* the whole file */
  size_t iDataArea;              /* where the data area starts in aBytes */
  std::vector<ResEntry> aEntry;  /* sorted by type, then number */
};

/* Open files in the order they were opened. Never destroyed: resources stay attached until the
 * process ends, and other static destructors may still look things up. */
std::vector<ResFile> &gaFile = *new std::vector<ResFile>;
short gCurRefNum = -1;           /* the current file, -1 when none is open */
short gNextRefNum = 1;           /* reference numbers are never reused while the program runs */
OSErr gResErr = noErr;
const char *gzCorruptReason = ""; /* why the last open failed as damaged; for the debugger */

uint16_t readBE16(const uint8_t *p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t readBE32(const uint8_t *p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

/* Every check of a file's contents fails through here, so one breakpoint catches the first bad
 * byte of a damaged file. */
OSErr corruptResFile(const char *zReason) {
  gzCorruptReason = zReason;
  return mapReadErr;
}

OSErr resultFromErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR: return fnfErr;
    case EACCES:
    case EPERM: return permErr;
    case ENOMEM: return memFullErr;
    default: return ioErr;
  }
}

OSErr readWholeFile(const char *zPath, std::vector<uint8_t> &aOut) {
  FILE *pFile = std::fopen(zPath, "rb");
  if (!pFile) return resultFromErrno(errno);
  OSErr err = noErr;
  uint8_t aChunk[16384];
  size_t nRead;
  while ((nRead = std::fread(aChunk, 1, sizeof aChunk, pFile)) > 0) {
    /* 32-bit offsets describe at most this much; anything longer is not one of our files. */
    if (aOut.size() + nRead > static_cast<size_t>(INT32_MAX)) {
      err = corruptResFile("file longer than the layout can describe");
      break;
    }
    aOut.insert(aOut.end(), aChunk, aChunk + nRead);
  }
  if (err == noErr && std::ferror(pFile)) err = ioErr;
  std::fclose(pFile);
  return err;
}

/* True when [offset, offset + length) lies within [0, limit); computed in 64 bits so that no sum
 * of two 32-bit fields can wrap. */
bool spanFits(uint64_t offset, uint64_t length, uint64_t limit) {
  return offset <= limit && length <= limit - offset;
}

bool entryLess(const ResEntry &a, const ResEntry &b) {
  return a.type != b.type ? a.type < b.type : a.id < b.id;
}

/* Checks the whole file once and builds its index. */
OSErr parseResFile(ResFile &file) {
  const std::vector<uint8_t> &aBytes = file.aBytes;
  const uint64_t nFile = aBytes.size();
  if (nFile < kResFileHeaderSize) return corruptResFile("truncated header");
  const uint8_t *p = aBytes.data();
  if (readBE32(p) != kResFileMagic) return corruptResFile("not a resource file");
  if (readBE16(p + 4) != kResFileVersion) return corruptResFile("unknown layout version");
  const uint32_t nEntry = readBE32(p + 8);
  const uint32_t iIndex = readBE32(p + 12);
  const uint32_t iNames = readBE32(p + 16), nNames = readBE32(p + 20);
  const uint32_t iData = readBE32(p + 24), nData = readBE32(p + 28);
  if (nEntry > kResMaxCount) return corruptResFile("resource count too large");
  if (iIndex < kResFileHeaderSize || !spanFits(iIndex, uint64_t{nEntry} * kResEntrySize, nFile))
    return corruptResFile("index past end of file");
  if (!spanFits(iNames, nNames, nFile)) return corruptResFile("name area past end of file");
  if (!spanFits(iData, nData, nFile)) return corruptResFile("data area past end of file");

  file.iDataArea = iData;
  file.aEntry.reserve(nEntry);
  for (uint32_t i = 0; i < nEntry; i++) {
    const uint8_t *pEntry = p + iIndex + uint64_t{i} * kResEntrySize;
    ResEntry entry{};
    entry.type = readBE32(pEntry);
    entry.id = static_cast<short>(readBE16(pEntry + 4));
    entry.dataOffset = readBE32(pEntry + 8);
    entry.dataLength = readBE32(pEntry + 12);
    const uint32_t iName = readBE32(pEntry + 16);
    if (!spanFits(entry.dataOffset, entry.dataLength, nData))
      return corruptResFile("resource data past end of data area");
    if (iName != kResNoName) {
      if (iName >= nNames) return corruptResFile("name offset past end of name area");
      const uint8_t *pName = p + iNames + iName;
      if (!spanFits(uint64_t{iName} + 1, pName[0], nNames))
        return corruptResFile("name length past end of name area");
      entry.bNamed = true;
      entry.name.assign(reinterpret_cast<const char *>(pName + 1), pName[0]);
    }
    file.aEntry.push_back(std::move(entry));
  }
  std::sort(file.aEntry.begin(), file.aEntry.end(), entryLess);
  for (size_t i = 1; i < file.aEntry.size(); i++) {
    if (!entryLess(file.aEntry[i - 1], file.aEntry[i]))
      return corruptResFile("type and number occur twice");
  }
  return noErr;
}

ResFile *findFile(short refNum) {
  for (ResFile &file : gaFile) {
    if (file.refNum == refNum) return &file;
  }
  return nullptr;
}

/* Index in gaFile of the current file, or -1. */
long currentFileIndex() {
  for (size_t i = 0; i < gaFile.size(); i++) {
    if (gaFile[i].refNum == gCurRefNum) return static_cast<long>(i);
  }
  return -1;
}

ResEntry *findEntry(ResFile &file, ResType type, short id) {
  ResEntry probe{};
  probe.type = type;
  probe.id = id;
  auto it = std::lower_bound(file.aEntry.begin(), file.aEntry.end(), probe, entryLess);
  if (it == file.aEntry.end() || it->type != type || it->id != id) return nullptr;
  return &*it;
}

/* The entry a handle given out by this manager belongs to, or nil. */
ResEntry *entryOfHandle(Handle h) {
  if (!h) return nullptr;
  for (ResFile &file : gaFile) {
    for (ResEntry &entry : file.aEntry) {
      if (entry.hLoaded == h) return &entry;
    }
  }
  return nullptr;
}

/* The entry's handle, loading it on first use; sets gResErr. */
Handle loadEntry(ResFile &file, ResEntry &entry) {
  if (!entry.hLoaded) {
    Handle h = NewHandle(static_cast<Size>(entry.dataLength));
    if (!h) {
      gResErr = memFullErr;
      return nullptr;
    }
    if (entry.dataLength > 0)
      std::memcpy(*h, file.aBytes.data() + file.iDataArea + entry.dataOffset, entry.dataLength);
    tbResourceLoaded(entry.type, *h, static_cast<long>(entry.dataLength));
    entry.hLoaded = h;
  }
  gResErr = noErr;
  return entry.hLoaded;
}

/* Walks the chain from the current file back to the first one opened (or only the current file
 * when bOnlyCurrent), calling xVisit on each until it returns true. */
template <typename Visit>
void walkChain(bool bOnlyCurrent, Visit xVisit) {
  long iFile = currentFileIndex();
  long iStop = bOnlyCurrent ? iFile : 0;
  for (; iFile >= iStop && iFile >= 0; iFile--) {
    if (xVisit(gaFile[static_cast<size_t>(iFile)])) return;
  }
}

Handle getResourceIn(bool bOnlyCurrent, ResType type, short id) {
  Handle h = nullptr;
  gResErr = resNotFound;
  walkChain(bOnlyCurrent, [&](ResFile &file) {
    ResEntry *pEntry = findEntry(file, type, id);
    if (!pEntry) return false;
    h = loadEntry(file, *pEntry);
    return true;
  });
  return h;
}

/* Takes a loaded resource's handle out of its entry, freeing it when bDispose. */
void unhookResource(Handle h, bool bDispose) {
  ResEntry *pEntry = entryOfHandle(h);
  if (!pEntry) {
    gResErr = resNotFound;
    return;
  }
  if (bDispose) DisposeHandle(pEntry->hLoaded);
  pEntry->hLoaded = nullptr;
  gResErr = noErr;
}

void freeLoaded(ResFile &file) {
  for (ResEntry &entry : file.aEntry) {
    DisposeHandle(entry.hLoaded);
    entry.hLoaded = nullptr;
  }
}

} // namespace

/* ---- Opening and closing resource files ---- */

OSErr OpenResFilePath(const char *zPath, short *pRefNum) {
  if (pRefNum) *pRefNum = -1;
  if (NEVER(!zPath)) return gResErr = paramErr;
  try {
    ResFile file{};
    OSErr err = readWholeFile(zPath, file.aBytes);
    if (err == noErr) err = parseResFile(file);
    if (err != noErr) return gResErr = err;
    file.refNum = gNextRefNum++;
    gCurRefNum = file.refNum;
    gaFile.push_back(std::move(file));
  } catch (const std::bad_alloc &) {
    return gResErr = memFullErr;
  }
  if (pRefNum) *pRefNum = gCurRefNum;
  return gResErr = noErr;
}

OSErr OpenAppResFile(const char *zFileName, short *pRefNum) {
  const char *zSetting = std::getenv("VESTAMO_RESOURCE_FILE");
  if (zSetting && *zSetting) return OpenResFilePath(zSetting, pRefNum);
  if (pRefNum) *pRefNum = -1;
  char zFolder[PATH_MAX];
  if (!tbProgramFolderPath(zFolder, sizeof zFolder)) return gResErr = fnfErr;
  std::string path(zFolder);
  if (path.back() != '/') path += '/';
  path += zFileName;
  return OpenResFilePath(path.c_str(), pRefNum);
}

void CloseResFile(short refNum) {
  ResFile *pFile = findFile(refNum);
  if (!pFile) {
    gResErr = resFNotFound;
    return;
  }
  freeLoaded(*pFile);
  gaFile.erase(gaFile.begin() + (pFile - gaFile.data()));
  if (gCurRefNum == refNum) gCurRefNum = gaFile.empty() ? -1 : gaFile.back().refNum;
  gResErr = noErr;
}

short CurResFile(void) { return gCurRefNum; }

void UseResFile(short refNum) {
  if (!findFile(refNum)) {
    gResErr = resFNotFound;
    return;
  }
  gCurRefNum = refNum;
  gResErr = noErr;
}

OSErr ResError(void) { return gResErr; }

/* For the template readers of the other managers, which report damage the same way. */
void tbSetResError(OSErr err) { gResErr = err; }

/* ---- Getting resources ---- */

Handle GetResource(ResType theType, short theID) { return getResourceIn(false, theType, theID); }

Handle Get1Resource(ResType theType, short theID) { return getResourceIn(true, theType, theID); }

Handle GetNamedResource(ResType theType, ConstStringPtr name) {
  Handle h = nullptr;
  gResErr = resNotFound;
  if (NEVER(!name)) return nullptr;
  const std::string wanted(reinterpret_cast<const char *>(name + 1), name[0]);
  walkChain(false, [&](ResFile &file) {
    for (ResEntry &entry : file.aEntry) {
      if (entry.type == theType && entry.bNamed && entry.name == wanted) {
        h = loadEntry(file, entry);
        return true;
      }
    }
    return false;
  });
  return h;
}

short CountResources(ResType theType) {
  long nFound = 0;
  walkChain(false, [&](ResFile &file) {
    for (const ResEntry &entry : file.aEntry) nFound += entry.type == theType;
    return false;
  });
  gResErr = noErr;
  /* Each file holds at most 32767, but a chain of several could hold more. */
  return static_cast<short>(std::min<long>(nFound, SHRT_MAX));
}

Handle GetIndResource(ResType theType, short index) {
  Handle h = nullptr;
  long nLeft = index;
  gResErr = resNotFound;
  if (index < 1) return nullptr;
  walkChain(false, [&](ResFile &file) {
    for (ResEntry &entry : file.aEntry) {
      if (entry.type == theType && --nLeft == 0) {
        h = loadEntry(file, entry);
        return true;
      }
    }
    return false;
  });
  return h;
}

void GetResInfo(Handle theResource, short *pID, ResType *pType, StringPtr name) {
  const ResEntry *pEntry = entryOfHandle(theResource);
  if (!pEntry) {
    gResErr = resNotFound;
    return;
  }
  if (pID) *pID = pEntry->id;
  if (pType) *pType = pEntry->type;
  if (name) {
    name[0] = static_cast<unsigned char>(pEntry->name.size());
    std::memcpy(name + 1, pEntry->name.data(), pEntry->name.size());
  }
  gResErr = noErr;
}

void ReleaseResource(Handle theResource) { unhookResource(theResource, true); }

void DetachResource(Handle theResource) { unhookResource(theResource, false); }

/* ---- Strings ---- */

void GetIndString(StringPtr theString, short strListID, short index) {
  if (NEVER(!theString)) return;
  theString[0] = 0;
  Handle h = GetResource(kStrListResType, strListID);
  if (!h || index < 1) return;
  /* The list is walked with its real size, so a damaged list gives empty entries, never bytes
   * from beyond it. */
  const auto *p = reinterpret_cast<const uint8_t *>(*h);
  const size_t nBytes = static_cast<size_t>(GetHandleSize(h));
  if (nBytes < 2 || index > readBE16(p)) return;
  size_t iPos = 2;
  for (short i = 1; i < index; i++) {
    if (iPos >= nBytes) return;
    iPos += 1u + p[iPos];
  }
  if (iPos >= nBytes || p[iPos] > nBytes - iPos - 1) return;
  std::memcpy(theString, p + iPos, 1u + p[iPos]);
}

StringHandle GetString(short strID) {
  Handle h = GetResource(kStringResType, strID);
  if (!h) return nullptr;
  const Size nBytes = GetHandleSize(h);
  /* Callers read the length byte and trust it; a string that claims more than it holds is a
   * damaged file, not a string. */
  if (nBytes < 1 || static_cast<unsigned char>((*h)[0]) > nBytes - 1) {
    gResErr = corruptResFile("string longer than its resource");
    return nullptr;
  }
  return reinterpret_cast<StringHandle>(h);
}
