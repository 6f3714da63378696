// The demo script's arithmetic with the numbers its frames must show.
#include "demo/script_math.h"
#include "runtime/core/core_state.h"
#include "runtime/display/screen.h"
#include "runtime/image/colour.h"
#include "runtime/image/image_store.h"
#include "tests/support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace script_math;

namespace {

TEST(ScriptMath, PiWholeIsThree)
{
    EXPECT_EQ(pi_whole_value(), 3);
}

TEST(ScriptMath, FrameNumberRunsOneToSixHundredNinetyNineThenZero)
{
    // Counts 1 to 699, then wraps to 0, and from 0 gives 1 again.
    int16_t frame = 0;
    for (int expected = 1; expected <= 699; ++expected) {
        frame = next_frame_number(frame);
        ASSERT_EQ(frame, expected);
    }
    EXPECT_EQ(next_frame_number(frame), 0);
    EXPECT_EQ(next_frame_number(0), 1);
}

TEST(ScriptMath, FirstPhaseOneFrame)
{
    // 0 + 0.23 gives exactly 0.23f, for which pulse_green_of gives 155.
    float pulse_phase = add_in_double(0, 0.23);
    EXPECT_EQ(pulse_phase, 0.23f);
    EXPECT_EQ(pulse_green_of(pulse_phase), 155);

    // make_rgb needs a selected screen, so a 640x480 32-bit image is made the screen here. 155 is
    // 0x9B, so it lands in the green byte under alpha 0xFF.
    reset_runtime();
    select_screen(new_image(640, 480, 32, new_image_mode_given), 0, 0, 0, 0,
                  select_screen_first_given);
    EXPECT_EQ(make_rgb(0, pulse_green_of(pulse_phase), 0, 0, 0), 0xFF009B00u);
    clear_runtime();

    float swirl_u = add_in_double(0, 0.01);
    float swirl_v = add_in_double(0, 0.011123);
    struct Copy {
        int16_t trail_index, x, y;
    } copies[] = {{0, 260, 190}, {1, 262, 196}, {100, 196, 187}};
    for (const Copy& copy : copies) {
        // Each trail copy takes its two angles from the first frame's swirl values, its index and
        // its own step.
        float a = trail_angle(swirl_u, copy.trail_index, 0.05423);
        float b = trail_angle(swirl_v, copy.trail_index, 0.15332);
        EXPECT_EQ(trail_x(a), copy.x) << copy.trail_index;
        EXPECT_EQ(trail_y(a, b), copy.y) << copy.trail_index;
    }
}

TEST(ScriptMath, PulseGreenStaysBetween8And248)
{
    float pulse_phase = 0;
    int16_t lowest = 255, highest = 0;
    // Over 100000 steps of 0.23, the green value stays within 8 to 248 and reaches both ends.
    for (int frame = 0; frame < 100000; ++frame) {
        pulse_phase = add_in_double(pulse_phase, 0.23);
        int16_t green = pulse_green_of(pulse_phase);
        lowest = std::min(lowest, green);
        highest = std::max(highest, green);
    }
    EXPECT_EQ(lowest, 8);
    EXPECT_EQ(highest, 248);
}

// One phase-2 frame: the picture's rectangle from the values the previous
// frame left, then the chain advancing them.
struct PhaseTwo {
    // These values carry one frame's results into the next, as the script's variables do; zoom
    // starts at 1.
    double sweep_angle = 0, drift_angle = 0, drift_offset = 0, zoom = 1;
    int16_t pos_x = 0, pos_y = 0;
    Rectangle rectangle{};
    bool sweep_reset = false, offset_reset = false;

    void frame()
    {
        pos_x = sweep_x(drift_offset, 3, sweep_angle);
        pos_x = std::clamp<int16_t>(pos_x, 1, 640);
        pos_y = std::clamp<int16_t>(sweep_y(3, sweep_angle), 1, 480);
        // Position (1, 185) at zoom 1 gives x1 0.5, x2 108 (1 + 107), y1 184.5 and y2 324 (185 +
        // 139).
        rectangle = main_picture_rectangle(absolute16(pos_x), absolute16(pos_y), 107, 139, zoom);
        sweep_angle = sweep_angle + sweep_step();
        // The flags record whether this frame wrapped, so AnglesWrapOnTheirFrames can name the
        // frame.
        sweep_reset = sweep_angle > 3600;
        if (sweep_reset)
            sweep_angle = 0;
        drift_angle = drift_angle + 0.03;
        if (drift_angle > 360)
            drift_angle = 0;
        // drift_offset is recomputed from drift_angle every frame, not accumulated. On the first
        // frame 0.03 + 0.0075 gives 0.0375.
        drift_offset = drift_angle + 0.0075;
        offset_reset = drift_offset > 360;
        if (offset_reset)
            drift_offset = 0;
        // zoom is computed after the angles advance, so only the next frame's rectangle uses it.
        zoom = zoom_of(3, sweep_angle, drift_angle);
    }
};

TEST(ScriptMath, FirstPhaseTwoFrame)
{
    EXPECT_EQ(sweep_x(0, 3, 0), 0);  // clamped to 1 by line 75
    PhaseTwo phase;
    phase.frame();
    EXPECT_EQ(phase.pos_x, 1);
    EXPECT_EQ(phase.pos_y, 185);
    EXPECT_EQ(phase.rectangle.x1, 0.5);
    EXPECT_EQ(phase.rectangle.y1, 184.5);
    EXPECT_EQ(phase.rectangle.x2, 108);
    EXPECT_EQ(phase.rectangle.y2, 324);
    // The sum lands one step above the double nearest 0.6, which is 0x3FE3333333333333. The bit
    // check pins that exact value.
    EXPECT_EQ(phase.sweep_angle, 0.6000000000000001);
    uint64_t bits;
    std::memcpy(&bits, &phase.sweep_angle, sizeof bits);
    EXPECT_EQ(bits, 0x3FE3333333333334ull);
    EXPECT_EQ(phase.drift_angle, 0.03);
    EXPECT_EQ(phase.drift_offset, 0.0375);
    EXPECT_NEAR(phase.zoom, 1.04, 0.005);
}

TEST(ScriptMath, AnglesWrapOnTheirFrames)
{
    PhaseTwo phase;
    int sweep_reset_at = 0, offset_reset_at = 0;
    // The loop stops once both wraps have been seen, or after 12001 frames.
    for (int frame = 1; frame <= 12001 && !(sweep_reset_at && offset_reset_at); ++frame) {
        phase.frame();
        if (phase.sweep_reset && !sweep_reset_at)
            sweep_reset_at = frame;
        if (phase.offset_reset && !offset_reset_at)
            offset_reset_at = frame;
    }
    // At 0.6 per frame the sweep first exceeds 3600 on frame 6001. drift_angle reaches 360 after
    // 12000 steps of 0.03, and adding 0.0075 takes drift_offset past 360 on that frame.
    EXPECT_EQ(sweep_reset_at, 6001);
    EXPECT_EQ(offset_reset_at, 12000);
}

TEST(ScriptMath, SmallZoomReversesTheRectangle)
{
    // With zoom 0.5, x2 comes out below x1, and the rectangle is kept reversed as computed.
    Rectangle r = main_picture_rectangle(200, 100, 107, 139, 0.5);
    EXPECT_EQ(r.x1, 199.75);
    EXPECT_EQ(r.x2, 153.5);
}

}  // namespace
