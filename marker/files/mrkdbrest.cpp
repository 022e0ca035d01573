/*
 * mrkdbrest.cpp: the marker's placement records over REST (see mrkdbstore.h): one server
 * session per garment entry: login, the values as one StPLACEMENTS entity to the server's
 * update method, the picture uploaded as JPEG and linked to the placement's picture record,
 * the server's clean-up, and the request that ends the session whenever a cookie came.
 *
 * Bodies are written by the client's JSON writer (dbrest.h), each value escaped once as a JSON
 * string or checked to be a number; answers are parsed whole.
 */
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "marker/files/mrkaddgarment.h"
#include "marker/files/mrkdbstore.h"
#include "marker/model/mgarment.h"
#include "marker/model/mrkdoc.h"
#include "patmodel/current.h"
#include "platform/http/http.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/newdocprefs.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbrest.h"
#include "storage/database/dbstyleexport.h"

namespace {

// Stores a marker in the database over REST, one placement and one login for each garment entry
// not made by the marker itself. storeMarkerByRest asks for the style code, restStoreGarment
// gathers the values into the shared gMarkerDbValues, and restUpdatePlacement posts them as JSON.
// The ids in the answer then lead restUploadMarkerPicture to the picture and clean-up requests.
// The values must stay in place until the last request is done, and the first entry that fails
// ends the run.
const unsigned char kEmpty[] = {0};
const char kUpdatePath[] = "/rest/StPLACEMENTS/MRK_VestamoUpdate";
const char kLinkPath[] = "/rest/StPlacementPict/?$method=update";
const char kCleanupPath[] = "/rest/StPLACEMENTS/MRK_CleanupMarkerPict";
const char kFinishPath[] = "/rest/StPLACEMENTS/REST_FinishedSession";
const char kDataClass[] = "StPLACEMENTS";
// Bounds a single pair as well as the whole body, terminating zero included.
constexpr size_t kBodySize = 8192;

std::string pToString(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

std::string formatted(const char *zFormat, double value) {
  char z[64];
  snprintf(z, sizeof z, zFormat, value);
  return z;
}

/* Appends the pair to the body; false when it cannot be written or does not fit. */
bool addPair(std::string &zBody, const char *zName, const std::string &zValue, int kind, bool comma) {
  // The pair is made in its own buffer first, so one that fails leaves the body as it was.
  char zPair[kBodySize];
  if (!jsonPair(zName, zValue.c_str(), kind, zPair, sizeof zPair, comma ? 1 : 0)) return false;
  zBody += zPair;
  return true;
}

// The returned request belongs to the caller, who must close it after reading the answer.
HttpRequest *post(HttpConnection *connection, const char *zPath, const std::string &zHeaders,
                  const char *pBody, long nBody, uint8_t *success) {
  return httpRequest(connection, "POST", zPath, zHeaders.c_str(), (long)zHeaders.size(), pBody, nBody,
                     success);
}

bool isMarkerMadeEntry(MGarmentRec **g) { return ((*g)->flags & kGarmentMarkerMade) != 0; }

}  // namespace

void jsonNumberArray(const double *values, long count, char *text, size_t size) {
  // The array is appended to what text already holds, so text must be a terminated string on
  // entry. The values 3, 0 and 2.5 give [3.00,0.00,2.50] and a count of 0 gives []. A result
  // longer than size is cut.
  std::string z = text;
  z += "[";
  for (long i = 0; i < count; i++) {
    if (i) z += ",";
    z += formatted("%.2f", values[i]);
  }
  z += "]";
  snprintf(text, size, "%s", z.c_str());
}

// Reads gMarkerDbValues, so collectMarkerDbValues must have run. The caller frees the result with
// DisposePtr; null means a pair could not be written, the body was too long or memory was short.
char *buildPlacementJson(MrkDoc **marker, const char *sessionId) {
  const MarkerDbValues &v = gMarkerDbValues;
  char zOpening[256];
  restEntityOpening(kDataClass, zOpening, sizeof zOpening);
  std::string zBody = zOpening;
  char zQuantities[1024] = "";
  // The count is held between 0 and kMrkDbSizes: a negative one gives an empty array, and one too
  // large does not read past the quantities.
  jsonNumberArray(v.quantities, std::min<long>(std::max<int32_t>(v.sizeCount, 0), kMrkDbSizes),
                  zQuantities, sizeof zQuantities);
  const bool metric = (*(*marker)->patDoc)->units != kUnitsImperial;
  /* FileName is escaped once, as every string: its backslashes come out doubled by that. */
  bool ok = addPair(zBody, "StyleCode", pToString(v.styleCode), kRestPairQuoted, true) &&
            addPair(zBody, "FileName", pToString(v.filePath), kRestPairQuoted, true) &&
            addPair(zBody, "FabType", pToString(v.fabricName), kRestPairQuoted, true) &&
            addPair(zBody, "MLength", formatted("%.2f", v.laidLength * 100.0), kRestPairBare, true) &&
            addPair(zBody, "Width", formatted("%.2f", v.laidWidth * 100.0), kRestPairBare, true) &&
            addPair(zBody, "MLengthNet", formatted("%.2f", v.netLength * 100.0), kRestPairBare, true) &&
            addPair(zBody, "WidthNet", formatted("%.2f", v.netWidth * 100.0), kRestPairBare, true) &&
            addPair(zBody, "WastePercentage", formatted("%.2f", v.wastePercent), kRestPairBare, true) &&
            addPair(zBody, "ExtraPercent", formatted("%.2f", v.extraPercent), kRestPairBare, true) &&
            addPair(zBody, "NumPieces", formatted("%.2f", v.numPieces), kRestPairBare, true) &&
            addPair(zBody, "SizesTransferred", pToString(v.sizeNames), kRestPairQuoted, true) &&
            addPair(zBody, "SizeQtys", zQuantities, kRestPairNumbers, true) &&
            addPair(zBody, "fact2CM", metric ? "1" : "2.54", kRestPairBare, true) &&
            addPair(zBody, "CalcConsum", std::to_string(v.calcConsum + 1), kRestPairBare, true) &&
            addPair(zBody, "Presentation", std::to_string(v.presentation), kRestPairBare, true) &&
            addPair(zBody, "SessionID", sessionId ? sessionId : "", kRestPairQuoted, false);
  // Closes the object and the list begun by restEntityOpening. The last pair was added without a
  // comma for this reason.
  zBody += "}]";
  // The terminating zero needs a place too: 8191 characters fit, 8192 do not.
  if (!ok || zBody.size() + 1 > kBodySize) return nullptr;
  char *p = NewPtr((Size)kBodySize);
  if (allocFailed(p)) return nullptr;
  memcpy(p, zBody.c_str(), zBody.size() + 1);
  return p;
}

int restUploadMarkerPicture(HttpConnection *connection, const char *cookieLine, long markerId,
                            long pictureId, const char *sessionId) {
  /* Only the reference the upload answer holds goes back into the link body. */
  if (!restUploadLinkedPicture(connection, cookieLine, (Handle)gMarkerDbValues.picture, pictureId, kLinkPath,
                               "Could not create marker image"))
    return 0;

  // The clean-up is asked for after the picture has been linked, and not at all when that failed.
  char zOpening[256];
  restEntityOpening(kDataClass, zOpening, sizeof zOpening);
  std::string zBody = zOpening;
  if (!addPair(zBody, "MarkerID", std::to_string(markerId), kRestPairQuoted, true) ||
      !addPair(zBody, "SessionID", sessionId ? sessionId : "", kRestPairQuoted, false))
    return 0;
  zBody += "}]";
  // The text is converted within its own buffer and may change length, so the returned count is
  // what gets posted. A negative count means a character the server's set lacks.
  const long n = restBodyToServerChars(zBody.data(), (long)zBody.size());
  if (n < 0) return 0;
  char zType[kRestContentTypeSize];
  uint8_t success = 0;
  HttpRequest *pReq = post(connection, kCleanupPath,
                           std::string(contentTypeHeader(zType)) + (cookieLine ? cookieLine : ""), zBody.data(),
                           n, &success);
  // Two things must hold: the request got through, and the answer itself says true. The answer is
  // read before the request is closed.
  const int cleaned = success && responseSaysTrue(pReq);
  httpCloseRequest(pReq);
  return cleaned;
}

int restUpdatePlacement(MrkDoc **marker) {
  // Cleared so that a status found later belongs to this run and not to an earlier one.
  gHttpStatus = 0;
  HttpSession *pSession = nullptr;
  HttpConnection *pConn = nullptr;
  long error = 0;
  int ok = 0;
  if (!restOpenConnection(&pSession, &pConn, &error)) {
    showRestError(error);
    return 0;
  }
  char *pCookie = nullptr, *pSessionId = nullptr;
  // The cookie and the session id are allocated by the login and freed at the end of this block.
  if (restLogin(pConn, &pCookie, &pSessionId, &error)) {
    char *pBody = buildPlacementJson(marker, pSessionId);
    // The -1 covers a missing body as well; the branches below test the body first to tell the two
    // cases and their messages apart.
    long nBody = pBody ? restBodyToServerChars(pBody, (long)strlen(pBody)) : -1;
    if (!pBody) {
      internalMessageC("The marker's values could not be written for the database server.");
    } else if (nBody < 0) {
      internalMessageC("The marker's values hold characters the database server's character set lacks.");
    } else {
      char zType[kRestContentTypeSize];
      const std::string zHeaders = std::string(contentTypeHeader(zType)) + pCookie;
      uint8_t success = 0;
      HttpRequest *pReq = post(pConn, kUpdatePath, zHeaders, pBody, nBody, &success);
      if (!success) {
        // A status from the server takes precedence; the connection's own error is fetched when
        // there is none.
        error = gHttpStatus ? 0 : httpLastError();
      } else {
        long markerId = 0, pictureId = 0;
        // Both ids are needed for the next step: the picture is linked by the one and the clean-up
        // goes by the other.
        if (!readUpdateResult(pReq, "MarkerID", "PictureID", &markerId, &pictureId)) {
          error = kRestErrStyleNotFound;
        } else {
          // This request is finished before the picture requests use the same connection. Clearing
          // pReq keeps the shared close below from closing it a second time.
          httpCloseRequest(pReq);
          pReq = nullptr;
          ok = restUploadMarkerPicture(pConn, pCookie, markerId, pictureId, pSessionId);
          if (!ok && !gHttpStatus) error = httpLastError();
        }
      }
      httpCloseRequest(pReq);
    }
    if (pBody) DisposePtr(pBody);
    /* The server session ends whatever happened after the login. */
    const int32_t status = gHttpStatus;
    postFinishedSession(pConn, kFinishPath, pCookie, pSessionId);
    gHttpStatus = status;
    DisposePtr(pCookie);
    DisposePtr(pSessionId);
  }
  restCloseConnection(pSession, pConn);
  showRestError(error);
  return ok;
}

int restStoreGarment(MrkDoc **marker, MGarmentRec **entry) {
  // When the values cannot be collected nothing is sent. Otherwise they are released after the
  // update, whether it succeeded or not.
  if (!collectMarkerDbValues(marker, entry)) return 0;
  const int ok = restUpdatePlacement(marker);
  releaseMarkerDbValues();
  return ok;
}

int storeMarkerByRest(MrkDoc **marker) {
  if (!marker || !(*marker)->garments) return 0;
  MrkDoc **saved = gCurMarker;
  // The marker becomes the current one for the whole run; each way out of the loop passes the line
  // that restores the former one.
  gCurMarker = marker;
  int result = 1;
  for (MGarmentRec **g = (*marker)->garments; g && result; g = (*g)->next) {
    if (isMarkerMadeEntry(g)) continue;
    Str255 code;
    // The garment's own style code is offered in the prompt, where the user can change it.
    garmentStyleCode((*g)->garmentRec, code);
    useArrowCursor();
    // Leaving the prompt ends the whole run without an error message. Entries stored before it
    // stay on the server.
    if (!askForText(kMrkDbPromptStyleCode, code)) {
      result = 0;
      break;
    }
    // Copies the length byte and the text, hence the + 1. The code must be in place before
    // restStoreGarment, because the JSON takes it from there.
    memcpy(gMarkerDbValues.styleCode, code, (size_t)code[0] + 1);
    dbUpdateOpenedWindows();  /* the marker window behind the prompt, before the session */
    startBusyCursor();
    if (!restStoreGarment(marker, g)) {
      useArrowCursor();
      errorMessage(kMrkDbErrStoreFailed, kEmpty);
      result = 0;
    }
  }
  useArrowCursor();
  gCurMarker = saved;
  // The success message comes once, after the last entry, and not for each garment.
  if (result) {
    dbUpdateOpenedWindows();  /* the marker window behind the prompts, before the message */
    doMessage(kMrkDbMsgStored);
  }
  return result;
}
