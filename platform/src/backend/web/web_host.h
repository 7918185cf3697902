// What the web backend asks of the page (web/page/vantrel.js keeps the other side:
// the canvas, the dialog, the debug panel and the downloads). Every call is made
// on the page's thread.
#pragma once

#include <cstdint>

namespace platform::web {

// Sizes the canvas to width x height picture pixels (the page scales it to fit).
void hostResizeCanvas(int width, int height);
// Shows `width` x `height` R, G, B, A bytes, rows packed.
void hostShowPicture(const uint8_t* rgba, int width, int height);
// The canvas's shown size and place in CSS pixels, relative to its element's box:
// the picture may be letterboxed inside it.
void hostCanvasBox(double* width, double* height);
void hostSetTitle(const char* title);
// Full screen through the Fullscreen API: only honoured inside a user's key or
// click handler; leaving always works.
void hostEnterFullScreen();
void hostLeaveFullScreen();
bool hostIsFullScreen();
void hostShowCursor(bool visible);
// Shows an in-page dialog and suspends the program until the user answers it;
// returns the Windows button number (IDOK ...).
int hostMessageBox(const char* text, const char* caption, unsigned flags, int defaultAnswer);
// Whether the page's dialog is open (keys then belong to it).
bool hostDialogOpen();
// Offers the captures the program wrote (.bmp files in its working folder) as
// downloads, then removes them from the program's in-memory files.
void hostOfferCaptures();
// Suspends the program until the browser's next animation frame (a short timer
// while the page is hidden, when animation frames stop).
void hostWaitAnimationFrame();
// Suspends the program for the shortest time that lets the browser run its events.
void hostYield();
// One more frame shown (the page's frame counter).
void hostFrameShown();

}  // namespace platform::web
