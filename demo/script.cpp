// The demo script, statement by statement with its fixed line numbers: the
// start-up, the frame loop, the two animation phases and the subroutine chain
// of phase 2. Every statement ends with its check; the labels are the lines
// that control jumps to. The arithmetic of each statement is in
// script_math.h.
#include "script.h"

#include "script_math.h"

#include <vazizuvo/runtime.h>

using namespace script_math;

// The one instance of the script's variables; run_demo_script resets it to its defaults each time
// it starts.
ScriptVariables script_vars;

namespace {

// Lines 2 to 34.
void start_up(ScriptVariables& v)
{
    select_screen(new_image(640, 480, 32, new_image_mode_given), 0, 0, 0, 0,
                  select_screen_first_given);
    end_statement(2);
    v.main_picture = low16(load_image(*borrow_literal("zqhoh.png"), 32, 1));
    end_statement(4);
    v.sweep_angle = 0;
    end_statement(6);
    v.drift_angle = 0;
    end_statement(7);
    v.zoom = 1;
    end_statement(8);
    v.picture_width = 107;
    end_statement(12);
    v.picture_height = 139;
    end_statement(13);
    v.pi_whole = pi_whole_value();
    end_statement(15);
    set_fullscreen(0, 0);
    end_statement(19);
    v.trail_picture = low16(load_image(*borrow_literal("zqvari.png"), 0, 0));
    end_statement(21);
    // The empty TextString and the 0 fill the call's remaining arguments.
    v.music = sound_open(*borrow_literal("vornak2.mp3"), TextString{}, 0);
    end_statement(24);
    locate_cursor(15, 30, 0, 0, 0, locate_row_given | locate_column_given);
    end_statement(26);
    {
        // The caption is printed only when no error is pending, but it is released on both paths.
        TextString* caption = copy_string(*borrow_literal("'Vazizuvo Rezo'"));
        if (!error_pending())
            print_line(*caption);
        release_string(caption);
    }
    end_statement(27);
    display_frame();
    end_statement(28);
    sleep_wait(2, 1);
    end_statement(29);
    sound_play(v.music);
    end_statement(31);
    v.frame_number = 0;
    end_statement(34);
}

// Lines 62 to 67: the counted loop drawing the trail copies.
void draw_trail(ScriptVariables& v)
{
    const int32_t end_value = 100;
    const int32_t step = 1;
    // The step's sign picks the end test; with a step of 1 the loop stops once the counter exceeds
    // 100, after 101 passes.
    const bool negative_step = step < 0;
    int32_t current = 0;
    for (;;) {
        // The counter is stored before the test, so trail_index holds 101 once the loop has ended.
        v.trail_index = low16(current);
        if (negative_step ? current < end_value : current > end_value)
            break;
        arrive_at(62);
        v.trail_a = trail_angle(v.swirl_u, v.trail_index, 0.05423);
        end_statement(63);
        v.trail_b = trail_angle(v.swirl_v, v.trail_index, 0.15332);
        end_statement(64);
        v.pos_x = trail_x(v.trail_a);
        end_statement(65);
        v.pos_y = trail_y(v.trail_a, v.trail_b);
        end_statement(66);
        put_image(v.pos_x, v.pos_y, 0, 0, v.trail_picture, 0, 0, 0, 0, 0,
                  put_dest_first_given | put_source_given);
        end_statement(67);
        // The next value comes from trail_index rather than from current, so a statement that
        // changed the variable would change the count.
        current = static_cast<int32_t>(v.trail_index) + step;
    }
}

}  // namespace

