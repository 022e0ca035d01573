/*
 * mrkfabrics.cpp: the fabrics of garments and markers, the fabric chooser and the name-list
 * dialog (see mrkfabrics.h).
 *
 * The chooser lists every distinct fabric the garment's articles name, however many there are
 * (the pop-up scrolls); none is dropped.
 */
#include "marker/files/mrkfabrics.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "marker/files/mrkaddgarment.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/garment.h"
#include "platform/toolbox/dialogs.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/menus.h"
#include "platform/toolbox/pstrings.h"
#include "platform/toolbox/resources.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/questions.h"
#include "shell/prefsdialogs/prefsdialogs.h"
#include "storage/patfile/pattables.h"

// Keeps the fabric names of garment entries and of the marker in step. chooseGarmentFabric
// collects the fabrics a garment's articles use, lets the user pick one or the wildcard, and
// writes the result to the entry and, where needed, to the marker's parameters; updateMarkerFabric
// derives the marker's fabric afresh from its entries. Names are heap blocks owned by their fields
// and replaced through setFabricFromCStr, and the constant kVariousFabrics stands for the wildcard
// until it is turned into display text.
char *gFabricDefault = nullptr;
// While set, this name takes precedence over the marker's fabric as the chooser's preselection.
const char *gReplacedFabric = nullptr;
// The chooser calls the dialog through this pointer. A replacement must return an index from 0, or
// a negative number for cancel.
NameListDialogProc gNameListDialog = runNameListDialog;

void initFabricDefault(void) {
  Str255 text;
  GetIndString(text, kDefaultsStrList, kStrDefaultFabric);
  setFabricFromPStr(&gFabricDefault, text, 0);
}

// The wildcard flag overrides the name, and a null name becomes an empty string. The new block is
// filled before the old one is disposed of, so name may point into the field's own text, and a
// failed allocation leaves the field as it was.
int setFabricFromCStr(char **field, const char *name, Boolean wildcard) {
  const char *src = wildcard ? kVariousFabrics : (name ? name : "");
  const size_t n = strlen(src);
  char *copy = NewPtr((Size)n + 1);
  if (allocFailed(copy)) return 0;
  memcpy(copy, src, n + 1);
  DisposePtr(*field);
  *field = copy;
  return 1;
}

int setFabricFromPStr(char **field, ConstStringPtr name, Boolean wildcard) {
  char text[256];
  CopyPascalStringToC(name, text);
  return setFabricFromCStr(field, text, wildcard);
}

// Each field gets a block of its own; sharing one would leave a dangling pointer as soon as either
// field is replaced.
int setEntryFabric(MGarmentRec **entry, const char *name) {
  return setFabricFromCStr(&(*entry)->fabricName, name, 0) &&
         setFabricFromCStr(&(*entry)->note, name, 0);
}

// A null fabric leaves out unchanged, so callers set it to a default first.
void fabricDisplayPStr(const char *fabric, StringPtr out) {
  if (!fabric) return;
  if (strcmp(fabric, kVariousFabrics) == 0)
    GetIndString(out, kFabricStrList, kStrWildcardShown);
  else
    CopyCStringToPascal(fabric, out);
}

void fabricDisplayCStr(const char *fabric, char *out, long outSize) {
  if (!fabric || outSize <= 0) return;
  Str255 text;
  text[0] = 0;
  fabricDisplayPStr(fabric, text);
  // Cuts the text to leave room for the closing zero: a size of 10 keeps 9 characters and puts the
  // zero at out[9].
  const long n = text[0] < outSize - 1 ? text[0] : outSize - 1;
  memcpy(out, text + 1, (size_t)n);
  out[n] = 0;
}

short defaultFabricIndex(const Str255 *entries, short count) {
  MrkDoc **doc = gCurMarker;
  const char *ref = gReplacedFabric;
  if (!ref && doc) ref = (*(*doc)->params)->fabricName;
  // Relies on the wildcard being the last entry of the list, as chooseGarmentFabric builds it.
  if (ref && strcmp(ref, kVariousFabrics) == 0) return (short)(count - 1);
  const long i = findPStrIndex(entries, count, ref ? ref : "");
  return i < 0 ? 0 : (short)i;
}

