// A fresh 640x480 32-bit screen (every pixel 0x00000000) as the destination,
// with helpers to read pixels and character cells.
#pragma once

#include "runtime/core/core_state.h"
#include "runtime/core/text_string.h"
#include "runtime/display/screen.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/headless/headless.h"
#include "runtime/text/builtin_font.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class TextScreenTest : public RuntimeTest {
protected:
    ImageRecord* screen = nullptr;

    void SetUp() override
    {
        RuntimeTest::SetUp();
        ImageHandle handle = new_image(640, 480, 32, 1);
        select_screen(handle, 0, 0, 0, 0, 1);
        screen = destination_record();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->width, 640);
        ASSERT_EQ(screen->height, 480);
        ASSERT_EQ(core.pending_error.load(), 0);
    }

    static TextString text(const std::string& bytes)
    {
        TextString string;
        string.owned = bytes;
        string.length = static_cast<int32_t>(bytes.size());
        return string;
    }

    uint32_t pixel(int x, int y) const { return screen->words()[y * screen->width + x]; }

    void put_cursor(int row, int column)
    {
        screen->cursor_row = static_cast<int16_t>(row);
        screen->cursor_column = static_cast<int16_t>(column);
    }

    // Paints every pixel with a value that names its position, fully opaque.
    void paint_pattern()
    {
        for (int y = 0; y < screen->height; ++y)
            for (int x = 0; x < screen->width; ++x)
                screen->words()[y * screen->width + x] = pattern(x, y);
    }
    static uint32_t pattern(int x, int y) { return 0xFF000000u | uint32_t(y) << 10 | uint32_t(x); }

    std::vector<uint32_t> snapshot() const
    {
        return {screen->words(), screen->words() + screen->width * screen->height};
    }

    // Number of pixels of the cell at (row, column) that differ from glyph
    // code drawn in `set` on `unset` with the screen's font.
    int cell_mismatches(int row, int column, uint8_t code, uint32_t set, uint32_t unset) const
    {
        int height = static_cast<int>(screen->font);
        const uint8_t* glyph = builtin_glyph(screen->font, code);
        int wrong = 0;
        for (int r = 0; r < height; ++r)
            for (int k = 0; k < 8; ++k) {
                uint32_t want = glyph[r * 8 + k] != 0 ? set : unset;
                if (pixel((column - 1) * 8 + k, (row - 1) * height + r) != want)
                    ++wrong;
            }
        return wrong;
    }
};
