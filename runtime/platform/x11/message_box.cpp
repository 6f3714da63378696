// Message boxes through SDL2's message box, which needs no SDL video set-up and
// may be called from any thread.
#include "runtime/platform/platform.h"

#include <SDL.h>

#include <cstdio>

MessageBoxAnswer show_message_box(const std::string& title, const std::string& text,
                                  MessageBoxButtons buttons)
{
    enum { answer_yes = 1, answer_no = 2, answer_ok = 3 };
    SDL_MessageBoxButtonData yes_no[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, answer_yes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, answer_no, "No"},
    };
    SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
         answer_ok, "OK"},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = title.c_str();
    box.message = text.c_str();
    if (buttons == MessageBoxButtons::yes_no) {
        box.numbuttons = 2;
        box.buttons = yes_no;
    } else {
        box.numbuttons = 1;
        box.buttons = ok;
    }
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        return MessageBoxAnswer::failed;
    }
    switch (pressed) {
    case answer_yes: return MessageBoxAnswer::yes;
    case answer_no: return MessageBoxAnswer::no;
    case answer_ok: return MessageBoxAnswer::ok;
    default: return MessageBoxAnswer::failed;
    }
}
