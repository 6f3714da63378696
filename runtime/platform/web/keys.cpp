// Keys from the page's own key events, handed to the window's callbacks as
// the desktop's window library hands them over on X11 with a US layout:
// characters with the modifier bits (Ctrl turning them into control
// characters as X11 does), the special keys, and Pause, Break and Shift+Tab
// through the window system. A held key repeats as presses only, as the
// browser sends it.
//
// The browser's own keys (reload, close or open a tab, the address bar,
// full screen, the developer tools) still reach the program but keep their
// effect; every other key the program takes is kept from the page.
//
// Alt is held exactly when a key event's Alt flag says so: the page misses
// Alt's own events whenever it gets or loses the focus with Alt down, and
// the program's Alt+Enter and the browser's full screen (asked for by the
// same key event) must agree on every press.
#include "runtime/platform/platform.h"
#include "runtime/platform/web/web_backend.h"

#include <emscripten/em_js.h>
#include <emscripten/html5.h>

#include <atomic>
#include <cstring>
#include <string>
#include <unordered_set>

// The lock keys' and AltGr's state as the last key event saw it, from a
// listener that sees every key event before the program's: bit 0 Caps Lock,
// 1 Num Lock, 2 Scroll Lock, 3 set once any event has been seen, 4 AltGr.
EM_JS(int, web_lock_keys, (), {
    var seen = Module['webLockKeys'];
    return seen === undefined ? 0 : seen;
});

EM_JS(void, web_watch_lock_keys, (), {
    if (Module['webLockKeys'] !== undefined)
        return;
    Module['webLockKeys'] = 0;
    function note(event) {
        if (!event.getModifierState)
            return;
        Module['webLockKeys'] = 8 | (event.getModifierState('CapsLock') ? 1 : 0) |
                                (event.getModifierState('NumLock') ? 2 : 0) |
                                (event.getModifierState('ScrollLock') ? 4 : 0) |
                                (event.getModifierState('AltGraph') ? 16 : 0);
    }
    ['keydown', 'keyup', 'mousedown'].forEach(function(type) {
        window.addEventListener(type, note, true);
    });
});

