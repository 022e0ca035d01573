/*
 * dbstylerest.cpp: the style export's REST steps (see dbstyleexport.h).
 *
 * One login for the whole export and one finishing request for its session: a login per piece
 * would leave the server one open session per piece but the last, until it refuses further
 * logins ("Maximum number of sessions reached.").
 */
#include "storage/database/dbstyleexport.h"

#include <stdio.h>
#include <string.h>

#include <nlohmann/json.hpp>
#include <string>

#include "patmodel/garment.h"
#include "platform/http/http.h"
#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/ui/alerts.h"
#include "services/ui/dialogitems.h"
#include "services/ui/dialogrunner.h"
#include "services/ui/memfail.h"
#include "services/ui/messages.h"
#include "storage/database/dbexporthooks.h"
#include "storage/database/dbpatterndata.h"
#include "storage/database/dbpicture.h"
#include "storage/database/dbrest.h"

using Json = nlohmann::json;

static const unsigned char kEmpty[] = {0};
static const char kUpdatePath[] = "/rest/StPATPCS/StPat_VestamoUpdate";
static const char kUploadPath[] = "/rest/$upload?$rawPict=true";
// Handed to restUploadLinkedPicture as a parameter, while the upload path is fixed inside that
// function, so other callers can link to their own records.
static const char kLinkPath[] = "/rest/StPatPcsPict/?$method=update";
static const char kCleanupPath[] = "/rest/StPATPCS/StPat_CleanupPatternPict";
static const char kFinishPath[] = "/rest/StPATPCS/REST_FinishedSession";

// Byte 0 holds the length and the text starts at byte 1: the bytes 3, 'A', 'B', 'C' become "ABC".
static std::string pToString(ConstStringPtr p) { return std::string((const char *)p + 1, p[0]); }

/* Appends the pair to the body; false when it cannot be written or does not fit. */
static bool restAddPair(std::string &zBody, const char *zName, const std::string &zValue, int kind,
                        bool comma) {
  // One pair, with its terminating zero, has to fit in this buffer. If it does not, false is
  // returned and zBody is left as it was.
  char zPair[kRestBodySize];
  if (!jsonPair(zName, zValue.c_str(), kind, zPair, sizeof zPair, comma ? 1 : 0)) return false;
  zBody += zPair;
  return true;
}

/* POSTs body with the header text; the request (nil when it could not be opened) and *success. */
static HttpRequest *restPost(HttpConnection *connection, const char *zPath, const std::string &zHeaders,
                             const char *pBody, long nBody, uint8_t *success) {
  return httpRequest(connection, "POST", zPath, zHeaders.c_str(), (long)zHeaders.size(), pBody,
                     nBody, success);
}

// The text is put together in a string and copied only when complete, so the caller's buffer holds
// either the whole body or an empty string. The style code, file path and records must have been
// filled before.
int buildPatternUpdateBody(const char *sessionId, long index, char *body, size_t size) {
  if (size) body[0] = 0;
  const ExportPatternRec &r = gExportPatterns[index];
  char zOpening[256];
  restEntityOpening("StPATPCS", zOpening, sizeof zOpening);
  std::string zBody = zOpening;
  char zArea[64];
  // The area is sent with two decimals, so 12.346 becomes 12.35.
  snprintf(zArea, sizeof zArea, "%.2f", r.area);
  // The first pair that cannot be written stops the chain. Each pair but the last asks for a
  // comma, so a new one belongs before SessionID. Index counts from 1, so record 0 is sent as 1,
  // and Locked is shifted the same way: 0 is sent as 1, and 1 as 2.
  bool ok = restAddPair(zBody, "StyleCode", pToString(gStyleCode), kRestPairQuoted, true) &&
            restAddPair(zBody, "StyleFileName", pToString(gStyleFilePath), kRestPairQuoted, true) &&
            restAddPair(zBody, "NumPatterns", std::to_string(gExportPatternCount), kRestPairBare, true) &&
            restAddPair(zBody, "Index", std::to_string(index + 1), kRestPairBare, true) &&
            restAddPair(zBody, "Code", pToString(r.code), kRestPairQuoted, true) &&
            restAddPair(zBody, "HowMany", std::to_string(r.howMany), kRestPairBare, true) &&
            restAddPair(zBody, "Flip", std::to_string(r.flip), kRestPairBare, true) &&
            restAddPair(zBody, "Locked", std::to_string(r.locked + 1), kRestPairBare, true) &&
            restAddPair(zBody, "Area", zArea, kRestPairBare, true) &&
            restAddPair(zBody, "FabType", pToString(r.fabType), kRestPairQuoted, true) &&
            restAddPair(zBody, "SessionID", sessionId ? sessionId : "", kRestPairQuoted, false);
  zBody += "}]";
  // The terminating zero counts too: with a size of 8192 the longest body is 8191 bytes.
  if (!ok || zBody.size() + 1 > size) return 0;
  memcpy(body, zBody.c_str(), zBody.size() + 1);
  return 1;
}

