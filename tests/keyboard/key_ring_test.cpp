// The key ring: read_key's results, the ring's capacity and wrap-around, and
// one writer and one reader running at once (run under ThreadSanitizer too).
#include "keyboard_fixture.h"

#include "runtime/core/core_state.h"
#include "runtime/core/errors.h"
#include "runtime/core/low_memory.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/keyboard/key_ring.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using KeyRingTest = KeyboardTest;

// Each result must be marked temporary, so that release_temporaries can reclaim it.
std::string read_string()
{
    TextString* result = read_key();
    EXPECT_TRUE(result->temporary);
    return std::string(result->view());
}

// An empty ring gives an empty string, and a plain character gives one byte. An extended code such
// as 0x4B00 gives 0 followed by 0x4B. Character zero, having no scan code, gives a single zero
// byte.
TEST_F(KeyRingTest, ReadKeyGivesNoneOneOrTwoBytes)
{
    EXPECT_EQ(read_string(), "");
    key_down('z');
    key_down(0x4B00);
    key_down(0);
    EXPECT_EQ(read_string(), "z");
    EXPECT_EQ(read_string(), std::string({'\0', '\x4B'}));
    EXPECT_EQ(read_string(), std::string(1, '\0'));
    EXPECT_EQ(read_string(), "");
}

// The ring counts as full when the slot after the tail is the head, so one of its sixteen slots
// stays unused: 'p' is dropped and nothing follows 'o'.
TEST_F(KeyRingTest, SixteenPressesKeepTheFirstFifteenInOrder)
{
    const std::string typed = "abcdefghijklmnop";
    for (char c : typed)
        key_down(c);
    for (size_t i = 0; i < 15; ++i)
        EXPECT_EQ(read_string(), typed.substr(i, 1));
    EXPECT_EQ(read_string(), "");
}

// Rounds push 0 to 15 keys, so the ring is both filled and emptied many times and its offsets pass
// the wrap. Codes 128 to 255 check that high characters come out unchanged. After every drain,
// both offsets must be even, lie within 30..60 and have a zero high byte.
TEST_F(KeyRingTest, OffsetsWrapAndStayInsideTheRing)
{
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i < round % 16; ++i)
            key_down(128 + (next++ % 128));
        while (true) {
            std::string key = read_string();
            if (key.empty())
                break;
            ASSERT_EQ(static_cast<unsigned char>(key[0]), 128 + (expected++ % 128));
        }
        for (size_t offset : {key_ring_head_offset, key_ring_tail_offset}) {
            uint8_t value = low_memory_load(offset);
            EXPECT_TRUE(value >= 30 && value <= 60 && value % 2 == 0) << int{value};
            EXPECT_EQ(low_memory_load(offset + 1), 0);
        }
        // Frees each round's read_key results so that they do not pile up across the forty rounds.
        release_temporaries();
    }
    EXPECT_EQ(expected, next);
}

// While an error is pending, read_key gives nothing and leaves the head unmoved, so the key is
// still there once the error is cleared.
TEST_F(KeyRingTest, PendingErrorLeavesTheRingAlone)
{
    key_down('k');
    raise_error(5);
    EXPECT_EQ(read_string(), "");
    EXPECT_EQ(low_memory_load(key_ring_head_offset), 30);
    core.pending_error = 0;
    EXPECT_EQ(read_string(), "k");
}

TEST_F(KeyRingTest, StartUpEmptiesARingLeftInAnyState)
{
    for (int i = 0; i < 7; ++i)
        key_down('q');
    read_string();
    // A stray high byte in the head offset must be overwritten too, not just the low byte.
    low_memory_store(key_ring_head_offset + 1, 0x55);
    take_keyboard_state();
    EXPECT_EQ(read_string(), "");
    for (size_t offset : {key_ring_head_offset, key_ring_tail_offset}) {
        EXPECT_EQ(low_memory_load(offset), 30);
        EXPECT_EQ(low_memory_load(offset + 1), 0);
    }
}

// Each pair is one read_key must reject: both zero, an odd offset, or an offset past the ring at
// 62. The press must store nothing and read_key must give nothing. Every other byte from 0x400 to
// 0x4FF must stay zero.
TEST_F(KeyRingTest, ARingNotSetUpTakesNoKeyAndGivesNone)
{
    // Before start-up low memory holds zeros; a key must not land on the
    // bytes around the ring.
    struct Case {
        uint8_t head, tail;
    } cases[] = {{0, 0}, {30, 0}, {0, 30}, {30, 62}, {31, 33}, {62, 30}};
    for (const Case& c : cases) {
        low_memory.reset();
        low_memory_store(key_ring_head_offset, c.head);
        low_memory_store(key_ring_tail_offset, c.tail);
        key_down('r');
        EXPECT_EQ(read_string(), "") << int{c.head} << " " << int{c.tail};
        for (size_t offset = 0x400; offset < 0x500; ++offset) {
            if (offset != key_ring_head_offset && offset != key_ring_tail_offset) {
                ASSERT_EQ(low_memory_load(offset), 0) << std::hex << offset;
            }
        }
    }
}

// The window's key handler on one thread, read_key on another and the lock
// keys flipping on a third: every key typed comes out once, in order. The
// writer waits while the ring is full so that no key is lost to the test.
TEST_F(KeyRingTest, WriterReaderAndLockSyncRunTogether)
{
    constexpr int key_count = 20000;
    auto code_of = [](int i) { return 128 + i % 128; };
    std::atomic<bool> done{false};

    std::thread main_thread([&] {
        for (int i = 0; i < key_count; ++i) {
            // This is the same fullness test the ring uses. Waiting here keeps presses from being
            // dropped, and done lets the writer give up if the reader stopped early.
            while (next_key_ring_offset(low_memory_load(key_ring_tail_offset)) ==
                   low_memory_load(key_ring_head_offset)) {
                if (done.load())
                    return;
                std::this_thread::yield();
            }
            key_down(code_of(i));
            key_up(code_of(i));
        }
    });
    // Flipping Caps Lock and Scroll Lock on the snapshot, under its lock, makes sync_lock_keys
    // change held keys and wake flags while entries are being written and read.
    std::thread housekeeping_thread([&] {
        for (int pass = 0; !done.load(); ++pass) {
            {
                std::lock_guard<std::mutex> guard(headless.lock);
                headless.keyboard_snapshot.caps_lock_on = pass % 2 == 0;
                headless.keyboard_snapshot.scroll_lock_on = pass % 3 == 0;
            }
            sync_lock_keys();
            std::this_thread::yield();
        }
    });

    std::vector<int> seen;
    seen.reserve(key_count);
    while (static_cast<int>(seen.size()) < key_count) {
        std::string key = std::string(read_key()->view());
        // Frees every result, empty ones included, because the loop may spin many times.
        release_temporaries();
        if (key.empty()) {
            std::this_thread::yield();
            continue;
        }
        EXPECT_EQ(key.size(), 1u);
        // Leaving on a malformed entry stops the loop from waiting for keys that would never
        // arrive.
        if (key.size() != 1)
            break;
        seen.push_back(static_cast<unsigned char>(key[0]));
    }
    // Set before the joins, so that a writer waiting on a full ring or the lock thread can stop.
    done = true;
    main_thread.join();
    housekeeping_thread.join();

    ASSERT_EQ(static_cast<int>(seen.size()), key_count);
    for (int i = 0; i < key_count; ++i)
        ASSERT_EQ(seen[i], code_of(i)) << i;
    EXPECT_EQ(read_string(), "");
}

}  // namespace
