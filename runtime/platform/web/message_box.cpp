// Message boxes as a box on the page. A runtime thread (a web worker) asks
// the main thread to show one, without waiting for it to get there, and
// then waits for the answer, which the page hands back through
// web_message_box_answered. The main thread never waits: a box it shows
// itself is answered `ok` at once and stays up until the user closes it.
//
// The page offers Module.showMessageBox(id, title, text, buttons) with
// buttons "ok" or "yes_no", and Module.dismissMessageBoxes(); it calls
// Module._web_message_box_answered(id, answer) with 1 for OK, 2 for Yes and
// 3 for No. A page without them gets the title and text on the console and
// `failed`, as a desktop without a display does.
//
// Threads: show_message_box and dismiss_message_boxes on any thread;
// everything that touches the page on the main thread.
#include "runtime/platform/platform.h"
#include "runtime/platform/web/web_backend.h"
#include "runtime/platform/window_setup_wait.h"

#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>
#include <emscripten/threading.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>

EM_JS(int, web_page_show_message_box, (int id, const char* title, const char* text, int yes_no), {
    if (typeof Module['showMessageBox'] !== 'function')
        return 0;
    Module['showMessageBox'](id, UTF8ToString(title), UTF8ToString(text), yes_no ? 'yes_no' : 'ok');
    return 1;
});

EM_JS(void, web_page_dismiss_message_boxes, (), {
    if (typeof Module['dismissMessageBoxes'] === 'function')
        Module['dismissMessageBoxes']();
});

namespace {

enum PageAnswer { page_ok = 1, page_yes = 2, page_no = 3 };

struct WebMessageBoxes {
    // As on the desktop, no box goes up before the window has first been drawn.
    WindowSetupWait setup;
    std::mutex lock;  // guards what follows but `showing`
    std::condition_variable changed;  // an answer, or dismissal
    bool dismissed = false;
    int last_id = 0;
    // The boxes threads wait on, by id, with their answer once there is one.
    std::map<int, std::optional<MessageBoxAnswer>> waiting;
    // Boxes on the page now. Main thread only, so not under the lock.
    int showing = 0;
};

WebMessageBoxes boxes;

// A box to put up on the main thread, made by the thread that asked.
struct BoxRequest {
    int id;
    std::string title;
    std::string text;
    bool yes_no;
};

// False when the page has no boxes.
bool put_up(const BoxRequest& request)
{
    if (web_program_ended())
        return true;  // nothing is shown any more; the page ends the waiter
    if (web_page_show_message_box(request.id, request.title.c_str(), request.text.c_str(),
                                  request.yes_no ? 1 : 0) == 0)
        return false;
    ++boxes.showing;
    return true;
}

void report_to_console(const std::string& title, const std::string& text)
{
    write_error_line(title);
    write_error_line(text);
}

// On the main thread, for a waiting thread.
void put_up_for_waiter(BoxRequest* request)
{
    if (!put_up(*request)) {
        report_to_console(request->title, request->text);
        std::lock_guard<std::mutex> guard(boxes.lock);
        boxes.waiting[request->id] = MessageBoxAnswer::failed;
        boxes.changed.notify_all();
    }
    delete request;
}

MessageBoxAnswer page_answer(int answer)
{
    switch (answer) {
    case page_ok: return MessageBoxAnswer::ok;
    case page_yes: return MessageBoxAnswer::yes;
    case page_no: return MessageBoxAnswer::no;
    default: return MessageBoxAnswer::failed;
    }
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void web_message_box_answered(int id, int answer)
{
    if (boxes.showing > 0)
        --boxes.showing;
    std::lock_guard<std::mutex> guard(boxes.lock);
    auto waiting = boxes.waiting.find(id);
    if (waiting == boxes.waiting.end())
        return;
    waiting->second = page_answer(answer);
    boxes.changed.notify_all();
}

bool web_message_box_showing()
{
    return boxes.showing > 0;
}

// The main thread's set-up is the window's, which cannot wait for itself.
void window_setup_began()
{
    boxes.setup.began();
}

void window_setup_finished()
{
    boxes.setup.finished();
}

void dismiss_message_boxes()
{
    {
        std::lock_guard<std::mutex> guard(boxes.lock);
        boxes.dismissed = true;
        boxes.changed.notify_all();
    }
    boxes.setup.release_for_good();
    auto take_down = [] {
        boxes.showing = 0;
        web_page_dismiss_message_boxes();
    };
    if (emscripten_is_main_runtime_thread()) {
        take_down();
        return;
    }
    emscripten_async_run_in_main_runtime_thread(
        EM_FUNC_SIG_V, static_cast<void (*)()>(take_down));
}

// Where a box belongs does not matter on the page: every box is modal to it.
MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons, MessageBoxOwner)
{
    bool yes_no = buttons == MessageBoxButtons::yes_no;
    if (emscripten_is_main_runtime_thread()) {
        int id = 0;
        {
            std::lock_guard<std::mutex> guard(boxes.lock);
            if (boxes.dismissed)
                return MessageBoxAnswer::dismissed;
            id = ++boxes.last_id;
        }
        if (!put_up(BoxRequest{id, title, text, yes_no})) {
            report_to_console(title, text);
            return MessageBoxAnswer::failed;
        }
        return MessageBoxAnswer::ok;
    }

    boxes.setup.wait();
    std::unique_lock<std::mutex> guard(boxes.lock);
    if (boxes.dismissed)
        return MessageBoxAnswer::dismissed;
    int id = ++boxes.last_id;
    boxes.waiting[id] = std::nullopt;
    emscripten_async_run_in_main_runtime_thread(EM_FUNC_SIG_VI, put_up_for_waiter,
                                                new BoxRequest{id, title, text, yes_no});
    boxes.changed.wait(guard, [id] { return boxes.waiting[id].has_value() || boxes.dismissed; });
    MessageBoxAnswer answer =
        boxes.dismissed ? MessageBoxAnswer::dismissed : *boxes.waiting[id];
    boxes.waiting.erase(id);
    return answer;
}
