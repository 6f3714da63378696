// The key handlers' own combinations (Break, Alt+F4, Pause, Alt+Enter), the
// Insert and Scroll Lock toggles, the status bytes, and the lock keys taken
// over at start-up and kept in line afterwards.
#include "keyboard_fixture.h"

#include "runtime/core/core_state.h"
#include "runtime/core/low_memory.h"
#include "runtime/keyboard/key_press.h"
#include "runtime/keyboard/key_ring.h"
#include "runtime/keyboard/keyboard.h"
#include "runtime/platform/headless/headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using KeyHandlersTest = KeyboardTest;

// Head and tail are byte offsets whose difference, taken modulo the 32-byte span and halved,
// counts the two-byte entries. For example, head 58 and tail 32 give (32 - 58 + 32) % 32 = 6,
// which is 3 entries waiting across the wrap.
int ring_entries()
{
    int head = low_memory_load(key_ring_head_offset);
    int tail = low_memory_load(key_ring_tail_offset);
    return ((tail - head + 32) % 32) / 2;
}

// An empty string means read_key found nothing; an extended key comes back as the two bytes 0 and
// its scan code.
std::string read_string()
{
    return std::string(read_key()->view());
}

// The three keyboard status bytes at 0x417, 0x418 and 0x496, held together so that one EXPECT_EQ
// compares all three through the defaulted ==.
struct StatusBytes {
    uint8_t status1, status2, status3;
    bool operator==(const StatusBytes&) const = default;
};

StatusBytes status_bytes()
{
    return {low_memory_load(0x417), low_memory_load(0x418), low_memory_load(0x496)};
}

// GoogleTest finds this overload by name and prints a mismatched StatusBytes as three hex numbers
// instead of raw bytes.
void PrintTo(const StatusBytes& s, std::ostream* out)
{
    *out << std::hex << "{" << int{s.status1} << ", " << int{s.status2} << ", " << int{s.status3}
         << "}";
}

// Without exit trapping, each combination only sets stop_requested. With it, stop_requested stays
// 0 and exit_request tells the two apart: 2 for Break, 1 for Alt+F4.
TEST_F(KeyHandlersTest, BreakAndAltF4EndTheProgramWithoutAnEntry)
{
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;  // pressed in order, none released
        bool trapping;
        uint8_t stop_requested;
        uint32_t exit_request;
    } cases[] = {
        {"Break", {key_break}, false, 1, 0},
        {"Ctrl+Scroll Lock", {key_right_ctrl, key_scroll_lock}, false, 1, 0},
        {"Alt+F4", {key_left_alt, key_f4}, false, 1, 0},
        {"right Alt+F4", {key_right_alt, key_f4}, false, 1, 0},
        {"Break while trapping", {key_break}, true, 0, 2},
        {"Alt+F4 while trapping", {key_left_alt, key_f4}, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run inside one test, so the fixture's SetUp is called again to start each case
        // over.
        SetUp();
        core.exit_trapping = c.trapping ? 1 : 0;
        for (KeyCode key : c.keys)
            key_down(key);
        EXPECT_EQ(core.stop_requested.load(), c.stop_requested);
        EXPECT_EQ(core.exit_request.load(), c.exit_request);
        EXPECT_EQ(ring_entries(), 0);
        // A waiting read is woken even though no entry was stored.
        EXPECT_EQ(core.key_wake.load(), 1u);
        // Break by Ctrl+Scroll Lock does not toggle Scroll Lock.
        EXPECT_EQ(is_key_held(state_scroll_lock_on), 0);
    }
}

// Pause comes both from its own key and from Ctrl+Num Lock. Either one sets suspend_flags and
// event_pending without an entry. The next press only ends the pause and is itself dropped, so
// 'b', not 'a', is the first key read.
TEST_F(KeyHandlersTest, PauseHoldsUntilTheNextKeyWhichIsConsumed)
{
    for (std::vector<KeyCode> pause : {std::vector<KeyCode>{key_pause},
                                       std::vector<KeyCode>{key_left_ctrl, key_num_lock}}) {
        SetUp();
        for (KeyCode key : pause)
            key_down(key);
        for (KeyCode key : pause)
            key_up(key);
        EXPECT_EQ(core.suspend_flags.load(), 1);
        EXPECT_EQ(core.event_pending.load(), 1u);
        EXPECT_EQ(ring_entries(), 0);

        key_down('a');
        key_up('a');
        EXPECT_EQ(core.suspend_flags.load(), 0);
        EXPECT_EQ(ring_entries(), 0);

        key_down('b');
        EXPECT_EQ(read_string(), "b");
    }
}

