// raise_error, check_statement and report_error.
#include "runtime/core/errors.h"

#include "runtime/core/thread_stop.h"
#include "runtime/platform/platform.h"

#include <cstdio>
#include <new>
#include <string>

namespace {

// Text and title of the dialog shown before the process ends; the title is a string because some
// titles are built from the code.
struct FatalError {
    const char* text;
    std::string title;
};

// The fatal codes, tested in the order 257, 502-518, 11, 256, 259, 260, 261,
// 270, 271. Returns false for every other code.
bool fatal_error(ErrorCode code, FatalError* out)
{
    if (code == 257) {
        *out = {"Out of memory", "Critical Error #1"};
        return true;
    }
    // Codes 502 to 518 become Critical Error #2 to #18; for example, 505 gives #5.
    if (code >= 502 && code <= 518) {
        *out = {"Out of memory", "Critical Error #" + std::to_string(code - 500)};
        return true;
    }
    switch (code) {
    case 11: *out = {"Division by zero", "Critical Error"}; return true;
    case 256: *out = {"Out of stack space", "Critical Error"}; return true;
    case 259: *out = {"Cannot find dynamic library file", "Critical Error"}; return true;
    case 260:
    case 261: *out = {"Sub/Function does not exist in dynamic library", "Critical Error"}; return true;
    case 270: *out = {"_GL command called outside of SUB _GL's scope", "Critical Error"}; return true;
    case 271: *out = {"END/SYSTEM called within SUB _GL's scope", "Critical Error"}; return true;
    default: return false;
    }
}

// printf into a string measured first, as the dialog's texts are.
template <typename... Args>
std::string format_measured(const char* format, Args... args)
{
    // The first pass, with a null buffer, only measures the text. A negative length means
    // formatting failed, and the process ends.
    int length = std::snprintf(nullptr, 0, format, args...);
    if (length < 0)
        exit_process(0);
    // A string keeps room for its terminator, so length + 1 bytes fit.
    std::string text(static_cast<size_t>(length), '\0');
    // Writes straight into the string's buffer. The terminator lands in the slot the string keeps
    // past its size.
    std::snprintf(text.data(), static_cast<size_t>(length) + 1, format, args...);
    return text;
}

}  // namespace

void raise_error(ErrorCode code)
{
    FatalError fatal;
    // Fatal codes never become pending: their dialog is shown at once and the process ends.
    if (fatal_error(code, &fatal)) {
        show_message_box(fatal.title, fatal.text, MessageBoxButtons::ok,
                         MessageBoxOwner::program_window_system_modal);
        exit_process(0);
    }
    // Only the first error of a statement is kept. Later ones are dropped until report_error
    // clears it.
    if (core.pending_error.load() != 0)
        return;
    // Zero or negative codes become 5, Illegal function call.
    core.pending_error = code > 0 ? code : 5;
    // Makes the end of the statement run check_statement.
    core.event_pending = 1;
}

void check_statement(uint32_t line)
{
    // Cleared first, so a flag another thread sets while this check runs triggers a check after a
    // later statement.
    core.event_pending = 0;
    // While the program is paused it waits here in 10 ms steps; once shutdown begins,
    // stop_program_thread takes over and never returns.
    while (core.suspend_flags.load() != 0 || core.shutting_down.load() != 0) {
        if (core.shutting_down.load() != 0)
            stop_program_thread();
        sleep_ms(10);
    }
    if (core.pending_error.load() != 0) {
        report_error(line);
        return;
    }
    dispatch_event_traps();
}

void report_error(uint32_t line)
{
    ErrorCode code = core.pending_error.load();
    core.last_reported_error = code;
    core.last_reported_line = line;
    // Codes 300 to 315 are critical: the dialog offers only OK with no Continue? question, and the
    // process ends after it.
    bool critical = code >= 300 && code <= 315;
    std::string title, message;
    // A failed allocation while the texts are formatted ends the process instead of throwing into
    // the script.
    try {
        message = format_measured("Line: %u (in %s)\n%s%s", line, "main module", error_text(code),
                                  critical ? "" : "\nContinue?");
        title = format_measured("%s%u", critical ? "Critical Error #" : "Unhandled Error #",
                                static_cast<unsigned>(code));
    } catch (const std::bad_alloc&) {
        exit_process(0);
    }
    if (critical) {
        // A dismissed dialog means the exit sequence is already running, so the thread stops and
        // waits for it instead of ending the process itself.
        if (show_message_box(title, message, MessageBoxButtons::ok,
                             MessageBoxOwner::program_window) == MessageBoxAnswer::dismissed)
            stop_program_thread();
        exit_process(0);
    }
    MessageBoxAnswer answer = show_message_box(title, message, MessageBoxButtons::yes_no,
                                               MessageBoxOwner::program_window_system_modal);
    // No asks the housekeeping thread to end the program; Yes falls through and the script goes
    // on.
    if (answer == MessageBoxAnswer::no)
        core.stop_requested = 1;
    // A dismissed dialog belongs to a program asked to end from outside: the
    // exit sequence, already under way, ends it.
    if (answer == MessageBoxAnswer::no || answer == MessageBoxAnswer::dismissed)
        stop_program_thread();
    // Reached only after Yes, because the other answers never return. The script then continues
    // past the failed statement.
    core.pending_error = 0;
}

void dispatch_event_traps() {}
