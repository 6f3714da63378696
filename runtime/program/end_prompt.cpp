// The end statement: a prompt on the bottom text row of the screen, one more
// key, then the end of the program through the exit sequence.
#include "runtime/program/end_prompt.h"

#include "runtime/core/core_state.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/text_string.h"
#include "runtime/display/frames.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_output.h"

namespace {

// Reads one key and releases its temporary at once, as a statement would.
bool key_typed()
{
    bool typed = read_key()->length != 0;
    release_temporaries();
    return typed;
}

void draw_prompt()
{
    // The prompt goes onto what is on display, wherever the script drew last.
    image_store.destination_slot = image_store.display_slot;
    image_store.destination_image = display_record();
    const ImageRecord* screen = display_record();
    if (screen == nullptr || screen->font == 0)
        return;
    int32_t bottom_row = screen->text_mode ? screen->height : screen->height / screen->font;
    set_text_viewport(bottom_row, bottom_row, true);
    print_text(TextString{}, true);  // in a one-row viewport: clears the row
    print_text(*borrow_literal("Press any key to continue"), false);
    release_temporaries();
}

}  // namespace

void end_program()
{
    // The script opens no files, so there are none to close.
    core.exit_trapping = 0;
    draw_prompt();

    // Keys typed before the prompt do not answer it.
    while (key_typed())
        sleep_ms(0);

    // Only now, with the prompt drawn, does presentation go back to the
    // housekeeping thread, so no half-drawn prompt is shown.
    presentation.auto_display = 1;

    do {
        sleep_ms(100);
        if (core.shutting_down.load() != 0)
            stop_program_thread();
    } while (!key_typed());

    core.stop_requested = 1;
    stop_program_thread();
}

void stop_program()
{
    core.stop_requested = 1;
    stop_program_thread();
}
