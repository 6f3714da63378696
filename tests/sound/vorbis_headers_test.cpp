// The header check in front of stb_vorbis: comment lengths that run past
// their packet and code books too large for any encoder are refused before
// stb_vorbis sizes its tables from them; real files pass.
#include "runtime/sound/sound_open.h"
#include "runtime/sound/sound_state.h"
#include "runtime/sound/vorbis_headers.h"
#include "tests/sound/sound_fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs values least significant bit first, as Vorbis headers are packed.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 8;

    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= static_cast<uint8_t>(((value >> i) & 1) << used);
            ++used;
        }
    }
};

std::vector<uint8_t> packet_start(uint8_t type)
{
    return {type, 'v', 'o', 'r', 'b', 'i', 's'};
}

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> identification()
{
    std::vector<uint8_t> packet = packet_start(1);
    put_u32(packet, 0);      // version
    packet.push_back(2);     // channels
    put_u32(packet, 44100);  // rate
    for (int i = 0; i < 3; ++i)
        put_u32(packet, 0);  // bit rates
    packet.push_back(0xB8);  // block sizes 256 and 2048
    packet.push_back(1);     // framing
    return packet;
}

std::vector<uint8_t> comments(uint32_t vendor_length, const std::string& vendor)
{
    std::vector<uint8_t> packet = packet_start(3);
    put_u32(packet, vendor_length);
    packet.insert(packet.end(), vendor.begin(), vendor.end());
    put_u32(packet, 0);  // no user comments
    packet.push_back(1);
    return packet;
}

// A setup header whose only code book has the given size, every entry of one
// code length (an ordered book: a single run), and no lookup table.
std::vector<uint8_t> setup_with_code_book(uint32_t dimensions, uint32_t entries)
{
    BitWriter bits;
    bits.put(0, 8);  // one code book
    bits.put(0x564342, 24);
    bits.put(dimensions, 16);
    bits.put(entries, 24);
    bits.put(1, 1);  // ordered
    bits.put(23, 5);  // code length 24
    int run_bits = 0;
    for (uint32_t v = entries; v != 0; v >>= 1)
        ++run_bits;
    bits.put(entries, run_bits);
    bits.put(0, 4);  // no lookup
    std::vector<uint8_t> packet = packet_start(5);
    packet.insert(packet.end(), bits.bytes.begin(), bits.bytes.end());
    return packet;
}

// One Ogg page carrying the three header packets.
std::vector<uint8_t> ogg_page(const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<uint8_t> laces;
    std::vector<uint8_t> body;
    for (const auto& packet : packets) {
        size_t size = packet.size();
        for (; size >= 255; size -= 255)
            laces.push_back(255);
        laces.push_back(static_cast<uint8_t>(size));
        body.insert(body.end(), packet.begin(), packet.end());
    }
    std::vector<uint8_t> page = {'O', 'g', 'g', 'S', 0, 2};
    page.resize(page.size() + 8 + 4 + 4 + 4, 0);  // granule, serial, sequence, checksum
    page.push_back(static_cast<uint8_t>(laces.size()));
    page.insert(page.end(), laces.begin(), laces.end());
    page.insert(page.end(), body.begin(), body.end());
    return page;
}

bool headers_safe(const std::vector<uint8_t>& file)
{
    return vorbis_headers_safe(file.data(), static_cast<int32_t>(file.size()));
}

TEST(VorbisHeaders, CodeBooksBeyondTwoTo24ValuesAreRefused)
{
    struct Case {
        uint32_t dimensions, entries;
        bool safe;
    } cases[] = {
        {65535, 0xFFFFFF, false},  // the product overflows the decoder's int sizes
        {4097, 4096, false},
        {4096, 4096, true},
        {2, 256, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file =
            ogg_page({identification(), comments(4, "test"), setup_with_code_book(c.dimensions, c.entries)});
        EXPECT_EQ(headers_safe(file), c.safe) << c.dimensions << " x " << c.entries;
        sound.reset();
        EXPECT_EQ(sound_open_bytes(file.data(), static_cast<int32_t>(file.size())), 0);
        sound.reset();
    }
}

TEST(VorbisHeaders, CommentLengthsMustFitTheirPacket)
{
    const std::vector<uint8_t> setup = setup_with_code_book(2, 256);
    EXPECT_TRUE(headers_safe(ogg_page({identification(), comments(4, "test"), setup})));
    EXPECT_FALSE(headers_safe(ogg_page({identification(), comments(5, "test"), setup})));
    EXPECT_FALSE(headers_safe(ogg_page({identification(), comments(0x7FFFFFFF, "test"), setup})));
    // Packets cut short by the end of the file.
    std::vector<uint8_t> whole = ogg_page({identification(), comments(4, "test"), setup});
    EXPECT_FALSE(headers_safe(std::vector<uint8_t>(whole.begin(), whole.end() - 1)));
}

TEST(VorbisHeaders, EncodedFilesPass)
{
    if (!host_encoders_reachable())
        GTEST_SKIP() << no_host_encoders;
    for (const char* quality : {"-1", "5", "10"}) {
        std::string name = std::string("quality") + quality + ".ogg";
        std::string path = make_fixture(name, "-n -r 44100 -c 2 -b 16 OUT synth 0.3 pinknoise",
                                        std::string("oggenc -Q -q ") + quality + " IN -o OUT");
        EXPECT_TRUE(headers_safe(read_bytes(path))) << quality;
    }
}

}  // namespace