// The answer's ID keeps its JSON type. With picture 7, the answer {"ID":"A1","w":5} gives
// {"__KEY":"7","Sketch":{"ID":"A1"}}, while an ID of 12 stays a bare number.
char *buildPictureLinkBody(long pictureId, const char *answer, size_t answerLength) {
  if (!answer) return nullptr;
  // The last argument turns exceptions off, so malformed text comes back as a discarded value and
  // is caught by the next test.
  Json parsed = Json::parse(answer, answer + answerLength, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return nullptr;
  auto it = parsed.find("ID");
  if (it == parsed.end() || !(it->is_string() || it->is_number_integer())) return nullptr;
  /* Only the picture's reference goes back to the server, whatever else the answer held; the
     key first, then the picture, as the server's own bodies are written. */
  nlohmann::ordered_json link = nlohmann::ordered_json::object();
  link["__KEY"] = std::to_string(pictureId);
  // The explicit object() makes the inner braces an object with one member; a plain list could be
  // taken for an array.
  link["Sketch"] = nlohmann::ordered_json::object({{"ID", *it}});
  std::string zLink = link.dump();
  char *p = NewPtr((Size)zLink.size() + 1);
  if (allocFailed(p)) return nullptr;
  memcpy(p, zLink.c_str(), zLink.size() + 1);
  return p;
}

// Sends the JPEG first, because the link needs the ID from the upload's answer. The picture stays
// the caller's; the JPEG, the link body and both requests are released here on every path.
int restUploadLinkedPicture(HttpConnection *connection, const char *cookieLine, Handle picture,
                            long pictureId, const char *linkPath, const char *zNoImage) {
  int32_t nJpeg = 0;
  Ptr pJpeg = picture ? gDbPictureJPEG(picture, &nJpeg) : nullptr;
  // A block with no usable length still has to be disposed of. A nil picture arrives here too and
  // gives the same message.
  if (!pJpeg || nJpeg <= 0) {
    if (pJpeg) DisposePtr(pJpeg);
    internalMessageC(zNoImage);
    return 0;
  }
  const std::string zCookie = cookieLine ? cookieLine : "";
  uint8_t success = 0;
  HttpRequest *pReq = restPost(connection, kUploadPath, zCookie + "\nContent-Type:image/jpeg", pJpeg,
                               nJpeg, &success);
  DisposePtr(pJpeg);
  const char *pAnswer = nullptr;
  size_t nAnswer = 0;
  char *pLink = nullptr;
  // The link body is built before the request is closed, since the answer is obtained from that
  // request. Any failure up to here leaves pLink nil, which is tested after the close.
  if (success && httpBody(pReq, &pAnswer, &nAnswer)) pLink = buildPictureLinkBody(pictureId, pAnswer, nAnswer);
  httpCloseRequest(pReq);
  if (!pLink) return 0;

  pReq = restPost(connection, linkPath, zCookie, pLink, (long)strlen(pLink), &success);
  DisposePtr(pLink);
  // A completed request is not enough; the server's answer must also say that the link was made.
  const int linked = success && responseSaysTrue(pReq);
  httpCloseRequest(pReq);
  return linked;
}

int restUploadPatternPicture(HttpConnection *connection, long index, const char *cookieLine,
                             long patternId, long pictureId, const char *sessionId) {
  ExportPatternRec &r = gExportPatterns[index];
  /* A piece whose pattern was not found, or that was collected without pictures, is stored
     without one, as over ODBC. */
  if (!r.picture) return 1;
  // The record keeps its picture, unlike in storePatternPicture; it is released with the records
  // at the end of the export.
  if (!restUploadLinkedPicture(connection, cookieLine, r.picture, pictureId, kLinkPath,
                               "Could not create pattern image"))
    return 0;

  // The clean-up request follows only after a picture was linked. If it fails, the piece counts as
  // failed and the export stops.
  char zOpening[256];
  restEntityOpening("StPATPCS", zOpening, sizeof zOpening);
  std::string zBody = zOpening;
  if (!restAddPair(zBody, "PatternID", std::to_string(patternId), kRestPairQuoted, true) ||
      !restAddPair(zBody, "NumPatterns", std::to_string(gExportPatternCount), kRestPairBare, true) ||
      !restAddPair(zBody, "Index", std::to_string(index + 1), kRestPairBare, true) ||
      !restAddPair(zBody, "SessionID", sessionId ? sessionId : "", kRestPairQuoted, false))
    return 0;
  zBody += "}]";
  // The conversion works in place and returns the new length, so n is what gets sent and not the
  // string's size. A negative result means the text could not be converted.
  long n = restBodyToServerChars(zBody.data(), (long)zBody.size());
  if (n < 0) return 0;
  char zType[kRestContentTypeSize];
  uint8_t success = 0;
  HttpRequest *pReq = restPost(connection, kCleanupPath,
                               std::string(contentTypeHeader(zType)) + (cookieLine ? cookieLine : ""),
                               zBody.data(), n, &success);
  int cleaned = success && responseSaysTrue(pReq);
  httpCloseRequest(pReq);
  return cleaned;
}

// Sends one record, then its picture under the IDs from the answer. It shows its own errors, so
// the caller only has to stop at a 0.
int restExportPattern(HttpConnection *connection, long index, const char *cookieLine,
                      const char *sessionId) {
  char *pBody = NewPtr(kRestBodySize);
  if (allocFailed(pBody)) return 0;
  long error = 0;
  int ok = 0;
  // This failure and the next have their own messages and return early, passing by showRestError
  // at the end.
  if (!buildPatternUpdateBody(sessionId, index, pBody, kRestBodySize)) {
    internalMessageC("The piece could not be written for the database server.");
    DisposePtr(pBody);
    return 0;
  }
  long n = restBodyToServerChars(pBody, (long)strlen(pBody));
  if (n < 0) {
    internalMessageC("The piece holds characters the database server's character set lacks.");
    DisposePtr(pBody);
    return 0;
  }
  char zType[kRestContentTypeSize];
  std::string zHeaders = std::string(contentTypeHeader(zType)) + (cookieLine ? cookieLine : "");
  uint8_t success = 0;
  HttpRequest *pReq = restPost(connection, kUpdatePath, zHeaders, pBody, n, &success);
  DisposePtr(pBody);
  if (success) {
    long patternId = 0, pictureId = 0;
    // The request can succeed without an answer that yields both IDs; this is reported as a style
    // not found.
    if (!readUpdateResult(pReq, "PatternID", "PictureID", &patternId, &pictureId)) {
      error = kRestErrStyleNotFound;
    } else {
      // The update's request is closed before the picture's requests use the same connection. The
      // pointer is cleared so that the common close below does not get a closed request.
      httpCloseRequest(pReq);
      pReq = nullptr;
      ok = restUploadPatternPicture(connection, index, cookieLine, patternId, pictureId, sessionId);
      // The last error is fetched only when there is no HTTP status; otherwise error stays 0.
      if (!ok && !gHttpStatus) error = httpLastError();
    }
  } else {
    error = httpLastError();
  }
  httpCloseRequest(pReq);
  showRestError(error);
  return ok;
}

// No style row is looked up first: the code travels in each update body. Nor is there a
// transaction, so pieces the server accepted before a failure are not taken back here.
long restExportStyle(GarmentRec **garment) {
  if ((*garment)->articleCount < 1) {
    internalMessageC("Nothing to update!");
    return 0;
  }
  Str255 code;
  if ((*garment)->styleName && (*garment)->styleName[0]) CopyCStringToPascal((*garment)->styleName, code);
  else garmentStyleName(garment, code);
  if (!askForText(kPromptStyleCode, code)) return 0;
  memcpy(gStyleCode, code, (size_t)code[0] + 1);
  startBusyCursor();
  // Collected before connecting, so a garment that cannot be collected costs no login. From here
  // on failures clear ok and run through to the common end, where the outcome is shown and the
  // records are freed.
  int ok = collectGarmentPatterns(garment);
  HttpSession *pSession = nullptr;
  HttpConnection *pConn = nullptr;
  long error = 0;
  if (ok && !restOpenConnection(&pSession, &pConn, &error)) {
    showRestError(error);
    ok = 0;
  }
  if (ok) {
    char *pCookie = nullptr, *pSessionId = nullptr;
    if (!restLogin(pConn, &pCookie, &pSessionId, &error)) {
      showRestError(error);
      ok = 0;
    } else {
      // The first piece that fails ends the loop. The cookie and session ID are disposed of only
      // after the finishing request, which still needs them.
      for (long i = 0; i < gExportPatternCount && ok; i++)
        ok = restExportPattern(pConn, i, pCookie, pSessionId);
      /* The session ends whatever happened to the pieces. */
      postFinishedSession(pConn, kFinishPath, pCookie, pSessionId);
      DisposePtr(pCookie);
      DisposePtr(pSessionId);
    }
    // Closes the connection after a failed login as well.
    restCloseConnection(pSession, pConn);
  }
  useArrowCursor();
  if (ok) {
    dbUpdateOpenedWindows();  /* the windows behind the login's alerts, before the message */
    doMessage(kMsgStyleExported);
  }
  else errorMessage(kErrStyleExportFailed, kEmpty);
  freeExportPatterns(1);
  return ok ? 1 : 0;
}
