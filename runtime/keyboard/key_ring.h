// The key ring: sixteen two-byte entries (character, scan code) at 0x41E-0x43D
// of low memory, with head and tail offsets at 0x41A and 0x41C relative to
// 0x400. One slot always stays free, so the ring holds at most fifteen keys.
//
// Threads: one writer and one reader, no lock. The main thread's key handler
// writes entries and the tail (append_key_entry); the program thread's
// read_key reads entries and writes the head. Each side stores both entry
// bytes or reads them before it publishes its offset with a release store,
// and loads the other side's offset with an acquire load.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t key_ring_head_offset = 0x41A;
constexpr size_t key_ring_tail_offset = 0x41C;
constexpr uint8_t key_ring_first = 30;  // 0x1E: the first entry, relative to 0x400
constexpr uint8_t key_ring_last = 60;   // 0x3C: the last entry

// Whether offset is one of the ring's entries. Until start-up sets the ring
// up, low memory holds zeros there, and neither side touches an entry then.
constexpr bool is_key_ring_offset(uint8_t offset)
{
    return offset >= key_ring_first && offset <= key_ring_last && offset % 2 == 0;
}

// The offset after offset, wrapping from the last entry to the first.
constexpr uint8_t next_key_ring_offset(uint8_t offset)
{
    return offset == key_ring_last ? key_ring_first : static_cast<uint8_t>(offset + 2);
}

// Sets head and tail to the first entry with zero high bytes. Start-up only,
// before the program thread runs.
void empty_key_ring();

// Appends one entry unless the ring is full (or not set up), in which case
// the key is lost. Main thread only: the tail has one writer.
void append_key_entry(uint8_t character, uint8_t scan_code);
