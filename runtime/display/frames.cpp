// The frame builder: slot claiming, change detection, the copy, and the
// hand-overs of automatic presentation and of screen changes.
#include "runtime/display/frames.h"

#include "runtime/core/core_state.h"
#include "runtime/core/errors.h"
#include "runtime/display/screen.h"
#include "runtime/image/image_store.h"
#include "runtime/platform/platform.h"

#include <cstring>
#include <limits>
#include <new>

PresentationState presentation;

void PresentationState::reset()
{
    for (FrameSlot& slot : slots) {
        slot.status.store(slot_word(0, slot_empty));
        slot.pixels.reset();
        slot.width = 0;
        slot.height = 0;
        slot.capacity = 0;
    }
    next_frame_order = 1;
    last_frame_order.store(0);
    auto_display.store(1);
    force_new_frame.store(0);
    previous_frame_valid.store(0);
    screen_change_state.store(0);
    on_frame = nullptr;
    rendered_frame_order = 0;
    current_texture = 0;
    texture_mipmapped = false;
    texture_width = 0;
    texture_height = 0;
    texture_order = 0;
    frame_width = 0;
    frame_height = 0;
    presenting = false;
    drawing_state_valid = false;
    bar_texture = 0;
    redisplay = RedisplayCadence{};
}

namespace {

// Makes room for bytes in the slot's buffer, which only grows. False when the
// size does not fit the slot or the memory cannot be had.
bool reserve_slot_bytes(FrameSlot& slot, int64_t bytes)
{
    if (bytes > std::numeric_limits<int32_t>::max())
        return false;
    if (slot.capacity >= bytes)
        return true;
    slot.pixels.reset();
    slot.capacity = 0;
    slot.pixels.reset(new (std::nothrow) uint8_t[bytes]);
    if (!slot.pixels)
        return false;
    slot.capacity = static_cast<int32_t>(bytes);
    return true;
}

// The newest slot other than skip that the presenter may be showing or about
// to show, or -1.
int32_t newest_finished_slot(int32_t skip)
{
    int32_t newest = -1;
    int64_t newest_order = 0;
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        if (i == skip)
            continue;
        int64_t word = presentation.slots[i].status.load(std::memory_order_acquire);
        int32_t state = slot_word_state(word);
        int64_t order = slot_word_order(word);
        if ((state == slot_ready || state == slot_displaying) && order > newest_order) {
            newest = i;
            newest_order = order;
        }
    }
    return newest;
}

bool equals_last_frame(int32_t building, const ImageRecord& image, int64_t bytes)
{
    if (presentation.force_new_frame.load() != 0 || presentation.previous_frame_valid.load() != 1)
        return false;
    int32_t newest = newest_finished_slot(building);
    if (newest < 0)
        return false;
    // Only the builder ever writes a slot's sizes and pixels, so reading a
    // finished slot here races with nothing.
    const FrameSlot& last = presentation.slots[newest];
    if (static_cast<int64_t>(last.width) * last.height * 4 != bytes)
        return false;
    return std::memcmp(last.pixels.get(), image.pixels, static_cast<size_t>(bytes)) == 0;
}

// Fills the slot from the display image. False when the frame is dropped.
bool fill_slot(int32_t index, const ImageRecord& image)
{
    FrameSlot& slot = presentation.slots[index];
    if (image.text_mode) {
        // The initial text page has cells, not pixels: it shows as a blank
        // page of its pixel size without reading its buffer.
        int64_t bytes = int64_t{text_page_frame_width} * text_page_frame_height * 4;
        if (!reserve_slot_bytes(slot, bytes))
            return false;
        std::memset(slot.pixels.get(), 0, static_cast<size_t>(bytes));
        slot.width = text_page_frame_width;
        slot.height = text_page_frame_height;
        return true;
    }
    int64_t bytes = int64_t{image.width} * image.height * 4;
    if (!image.is_32bit() || image.pixels == nullptr) {
        // Palette screens are drawn by facilities this runtime does not
        // have; they show blank at their size.
        if (!reserve_slot_bytes(slot, bytes))
            return false;
        std::memset(slot.pixels.get(), 0, static_cast<size_t>(bytes));
        slot.width = image.width;
        slot.height = image.height;
        return true;
    }
    if (equals_last_frame(index, image, bytes))
        return false;
    if (!reserve_slot_bytes(slot, bytes))
        return false;
    slot.width = image.width;
    slot.height = image.height;
    std::memcpy(slot.pixels.get(), image.pixels, static_cast<size_t>(bytes));
    return true;
}

}  // namespace

