// The demo script: its variables and its statements.
#pragma once

#include <cstdint>

// The script's variables, zeroed by the program thread before the first
// statement.
struct ScriptVariables {
    int16_t main_picture = 0;
    double sweep_angle = 0;
    double drift_angle = 0;
    double zoom = 0;
    int16_t picture_width = 0;
    int16_t picture_height = 0;
    int16_t pi_whole = 0;
    int16_t trail_picture = 0;
    int32_t music = 0;
    int16_t frame_number = 0;
    float pulse_phase = 0;
    int16_t pulse_green = 0;
    float swirl_u = 0;
    float swirl_v = 0;
    int16_t trail_index = 0;
    float trail_a = 0;
    float trail_b = 0;
    int16_t pos_x = 0;
    int16_t pos_y = 0;
    double drift_offset = 0;
};

extern ScriptVariables script_vars;

// Runs the whole script on the program thread.
void run_demo_script();
