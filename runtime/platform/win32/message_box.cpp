// Message boxes through MessageBoxW, which any thread may call. A box owned
// by the program's window keeps input from that window until it is
// answered; the window's thread goes on drawing meanwhile.
//
// Threads: any.
#include "runtime/platform/win32/desktop_state.h"
#include "runtime/platform/win32/wide_text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// A box being shown: the thread that runs it, and the button that takes it
// down unanswered.
struct ShownBox {
    DWORD thread;
    WPARAM closing_button;
};

struct Win32MessageBoxes {
    std::atomic<bool> dismissed{false};  // set once by dismiss_message_boxes
    std::mutex lock;                      // guards shown
    std::vector<ShownBox> shown;
};

Win32MessageBoxes boxes;

// A message box is a dialog of the system's class; pressing its button by
// message ends it as a click would, from any thread.
BOOL CALLBACK press_on_box(HWND window, LPARAM button)
{
    wchar_t class_name[16] = L"";
    GetClassNameW(window, class_name, 16);
    if (lstrcmpW(class_name, L"#32770") == 0)
        PostMessageW(window, WM_COMMAND, static_cast<WPARAM>(button), 0);
    return TRUE;
}

void forget_box(DWORD thread)
{
    std::lock_guard<std::mutex> guard(boxes.lock);
    auto mine = std::find_if(boxes.shown.begin(), boxes.shown.end(),
                             [thread](const ShownBox& box) { return box.thread == thread; });
    if (mine != boxes.shown.end())
        boxes.shown.erase(mine);
}

UINT box_style(MessageBoxButtons buttons, MessageBoxOwner owner)
{
    UINT style = (buttons == MessageBoxButtons::yes_no ? MB_YESNO : MB_OK) | MB_ICONINFORMATION |
                 MB_SETFOREGROUND;
    switch (owner) {
    case MessageBoxOwner::none:
        // With no owner the box could open behind a full-screen window.
        style |= MB_TASKMODAL | MB_TOPMOST;
        break;
    case MessageBoxOwner::program_window:
        break;
    case MessageBoxOwner::program_window_system_modal:
        style |= MB_SYSTEMMODAL;
        break;
    }
    return style;
}

}  // namespace

MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons, MessageBoxOwner owner)
{
    std::wstring wide_title, wide_text;
    utf8_to_wide(title, &wide_title);
    utf8_to_wide(text, &wide_text);
    // Before the window exists (or after it is gone) an owned box has none.
    HWND owner_window = owner == MessageBoxOwner::none ? nullptr : win32_desktop.window.load();
    {
        std::lock_guard<std::mutex> guard(boxes.lock);
        if (boxes.dismissed.load())
            return MessageBoxAnswer::dismissed;
        boxes.shown.push_back({GetCurrentThreadId(),
                               static_cast<WPARAM>(buttons == MessageBoxButtons::yes_no ? IDNO : IDOK)});
    }
    int answer = MessageBoxW(owner_window, wide_text.c_str(), wide_title.c_str(),
                             box_style(buttons, owner));
    forget_box(GetCurrentThreadId());
    if (boxes.dismissed.load())
        return MessageBoxAnswer::dismissed;
    switch (answer) {
    case IDYES: return MessageBoxAnswer::yes;
    case IDNO: return MessageBoxAnswer::no;
    case IDOK: return MessageBoxAnswer::ok;
    // Escape, where the system lets it close a Yes/No box, answers No.
    case IDCANCEL:
        return buttons == MessageBoxButtons::yes_no ? MessageBoxAnswer::no : MessageBoxAnswer::ok;
    default:
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        return MessageBoxAnswer::failed;
    }
}

// A box whose window is not up yet when this runs stays until answered; the
// caller's own time limit covers that.
void dismiss_message_boxes()
{
    std::lock_guard<std::mutex> guard(boxes.lock);
    boxes.dismissed = true;
    for (const ShownBox& box : boxes.shown)
        EnumThreadWindows(box.thread, press_on_box, static_cast<LPARAM>(box.closing_button));
}
