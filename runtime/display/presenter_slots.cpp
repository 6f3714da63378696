// The presenter's side of the slot protocol, kept free of graphics calls so
// that it can be tested and run under ThreadSanitizer with real builders.
#include "runtime/display/frames.h"
#include "runtime/display/presenter_slots.h"

FrameTake take_frame_for_display()
{
    FrameSlot* slots = presentation.slots;
    for (;;) {
        int32_t current = -1;
        int64_t current_order = 0;
        for (int32_t i = 0; i < frame_slot_count; ++i) {
            int64_t word = slots[i].status.load(std::memory_order_acquire);
            if (slot_word_state(word) == slot_displaying) {
                current = i;
                current_order = slot_word_order(word);
            }
        }

        int32_t newest = -1;
        int64_t newest_word = 0;
        for (int32_t i = 0; i < frame_slot_count; ++i) {
            int64_t word = slots[i].status.load(std::memory_order_acquire);
            if (slot_word_state(word) == slot_ready &&
                slot_word_order(word) > (newest < 0 ? current_order : slot_word_order(newest_word))) {
                newest = i;
                newest_word = word;
            }
        }
        if (newest < 0)
            return FrameTake{current, false};

        // The builder may claim this slot as its oldest ready one between our
        // look and now; then the word has changed and we look again.
        int64_t newest_order = slot_word_order(newest_word);
        if (!slots[newest].status.compare_exchange_strong(
                newest_word, slot_word(newest_order, slot_displaying), std::memory_order_acquire))
            continue;
        // Overtaken frames are skipped, never shown. The builder may claim an
        // overtaken ready slot meanwhile, so each is emptied only if its word
        // is still the one looked at; a displayed one is ours alone.
        for (int32_t i = 0; i < frame_slot_count; ++i) {
            if (i == newest)
                continue;
            int64_t word = slots[i].status.load(std::memory_order_acquire);
            int32_t state = slot_word_state(word);
            int64_t order = slot_word_order(word);
            if (order >= newest_order || (state != slot_ready && state != slot_displaying))
                continue;
            slots[i].status.compare_exchange_strong(word, slot_word(order, slot_empty),
                                                    std::memory_order_release,
                                                    std::memory_order_relaxed);
        }
        return FrameTake{newest, true};
    }
}