TEST_F(KeyHandlersTest, AltEnterMakesNoEntry)
{
    key_down(key_left_alt);
    key_down(13);
    key_up(13);
    key_up(key_left_alt);
    EXPECT_EQ(ring_entries(), 0);
    EXPECT_EQ(core.key_wake.load(), 1u);
}

// Fifteen entries fill the ring, so every later press is dropped: ring_entries stays 15. Every
// key_down still sets key_wake, even for a dropped press or for codes such as 0, 100100 and -1. No
// key_up ever does.
TEST_F(KeyHandlersTest, EveryKeyDownWakesAWaitAndNoKeyUpDoes)
{
    // Fill the ring so that the last press is dropped.
    for (int i = 0; i < 15; ++i)
        key_down('x');
    key_up('x');
    const KeyCode presses[] = {'a',  key_left_shift, key_caps_lock, key_scroll_lock,
                               0,    ' ',            0x4800,        key_pause,
                               'q',  key_break,      100100,        -1};
    for (KeyCode code : presses) {
        core.key_wake = 0;
        key_down(code);
        EXPECT_EQ(core.key_wake.load(), 1u) << code;
        core.key_wake = 0;
        key_up(code);
        EXPECT_EQ(core.key_wake.load(), 0u) << code;
    }
    // The first fifteen presses are all still stored, and nothing from the list got in.
    EXPECT_EQ(ring_entries(), 15);
    // Every key was released, so the only thing left held is the Scroll Lock state that its single
    // press turned on.
    EXPECT_TRUE(keyboard.held_keys == std::vector<KeyCode>{state_scroll_lock_on});
}

// Auto-repeat sends three downs. Only the first one toggles insert mode, yet each down stores its
// own {0, 0x52} entry. While the key is down, status2 carries 0x80 as well as status1.
TEST_F(KeyHandlersTest, HeldInsertTogglesInsertModeOncePerPress)
{
    for (int repeat = 0; repeat < 3; ++repeat)
        key_down(key_insert);
    EXPECT_EQ(is_key_held(state_insert_on), 1);
    EXPECT_EQ(status_bytes(), (StatusBytes{0x80, 0x80, 0x10}));
    for (int repeat = 0; repeat < 3; ++repeat)
        EXPECT_EQ(read_string(), std::string({'\0', '\x52'}));
    EXPECT_EQ(read_string(), "");

    key_up(key_insert);
    // Releasing Insert clears only the key-down bit in status2; the insert-on bit in status1
    // stays.
    EXPECT_EQ(status_bytes(), (StatusBytes{0x80, 0x00, 0x10}));
    key_down(key_insert);
    EXPECT_EQ(is_key_held(state_insert_on), 0);
    key_up(key_insert);

    // With a modifier held Insert only stores its entry.
    key_down(key_left_shift);
    // With Shift held, the press stores its entry but leaves insert mode off.
    key_down(key_insert);
    EXPECT_EQ(is_key_held(state_insert_on), 0);
    EXPECT_EQ(read_string(), std::string({'\0', '\x52'}));
}

// A repeated down does not toggle the state again, and Scroll Lock never stores an entry. status1
// 0x10 is the state, and status2 0x10 is the key being down.
TEST_F(KeyHandlersTest, HeldScrollLockTogglesItsStateOncePerPress)
{
    key_down(key_scroll_lock);
    key_down(key_scroll_lock);
    EXPECT_EQ(is_key_held(state_scroll_lock_on), 1);
    EXPECT_EQ(status_bytes(), (StatusBytes{0x10, 0x10, 0x10}));
    key_up(key_scroll_lock);
    key_down(key_scroll_lock);
    key_up(key_scroll_lock);
    EXPECT_EQ(is_key_held(state_scroll_lock_on), 0);
    EXPECT_EQ(ring_entries(), 0);
}

