/*
 * http.cpp: the HTTP client over libcurl (see http.h).
 *
 * Each connection keeps one curl handle, so that its requests share one kept-alive connection to
 * the server; a request resets the handle's options, sends, and stores the whole answer (status,
 * raw headers, body) in its own record. Leaves the meaning of requests and answers to callers.
 */
#include "platform/http/http.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>
#include <string>

struct HttpSession {
  std::string zAgent;        /* the User-Agent of every request */
};

struct HttpConnection {
  CURL *pCurl = nullptr;     /* kept across requests for connection reuse */
  std::string zBaseUrl;      /* scheme, host and port, no path */
  std::string zAgent;
  std::string zCaFile;       /* authorities to trust, "" for the system's */
  bool bPlain = false;       /* plain HTTP, chosen by an "http://" host */
};

struct HttpRequest {
  HttpConnection *pConn;     /* the connection it goes over */
  std::string zMethod;
  std::string zPath;
  long iStatus = 0;          /* 0 until an answer came */
  bool bAnswered = false;
  std::string zHeaders;      /* raw response headers of the final answer */
  std::string zBody;
  size_t nRead = 0;          /* bytes of zBody handed out by httpReadData */
};

static thread_local long tLastError = kHttpErrNone;
static std::mutex gCaMutex;
static std::string gCaFile;  /* see httpSetTrustedCaFile */

static void httpGlobalInit(void) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long httpLastError(void) { return tLastError; }

/* The codes of http.h for a failed transfer. */
static long httpErrorFromCurl(CURLcode code) {
  switch (code) {
    case CURLE_OK: return kHttpErrNone;
    case CURLE_COULDNT_CONNECT: return kHttpErrCannotConnect;
    case CURLE_COULDNT_RESOLVE_HOST: return kHttpErrNameNotResolved;
    case CURLE_OPERATION_TIMEDOUT: return kHttpErrTimeout;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return kHttpErrInvalidCa;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER: return kHttpErrSecureChannel;
    default: return kHttpErrConnectionAborted;
  }
}

void httpSetTrustedCaFile(const char *path) {
  std::lock_guard<std::mutex> lock(gCaMutex);
  gCaFile = path ? path : "";
}

HttpSession *httpOpenSession(const char *agent) {
  httpGlobalInit();
  HttpSession *pSession = new HttpSession;
  pSession->zAgent = agent ? agent : "";
  tLastError = kHttpErrNone;
  return pSession;
}

void httpCloseSession(HttpSession *session) { delete session; }

HttpConnection *httpConnect(HttpSession *session, const char *host, int port) {
  if (!session) {
    tLastError = kHttpErrBadHandle;
    return nullptr;
  }
  std::string zHost = host ? host : "";
  bool bPlain = false;
  if (zHost.rfind("https://", 0) == 0) {
    zHost.erase(0, 8);
  } else if (zHost.rfind("http://", 0) == 0) {
    zHost.erase(0, 7);
    bPlain = true;
  }
  while (!zHost.empty() && zHost.back() == '/') zHost.pop_back();
  /* A host is a name or an address: nothing that would change the URL's meaning. */
  bool bBadHost = zHost.empty() || zHost.find_first_of("/?#@ \t\r\n") != std::string::npos;
  if (bBadHost || port < 1 || port > 65535) {
    tLastError = kHttpErrCannotConnect;
    return nullptr;
  }
  if (zHost.find(':') != std::string::npos && zHost.front() != '[') zHost = "[" + zHost + "]";
  CURL *pCurl = curl_easy_init();
  if (!pCurl) {
    tLastError = kHttpErrCannotConnect;
    return nullptr;
  }
  HttpConnection *pConn = new HttpConnection;
  pConn->pCurl = pCurl;
  pConn->bPlain = bPlain;
  pConn->zAgent = session->zAgent;
  pConn->zBaseUrl = std::string(bPlain ? "http://" : "https://") + zHost + ":" + std::to_string(port);
  {
    std::lock_guard<std::mutex> lock(gCaMutex);
    pConn->zCaFile = gCaFile;
  }
  tLastError = kHttpErrNone;
  return pConn;
}

