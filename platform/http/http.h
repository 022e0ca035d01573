/*
 * http.h: the HTTP client: an internet session, a connection to one host and port, and
 * requests on it whose status, raw response headers and whole body are read afterwards.
 *
 * A request is sent whole when httpSendRequest is called (libcurl underneath); the answer is
 * kept in the request until it is closed, so the reads below never block. The host of a
 * connection is a host name or address, or one written with its scheme: "https://host" and a
 * bare host are reached over HTTPS with the server's certificate and host name verified against
 * the system's trusted authorities (or the file httpSetTrustedCaFile names); only a host written
 * "http://host" is reached in plain HTTP. Redirects are not followed and no proxy is used.
 *
 * Failures set the last error (httpLastError) to the codes the programs' messages were written
 * for: 12029 when no connection could be made, others listed below.
 *
 * Owns the handles and the last error; knows nothing of what the requests mean.
 */
#ifndef VESTAMO_PLATFORM_HTTP_HTTP_H
#define VESTAMO_PLATFORM_HTTP_HTTP_H

#include <stddef.h>

struct HttpSession;
struct HttpConnection;
struct HttpRequest;

/* Codes of httpLastError */
enum {
  kHttpErrNone = 0,
  kHttpErrTimeout = 12002,        /* the server did not answer in time */
  kHttpErrNameNotResolved = 12007,/* the host name is unknown */
  kHttpErrBadHandle = 12018,      /* a nil or closed handle was passed */
  kHttpErrCannotConnect = 12029,  /* no connection could be made */
  kHttpErrConnectionAborted = 12030, /* the connection broke during the exchange */
  kHttpErrInvalidCa = 12045,      /* the server's certificate is not trusted or not its own */
  kHttpErrSecureChannel = 12157   /* the TLS handshake failed */
};

/* ---- Sessions and connections ---- */

/* A session that names itself agent in its requests; nil when it cannot be made. */
HttpSession *httpOpenSession(const char *agent);
/* A connection to host (see above) at port 1 to 65535; nil for an empty host or a bad port
   (last error 12029). No network traffic happens before the first request. */
HttpConnection *httpConnect(HttpSession *session, const char *host, int port);
/* True when the connection goes in plain HTTP (its host was written "http://"). */
bool httpIsPlain(const HttpConnection *connection);
void httpCloseSession(HttpSession *session);          /* nil does nothing */
void httpCloseConnection(HttpConnection *connection); /* nil does nothing */

/* The file of authorities that HTTPS connections opened from now on trust instead of the
   system's; nil or "" returns to the system's. The site's own authority is set this way. */
void httpSetTrustedCaFile(const char *path);

/* ---- Requests ---- */

/* A request for method ("GET", "POST", ...) and path on the connection, sent with an Accept of
   any type and asking caches along the way to fetch afresh; nil when it cannot be made. */
HttpRequest *httpOpenRequest(HttpConnection *connection, const char *method, const char *path);
/* Sends the request with the header lines of headers (headerLength bytes; lines separated by a
   line feed, each "Name:value"; they go out ended by CR LF) and the body. 1 when an answer came
   back, 0 with the last error set otherwise. A header line holding a CR or a NUL is refused
   (0, kHttpErrBadHandle) and nothing is sent. */
int httpSendRequest(HttpRequest *request, const char *headers, size_t headerLength,
                    const void *body, size_t bodyLength);
/* The status code of the answer, 0 before one came. */
long httpStatusCode(const HttpRequest *request);
/* The raw response headers, lines ended by CR LF. With buffer nil, or *size too small, *size
   becomes the size needed (with room for a terminating NUL) and the answer is 0; otherwise the
   headers are copied with a NUL after them, *size becomes their length and the answer is 1. */
int httpRawHeaders(const HttpRequest *request, char *buffer, size_t *size);
/* Reads up to size bytes of the body from where the last read ended into buffer; *count
   receives the number read (0 at the end). 1, or 0 for a request without an answer. */
int httpReadData(HttpRequest *request, void *buffer, size_t size, size_t *count);
/* The whole body of the answer, from its first byte whatever was read before. */
int httpBody(const HttpRequest *request, const char **data, size_t *length);
void httpCloseRequest(HttpRequest *request);          /* nil does nothing */

/* ---- Errors ---- */

/* The code of the last failure of this thread (see the enum), 0 when none since the last
   success. */
long httpLastError(void);

#endif
