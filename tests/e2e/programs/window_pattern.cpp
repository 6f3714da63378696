// A program for the window tests: selects a 640 x 480 screen, draws a pattern
// whose every pixel is different, asks for full screen (kind from the first
// argument, 0 when none) and shows it. Then, like the demo's frame loop, it
// calls display_frame and reads keys for ever, writing
// each to standard error with the keyboard status byte 0x417, and a tick
// line every ten passes, so a test can see keys arrive and the program
// being held by Pause.
#include "runtime/core/core_state.h"
#include "runtime/program/lifecycle.h"
#include "runtime/core/low_memory.h"
#include "runtime/core/script_support.h"
#include "runtime/display/screen.h"
#include "runtime/display/frames.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/display/window.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The colour of pattern pixel (x, y); the window tests compute it too. Red
// and green count x and y, blue holds their high bits and a checkerboard of
// 0 and 31, so every pixel differs and smoothing shows as blue values between.
uint32_t pattern(int32_t x, int32_t y)
{
    uint32_t red = static_cast<uint32_t>(x) & 0xFF;
    uint32_t green = static_cast<uint32_t>(y) & 0xFF;
    uint32_t blue = ((static_cast<uint32_t>(x) >> 8) << 6) |
                    ((static_cast<uint32_t>(y) >> 8) << 5) | (((x + y) & 1) != 0 ? 31 : 0);
    return 0xFF000000 | (red << 16) | (green << 8) | blue;
}

int32_t fullscreen_kind = 0;

void script()
{
    ImageHandle screen = new_image(640, 480, 32, new_image_mode_given);
    select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
    end_statement(2);
    ImageRecord* image = display_record();
    for (int32_t y = 0; y < 480; ++y)
        for (int32_t x = 0; x < 640; ++x)
            image->words()[y * 640 + x] = pattern(x, y);
    end_statement(3);
    set_fullscreen(fullscreen_kind, 0);
    end_statement(4);
    display_frame();
    end_statement(5);
    std::fprintf(stderr, "shown\n");
    for (int tick = 0;; ++tick) {
        arrive_at(10);
        TextString* key = read_key();
        if (key->length > 0) {
            std::fprintf(stderr, "key");
            for (char byte : key->view())
                std::fprintf(stderr, " %02x", static_cast<unsigned char>(byte));
            std::fprintf(stderr, " status %02x\n", low_memory_load(0x417));
        }
        end_statement(11);
        // As the demo does every frame; unchanged frames are dropped, but
        // a full-screen change forces one.
        display_frame();
        end_statement(12);
        if (tick % 10 == 0)
            std::fprintf(stderr, "tick %d\n", tick);
        sleep_ms(10);
        end_statement(13);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        fullscreen_kind = std::atoi(argv[1]);
    run_program(argc, argv, script);
}
