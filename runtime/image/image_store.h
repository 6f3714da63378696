// The image store: every drawable surface (screen pages and off-screen
// images), their slot numbering and handles, and the three current
// selections (display, destination, source) that all drawing relies on.
//
// Threads: the program thread owns the store. The housekeeping thread's frame
// builder reads the display record and its pixels; a screen change holds the
// builder through the hand-over in display/screen.h. Records live in chunks
// that never move, so a record's address stays valid while its slot is used.
#pragma once

#include <vazizuvo/image.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

using ColorValue = uint32_t;

// Values of ImageRecord::flags.
constexpr uint32_t owns_palette = 1;  // the palette block belongs to the image
constexpr uint32_t screen_page = 2;   // the image is currently a screen page
constexpr uint32_t owns_pixels = 4;   // the pixel buffer belongs to the image

// Memory-block lock entry of subsystem 7; nothing creates one in this system.
struct MemLock;

// One drawable surface. Trivially copyable: copy_image copies it whole and
// release clears it to zeros. "colour" fields hold a ColorValue on 32-bit
// images and a palette index on palette images.
struct ImageRecord {
    MemLock* mem_lock;
    uint64_t mem_lock_id;
    uint8_t in_use;     // 1 while the slot holds an image
    uint8_t text_mode;  // 1 for a text page (cells of character, attribute)
    uint8_t console;    // always 0 here
    uint16_t width;     // pixels, or cells for a text page
    uint16_t height;
    uint8_t bytes_per_pixel;  // 4, 2 (text) or 1
    uint8_t bits_per_pixel;   // 32, 16 (text), 8, 4, 2 or 1
    uint32_t colour_mask;     // 2^bits - 1, 0xFFFFFFFF for 32 bits
    uint16_t mode;            // 0 (text), 1, 2, 7-13, 256 or 32
    uint32_t foreground;
    uint32_t background;
    uint32_t last_colour;  // colour of the most recent line or box
    uint32_t font;         // 8, 14 or 16: the built-in font of that height
    int16_t top_row;       // text viewport, 1-based, inclusive
    int16_t bottom_row;
    int16_t cursor_column;  // text cursor, 1-based
    int16_t cursor_row;
    uint8_t cursor_visible;
    uint8_t cursor_first_line;
    uint8_t cursor_last_line;
    // Rows from the top, no gaps. 32-bit: one 0xAARRGGBB word per pixel
    // (bytes blue, green, red, alpha); palette: one index byte; text: two
    // bytes per cell, character then attribute.
    uint8_t* pixels;
    uint32_t flags;        // owns_palette | screen_page | owns_pixels
    uint32_t* palette;     // 256 ColorValue entries; null on 32-bit images
    int32_t transparent_index;  // -1 none; unused on 32-bit images
    uint8_t blend_off;     // 1: drawing onto/copying from replaces pixels
    uint8_t wrap_pending;  // printing holds the cursor at the end of a line
    uint8_t print_mode;    // 3 by default
    // Graphics state of a page: view_x1 .. draw_scale.
    int32_t view_x1;  // viewport (clip rectangle), inclusive
    int32_t view_y1;
    int32_t view_x2;
    int32_t view_y2;
    int32_t view_offset_x;  // added while coord_mode is not 0
    int32_t view_offset_y;
    float pen_x;  // graphics cursor
    float pen_y;
    uint8_t coord_mode;  // 0 pixels, 1 viewport offset, 2 window transform
    float win_scale_x;
    float win_scale_y;
    float win_offset_x;
    float win_offset_y;
    float window_x1;
    float window_y1;
    float window_x2;
    float window_y2;
    double draw_angle;
    double draw_scale;

    uint32_t* words() { return reinterpret_cast<uint32_t*>(pixels); }
    const uint32_t* words() const { return reinterpret_cast<const uint32_t*>(pixels); }
    bool is_32bit() const { return bits_per_pixel == 32; }
};

// Records are handed out in chunks of this many; the store grows by one chunk.
constexpr int32_t image_slot_chunk = 4096;

struct ImageStore {
    // Slot number -> record, in chunks that never move once made. Program
    // thread only (the builder holds a record pointer, never indexes this).
    std::vector<std::unique_ptr<ImageRecord[]>> image_slots;
    // Slots handed out so far: the next never-used slot. Program thread.
    int32_t slot_count = 0;
    // Released slot numbers, the most recent on top. Program thread.
    std::vector<int32_t> free_slots;
    // Screen page number -> slot, 0 when the page is absent. Program thread.
    std::vector<int32_t> screen_pages;

    // The three selections, as slot numbers with their records. The display
    // record is also read by the housekeeping thread's frame builder, which a
    // screen change holds first (display/screen.h), so it is atomic.
    int32_t display_slot = 0;
    std::atomic<ImageRecord*> display_image{nullptr};
    int32_t destination_slot = 0;
    ImageRecord* destination_image = nullptr;
    int32_t source_slot = 0;
    ImageRecord* source_image = nullptr;

    // Screen page that is the destination; 0 after select_screen.
    int32_t active_page = 0;
    // 1 when page 0 is an image the script created and then selected.
    uint8_t screen_is_user_image = 0;

    // Position in the 16-bit line style, carried from one line to the next.
    // Program thread.
    uint32_t line_style_position = 0;

    // Frees every image and returns to the empty store.
    void reset();

    // The record of a slot below slot_count.
    ImageRecord& slot(int32_t number)
    {
        return image_slots[number / image_slot_chunk][number % image_slot_chunk];
    }
};

extern ImageStore image_store;

// The current selections' records (null before start-up).
inline ImageRecord* destination_record() { return image_store.destination_image; }
inline ImageRecord* source_record() { return image_store.source_image; }
inline ImageRecord* display_record()
{
    return image_store.display_image.load(std::memory_order_acquire);
}

// A free slot marked in_use, or -1 after raising 502 when the store cannot
// grow.
int32_t allocate_slot();
// Clears and frees a slot; 0 when the slot was not in use, else 1.
int32_t release_slot(int32_t slot);
// Fills a fresh record for mode; false (slot released) when the mode is
// unknown or its palette cannot be had.
bool init_image_record(int32_t slot, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t mode);
// A new image with its own zeroed (text: blank) buffer; its slot, or 0 when
// it cannot be made.
int32_t create_image(int32_t width, int32_t height, int32_t mode);
// Frees a record's owned blocks and releases its slot.
void destroy_image(int32_t slot);
// A copy of slot's image in a new slot with blocks of its own (not a screen
// page), made whatever error is pending; -1 when it cannot be had.
int32_t duplicate_image(int32_t slot);

// The record a handle names, or null after raising 258 (bad negative handle)
// or 5 (a page that cannot be made). Does not look at a pending error.
ImageRecord* resolve_image(ImageHandle handle);
// Like resolve_image, giving the slot number, or -1 after raising.
int32_t resolve_slot(ImageHandle handle);
