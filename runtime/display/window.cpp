// Start-up of the window library on the main thread: the window, the
// graphics extensions, the callbacks, and the close request. The window
// library keeps the main thread for the rest of the process.
#include "runtime/display/window.h"

#include "runtime/core/core_state.h"
#include "runtime/display/input.h"
#include "runtime/display/presenter.h"
#include "runtime/platform/platform.h"
#include "runtime/platform/window_system.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// How often the keys that only the window system reports are collected.
constexpr unsigned window_system_poll_ms = 10;

// The program name the window library is given, which it also puts in front
// of its messages.
constexpr char window_library_program_name[] = "program";

std::string format_library_message(const char* format, va_list arguments)
{
    va_list measuring;
    va_copy(measuring, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text = length < 0 ? format : std::string(static_cast<size_t>(length), '\0');
    if (length >= 0)
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    return std::string("freeglut (") + window_library_program_name + "): " + text;
}

// A window-library error (no display, no OpenGL on it) can come before the
// window exists, while the program thread is already drawing; left to the
// library, it would exit through the static destructors under that thread.
// The library's line is kept; the end is the runtime's own.
void on_window_library_error(const char* format, va_list arguments)
{
    write_error_line(format_library_message(format, arguments));
    exit_process(1);
}

// Warnings are only told; the library carries on after them.
void on_window_library_warning(const char* format, va_list arguments)
{
    write_error_line(format_library_message(format, arguments));
}

void on_keyboard(unsigned char character, int, int)
{
    translate_char_key(character, true);
}

void on_keyboard_up(unsigned char character, int, int)
{
    translate_char_key(character, false);
}

void on_special(int key, int, int)
{
    translate_special_key(key, true);
}

void on_special_up(int key, int, int)
{
    translate_special_key(key, false);
}

// The mouse feeds only facilities this runtime does not have.
void on_mouse_button(int, int, int, int) {}
void on_mouse_motion(int, int) {}
void on_mouse_wheel(int, int, int, int) {}

// Shift+Tab seen by the window system: the window library may already have
// handled the Shift release that followed it, so Shift is held around the
// press if it no longer is, as it was when the key was pressed.
void shift_tab_down()
{
    bool shift_held = is_key_held(key_left_shift) != 0 || is_key_held(key_right_shift) != 0;
    if (!shift_held)
        key_down(key_left_shift);
    key_down(9);
    if (!shift_held)
        key_up(key_left_shift);
}

void on_window_system_key(WindowSystemKey key, bool down)
{
    switch (key) {
    case WindowSystemKey::pause:
        down ? key_down(key_pause) : key_up(key_pause);
        break;
    case WindowSystemKey::break_key:
        down ? key_down(key_break) : key_up(key_break);
        break;
    case WindowSystemKey::shift_tab:
        down ? shift_tab_down() : key_up(9);
        break;
    }
}

void poll_window_system(int)
{
    if (window_state.glut_window == 0)
        return;
    window_system_poll(on_window_system_key);
    glutTimerFunc(window_system_poll_ms, poll_window_system, 0);
}

// The close button or the window manager's close request. The window
// library destroys the window after this returns (it cannot keep it), so the
// process ends through the exit sequence with the window already gone.
void on_close()
{
    core.exit_request.fetch_or(1);
    window_state.glut_window = 0;
}

void on_reshape_callback(int width, int height)
{
    on_reshape(width, height);
}

}  // namespace

void create_window()
{
    // The command line belongs to the script; the window library gets none
    // of it, so no argument of the script can be taken for one of its own.
    char program_name[sizeof window_library_program_name];
    std::memcpy(program_name, window_library_program_name, sizeof program_name);
    char* arguments[] = {program_name, nullptr};
    int argument_count = 1;
    window_system_prepare();
    glutInitErrorFunc(on_window_library_error);
    glutInitWarningFunc(on_window_library_warning);
    glutInit(&argument_count, arguments);
    // A software renderer resolves every sample of a multisampled window on
    // the processor at each swap, several times the cost of the frame
    // itself, for a picture that multisampling does not change: one
    // axis-aligned quad on whole pixels. It gets a window without.
    unsigned display_mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_MULTISAMPLE | GLUT_RGBA;
    if (window_system_software_renderer())
        display_mode &= ~static_cast<unsigned>(GLUT_MULTISAMPLE);
    glutInitDisplayMode(display_mode);
    glutInitWindowSize(640, 400);
    // Without a window manager, full screen moves the window by minus its
    // own position; a window at the library's default place (-1, -1) would
    // end up one pixel off and leave a strip of the monitor uncovered.
    glutInitWindowPosition(0, 0);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0)
        exit_process(1);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    window_state.glut_window = glutCreateWindow("Untitled");
    window_system_attach();

    GLenum glew_status = glewInit();
    if (glew_status != GLEW_OK)
        show_message_box("Alert", reinterpret_cast<const char*>(glewGetErrorString(glew_status)),
                         MessageBoxButtons::ok);
    window_state.framebuffer_object_supported = glewIsSupported("GL_EXT_framebuffer_object");

    glutDisplayFunc(present_frame);
    glutTimerFunc(8, request_redisplay, 0);
    glutKeyboardFunc(on_keyboard);
    glutKeyboardUpFunc(on_keyboard_up);
    glutSpecialFunc(on_special);
    glutSpecialUpFunc(on_special_up);
    glutMouseFunc(on_mouse_button);
    glutMotionFunc(on_mouse_motion);
    glutPassiveMotionFunc(on_mouse_motion);
    glutReshapeFunc(on_reshape_callback);
    glutMouseWheelFunc(on_mouse_wheel);
    glutCloseFunc(on_close);
    glutTimerFunc(window_system_poll_ms, poll_window_system, 0);

    glutMainLoop();

    // Only a closed window ends the loop. The exit sequence, already asked
    // for by on_close, ends the process.
    window_system_detach();
    for (;;)
        sleep_ms(100);
}
