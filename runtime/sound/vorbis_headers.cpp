// The header check before stb_vorbis: the first three packets are gathered
// from the Ogg pages, then the comment header's lengths and the code books of
// the setup header are walked bit by bit as the decoder will walk them.
//
// Threads: any.
#include "runtime/sound/vorbis_headers.h"

#include <cstring>
#include <vector>

namespace {

using Packet = std::vector<uint8_t>;

// The first `count` packets, segments joined across pages as the decoder
// joins them. False when the pages end or break off first.
bool read_first_packets(const uint8_t* bytes, int64_t length, size_t count, std::vector<Packet>* out)
{
    // current collects one packet across lacing segments and across page boundaries until a
    // segment shorter than 255 ends it.
    Packet current;
    int64_t page = 0;
    while (out->size() < count) {
        // An Ogg page header is 27 bytes: byte 26 holds the segment count, the lacing values
        // follow, and the body starts after them.
        if (page + 27 > length || std::memcmp(bytes + page, "OggS", 4) != 0)
            return false;
        int64_t segments = bytes[page + 26];
        int64_t body = page + 27 + segments;
        if (body > length)
            return false;
        // Stops mid-page once count packets are collected, so later segments are never
        // bounds-checked.
        for (int64_t s = 0; s < segments && out->size() < count; ++s) {
            int64_t lace = bytes[page + 27 + s];
            if (body + lace > length)
                return false;
            current.insert(current.end(), bytes + body, bytes + body + lace);
            body += lace;
            // Laces 255, 255, 10 form one packet of 520 bytes, and a lace of 0 after a 255 ends a
            // packet that is an exact multiple of 255.
            if (lace < 255) {
                out->push_back(std::move(current));
                current.clear();
            }
        }
        page = body;
    }
    return true;
}

// Little-endian; the caller must ensure that at + 3 is inside the packet.
uint32_t read_u32(const Packet& packet, size_t at)
{
    return uint32_t(packet[at]) | uint32_t(packet[at + 1]) << 8 | uint32_t(packet[at + 2]) << 16 |
           uint32_t(packet[at + 3]) << 24;
}

bool comment_header_fits(const Packet& packet)
{
    size_t size = packet.size();
    // Type byte 3, "vorbis" and a 4-byte vendor length must all be present.
    if (size < 7 + 4 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0)
        return false;
    size_t at = 7;
    uint32_t vendor = read_u32(packet, at);
    at += 4;
    // Written as subtractions so that at + vendor cannot overflow; the vendor string must fit and
    // still leave 4 bytes for the comment count.
    if (vendor > size - at || size - at - vendor < 4)
        return false;
    at += vendor;
    uint32_t comments = read_u32(packet, at);
    at += 4;
    // Each comment needs at least its 4-byte length, so 20 bytes left allow at most 5 comments;
    // larger counts are refused before the loop.
    if (comments > (size - at) / 4)
        return false;
    for (uint32_t i = 0; i < comments; ++i) {
        uint32_t comment = read_u32(packet, at);
        at += 4;
        if (comment > size - at)
            return false;
        at += comment;
        // The next comment's length field must fit before read_u32 reads it.
        if (i + 1 < comments && size - at < 4)
            return false;
    }
    // One byte must follow the last comment, and its low bit is the framing bit.
    return at < size && (packet[at] & 1);
}

// Bits from the least significant end of each byte, as Vorbis packs them.
struct BitReader {
    const Packet& packet;
    uint64_t position = 0;  // in bits
    bool overrun = false;

    // Past the end it sets overrun and returns 0; callers check overrun afterwards instead of
    // after every read.
    uint32_t bits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position >= uint64_t(packet.size()) * 8) {
                overrun = true;
                return 0;
            }
            value |= uint32_t((packet[position >> 3] >> (position & 7)) & 1) << i;
            ++position;
        }
        return value;
    }

    bool skip(uint64_t count)
    {
        // The comparison uses the remaining bits, so position + count cannot overflow.
        if (count > uint64_t(packet.size()) * 8 - position) {
            overrun = true;
            return false;
        }
        position += count;
        return true;
    }
};

