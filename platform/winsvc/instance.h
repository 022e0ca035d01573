/*
 * instance.h: one running program per user, and the open commands a second start hands over.
 *
 * The first start of a program listens on a Unix-domain socket in a folder that belongs to the
 * user alone ($XDG_RUNTIME_DIR/vestamo, else /tmp/vestamo-<uid>, made with mode 0700 and
 * refused when someone else owns it or others may enter it). The socket's name is the
 * program's and a digest of the display it shows on (the X or Wayland display, or "headless"
 * for the headless backend) and of its configuration folder, so that there is one running
 * copy per user, display and configuration, and a start on another display never hands its
 * files to this one. A later start of the same program
 * finds the socket answering, sends the files of its command line (made absolute against its
 * own current folder, inside the double quotes of a quoted one) and is told to end; the first
 * one's listener thread checks that the sender runs as the same user (the socket's peer
 * credentials) and queues each path for the main thread, which takes them with
 * instanceNextRequest.
 *
 * A request from another user, or one that cannot be read whole, is queued as an empty path,
 * so the main thread can say that a file could not be opened; deciding whether a path is a
 * file the program opens is the main thread's.
 *
 * Wire form, per connection: for each file a 4-byte length (host order) and the path's bytes;
 * the sender then shuts its side and waits for one byte, sent once every path is queued.
 *
 * This file owns the socket, the listener thread and the queue.
 */
#ifndef VESTAMO_WINSVC_INSTANCE_H
#define VESTAMO_WINSVC_INSTANCE_H

#include <stddef.h>

enum InstanceRole {
  kInstanceFirst = 0,      /* this process listens; later starts hand their files to it */
  kInstanceHandedOver = 1, /* another one runs and has taken the files: end now */
  kInstanceAlone = 2       /* no socket could be set up; the program runs on its own */
};

/* Paths longer than this are refused by the listener (queued as an empty path). */
constexpr size_t kInstanceMaxPath = 4096;

/* Becomes the first instance of zProgram, or hands azFile (nFile paths) to the one running. */
InstanceRole instanceStart(const char *zProgram, int nFile, const char *const *azFile);

/* Hands azFile to the instance of zProgram that runs; true when it took them. */
bool instanceHandOver(const char *zProgram, int nFile, const char *const *azFile);

/* The oldest queued request: its path (zero-terminated; empty for a refused request, and for
   one longer than nCap - 1 bytes) and true; false when none waits. Main thread. */
bool instanceNextRequest(char *zPath, size_t nCap);

/* Requests queued since the start, taken or not. Any thread. */
long instanceRequestCount(void);

/* Stops listening and removes the socket. */
void instanceStop(void);

/* The socket's path for zProgram as this process would use it; false when its folder cannot
   be had or the path does not fit. */
bool instanceSocketPath(const char *zProgram, char *zPath, size_t nCap);

/* The folder of the socket: made when missing, checked to be the user's alone; false (with
   zError) when that cannot be had. */
bool instanceSocketFolder(char *zFolder, size_t nCap, char *zError, size_t nErrCap);

#endif
