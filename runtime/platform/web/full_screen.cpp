// The browser's full screen, which Alt+Enter asks for and the program's
// going back to a window leaves. The whole page goes full screen, so that a
// message box stays in view.
//
// Asking needs a user's gesture, so only a key handler can ask; the browser
// grants it a frame or more later. Leaving needs no gesture, and also
// withdraws a request not yet granted: an Alt+Enter that steps to a window
// leaves the page out of full screen however soon the window follows.
//
// Threads: main thread.
#include "runtime/platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/em_macros.h>

EM_JS(void, web_page_enter_full_screen, (), {
    var page = document.documentElement;
    Module['webFullScreenWanted'] = true;
    if (document.fullscreenElement || !page.requestFullscreen)
        return;
    page.requestFullscreen()
        .then(function() {
            if (!Module['webFullScreenWanted'] && document.exitFullscreen)
                return document.exitFullscreen();
        })
        .catch(function() {});
});

EM_JS(void, web_page_leave_full_screen, (), {
    Module['webFullScreenWanted'] = false;
    if (document.fullscreenElement && document.exitFullscreen)
        document.exitFullscreen().catch(function() {});
});

void web_enter_full_screen()
{
    web_page_enter_full_screen();
}

void web_leave_full_screen()
{
    web_page_leave_full_screen();
}