int bit_length(uint32_t value)
{
    int length = 0;
    for (; value != 0; value >>= 1)
        ++length;
    return length;
}

// The largest r with r^dimensions <= entries.
uint64_t lookup1_values(uint64_t entries, uint64_t dimensions)
{
    auto power_fits = [&](uint64_t base) {
        uint64_t product = 1;
        for (uint64_t d = 0; d < dimensions; ++d) {
            product *= base;
            if (product > entries)
                return false;
        }
        return true;
    };
    // Bisection keeps low fitting and high not; with 10 entries and 2 dimensions it returns 3,
    // because 9 ≤ 10 and 16 > 10.
    uint64_t low = 0, high = entries + 1;  // power_fits(low), !power_fits(high) for entries >= 1
    while (high - low > 1) {
        uint64_t middle = low + (high - low) / 2;
        (power_fits(middle) ? low : high) = middle;
    }
    return low;
}

bool code_book_fits(BitReader& in)
{
    if (in.bits(24) != 0x564342)
        return false;
    uint64_t dimensions = in.bits(16);
    uint64_t entries = in.bits(24);
    // Zero dimensions count as 1, so the entry count alone is still capped at 2^24.
    if (entries * (dimensions == 0 ? 1 : dimensions) > (uint64_t(1) << 24))
        return false;
    bool ordered = in.bits(1) != 0;
    // The sparse flag is read only for unordered books; short-circuiting skips the read otherwise.
    bool sparse = !ordered && in.bits(1) != 0;
    if (ordered) {
        uint64_t current = 0;
        uint32_t code_length = in.bits(5) + 1;
        while (current < entries && !in.overrun) {
            // Each run count takes as many bits as the entries still left need, so 100 entries
            // left give a 7-bit read.
            uint64_t run = in.bits(bit_length(static_cast<uint32_t>(entries - current)));
            if (code_length >= 32 || current + run > entries)
                return false;
            current += run;
            ++code_length;
        }
    } else {
        for (uint64_t i = 0; i < entries && !in.overrun; ++i) {
            // Sparse books read a used flag first, and only used entries carry a 5-bit length; a
            // stored 31 gives length 32, which is refused.
            if ((!sparse || in.bits(1) != 0) && in.bits(5) + 1 == 32)
                return false;
        }
    }
    uint32_t lookup_type = in.bits(4);
    if (lookup_type > 2)
        return false;
    if (lookup_type > 0) {
        // Two 32-bit fields are read and discarded.
        in.bits(32);
        in.bits(32);
        uint64_t value_bits = in.bits(4) + 1;
        in.bits(1);
        // With 10 entries, 2 dimensions and 4 value bits, type 1 gives 3 values (12 bits skipped)
        // and type 2 gives 20 values (80 bits).
        uint64_t values = lookup_type == 1 ? (dimensions == 0 ? 0 : lookup1_values(entries, dimensions))
                                           : entries * dimensions;
        if (values == 0 || !in.skip(values * value_bits))
            return false;
    }
    return !in.overrun;
}

bool setup_code_books_fit(const Packet& packet)
{
    if (packet.size() < 8 || packet[0] != 5 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0)
        return false;
    // Reading starts at bit 56, just after the 7-byte packet header.
    BitReader in{packet, 7 * 8};
    // The code book count is stored minus one, so 0 means one book.
    uint32_t code_books = in.bits(8) + 1;
    for (uint32_t i = 0; i < code_books; ++i) {
        if (!code_book_fits(in))
            return false;
    }
    return true;
}

}  // namespace

bool vorbis_headers_safe(const uint8_t* bytes, int32_t length)
{
    std::vector<Packet> packets;
    // Short-circuiting ensures that three packets exist before packets[1] and packets[2] are
    // indexed; the first packet is not examined.
    return read_first_packets(bytes, length, 3, &packets) && comment_header_fits(packets[1]) &&
           setup_code_books_fit(packets[2]);
}
