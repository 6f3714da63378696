// The key ring's writer and reader sides; see key_ring.h for the protocol.
#include "runtime/keyboard/key_ring.h"

#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/platform.h"

#include <string_view>

void empty_key_ring()
{
    low_memory_store(key_ring_head_offset, key_ring_first);
    low_memory_store(key_ring_head_offset + 1, 0);
    low_memory_store(key_ring_tail_offset, key_ring_first);
    low_memory_store(key_ring_tail_offset + 1, 0);
}

void append_key_entry(uint8_t character, uint8_t scan_code)
{
    uint8_t tail = low_memory_load(key_ring_tail_offset);
    // Acquire: the reader has finished with the entry it freed before we
    // overwrite it.
    uint8_t head = low_memory_load(key_ring_head_offset);
    if (!is_key_ring_offset(tail) || !is_key_ring_offset(head))
        return;
    uint8_t new_tail = next_key_ring_offset(tail);
    if (new_tail == head)
        return;
    low_memory_store(0x400 + size_t{tail}, character);
    low_memory_store(0x401 + size_t{tail}, scan_code);
    low_memory_store(key_ring_tail_offset, new_tail);
}

TextString* read_key()
{
    if (error_pending())
        return make_temporary({});
    yield_thread();
    uint8_t head = low_memory_load(key_ring_head_offset);
    // Acquire: the entry bytes the writer stored before this tail are visible.
    uint8_t tail = low_memory_load(key_ring_tail_offset);
    if (head == tail || !is_key_ring_offset(head) || !is_key_ring_offset(tail))
        return make_temporary({});
    char entry[2] = {static_cast<char>(low_memory_load(0x400 + size_t{head})),
                     static_cast<char>(low_memory_load(0x401 + size_t{head}))};
    low_memory_store(key_ring_head_offset, next_key_ring_offset(head));
    // A character of its own comes alone; an extended key comes as 0 and its
    // scan code.
    if (entry[0] != 0 || entry[1] == 0)
        return make_temporary(std::string_view(entry, 1));
    return make_temporary(std::string_view(entry, 2));
}