void run_demo_script()
{
    ScriptVariables& v = script_vars;
    v = ScriptVariables{};
    // Set from return_from_subroutine; 0 means no return point was found.
    uint32_t return_point = 0;

    start_up(v);

line_35:
    arrive_at(35);
    display_frame();
    end_statement(37);
    limit_rate(60.0);
    end_statement(38);
    {
        // Any key read ends the program.
        bool typed = read_key()->length != 0;
        if (take_branch(typed, 40))
            end_program();
    }
    v.frame_number = next_frame_number(v.frame_number);
    end_statement(46);
    // Frames below 350 go to phase 1. Frame 350 clears the screen to 0 and, being over 349, goes
    // on to phase 2, as every later frame does.
    if (take_branch(v.frame_number < 350, 47))
        goto line_54;
    if (take_branch(v.frame_number == 350, 48)) {
        clear_screen(0, 0, 0);
        end_statement(48);
    }
    if (take_branch(v.frame_number > 349, 49))
        goto line_72;

line_54:  // phase 1: pulsing green under a swirl of trail copies
    arrive_at(54);
    v.pulse_phase = add_in_double(v.pulse_phase, 0.23);
    end_statement(56);
    v.pulse_green = pulse_green_of(v.pulse_phase);
    end_statement(57);
    clear_screen(0, make_rgb(0, v.pulse_green, 0, 0, 0), clear_colour_given);
    end_statement(58);
    v.swirl_u = add_in_double(v.swirl_u, 0.01);
    end_statement(60);
    v.swirl_v = add_in_double(v.swirl_v, 0.011123);
    end_statement(61);
    draw_trail(v);
    goto line_35;

line_72:  // phase 2: the main picture moving and breathing over a fading screen
    arrive_at(72);
    v.pos_x = sweep_x(v.drift_offset, v.pi_whole, v.sweep_angle);
    end_statement(74);
    // Keeps the picture's position on the screen: X within 1..640 and, below, Y within 1..480.
    if (take_branch(v.pos_x < 1, 75)) {
        v.pos_x = 1;
        end_statement(75);
    }
    if (take_branch(v.pos_x > 640, 76)) {
        v.pos_x = 640;
        end_statement(76);
    }
    v.pos_y = sweep_y(v.pi_whole, v.sweep_angle);
    end_statement(78);
    if (take_branch(v.pos_y < 1, 79)) {
        v.pos_y = 1;
        end_statement(79);
    }
    if (take_branch(v.pos_y > 480, 80)) {
        v.pos_y = 480;
        end_statement(80);
    }
    // Each call_subroutine(n) is followed by a jump to that subroutine's first line, and the tag n
    // later leads back to return_n. The chain runs 1 to draw_main_picture, 2 to advance_sweep, 3
    // to advance_drift, 4 to update_drift_offset and 5 to update_zoom, so the picture is drawn
    // with the previous frame's values.
    call_subroutine(1);
    goto line_116;
return_1:
    end_statement(82);
    call_subroutine(2);
    goto line_93;
return_2:
    end_statement(83);
    call_subroutine(3);
    goto line_98;
return_3:
    end_statement(84);
    call_subroutine(4);
    goto line_103;
return_4:
    end_statement(85);
    call_subroutine(5);
    goto line_110;
return_5:
    end_statement(86);
    // The alpha-4 black box over the whole screen, drawn after the picture, so older frames fade
    // little by little.
    draw_line(0, 0, 640, 480, make_rgba(0, 0, 0, 4, 0, 0), 2, 0,
              line_first_given | line_colour_given);
    end_statement(88);
    goto line_35;

    // The subroutines, in the order they stand in the script. A return that
    // finds no return point reports error 3 and, if the user goes on, runs
    // into the statement after it: the next subroutine, or the end.
line_93:  // advance_sweep
    arrive_at(93);
    v.sweep_angle = v.sweep_angle + sweep_step();
    end_statement(94);
    if (take_branch(v.sweep_angle > 3600, 95)) {
        v.sweep_angle = 0;
        end_statement(95);
    }
    // Ends the subroutine; a nonzero return point goes through dispatch_return to the statement
    // after the matching call.
    return_point = return_from_subroutine(5);
    end_statement(96);
    if (return_point != 0)
        goto dispatch_return;

line_98:  // advance_drift
    arrive_at(98);
    v.drift_angle = v.drift_angle + 0.03;
    end_statement(99);
    if (take_branch(v.drift_angle > 360, 100)) {
        v.drift_angle = 0;
        end_statement(100);
    }
    return_point = return_from_subroutine(5);
    end_statement(101);
    if (return_point != 0)
        goto dispatch_return;

line_103:  // update_drift_offset
    arrive_at(103);
    // Not accumulated: the offset is the current drift angle plus 0.0075, so an angle of 0.03
    // gives 0.0375.
    v.drift_offset = v.drift_angle + 0.0075;
    end_statement(104);
    if (take_branch(v.drift_offset > 360, 105)) {
        v.drift_offset = 0;
        end_statement(105);
    }
    return_point = return_from_subroutine(5);
    end_statement(106);
    if (return_point != 0)
        goto dispatch_return;

line_110:  // update_zoom
    arrive_at(110);
    // Zoom is recomputed from the sweep and drift values that the previous subroutines just
    // advanced.
    v.zoom = zoom_of(v.pi_whole, v.sweep_angle, v.drift_angle);
    end_statement(111);
    return_point = return_from_subroutine(5);
    end_statement(112);
    if (return_point != 0)
        goto dispatch_return;

line_116:  // draw_main_picture
    arrive_at(116);
    v.pos_x = absolute16(v.pos_x);
    end_statement(117);
    v.pos_y = absolute16(v.pos_y);
    end_statement(118);
    {
        Rectangle r = main_picture_rectangle(v.pos_x, v.pos_y, v.picture_width,
                                             v.picture_height, v.zoom);
        put_image(r.x1, r.y1, r.x2, r.y2, v.main_picture, 0, 0, 0, 0, 0,
                  put_dest_first_given | put_dest_second_given | put_source_given);
    }
    end_statement(119);
    return_point = return_from_subroutine(5);
    end_statement(120);
    if (return_point != 0)
        goto dispatch_return;
    return;  // past the last statement: the end statement follows

dispatch_return:
    // Tags 1 to 4 lead back to their own labels; any other value, 5 included, resumes after the
    // fifth call.
    switch (return_point) {
    case 1: goto return_1;
    case 2: goto return_2;
    case 3: goto return_3;
    case 4: goto return_4;
    default: goto return_5;
    }
}