bool httpIsPlain(const HttpConnection *connection) { return connection && connection->bPlain; }

void httpCloseConnection(HttpConnection *connection) {
  if (!connection) return;
  curl_easy_cleanup(connection->pCurl);
  delete connection;
}

HttpRequest *httpOpenRequest(HttpConnection *connection, const char *method, const char *path) {
  if (!connection || !method || !*method || !path || path[0] != '/') {
    tLastError = kHttpErrBadHandle;
    return nullptr;
  }
  for (const char *p = path; *p; p++) {
    if ((unsigned char)*p <= ' ' || *p == 0x7f) {  /* a path never carries spaces or controls */
      tLastError = kHttpErrBadHandle;
      return nullptr;
    }
  }
  HttpRequest *pReq = new HttpRequest;
  pReq->pConn = connection;
  pReq->zMethod = method;
  pReq->zPath = path;
  return pReq;
}

void httpCloseRequest(HttpRequest *request) { delete request; }

static size_t httpCollectBody(char *data, size_t size, size_t count, void *user) {
  static_cast<HttpRequest *>(user)->zBody.append(data, size * count);
  return size * count;
}

/* Keeps the headers of the last answer only: an interim answer (100 Continue) is dropped when
   the next status line comes. */
static size_t httpCollectHeader(char *data, size_t size, size_t count, void *user) {
  HttpRequest *pReq = static_cast<HttpRequest *>(user);
  size_t n = size * count;
  if (n >= 5 && std::memcmp(data, "HTTP/", 5) == 0) pReq->zHeaders.clear();
  pReq->zHeaders.append(data, n);
  return n;
}

/* True when the header lines already hold a line named name (compared without case). */
static bool httpHasHeader(const std::string &zLines, const char *name) {
  size_t nName = std::strlen(name);
  size_t iStart = 0;
  while (iStart < zLines.size()) {
    size_t iEnd = zLines.find('\n', iStart);
    if (iEnd == std::string::npos) iEnd = zLines.size();
    if (iEnd - iStart > nName && zLines[iStart + nName] == ':' &&
        strncasecmp(zLines.c_str() + iStart, name, nName) == 0)
      return true;
    iStart = iEnd + 1;
  }
  return false;
}

