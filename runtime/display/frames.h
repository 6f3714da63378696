// Frame building and hand-over: the builder copies the display image into one
// of three frame slots and marks it ready; the presenter (presenter.h) takes
// the newest ready slot on the main thread.
//
// Threads: one builder at a time - the housekeeping thread while
// auto_display is 1 or -1, the program thread (display_frame) while it is 0;
// the hand-over between them goes through auto_display. Builder and presenter
// meet only through the atomic slot states: a slot's pixels and sizes belong
// to the builder while it is building (2) and are read-only once it is ready
// (3) or displayed (4). Every state change that hands a slot to the other side
// is a release store or compare-exchange, every look an acquire load.
#pragma once

#include <vazizuvo/display.h>

#include "runtime/display/redisplay_timing.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct ImageRecord;

// Slot states.
constexpr int32_t slot_empty = 1;
constexpr int32_t slot_building = 2;
constexpr int32_t slot_ready = 3;
constexpr int32_t slot_displaying = 4;

constexpr int32_t frame_slot_count = 3;

// Size of the blank frame that stands for the initial text page.
constexpr int32_t text_page_frame_width = 640;
constexpr int32_t text_page_frame_height = 400;

// A slot's state and frame number live in one atomic word, so that every
// state change by compare-exchange also checks which frame the slot holds: a
// slot emptied and rebuilt between a look and a claim is never mistaken for
// the frame that was looked at.
constexpr int64_t slot_word(int64_t order, int32_t state)
{
    return order * 8 + state;
}
constexpr int32_t slot_word_state(int64_t word)
{
    return static_cast<int32_t>(word % 8);
}
constexpr int64_t slot_word_order(int64_t word)
{
    return word / 8;
}

struct FrameSlot {
    // slot_word(order, state). state: 1 empty, 2 building, 3 ready,
    // 4 displaying. order: frame number given at claiming; larger is newer.
    // Builder and presenter change it; see the header comment.
    std::atomic<int64_t> status{slot_word(0, slot_empty)};
    // width x height pixels, 4 bytes each (bytes blue, green, red, alpha).
    // Builder writes while building; presenter reads while displaying.
    std::unique_ptr<uint8_t[]> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t capacity = 0;  // bytes in pixels; only grows

    int32_t state() const { return slot_word_state(status.load(std::memory_order_acquire)); }
    int64_t order() const { return slot_word_order(status.load(std::memory_order_acquire)); }
};

struct PresentationState {
    FrameSlot slots[frame_slot_count];
    // Next frame number to hand out. Builder only.
    int64_t next_frame_order = 1;
    // The last frame built or dropped as unchanged. Builder writes, presenter
    // reads.
    std::atomic<int64_t> last_frame_order{0};
    // 1 automatic presentation on; 0 off; -1 switch-off requested. The
    // program thread writes 1 and -1, the builder turns -1 into 0.
    std::atomic<int32_t> auto_display{1};
    // The next build skips change detection. Set by set_fullscreen (program
    // thread) and cycle_fullscreen (main thread); cleared by the builder.
    std::atomic<int32_t> force_new_frame{0};
    // Change detection may compare with the previous frame. Set by the
    // builder, cleared by a screen replacement (program thread).
    std::atomic<int32_t> previous_frame_valid{0};
    // The screen-change hand-over (screen.h): 0 idle, 1 change requested
    // (program thread writes), 2 change granted (the builder writes).
    std::atomic<int32_t> screen_change_state{0};

    // Told of every frame the builder was asked for, built or dropped as
    // unchanged, with the display image it was made from; for a program that
    // keeps the frames itself, such as a recorder. Set while no builder runs;
    // called on the builder's thread.
    void (*on_frame)(const ImageRecord& screen) = nullptr;

    // Presenter's own fields, main thread only.
    int64_t rendered_frame_order = 0;  // last_frame_order at the last draw
    uint32_t current_texture = 0;      // texture of the frame on display; 0 none
    bool texture_mipmapped = false;    // current_texture came from the mipmap fallback
    float texture_width = 0;           // size the texture coordinates count in
    float texture_height = 0;
    int64_t texture_order = 0;         // order of the frame current_texture shows
    int32_t frame_width = 0;           // size of the slot last taken for display
    int32_t frame_height = 0;
    bool presenting = false;           // re-entry guard of present_frame
    bool drawing_state_valid = false;  // projection and viewport fit the window
    uint32_t bar_texture = 0;          // 1 x 1 black texture of the bars; 0 until made
    RedisplayCadence redisplay;        // when the redisplay timer is next due

    // Back to the initial state; frees the slot buffers. No thread may be
    // building or presenting.
    void reset();
};

extern PresentationState presentation;

// Start-up: empty slots and automatic presentation on.
void init_frame_slots();

// Copies the display image into a free slot unless it equals the last frame.
void build_frame();

// Claims a slot for building frame number order: the last empty slot, else
// the oldest ready one. Returns its index, now in state 2, or -1 when every
// slot is taken. Builder only.
int32_t claim_frame_slot(int64_t order);