void init_frame_slots()
{
    presentation.reset();
}

int32_t claim_frame_slot(int64_t order)
{
    // The presenter may take the ready slot we picked, or empty it, between
    // our look and our claim; the compare-exchange notices and we look again.
    for (;;) {
        int32_t chosen = -1;
        int64_t chosen_word = 0;
        for (int32_t i = 0; i < frame_slot_count; ++i) {
            int64_t word = presentation.slots[i].status.load(std::memory_order_acquire);
            if (slot_word_state(word) == slot_ready &&
                (chosen < 0 || slot_word_order(word) < slot_word_order(chosen_word))) {
                chosen = i;
                chosen_word = word;
            }
        }
        for (int32_t i = 0; i < frame_slot_count; ++i) {
            int64_t word = presentation.slots[i].status.load(std::memory_order_acquire);
            if (slot_word_state(word) == slot_empty) {
                chosen = i;
                chosen_word = word;
            }
        }
        if (chosen < 0)
            return -1;
        if (presentation.slots[chosen].status.compare_exchange_strong(
                chosen_word, slot_word(order, slot_building), std::memory_order_acquire))
            return chosen;
    }
}

void build_frame()
{
    // The switch-off of automatic presentation completes only with a frame
    // whose copy began after the request, so that display_frame's frame
    // holds everything drawn before the call.
    bool switch_off_requested = presentation.auto_display.load() == -1;
    std::atomic<int32_t>& screen_change = presentation.screen_change_state;

    grant_screen_change();
    if (screen_change.load() == 0) {
        int64_t order = presentation.next_frame_order;
        int32_t index = claim_frame_slot(order);
        if (index < 0) {
            show_message_box("Alert", "Software frame buffer: Failed to find available frame",
                             MessageBoxButtons::ok, MessageBoxOwner::none);
            return;
        }
        FrameSlot& slot = presentation.slots[index];
        presentation.next_frame_order = order + 1;
        const ImageRecord* image = display_record();
        if (image != nullptr && fill_slot(index, *image)) {
            presentation.force_new_frame.store(0);
            presentation.previous_frame_valid.store(1);
            slot.status.store(slot_word(order, slot_ready), std::memory_order_release);
            presentation.last_frame_order.store(order, std::memory_order_release);
        } else {
            // Nobody but the builder moves a slot out of state 2.
            presentation.last_frame_order.store(order, std::memory_order_release);
            slot.status.store(slot_word(order, slot_empty), std::memory_order_release);
        }
        if (image != nullptr && presentation.on_frame)
            presentation.on_frame(*image);
    }
    grant_screen_change();
    if (switch_off_requested) {
        int32_t requested = -1;
        presentation.auto_display.compare_exchange_strong(requested, 0);
    }
}

void display_frame()
{
    if (error_pending())
        return;
    if (presentation.auto_display.load() != 0) {
        presentation.auto_display.store(-1);
        // Once the exit sequence runs, the housekeeping thread builds no more
        // frames; leaving here lets the program thread reach its check and
        // stop instead of waiting for ever.
        while (presentation.auto_display.load() != 0) {
            if (core.shutting_down.load() != 0)
                return;
            sleep_ms(1);
        }
        return;
    }
    build_frame();
}
