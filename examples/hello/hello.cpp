// hello: the smallest program worth copying. It opens its screen, shows a
// picture and a line of text, plays a sound, waits for a key and ends.
//
// Each statement ends with end_statement and its line number: there the
// runtime pauses, ends the program when asked to, and reports an error the
// statement raised in a dialog naming that line (a missing zqhoh.png shows
// as "Invalid handle" at line 3).
#include <vazizuvo/runtime.h>

// The script, run on the program thread (vazizuvo_add_program's SCRIPT).
void hello()
{
    select_screen(new_image(640, 480, 32, new_image_mode_given), 0, 0, 0, 0,
                  select_screen_first_given);
    end_statement(1);
    ImageHandle picture = load_image(*borrow_literal("zqhoh.png"), 32, load_image_mode_given);
    end_statement(2);
    put_image(266, 170, 0, 0, picture, 0, 0, 0, 0, 0, put_dest_first_given | put_source_given);
    end_statement(3);
    locate_cursor(2, 3, 0, 0, 0, locate_row_given | locate_column_given);
    end_statement(4);
    print_line(*borrow_literal("Hello from the runtime. Press a key."));
    end_statement(5);
    SoundHandle music = sound_open(*borrow_literal("vornak2.mp3"), TextString{}, 0);
    end_statement(6);
    sound_play(music);
    end_statement(7);
    display_frame();
    end_statement(8);
    // Until a key comes. The key ring keeps a key typed while the music was
    // still loading; a wait alone would only see keys pressed after it began.
    while (!take_branch(read_key()->length != 0, 9)) {
        sleep_wait(1, 1);  // a second at most, ended early by a key
        end_statement(10);
    }
    end_program();  // "Press any key to continue", then the end
}
