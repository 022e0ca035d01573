/*
 * mrkapp.h: the marker shell joined to the shared shell: installMarkerApp fills the shared
 * shell's hooks (shell/app/apphooks.h) with the marker's steps of start-up, of the event loop,
 * of idle work and of quitting, and with its handlers of the system's requests and its open by
 * path. marker's main calls it once, before the shared entry runs.
 *
 * The steps themselves live in shell/ (start-up, events), draw/ (colours), commands/ (shared
 * small routines) and prefs/ (the settings read at start). Owns nothing.
 */
#ifndef VESTAMO_MARKER_APP_MRKAPP_H
#define VESTAMO_MARKER_APP_MRKAPP_H

void installMarkerApp(void);

#endif
