// The runtime as start-up leaves it, for display tests, with helpers for
// making a 32-bit screen and for setting slot states directly.
#pragma once

#include "runtime/core/core_state.h"
#include "runtime/display/screen.h"
#include "runtime/display/frames.h"
#include "runtime/display/window.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/headless/headless.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

class DisplayTest : public RuntimeTest {
protected:
    // A width x height 32-bit image made the screen, every pixel colour.
    ImageRecord* make_screen(int32_t width, int32_t height, uint32_t colour)
    {
        ImageHandle handle = new_image(width, height, 32, new_image_mode_given);
        select_screen(handle, 0, 0, 0, 0, select_screen_first_given);
        ImageRecord* screen = display_record();
        fill(screen, colour);
        return screen;
    }

    static void fill(ImageRecord* image, uint32_t colour)
    {
        uint32_t* words = image->words();
        for (int32_t i = 0; i < int32_t{image->width} * image->height; ++i)
            words[i] = colour;
    }

    static void set_slot(int32_t index, int32_t state, int64_t order)
    {
        presentation.slots[index].status.store(slot_word(order, state));
    }

    static int32_t state_of(int32_t index) { return presentation.slots[index].state(); }
    static int64_t order_of(int32_t index) { return presentation.slots[index].order(); }

    static uint32_t first_pixel(int32_t index)
    {
        uint32_t word;
        std::memcpy(&word, presentation.slots[index].pixels.get(), 4);
        return word;
    }
};