// Left Ctrl and left Alt set bits 0x01 and 0x02 in status2, while the right ones set the same bits
// in status3 on top of its constant 0x10. For "everything", status1 0xFF is insert, Caps, Num and
// Scroll on plus the four modifier bits, status2 0x93 is 0x80 + 0x10 + 0x02 + 0x01, and status3
// 0x13 is 0x10 + 0x01 + 0x02.
TEST_F(KeyHandlersTest, StatusBytesFollowTheHeldKeys)
{
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        StatusBytes bytes;
    } cases[] = {
        {"nothing", {}, {0x00, 0x00, 0x10}},
        {"right Shift", {key_right_shift}, {0x01, 0x00, 0x10}},
        {"left Shift", {key_left_shift}, {0x02, 0x00, 0x10}},
        {"left Ctrl", {key_left_ctrl}, {0x04, 0x01, 0x10}},
        {"right Ctrl", {key_right_ctrl}, {0x04, 0x00, 0x11}},
        {"left Alt", {key_left_alt}, {0x08, 0x02, 0x10}},
        {"right Alt", {key_right_alt}, {0x08, 0x00, 0x12}},
        {"Num Lock", {key_num_lock}, {0x20, 0x00, 0x10}},
        {"Caps Lock", {key_caps_lock}, {0x40, 0x00, 0x10}},
        {"both Shifts, both Alts",
         {key_left_shift, key_right_shift, key_left_alt, key_right_alt},
         {0x0B, 0x02, 0x12}},
        {"everything",
         // Locks first: with Ctrl held, Scroll Lock is Break and Num Lock is Pause.
         {key_scroll_lock, key_num_lock, key_caps_lock, key_insert, key_right_shift,
          key_left_shift, key_left_ctrl, key_right_ctrl, key_left_alt, key_right_alt},
         {0xFF, 0x93, 0x13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (KeyCode key : c.keys)
            key_down(key);
        // The bytes are brought up to date by this explicit call before they are read.
        update_status_bytes();
        EXPECT_EQ(status_bytes(), c.bytes);
        // Releasing the keys leaves only the lock and insert states.
        for (KeyCode key : c.keys)
            key_up(key);
        StatusBytes after = status_bytes();
        // The shift, Ctrl and Alt bits of status1 clear; the lock and insert bits above them may
        // stay set.
        EXPECT_EQ(after.status1 & 0x0F, 0);
        // 0x93 covers the Insert-down, Scroll-down, left Alt and left Ctrl bits of status2.
        EXPECT_EQ(after.status2 & 0x93, 0);
        EXPECT_EQ(after.status3, 0x10);
    }
}

TEST_F(KeyHandlersTest, AnArrowIsHeldThroughItsRepeatsUntilItsRelease)
{
    // A program moving while an arrow is held: auto-repeat makes more key
    // downs, and the first release ends the hold; the other arrow is
    // independent of it.
    key_down(key_code_left);
    EXPECT_EQ(is_key_held(key_code_left), 1);
    key_down(key_code_right);
    key_down(key_code_left);
    key_down(key_code_left);
    key_up(key_code_right);
    EXPECT_EQ(is_key_held(key_code_left), 1);
    EXPECT_EQ(is_key_held(key_code_right), 0);
    key_up(key_code_left);
    EXPECT_EQ(is_key_held(key_code_left), 0);
    // The four entries are left, right, left, left; the release of right does not end the hold on
    // left.
    EXPECT_EQ(ring_entries(), 4) << "each press and repeat still types its entry";
}

// The hold is recorded under key_character_zero, not 0, and the stored entry is a single zero
// byte.
TEST_F(KeyHandlersTest, CharacterZeroIsHeldUnderItsOwnCode)
{
    key_down(0);
    EXPECT_EQ(is_key_held(key_character_zero), 1);
    EXPECT_EQ(is_key_held(0), 0);
    key_up(0);
    EXPECT_EQ(is_key_held(key_character_zero), 0);
    EXPECT_EQ(read_string(), std::string(1, '\0'));
}

// take_keyboard_state reads the headless snapshot into held_keys, the status bytes and an emptied
// ring. Caps Lock and Num Lock are held as their key codes, while Scroll Lock is held as
// state_scroll_lock_on. Held modifiers enter in the order left Shift, right Shift, right Ctrl,
// left Alt.
TEST_F(KeyHandlersTest, StartUpTakesOverTheLockAndModifierKeys)
{
    struct Case {
        const char* name;
        KeyboardSnapshot system;
        std::vector<KeyCode> held;
        StatusBytes bytes;
        uint8_t suspend_flags;
    } cases[] = {
        {"nothing", {}, {}, {0x00, 0x00, 0x10}, 0},
        {"locks on",
         {.scroll_lock_on = true, .caps_lock_on = true, .num_lock_on = true},
         {state_scroll_lock_on, key_caps_lock, key_num_lock},
         {0x70, 0x00, 0x10},
         0},
        {"modifiers held in their order",
         {.left_shift_held = true, .right_shift_held = true, .right_ctrl_held = true,
          .left_alt_held = true},
         {key_left_shift, key_right_shift, key_right_ctrl, key_left_alt},
         {0x0F, 0x02, 0x11},
         0},
        // Pressing the held Scroll Lock key toggles the state taken just before.
        {"Scroll Lock on and held",
         {.scroll_lock_on = true, .scroll_lock_held = true},
         {key_scroll_lock},
         {0x00, 0x10, 0x10},
         0},
        // Num Lock taken over while Ctrl is held counts as Ctrl+Num Lock.
        {"Num Lock on with Ctrl held",
         {.num_lock_on = true, .left_ctrl_held = true},
         {key_left_ctrl, key_num_lock},
         {0x24, 0x01, 0x10},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three stores are reset by hand instead of through SetUp, so each case starts from
        // nothing before its snapshot is taken.
        core.reset();
        low_memory.reset();
        keyboard.reset();
        headless.keyboard_snapshot = c.system;
        take_keyboard_state();
        EXPECT_EQ(keyboard.held_keys, c.held);
        EXPECT_EQ(status_bytes(), c.bytes);
        EXPECT_EQ(core.suspend_flags.load(), c.suspend_flags);
        // Head and tail both sit at 30 with zero high bytes, the same empty state the key ring
        // tests expect.
        const uint8_t empty_ring[] = {30, 0, 30, 0};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(low_memory_load(key_ring_head_offset + i), empty_ring[i]);
    }
}

// sync_lock_keys is called once per step, and each step's snapshot replaces the previous one.
// key_wake is 1 only where Caps Lock or Num Lock turns on (steps one and four). Scroll Lock
// turning on, a repeated state, or a lock turning off gives 0. held_keys keeps the order in which
// the states came on, and no step stores an entry.
TEST_F(KeyHandlersTest, LockKeysFollowTheSystem)
{
    struct Step {
        KeyboardSnapshot system;
        std::vector<KeyCode> held;
        uint8_t status1;
        uint32_t key_wake;
    } steps[] = {
        {{.caps_lock_on = true}, {key_caps_lock}, 0x40, 1},
        {{.caps_lock_on = true}, {key_caps_lock}, 0x40, 0},
        {{.scroll_lock_on = true, .caps_lock_on = true},
         {key_caps_lock, state_scroll_lock_on},
         0x50,
         0},
        {{.scroll_lock_on = true, .num_lock_on = true},
         {state_scroll_lock_on, key_num_lock},
         0x30,
         1},
        {{.scroll_lock_on = true}, {state_scroll_lock_on}, 0x10, 0},
        {{}, {}, 0x00, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        core.key_wake = 0;
        headless.keyboard_snapshot = step.system;
        sync_lock_keys();
        EXPECT_EQ(keyboard.held_keys, step.held);
        EXPECT_EQ(low_memory_load(0x417), step.status1);
        EXPECT_EQ(core.key_wake.load(), step.key_wake);
    }
    EXPECT_EQ(ring_entries(), 0);
}

// Num Lock turned on by the system while Ctrl is held counts as Ctrl+Num Lock, so it pauses as the
// key combination would, and Num Lock is then held.
TEST_F(KeyHandlersTest, NumLockSwitchedOnWithCtrlHeldPauses)
{
    key_down(key_left_ctrl);
    headless.keyboard_snapshot = {.num_lock_on = true};
    sync_lock_keys();
    EXPECT_EQ(core.suspend_flags.load(), 1);
    EXPECT_EQ(is_key_held(key_num_lock), 1);
}

}  // namespace
