/*
 * dbrest.cpp: the REST client (see dbrest.h).
 *
 * Leaves the transport to platform/http, the login to dblogin.cpp and the exports that use
 * these requests to their commands.
 */
#include "storage/database/dbrest.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <errno.h>
#include <netinet/in.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/toolbox/memory.h"
#include "platform/toolbox/pstrings.h"
#include "services/prefs/prefsglobals.h"
#include "services/ui/alerts.h"
#include "services/ui/memfail.h"
#include "services/util/chartables.h"
#include "services/util/versioninfo.h"
#include "storage/database/dblogin.h"

int32_t gHttpStatus = 0;

enum {
  kPlainHttpWarning = 138,   /* error list entry, ^0 the server's host */
  kPlainHttpRefused = 139    /* the same, for a server the password is not sent to */
};
static bool gPlainWarned = false;   /* the plain-HTTP warning was shown in this run */

/* 1 when the server's host, written "http://...", names this machine's loopback interface
   (localhost, 127.0.0.0/8, ::1): what is sent there never crosses a network. */
static bool isLoopbackHost(const unsigned char *host) {
  char zHost[256];
  CopyPascalStringToC(host, zHost);
  std::string z = zHost;
  if (z.rfind("http://", 0) == 0) z.erase(0, 7);
  while (!z.empty() && z.back() == '/') z.pop_back();
  if (z.size() >= 2 && z.front() == '[' && z.back() == ']') z = z.substr(1, z.size() - 2);
  for (char &c : z) c = (char)tolower((unsigned char)c);
  if (z == "localhost" || z == "localhost.") return true;
  in_addr a4;
  if (inet_pton(AF_INET, z.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
  in6_addr a6;
  return inet_pton(AF_INET6, z.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
}

using Json = nlohmann::json;

/* A pointer block holding a copy of text; nil after allocFailed. */
static char *restNewText(const std::string &zText) {
  char *p = NewPtr((Size)zText.size() + 1);
  if (allocFailed(p)) return nullptr;
  memcpy(p, zText.c_str(), zText.size() + 1);
  return p;
}

/* ------------------------------------------------------------------------------------------ */
/* Character sets                                                                             */
/* ------------------------------------------------------------------------------------------ */

const char *restCharsetName(void) {
  switch (gRegionCode) {
    case 3: return "iso-8859-2";
    case 4: case 8: case 10: return "iso-8859-1";
    case 20: return "iso-8859-7";
    case 24: return "iso-8859-9";
    case 25: return "Windows-1250";
    case 49: case 72: return "Windows-1251";
    default: return "iso-8859-1";
  }
}

/* Converts bytes between two character sets; false when one has no place in the target. */
static bool restIconv(const char *zTo, const char *zFrom, const std::string &zIn, std::string &zOut) {
  iconv_t cd = iconv_open(zTo, zFrom);
  if (cd == (iconv_t)-1) return false;
  zOut.assign(zIn.size() * 4 + 4, '\0');
  char *pIn = const_cast<char *>(zIn.data());
  size_t nIn = zIn.size();
  char *pOut = zOut.data();
  size_t nOut = zOut.size();
  size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
  iconv_close(cd);
  if (r == (size_t)-1 || nIn != 0) return false;
  zOut.resize(zOut.size() - nOut);
  return true;
}

/* A text of the program's character set as UTF-8: first to the server's character set (the
   start-up tables), then from it. */
static bool restProgramToUtf8(const char *zText, std::string &zUtf8) {
  std::string zServer(zText);
  translateChars((long)zServer.size(), (unsigned char *)zServer.data(), kToHostChars);
  return restIconv("UTF-8", restCharsetName(), zServer, zUtf8);
}

long restBodyToServerChars(char *body, long length) {
  if (!body || length < 0) return -1;
  std::string zOut;
  if (!restIconv(restCharsetName(), "UTF-8", std::string(body, (size_t)length), zOut)) return -1;
  /* The server's character sets take one byte a character, so the text never grows. */
  if ((long)zOut.size() > length) return -1;
  memcpy(body, zOut.data(), zOut.size());
  if ((long)zOut.size() < length) body[zOut.size()] = 0;
  return (long)zOut.size();
}

char *contentTypeHeader(char *buffer) {
  snprintf(buffer, kRestContentTypeSize, "Content-Type:charset=%s\n", restCharsetName());
  return buffer;
}

/* ------------------------------------------------------------------------------------------ */
/* JSON                                                                                       */
/* ------------------------------------------------------------------------------------------ */

/* The value as written ("%.2f" keeps its two decimals), once it is known to be JSON numbers or
   a Boolean and nothing else. */
static std::string restTrimmed(const std::string &zValue) {
  size_t iStart = zValue.find_first_not_of(" \t\r\n");
  size_t iEnd = zValue.find_last_not_of(" \t\r\n");
  return iStart == std::string::npos ? std::string() : zValue.substr(iStart, iEnd - iStart + 1);
}

char *jsonPair(const char *name, const char *value, int kind, char *destination, size_t size,
               int comma) {
  if (!destination || !size) return nullptr;
  destination[0] = 0;
  std::string zName, zValue, zPair;
  if (!name || !value || !restProgramToUtf8(name, zName) || !restProgramToUtf8(value, zValue))
    return nullptr;
  try {
    zPair = Json(zName).dump() + ":";
    if (kind == kRestPairQuoted) {
      zPair += Json(zValue).dump();
    } else if (kind == kRestPairBare || kind == kRestPairBareOther) {
      Json v = Json::parse(zValue);
      if (!v.is_number() && !v.is_boolean()) return nullptr;
      zPair += restTrimmed(zValue);
    } else if (kind == kRestPairNumbers) {
      Json v = Json::parse(zValue);
      if (!v.is_array()) return nullptr;
      for (const Json &e : v)
        if (!e.is_number()) return nullptr;
      zPair += restTrimmed(zValue);
    } else {
      return nullptr;
    }
  } catch (const Json::exception &) {
    return nullptr;
  }
  if (comma) zPair += ",";
  if (zPair.size() >= size) return nullptr;
  memcpy(destination, zPair.c_str(), zPair.size() + 1);
  return destination;
}

void restEntityOpening(const char *dataClass, char *destination, size_t size) {
  snprintf(destination, size, "[{\"__DATACLASS\":%s,\"__ENTITY\":true,",
           Json(std::string(dataClass)).dump().c_str());
}

/* The answer's body parsed whole; discarded (null) when it is no JSON. */
static Json restParseBody(HttpRequest *request, std::string *zRaw) {
  const char *pData = nullptr;
  size_t nData = 0;
  if (!httpBody(request, &pData, &nData)) return Json();
  if (zRaw) zRaw->assign(pData, nData);
  return Json::parse(pData, pData + nData, nullptr, false);
}

static bool restIsTrueWord(const std::string &z) { return z == "true" || z == "TRUE" || z == "True"; }

static bool restSaysTrue(const Json &body, const std::string &zRaw) {
  if (body.is_discarded()) {
    /* Not JSON: only a bare word counts, never a word inside some text. */
    size_t iStart = zRaw.find_first_not_of(" \t\r\n");
    size_t iEnd = zRaw.find_last_not_of(" \t\r\n");
    return iStart != std::string::npos && restIsTrueWord(zRaw.substr(iStart, iEnd - iStart + 1));
  }
  if (body.is_boolean()) return body.get<bool>();
  if (body.is_string()) return restIsTrueWord(body.get<std::string>());
  if (body.is_object()) {
    for (const auto &member : body.items()) {
      const Json &v = member.value();
      if ((v.is_boolean() && v.get<bool>()) || (v.is_string() && restIsTrueWord(v.get<std::string>())))
        return true;
    }
  }
  return false;
}

int responseSaysTrue(HttpRequest *request) {
  std::string zRaw;
  Json body = restParseBody(request, &zRaw);
  return restSaysTrue(body, zRaw);
}

static bool restIntMember(const Json &body, const char *name, long *value) {
  const Json *pObject = &body;
  if (body.is_array() && !body.empty()) pObject = &body.front();
  if (!pObject->is_object()) return false;
  auto it = pObject->find(name);
  if (it == pObject->end() || !it->is_number_integer()) return false;
  *value = it->get<long>();
  return true;
}

int jsonIntField(const char *text, const char *name, long *value) {
  if (!text || !name) return 0;
  Json body = Json::parse(text, nullptr, false);
  if (body.is_discarded()) return 0;
  return restIntMember(body, name, value);
}

int readUpdateResult(HttpRequest *request, const char *first, const char *second, long *value1,
                     long *value2) {
  *value1 = 0;
  *value2 = 0;
  std::string zRaw;
  Json body = restParseBody(request, &zRaw);
  if (!restSaysTrue(body, zRaw)) return 0;
  long v1 = 0, v2 = 0;
  if (!restIntMember(body, first, &v1) || !restIntMember(body, second, &v2)) return 0;
  *value1 = v1;
  *value2 = v2;
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* Requests                                                                                   */
/* ------------------------------------------------------------------------------------------ */

HttpRequest *httpRequest(HttpConnection *connection, const char *method, const char *path,
                         const char *headers, long headerLength, const char *body,
                         long bodyLength, uint8_t *success) {
  *success = 0;
  gHttpStatus = 0;
  HttpRequest *pReq = httpOpenRequest(connection, method, path);
  if (!pReq) return nullptr;
  if (!httpSendRequest(pReq, headers, headers ? (size_t)headerLength : 0, body,
                       body ? (size_t)bodyLength : 0))
    return pReq;
  long iStatus = httpStatusCode(pReq);
  if (iStatus == 200) *success = 1;
  else gHttpStatus = (int32_t)iStatus;
  return pReq;
}

/* The characters a cookie's value may hold (cookie-octet of RFC 6265). */
static bool restIsCookieOctet(unsigned char c) {
  return c == 0x21 || (c >= 0x23 && c <= 0x2B) || (c >= 0x2D && c <= 0x3A) ||
         (c >= 0x3C && c <= 0x5B) || (c >= 0x5D && c <= 0x7E);
}

char *getSessionCookie(HttpRequest *request, uint8_t *found) {
  *found = 0;
  size_t nSize = 0;
  httpRawHeaders(request, nullptr, &nSize);
  if (!nSize) return nullptr;
  char *pHeaders = NewPtr((Size)nSize);
  if (allocFailed(pHeaders)) return nullptr;
  if (!httpRawHeaders(request, pHeaders, &nSize)) {
    DisposePtr(pHeaders);
    return nullptr;
  }
  std::string zHeaders(pHeaders, nSize);
  DisposePtr(pHeaders);
  /* Each Set-Cookie line: the cookie's name and value stand before its first ';'. A line ends at
     its line feed, with the CR before it; any other CR or control stays in the value and makes
     it unusable. */
  size_t iStart = 0;
  while (iStart < zHeaders.size()) {
    size_t iEnd = zHeaders.find('\n', iStart);
    if (iEnd == std::string::npos) iEnd = zHeaders.size();
    size_t iLineEnd = iEnd;
    if (iLineEnd > iStart && zHeaders[iLineEnd - 1] == '\r') iLineEnd--;
    std::string zLine = zHeaders.substr(iStart, iLineEnd - iStart);
    iStart = iEnd + 1;
    if (zLine.size() < 11 || strncasecmp(zLine.c_str(), "Set-Cookie:", 11) != 0) continue;
    size_t iName = zLine.find_first_not_of(" \t", 11);
    if (iName == std::string::npos) continue;
    std::string zCookie = zLine.substr(iName, zLine.find(';', iName) - iName);
    if (zCookie.compare(0, 8, "WASID4D=") != 0) continue;
    std::string zValue = zCookie.substr(8);
    while (!zValue.empty() && (zValue.back() == ' ' || zValue.back() == '\t')) zValue.pop_back();
    bool bQuoted = zValue.size() >= 2 && zValue.front() == '"' && zValue.back() == '"';
    std::string zInner = bQuoted ? zValue.substr(1, zValue.size() - 2) : zValue;
    bool bValid = !zInner.empty();
    for (unsigned char c : zInner) bValid = bValid && restIsCookieOctet(c);
    if (!bValid) return nullptr;   /* never made into a header line */
    char *pLine = restNewText("Cookie:WASID4D=" + zValue);
    if (pLine) *found = 1;
    return pLine;
  }
  return nullptr;
}

char *cookieValue(const char *cookieLine) {
  const char *pEq = cookieLine ? strchr(cookieLine, '=') : nullptr;
  if (!pEq) return nullptr;
  return restNewText(pEq + 1);
}

int postFinishedSession(HttpConnection *connection, const char *path, const char *header,
                        const char *sessionId) {
  char zBody[1024];
  char zPair[600];
  /* The entity's data class is the path's: "/rest/StPATPCS/..." or the marker's
     "/rest/StPLACEMENTS/...". */
  std::string zClass = "StPATPCS";
  if (path && strncmp(path, "/rest/", 6) == 0) {
    const char *pEnd = strchr(path + 6, '/');
    if (pEnd && pEnd > path + 6) zClass.assign(path + 6, (size_t)(pEnd - (path + 6)));
  }
  restEntityOpening(zClass.c_str(), zBody, sizeof(zBody));
  if (!jsonPair("SessionID", sessionId, kRestPairQuoted, zPair, sizeof(zPair), 0)) return 0;
  strncat(zBody, zPair, sizeof(zBody) - strlen(zBody) - 1);
  strncat(zBody, "}]", sizeof(zBody) - strlen(zBody) - 1);
  long n = restBodyToServerChars(zBody, (long)strlen(zBody));
  if (n < 0) return 0;
  uint8_t success = 0;
  HttpRequest *pReq = httpRequest(connection, "POST", path, header, header ? (long)strlen(header) : 0,
                                  zBody, n, &success);
  bool bSent = pReq && httpStatusCode(pReq) != 0;
  httpCloseRequest(pReq);
  return bSent;
}

/* ------------------------------------------------------------------------------------------ */
/* Session                                                                                    */
/* ------------------------------------------------------------------------------------------ */

int restOpenConnection(HttpSession **session, HttpConnection **connection, long *error) {
  *session = nullptr;
  *connection = nullptr;
  *error = 0;
  char zHost[256];
  CopyPascalStringToC(gDbServerHost, zHost);
  HttpSession *pSession = httpOpenSession("Vestamo");
  if (!pSession) {
    *error = httpLastError();
    return 0;
  }
  HttpConnection *pConn = httpConnect(pSession, zHost, (int)gDbServerPort);
  if (!pConn) {
    *error = httpLastError();
    httpCloseSession(pSession);
    return 0;
  }
  *session = pSession;
  *connection = pConn;
  return 1;
}

void restCloseConnection(HttpSession *session, HttpConnection *connection) {
  httpCloseConnection(connection);
  httpCloseSession(session);
}

int restLogin(HttpConnection *connection, char **cookieLine, char **sessionId, long *error) {
  *cookieLine = nullptr;
  *sessionId = nullptr;
  *error = 0;
  /* A password sent without encryption can be read on the way: to a server other than this
     machine's own it is not sent at all, and the user is told why. */
  if (httpIsPlain(connection) && !isLoopbackHost(gDbServerHost)) {
    gHttpStatus = 0;
    errorMessage(kPlainHttpRefused, gDbServerHost);
    return 0;
  }
  if (!dbEnsureLogin(kDbLoginRest)) return 0;
  if (httpIsPlain(connection) && !gPlainWarned) {
    gPlainWarned = true;
    errorMessageNote(kPlainHttpWarning, gDbServerHost);
  }
  std::string zUser(gDbLogin.zRestUser), zPassword(gDbLogin.zRestPassword);
  translateChars((long)zUser.size(), (unsigned char *)zUser.data(), kToHostChars);
  translateChars((long)zPassword.size(), (unsigned char *)zPassword.data(), kToHostChars);
  std::string zHeader = "Connection: keep-alive\nusername-4D:" + zUser + "\npassword-4D:" + zPassword;
  dbWipe(zPassword.data(), zPassword.size());
  uint8_t success = 0;
  HttpRequest *pReq = httpRequest(connection, "POST", "/rest/$directory/login", zHeader.c_str(),
                                  (long)zHeader.size(), nullptr, 0, &success);
  dbWipe(zHeader.data(), zHeader.size());
  if (!success) {
    *error = gHttpStatus ? 0 : httpLastError();
    /* A refused login forgets the password of this run, so that the next exchange asks again
       (and what the user then confirms replaces the stored one once the server accepts it). */
    if (gHttpStatus == 401) dbLoginRejected(kDbLoginRest);
    httpCloseRequest(pReq);
    return 0;
  }
  if (!responseSaysTrue(pReq)) {
    *error = kRestErrLoginFailed;
    httpCloseRequest(pReq);
    return 0;
  }
  dbLoginAccepted();
  uint8_t found = 0;
  char *pCookie = getSessionCookie(pReq, &found);
  httpCloseRequest(pReq);
  if (!found) return 0;
  char *pSession = cookieValue(pCookie);
  if (!pSession) {
    DisposePtr(pCookie);
    return 0;
  }
  *cookieLine = pCookie;
  *sessionId = pSession;
  return 1;
}

/* ------------------------------------------------------------------------------------------ */
/* Messages                                                                                   */
/* ------------------------------------------------------------------------------------------ */

void showRestError(long error) {
  char zText[256];
  if (gHttpStatus == 401) {
    internalMessageC("Login to Quiravel not authorized.");
  } else if (gHttpStatus == 402) {
    internalMessageC("Maximum number of sessions reached.");
  } else if (gHttpStatus != 0) {
    snprintf(zText, sizeof(zText), "HTTP error: %d", (int)gHttpStatus);
    internalMessageC(zText);
  } else if (error == kRestErrStyleNotFound) {
    internalMessageC("Style not found or record in use");
  } else if (error == kRestErrLoginFailed) {
    internalMessageC("Login to Quiravel failed");
  } else if (error == kHttpErrCannotConnect) {
    snprintf(zText, sizeof(zText), "Connection to Quiravel server was not established: %ld", error);
    internalMessageC(zText);
  } else if (error != 0) {
    snprintf(zText, sizeof(zText), "Connection Error: %ld", error);
    internalMessageC(zText);
  }
}