int httpSendRequest(HttpRequest *request, const char *headers, size_t headerLength,
                    const void *body, size_t bodyLength) {
  if (!request) {
    tLastError = kHttpErrBadHandle;
    return 0;
  }
  std::string zLines(headers ? headers : "", headers ? headerLength : 0);
  if (zLines.find('\r') != std::string::npos || zLines.find('\0') != std::string::npos) {
    tLastError = kHttpErrBadHandle;
    return 0;
  }
  HttpConnection *pConn = request->pConn;
  CURL *pCurl = pConn->pCurl;
  curl_easy_reset(pCurl);

  curl_slist *pList = nullptr;
  bool bListFailed = false;
  auto addLine = [&](const std::string &zLine) {
    curl_slist *pNext = curl_slist_append(pList, zLine.c_str());
    if (!pNext) bListFailed = true; else pList = pNext;
  };
  size_t iStart = 0;
  while (iStart < zLines.size()) {
    size_t iEnd = zLines.find('\n', iStart);
    if (iEnd == std::string::npos) iEnd = zLines.size();
    if (iEnd > iStart) addLine(zLines.substr(iStart, iEnd - iStart));
    iStart = iEnd + 1;
  }
  /* Fetch afresh, and send bodies at once rather than after a 100 Continue round trip. */
  addLine("Cache-Control: no-cache");
  addLine("Pragma: no-cache");
  addLine("Expect:");
  /* libcurl labels a POST body as a form unless told otherwise; send no label we were not given. */
  if (!httpHasHeader(zLines, "Content-Type")) addLine("Content-Type:");
  if (bListFailed) {
    curl_slist_free_all(pList);
    tLastError = kHttpErrConnectionAborted;
    return 0;
  }

  std::string zUrl = pConn->zBaseUrl + request->zPath;
  curl_easy_setopt(pCurl, CURLOPT_URL, zUrl.c_str());
  curl_easy_setopt(pCurl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(pCurl, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(pCurl, CURLOPT_USERAGENT, pConn->zAgent.c_str());
  curl_easy_setopt(pCurl, CURLOPT_ACCEPT_ENCODING, nullptr);
  curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(pCurl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!pConn->zCaFile.empty()) curl_easy_setopt(pCurl, CURLOPT_CAINFO, pConn->zCaFile.c_str());
  curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, 30L);
  /* A server that stops sending for a minute has gone away. */
  curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(pCurl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(pCurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, pList);
  curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, httpCollectBody);
  curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, request);
  curl_easy_setopt(pCurl, CURLOPT_HEADERFUNCTION, httpCollectHeader);
  curl_easy_setopt(pCurl, CURLOPT_HEADERDATA, request);
  if (request->zMethod == "POST") {
    curl_easy_setopt(pCurl, CURLOPT_POST, 1L);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)bodyLength);
    curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, bodyLength ? body : "");
  } else if (request->zMethod == "GET") {
    curl_easy_setopt(pCurl, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(pCurl, CURLOPT_CUSTOMREQUEST, request->zMethod.c_str());
    if (bodyLength) {
      curl_easy_setopt(pCurl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)bodyLength);
      curl_easy_setopt(pCurl, CURLOPT_POSTFIELDS, body);
    }
  }

  request->zHeaders.clear();
  request->zBody.clear();
  request->nRead = 0;
  request->iStatus = 0;
  request->bAnswered = false;
  CURLcode code = curl_easy_perform(pCurl);
  curl_slist_free_all(pList);
  /* The handle keeps a pointer to the list; clear it so that no later call reads it. */
  curl_easy_setopt(pCurl, CURLOPT_HTTPHEADER, nullptr);
  if (code != CURLE_OK) {
    tLastError = httpErrorFromCurl(code);
    return 0;
  }
  long iStatus = 0;
  curl_easy_getinfo(pCurl, CURLINFO_RESPONSE_CODE, &iStatus);
  request->iStatus = iStatus;
  request->bAnswered = true;
  tLastError = kHttpErrNone;
  return 1;
}

long httpStatusCode(const HttpRequest *request) { return request ? request->iStatus : 0; }

int httpRawHeaders(const HttpRequest *request, char *buffer, size_t *size) {
  if (!request || !size || !request->bAnswered) {
    tLastError = kHttpErrBadHandle;
    return 0;
  }
  size_t nNeed = request->zHeaders.size() + 1;
  if (!buffer || *size < nNeed) {
    *size = nNeed;
    return 0;
  }
  std::memcpy(buffer, request->zHeaders.data(), nNeed - 1);
  buffer[nNeed - 1] = 0;
  *size = nNeed - 1;
  return 1;
}

int httpReadData(HttpRequest *request, void *buffer, size_t size, size_t *count) {
  if (count) *count = 0;
  if (!request || !request->bAnswered || !count || (!buffer && size)) {
    tLastError = kHttpErrBadHandle;
    return 0;
  }
  size_t n = request->zBody.size() - request->nRead;
  if (n > size) n = size;
  if (n) std::memcpy(buffer, request->zBody.data() + request->nRead, n);
  request->nRead += n;
  *count = n;
  return 1;
}

int httpBody(const HttpRequest *request, const char **data, size_t *length) {
  if (!request || !request->bAnswered || !data || !length) {
    tLastError = kHttpErrBadHandle;
    return 0;
  }
  *data = request->zBody.data();
  *length = request->zBody.size();
  return 1;
}
