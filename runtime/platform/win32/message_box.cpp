// Message boxes through MessageBoxW, which any thread may call. A box owned
// by the program's window keeps input from that window until it is
// answered; the window's thread goes on drawing meanwhile.
//
// Threads: any.
#include "runtime/platform/win32/desktop_state.h"
#include "runtime/platform/win32/wide_text.h"

#include <cstdio>

namespace {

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
    int answer = MessageBoxW(owner_window, wide_text.c_str(), wide_title.c_str(),
                             box_style(buttons, owner));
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
