// A program for the end-prompt tests: fills a full-screen 640 x 480 screen
// with blue, prints a line, shows it, then waits a second (keys typed now
// must not answer the prompt) and ends through the end prompt.
#include "runtime/program/end_prompt.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/script_support.h"
#include "runtime/display/screen.h"
#include "runtime/display/frames.h"
#include "runtime/display/window.h"
#include "runtime/image/draw.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/platform.h"
#include "runtime/text/text_output.h"

#include <cstdio>

namespace {

void script()
{
    select_screen(new_image(640, 480, 32, new_image_mode_given), 0, 0, 0, 0,
                  select_screen_first_given);
    end_statement(2);
    set_fullscreen(0, 0);
    end_statement(3);
    clear_screen(0, 0xFF0000C0, clear_colour_given);
    end_statement(4);
    print_line(*borrow_literal("Some text before the end"));
    end_statement(5);
    display_frame();
    end_statement(6);
    std::fprintf(stderr, "shown\n");
    for (int step = 0; step < 100; ++step)
        sleep_ms(10);
    std::fprintf(stderr, "prompting\n");
    end_program();
}

}  // namespace

int main(int argc, char** argv)
{
    run_program(argc, argv, script);
}
