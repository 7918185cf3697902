/*
 * Carries the backend's requests from C++ to the script object Module.page. Each host function is
 * a thin wrapper over a JavaScript body that converts strings, flags and truth values at the
 * border. Most bodies run straight through and return, while the message box, the animation frame
 * wait and the yield await a promise. During those three the C++ stack is suspended and the
 * browser can run event handlers, so state those handlers touch may differ afterwards.
 */
#include "backend/web/web_host.h"

#include <emscripten.h>

// The page's script (vantrel.js) sets Module.page before the program starts.

EM_JS(void, vantrel_resize_canvas, (int width, int height), { Module.page.resizeCanvas(width, height); });
// The pixel pointer arrives as a byte offset into HEAPU8, the view of the program's memory. The
// view is named at each call because memory growth can replace it.
EM_JS(void, vantrel_show_picture, (const uint8_t* rgba, int width, int height),
      { Module.page.showPicture(HEAPU8, rgba, width, height); });
EM_JS(double, vantrel_canvas_width, (), { return Module.page.canvasBox().width; });
EM_JS(double, vantrel_canvas_height, (), { return Module.page.canvasBox().height; });
EM_JS(void, vantrel_set_title, (const char* title), { Module.page.setTitle(UTF8ToString(title)); });
EM_JS(void, vantrel_enter_full_screen, (), { Module.page.enterFullScreen(); });
EM_JS(void, vantrel_leave_full_screen, (), { Module.page.leaveFullScreen(); });
EM_JS(int, vantrel_is_full_screen, (), { return Module.page.isFullScreen() ? 1 : 0; });
EM_JS(void, vantrel_show_cursor, (int visible), { Module.page.showCursor(visible != 0); });
// Unsigned values reach JavaScript as signed 32-bit numbers; `>>> 0` restores them, so 0x80000000
// arrives as 2147483648 and not as -2147483648.
EM_ASYNC_JS(int, vantrel_message_box, (const char* text, const char* caption, unsigned flags, int answer),
            { return await Module.page.messageBox(UTF8ToString(text), UTF8ToString(caption), flags >>> 0, answer); });
EM_JS(int, vantrel_dialog_open, (), { return Module.page.dialogOpen() ? 1 : 0; });
// FS is Emscripten's file system object, handed over so that the page can reach the program's
// files.
EM_JS(void, vantrel_offer_captures, (), { Module.page.offerCaptures(FS); });
EM_ASYNC_JS(void, vantrel_wait_animation_frame, (), { await Module.page.animationFrame(); });
EM_ASYNC_JS(void, vantrel_yield, (), { await Module.page.yieldToBrowser(); });
EM_JS(void, vantrel_frame_shown, (), { Module.page.frameShown(); });

namespace platform::web {

void hostResizeCanvas(int width, int height) { vantrel_resize_canvas(width, height); }
void hostShowPicture(const uint8_t* rgba, int width, int height) { vantrel_show_picture(rgba, width, height); }
// Measures the box twice, once for each dimension, and writes through both pointers without a null
// test.
void hostCanvasBox(double* width, double* height) {
  *width = vantrel_canvas_width();
  *height = vantrel_canvas_height();
}
void hostSetTitle(const char* title) { vantrel_set_title(title); }
void hostEnterFullScreen() { vantrel_enter_full_screen(); }
void hostLeaveFullScreen() { vantrel_leave_full_screen(); }
bool hostIsFullScreen() { return vantrel_is_full_screen() != 0; }
void hostShowCursor(bool visible) { vantrel_show_cursor(visible ? 1 : 0); }
int hostMessageBox(const char* text, const char* caption, unsigned flags, int defaultAnswer) {
  return vantrel_message_box(text, caption, flags, defaultAnswer);
}
bool hostDialogOpen() { return vantrel_dialog_open() != 0; }
void hostOfferCaptures() { vantrel_offer_captures(); }
void hostWaitAnimationFrame() { vantrel_wait_animation_frame(); }
void hostYield() { vantrel_yield(); }
void hostFrameShown() { vantrel_frame_shown(); }

}  // namespace platform::web