// Needs a current marker. With a single fabric no dialog appears, and a garment alone in the
// marker also sets the marker's fabric directly.
int chooseGarmentFabric(GarmentRec **garment, MGarmentRec **entry) {
  MrkDoc **doc = gCurMarker;
  /* The distinct fabrics, compared byte for byte, in article order. */
  std::vector<std::string> names;
  for (ArticleRec **a = (*garment)->articles; a; a = (*a)->next) {
    if ((*a)->quantity <= 0) continue;
    std::string name((*a)->text2 ? (*a)->text2 : "");
    // Cut before the comparison, because the list holds Pascal strings of at most 255 characters;
    // names that differ only beyond that become one entry.
    if (name.size() > 255) name.resize(255);
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (names.empty()) {
    static const unsigned char kEmpty[] = {0};
    errorMessage(kMsgNoArticleQty, kEmpty);
    return 0;
  }
  const bool sole = (*doc)->garmentCount == 1 || noOtherGarmentInMarker(doc, entry);
  MrkParamRec **params = (*doc)->params;
  if (names.size() == 1 && sole)
    return setEntryFabric(entry, names[0].c_str()) &&
           setFabricFromCStr(&(*params)->fabricName, names[0].c_str(), 0);
  size_t choice = 0;
  bool wildcard = false;
  if (names.size() > 1) {
    /* The pop-up holds at most a short's count of entries, the wildcard's among them. */
    if (names.size() > 32000) names.resize(32000);
    std::vector<Str255> list(names.size() + 1);
    for (size_t i = 0; i < names.size(); i++) CopyCStringToPascal(names[i].c_str(), list[i]);
    GetIndString(list.back(), kFabricStrList, kStrWildcardChoice);
    const short count = (short)list.size();
    const short r = gNameListDialog(kFabricDialogId, list.data(), count,
                                    defaultFabricIndex(list.data(), count),
                                    (*garment)->styleName ? (*garment)->styleName : "");
    if (r < 0) return 0;
    // Three fabrics make a count of 4, so index 3 is the wildcard and 0 to 2 point into names.
    wildcard = r == count - 1;
    choice = wildcard ? 0 : (size_t)r;
  }
  const char *chosen = wildcard ? kVariousFabrics : names[choice].c_str();
  if (!setEntryFabric(entry, chosen)) return 0;
  if (sole) return setFabricFromCStr(&(*params)->fabricName, chosen, 0);
  // Other garments share the marker here, so its fabric stays if it matches the choice; otherwise
  // the user must agree before it becomes the wildcard.
  if (isFabricMatch((*params)->fabricName, chosen)) return 1;
  if (!askByIndex(kAskVariousFabrics, 4)) return 0;
  return setFabricFromCStr(&(*params)->fabricName, nullptr, 1);
}

void updateMarkerFabric(MrkDoc **doc) {
  MrkParamRec **params = (*doc)->params;
  if (!(*doc)->garments) {
    if (!gFabricDefault) initFabricDefault();
    setFabricFromCStr(&(*params)->fabricName, gFabricDefault, 0);
    return;
  }
  const char *candidate = (*(*doc)->garments)->fabricName;
  // One differing entry clears the candidate and ends the loop: Denim and Denim give Denim, Denim
  // and Twill give the wildcard.
  for (MGarmentRec **g = (*(*doc)->garments)->next; g && candidate; g = (*g)->next) {
    const char *f = (*g)->fabricName;
    if (strcmp(f ? f : "", candidate) != 0) candidate = nullptr;
  }
  const char *cur = (*params)->fabricName;
  if (candidate && cur && strcmp(candidate, cur) == 0) return;
  setFabricFromCStr(&(*params)->fabricName, candidate, candidate == nullptr);
}

short runNameListDialog(short id, const Str255 *names, short count, short index,
                        const char *text) {
  positionDialogRes(FOUR_CC('D', 'L', 'O', 'G'), id);
  /* The pop-up item shows and tracks the menu of the dialog's own id, which must be in the
     menu list while the dialog is up: without it the item stays blank and a press opens
     nothing, so only the first name could ever be chosen. */
  MenuHandle menu = GetMenuHandle(id);
  // Remembers whether this call put the menu in, so that only then is it removed and disposed of
  // again.
  const bool installed = menu == nullptr;
  if (installed && (menu = GetMenu(id)) != nullptr) InsertMenu(menu, hierMenu);
  if (menu)
    while (CountMItems(menu) > 0) DeleteMenuItem(menu, CountMItems(menu));
  DialogPtr dialog = GetNewDialog(id, nullptr, (WindowPtr)-1);
  if (fatalIfNil(dialog)) {
    if (installed && menu) {
      DeleteMenu(id);
      DisposeMenu(menu);
    }
    return -1;
  }
  fillPopupMenu(dialog, kNameListPopupItem, names, count, index);
  if (text) {
    Str255 t;
    CopyCStringToPascal(text, t);
    setItemText(dialog, kNameListTextItem, t);
  }
  showDialogWindow(dialog);
  outlineDefaultButton(dialog);
  short hit = 0;
  do {
    ModalDialog(prefsPopupFilter, &hit);
  } while (hit != 1 && hit != 2);
  // The choice has to be read before the dialog is disposed of; item 1 confirms and item 2
  // cancels.
  const short r = hit == 1 ? getPopupIndex(dialog, kNameListPopupItem) : (short)-1;
  DisposeDialog(dialog);
  if (installed && menu) {
    DeleteMenu(id);
    DisposeMenu(menu);
  }
  return r;
}
