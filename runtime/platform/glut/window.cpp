// The window on freeglut: start-up, callbacks, timers and the requests the
// presenter makes. The same on every desktop system freeglut runs on.
#include "runtime/platform/window_backend.h"

#include "runtime/platform/platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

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

static_assert(window_modifier_shift == GLUT_ACTIVE_SHIFT);
static_assert(window_modifier_ctrl == GLUT_ACTIVE_CTRL);
static_assert(window_modifier_alt == GLUT_ACTIVE_ALT);

WindowCallbacks callbacks{};

WindowKey window_key(int key)
{
    switch (key) {
    case GLUT_KEY_F1: return WindowKey::f1;
    case GLUT_KEY_F2: return WindowKey::f2;
    case GLUT_KEY_F3: return WindowKey::f3;
    case GLUT_KEY_F4: return WindowKey::f4;
    case GLUT_KEY_F5: return WindowKey::f5;
    case GLUT_KEY_F6: return WindowKey::f6;
    case GLUT_KEY_F7: return WindowKey::f7;
    case GLUT_KEY_F8: return WindowKey::f8;
    case GLUT_KEY_F9: return WindowKey::f9;
    case GLUT_KEY_F10: return WindowKey::f10;
    case GLUT_KEY_F11: return WindowKey::f11;
    case GLUT_KEY_F12: return WindowKey::f12;
    case GLUT_KEY_LEFT: return WindowKey::left;
    case GLUT_KEY_UP: return WindowKey::up;
    case GLUT_KEY_RIGHT: return WindowKey::right;
    case GLUT_KEY_DOWN: return WindowKey::down;
    case GLUT_KEY_PAGE_UP: return WindowKey::page_up;
    case GLUT_KEY_PAGE_DOWN: return WindowKey::page_down;
    case GLUT_KEY_HOME: return WindowKey::home;
    case GLUT_KEY_END: return WindowKey::end;
    case GLUT_KEY_INSERT: return WindowKey::insert;
    case GLUT_KEY_SHIFT_L: return WindowKey::left_shift;
    case GLUT_KEY_SHIFT_R: return WindowKey::right_shift;
    case GLUT_KEY_CTRL_L: return WindowKey::left_ctrl;
    case GLUT_KEY_CTRL_R: return WindowKey::right_ctrl;
    case GLUT_KEY_ALT_L: return WindowKey::left_alt;
    case GLUT_KEY_ALT_R: return WindowKey::right_alt;
    default: return WindowKey::none;
    }
}

void on_keyboard(unsigned char character, int, int)
{
    callbacks.character_key(character, glutGetModifiers(), true);
}

void on_keyboard_up(unsigned char character, int, int)
{
    callbacks.character_key(character, glutGetModifiers(), false);
}

void on_special(int key, int, int)
{
    callbacks.special_key(window_key(key), true);
}

void on_special_up(int key, int, int)
{
    callbacks.special_key(window_key(key), false);
}

void on_mouse_button(int, int, int, int) {}
void on_mouse_motion(int, int) {}
void on_mouse_wheel(int, int, int, int) {}

}  // namespace

int32_t window_open(const char* title, int32_t width, int32_t height, bool multisample)
{
    // The command line belongs to the script; the window library gets none
    // of it, so no argument of the script can be taken for one of its own.
    char program_name[sizeof window_library_program_name];
    std::memcpy(program_name, window_library_program_name, sizeof program_name);
    char* arguments[] = {program_name, nullptr};
    int argument_count = 1;
    glutInitErrorFunc(on_window_library_error);
    glutInitWarningFunc(on_window_library_warning);
    glutInit(&argument_count, arguments);
    unsigned display_mode = GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGBA;
    if (multisample)
        display_mode |= GLUT_MULTISAMPLE;
    glutInitDisplayMode(display_mode);
    glutInitWindowSize(width, height);
    // Without a window manager, full screen moves the window by minus its
    // own position; a window at the library's default place (-1, -1) would
    // end up one pixel off and leave a strip of the monitor uncovered.
    glutInitWindowPosition(0, 0);
    if (glutGet(GLUT_DISPLAY_MODE_POSSIBLE) == 0)
        return 0;
    // The close button must not end the process from inside the library:
    // the runtime ends it through its exit sequence.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    return glutCreateWindow(title);
}

const char* window_load_extensions(bool* fbo_supported)
{
    GLenum status = glewInit();
    *fbo_supported = glewIsSupported("GL_EXT_framebuffer_object");
    if (status != GLEW_OK)
        return reinterpret_cast<const char*>(glewGetErrorString(status));
    return nullptr;
}

void window_set_callbacks(const WindowCallbacks& given)
{
    callbacks = given;
    glutDisplayFunc(callbacks.display);
    glutKeyboardFunc(on_keyboard);
    glutKeyboardUpFunc(on_keyboard_up);
    glutSpecialFunc(on_special);
    glutSpecialUpFunc(on_special_up);
    glutMouseFunc(on_mouse_button);
    glutMotionFunc(on_mouse_motion);
    glutPassiveMotionFunc(on_mouse_motion);
    glutReshapeFunc(callbacks.reshape);
    glutMouseWheelFunc(on_mouse_wheel);
    glutCloseFunc(callbacks.close);
}

void window_start_timer(unsigned ms, void (*callback)(int value), int value)
{
    glutTimerFunc(ms, callback, value);
}

MainThreadOwner window_main_thread_owner()
{
    return MainThreadOwner::window_loop;
}

void window_run_loop()
{
    glutMainLoop();
}

void window_resize(int32_t width, int32_t height)
{
    glutReshapeWindow(width, height);
}

void window_full_screen()
{
    glutFullScreen();
}

void window_post_redisplay()
{
    glutPostRedisplay();
}

void window_post_redisplay_of(int32_t window)
{
    glutPostWindowRedisplay(window);
}

void window_swap_buffers()
{
    glutSwapBuffers();
}

// The window library shows the back buffer as drawn: the presenter scales.
bool window_place_frame(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool)
{
    return false;
}

// A desktop monitor has its own shape; stretching over it is what is asked.
bool window_stretch_keeps_square_pixels()
{
    return false;
}

void window_select_target(int32_t window, bool fbo_supported)
{
    if (window != 0)
        glutSetWindow(window);
    if (fbo_supported)
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}