namespace {

enum class KeyKind { none, character, special, system };

struct KeyAction {
    KeyKind kind = KeyKind::none;
    unsigned char character = 0;
    WindowKey special = WindowKey::none;
    WindowSystemKey system = WindowSystemKey::pause;
};

KeyAction character_action(unsigned char character)
{
    KeyAction action;
    action.kind = KeyKind::character;
    action.character = character;
    return action;
}

KeyAction special_action(WindowKey key)
{
    KeyAction action;
    action.kind = KeyKind::special;
    action.special = key;
    return action;
}

KeyAction system_action(WindowSystemKey key)
{
    KeyAction action;
    action.kind = KeyKind::system;
    action.system = key;
    return action;
}

// What the keys held or switched are, for read_keyboard_state on any thread.
struct KeyboardSeen {
    std::atomic<bool> known{false};
    std::atomic<bool> caps_lock{false}, num_lock{false}, scroll_lock{false};
    std::atomic<bool> scroll_lock_held{false};
    std::atomic<bool> left_shift{false}, right_shift{false};
    std::atomic<bool> left_ctrl{false}, right_ctrl{false};
    std::atomic<bool> left_alt{false}, right_alt{false};
};

KeyboardSeen seen;

struct KeyState {
    // The window's callbacks, from web_listen_to_keys on.
    WindowCallbacks callbacks{};
    bool listening = false;
    // Keys (by their place on the keyboard) whose press reached the program,
    // so that only their releases follow it.
    std::unordered_set<std::string> delivered;
    // The Alt keys the program was told are down: left, right.
    bool alt_told[2] = {false, false};
    // The Pause key's press was Break (Ctrl held), so its release is too.
    bool pause_as_break = false;
    // The Tab key's press was Shift+Tab.
    bool tab_as_shift_tab = false;
    // A finger is on the screen: the tap's key is down.
    bool tap_held = false;
};

KeyState keys;

// The two Alt keys, by their place and as the program knows them.
struct AltKey {
    const char* code;
    WindowKey key;
};
constexpr AltKey alt_keys[2] = {{"AltLeft", WindowKey::left_alt}, {"AltRight", WindowKey::right_alt}};

bool is_alt_key(const EmscriptenKeyboardEvent& event)
{
    return std::strcmp(event.code, alt_keys[0].code) == 0 ||
           std::strcmp(event.code, alt_keys[1].code) == 0;
}

// Alt as a key event's flag tells it. AltGr, which some systems also flag as
// Alt, is a level shift on X11 and no Alt.
bool alt_flag(const EmscriptenKeyboardEvent& event)
{
    return event.altKey != 0 && (web_lock_keys() & 16) == 0;
}

void note_keyboard(const EmscriptenKeyboardEvent& event, bool down)
{
    int locks = web_lock_keys();
    if ((locks & 8) != 0) {
        seen.caps_lock = (locks & 1) != 0;
        seen.num_lock = (locks & 2) != 0;
        seen.scroll_lock = (locks & 4) != 0;
        seen.known = true;
    }
    const struct {
        const char* code;
        std::atomic<bool>& held;
    } held_keys[] = {
        {"ShiftLeft", seen.left_shift},     {"ShiftRight", seen.right_shift},
        {"ControlLeft", seen.left_ctrl},    {"ControlRight", seen.right_ctrl},
        {"AltLeft", seen.left_alt},         {"AltRight", seen.right_alt},
        {"ScrollLock", seen.scroll_lock_held},
    };
    for (const auto& key : held_keys)
        if (std::strcmp(event.code, key.code) == 0)
            key.held = down;
    // Every other key's event tells whether an Alt is held, whose own
    // events may have gone elsewhere: an unseen one counts as the left.
    if (is_alt_key(event))
        return;
    if (!alt_flag(event))
        seen.left_alt = seen.right_alt = false;
    else if (!seen.left_alt && !seen.right_alt)
        seen.left_alt = true;
}

// X11's Ctrl on a character: the control characters of @ A-Z [ \ ] ^ _ and
// the lower-case letters, NUL for 2, ESC to US for 3 to 7, DEL for 8.
unsigned char with_ctrl(unsigned char c)
{
    if ((c >= '@' && c < 127) || c == ' ')
        return static_cast<unsigned char>(c & 0x1F);
    if (c == '2')
        return 0;
    if (c >= '3' && c <= '7')
        return static_cast<unsigned char>(c - '3' + 27);
    if (c == '8')
        return 127;
    if (c == '/')
        return 31;
    return c;
}

// The key's character when its name is one character of Latin-1, as X11
// gives characters; -1 otherwise (a named key, or a letter beyond Latin-1).
int latin1_character(const char* name)
{
    auto byte = [&](int i) { return static_cast<unsigned char>(name[i]); };
    if (byte(0) != 0 && byte(0) < 0x80 && byte(1) == 0)
        return byte(0);
    if ((byte(0) == 0xC2 || byte(0) == 0xC3) && (byte(1) & 0xC0) == 0x80 && byte(2) == 0)
        return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    return -1;
}

WindowKey named_special_key(const char* name)
{
    static const struct {
        const char* name;
        WindowKey key;
    } named[] = {
        {"F1", WindowKey::f1},         {"F2", WindowKey::f2},
        {"F3", WindowKey::f3},         {"F4", WindowKey::f4},
        {"F5", WindowKey::f5},         {"F6", WindowKey::f6},
        {"F7", WindowKey::f7},         {"F8", WindowKey::f8},
        {"F9", WindowKey::f9},         {"F10", WindowKey::f10},
        {"F11", WindowKey::f11},       {"F12", WindowKey::f12},
        {"ArrowLeft", WindowKey::left}, {"ArrowUp", WindowKey::up},
        {"ArrowRight", WindowKey::right}, {"ArrowDown", WindowKey::down},
        {"PageUp", WindowKey::page_up}, {"PageDown", WindowKey::page_down},
        {"Home", WindowKey::home},     {"End", WindowKey::end},
        {"Insert", WindowKey::insert},
    };
    for (const auto& entry : named)
        if (std::strcmp(name, entry.name) == 0)
            return entry.key;
    return WindowKey::none;
}

WindowKey modifier_key(const char* code)
{
    static const struct {
        const char* code;
        WindowKey key;
    } modifiers[] = {
        {"ShiftLeft", WindowKey::left_shift},  {"ShiftRight", WindowKey::right_shift},
        {"ControlLeft", WindowKey::left_ctrl}, {"ControlRight", WindowKey::right_ctrl},
        {"AltLeft", WindowKey::left_alt},      {"AltRight", WindowKey::right_alt},
    };
    for (const auto& entry : modifiers)
        if (std::strcmp(code, entry.code) == 0)
            return entry.key;
    return WindowKey::none;
}

// What one key event is for the program. The named keys go by the key's
// meaning (so the keypad's arrows are arrows while Num Lock is off), the
// modifiers by their place.
KeyAction key_action(const EmscriptenKeyboardEvent& event, bool down)
{
    const char* name = event.key;
    if (std::strcmp(event.code, "Pause") == 0) {
        if (down)
            keys.pause_as_break = event.ctrlKey != 0;
        return system_action(keys.pause_as_break ? WindowSystemKey::break_key
                                                 : WindowSystemKey::pause);
    }
    // AltGr is a level shift on X11, not a key of its own.
    if (std::strcmp(name, "AltGraph") == 0)
        return {};
    if (WindowKey modifier = modifier_key(event.code); modifier != WindowKey::none)
        return special_action(modifier);
    if (std::strcmp(name, "Tab") == 0) {
        // With Shift, X11 turns Tab into a key the window library drops; its
        // release ends what its press began.
        if (down)
            keys.tab_as_shift_tab = event.shiftKey != 0;
        if (keys.tab_as_shift_tab)
            return system_action(WindowSystemKey::shift_tab);
        return character_action(9);
    }
    if (WindowKey special = named_special_key(name); special != WindowKey::none)
        return special_action(special);
    static const struct {
        const char* name;
        unsigned char character;
    } control_keys[] = {
        {"Enter", 13}, {"Escape", 27}, {"Backspace", 8}, {"Delete", 127},
    };
    for (const auto& key : control_keys) {
        if (std::strcmp(name, key.name) != 0)
            continue;
        // The keypad's Delete is a special key the runtime does not take.
        if (key.character == 127 && event.location == DOM_KEY_LOCATION_NUMPAD)
            return {};
        return character_action(key.character);
    }
    int character = latin1_character(name);
    if (character < 0)
        return {};
    auto c = static_cast<unsigned char>(character);
    return character_action(event.ctrlKey != 0 ? with_ctrl(c) : c);
}

int modifier_bits(const EmscriptenKeyboardEvent& event)
{
    return (event.shiftKey != 0 ? window_modifier_shift : 0) |
           (event.ctrlKey != 0 ? window_modifier_ctrl : 0) |
           (event.altKey != 0 ? window_modifier_alt : 0);
}

bool is_letter_key(const EmscriptenKeyboardEvent& event, char letter)
{
    return event.key[0] != 0 && event.key[1] == 0 && (event.key[0] | 0x20) == letter;
}

// Keys whose effect is the browser's: reload, close or open a tab, the
// address bar, full screen and the developer tools.
bool is_browser_key(const EmscriptenKeyboardEvent& event)
{
    for (const char* name : {"F5", "F11", "F12"})
        if (std::strcmp(event.key, name) == 0)
            return true;
    if (event.ctrlKey == 0)
        return false;
    for (char letter : {'r', 'w', 't', 'l'})
        if (is_letter_key(event, letter))
            return true;
    return false;
}

void tell_alt(int which, bool down)
{
    keys.callbacks.special_key(alt_keys[which].key, down);
    keys.alt_told[which] = down;
}

// Makes the Alt the program holds what the event's flag says: an Alt whose
// press the page never saw is pressed as the left one, and an Alt released
// unseen is released. An Alt key's own event tells the program itself,
// unless it is the release of a press the program never had. True when the
// program was told something.
bool follow_alt_flag(const EmscriptenKeyboardEvent& event, bool down)
{
    if (is_alt_key(event) && (down || keys.delivered.count(event.code) != 0))
        return false;
    bool held = keys.alt_told[0] || keys.alt_told[1];
    if (alt_flag(event) == held)
        return false;
    if (!held) {
        tell_alt(0, true);
        return true;
    }
    for (int which = 0; which < 2; ++which)
        if (keys.alt_told[which])
            tell_alt(which, false);
    return true;
}

void deliver(const KeyAction& action, const EmscriptenKeyboardEvent& event, bool down)
{
    const WindowCallbacks& callbacks = keys.callbacks;
    switch (action.kind) {
    case KeyKind::character:
        callbacks.character_key(action.character, modifier_bits(event), down);
        break;
    case KeyKind::special:
        if (action.special == WindowKey::left_alt || action.special == WindowKey::right_alt)
            tell_alt(action.special == WindowKey::left_alt ? 0 : 1, down);
        else
            callbacks.special_key(action.special, down);
        break;
    case KeyKind::system: web_queue_system_key(action.system, down); break;
    case KeyKind::none: break;
    }
}

// True keeps the key's default action from the page.
EM_BOOL on_key(int event_type, const EmscriptenKeyboardEvent* event, void*)
{
    bool down = event_type == EMSCRIPTEN_EVENT_KEYDOWN;
    note_keyboard(*event, down);
    if (!keys.listening || web_program_ended())
        return EM_FALSE;
    // The box on the page takes its presses itself.
    if (down && web_message_box_showing())
        return EM_FALSE;
    bool told_alt = follow_alt_flag(*event, down);
    if (down)
        keys.delivered.insert(event->code);
    else if (keys.delivered.erase(event->code) == 0)
        return told_alt ? EM_TRUE : EM_FALSE;  // pressed before the program could see it
    KeyAction action = key_action(*event, down);
    // Alt+Enter, which the program now holds Alt for, also asks for the
    // browser's full screen, from inside the key's own event as the browser
    // demands.
    if (down && event->repeat == 0 && action.kind == KeyKind::character &&
        action.character == 13 && alt_flag(*event))
        web_enter_full_screen();
    deliver(action, *event, down);
    return action.kind != KeyKind::none && !is_browser_key(*event) ? EM_TRUE : EM_FALSE;
}

// A tap on the screen is the Space key, for a visitor without a keyboard:
// pressed when the first finger touches, released when the last one leaves.
// The page's zooming and scrolling by touch stay off the screen.
EM_BOOL on_touch(int event_type, const EmscriptenTouchEvent* event, void*)
{
    if (!keys.listening || web_program_ended() || web_message_box_showing())
        return EM_TRUE;
    bool starting = event_type == EMSCRIPTEN_EVENT_TOUCHSTART;
    int remaining = 0;
    for (int i = 0; i < event->numTouches; ++i)
        if (event->touches[i].isChanged == 0)
            ++remaining;
    if (starting == keys.tap_held || (!starting && remaining > 0))
        return EM_TRUE;
    keys.tap_held = starting;
    keys.callbacks.character_key(web_tap_character, 0, starting);
    return EM_TRUE;
}

}  // namespace

void web_listen_to_keys(const WindowCallbacks& callbacks)
{
    keys.callbacks = callbacks;
    keys.listening = true;
    web_watch_lock_keys();
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, on_key);
    emscripten_set_touchstart_callback(web_screen, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(web_screen, nullptr, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(web_screen, nullptr, EM_TRUE, on_touch);
}

// Unknown until the first key event: the browser tells the lock keys' state
// only with an event.
bool read_keyboard_state(KeyboardSnapshot* out)
{
    if (!seen.known.load())
        return false;
    KeyboardSnapshot snapshot;
    snapshot.caps_lock_on = seen.caps_lock.load();
    snapshot.num_lock_on = seen.num_lock.load();
    snapshot.scroll_lock_on = seen.scroll_lock.load();
    snapshot.scroll_lock_held = seen.scroll_lock_held.load();
    snapshot.left_shift_held = seen.left_shift.load();
    snapshot.right_shift_held = seen.right_shift.load();
    snapshot.left_ctrl_held = seen.left_ctrl.load();
    snapshot.right_ctrl_held = seen.right_ctrl.load();
    snapshot.left_alt_held = seen.left_alt.load();
    snapshot.right_alt_held = seen.right_alt.load();
    *out = snapshot;
    return true;
}
