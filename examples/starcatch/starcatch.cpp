// starcatch: a small keyboard game on the runtime. The owl walks along the
// ground on the arrow keys, facing the way it goes; stars fall at random
// places and speeds; each one caught plays a chime over the music and adds to
// the score; the third one missed ends the round with the end prompt.
// Escape quits at any moment.
//
// Written as the demo's script is: every statement ends with end_statement
// and its line number, so an error is reported in a dialog naming its line,
// and a pause, Alt+F4 or a closed window take effect between statements.
// The randomness is the game's own and seeded, so the same keys at the same
// times make the same round.
#include <vazizuvo/runtime.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t screen_width = 640;
constexpr int32_t screen_height = 480;
constexpr int32_t ground_top = 456;
constexpr int32_t bar_height = 32;  // the two text rows of the status bar
// The owl drawn at half its picture's 107 x 139.
constexpr int32_t owl_width = 54;
constexpr int32_t owl_height = 70;
constexpr int32_t owl_top = ground_top - owl_height;
constexpr int32_t owl_step = 7;
constexpr int32_t star_size = 32;
constexpr int32_t most_stars = 8;
constexpr int32_t misses_allowed = 3;
constexpr uint32_t random_seed = 20261215;

struct Star {
    int32_t x = 0;
    int32_t y = 0;
    int32_t speed = 0;
};

struct Game {
    ImageHandle owl = 0;
    ImageHandle star = 0;
    SoundHandle music = 0;
    SoundHandle chime = 0;
    uint32_t random = random_seed;
    int32_t owl_x = (screen_width - owl_width) / 2;
    bool facing_left = false;
    std::vector<Star> stars;
    int32_t next_star_in = 40;  // frames until the next star
    int32_t score = 0;
    int32_t misses = 0;
    bool started = false;
};

// The game's own random numbers: a linear congruential generator, so that a
// round depends on nothing but its seed and the keys.
int32_t random_below(Game& g, int32_t limit)
{
    g.random = g.random * 1664525u + 1013904223u;
    return static_cast<int32_t>((g.random >> 8) % static_cast<uint32_t>(limit));
}

// Prints text at a row and column.
void print_at(int32_t row, int32_t column, const std::string& text, uint32_t line)
{
    locate_cursor(row, column, 0, 0, 0, locate_row_given | locate_column_given);
    end_statement(line);
    print_text(*make_temporary(text), false);
    end_statement(line + 1);
}

// Words laid into lines of at most width characters.
std::vector<std::string> wrap_words(const std::string& text, size_t width)
{
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        std::string word = text.substr(start, end - start);
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        if (!lines.back().empty())
            lines.back() += ' ';
        lines.back() += word;
        start = end + 1;
    }
    return lines;
}

// Lines 10 to 29: the screen, the pictures and the sounds.
void start_up(Game& g)
{
    select_screen(new_image(screen_width, screen_height, 32, new_image_mode_given), 0, 0, 0, 0,
                  select_screen_first_given);
    end_statement(10);
    g.owl = load_image(*borrow_literal("zqhoh.png"), 32, load_image_mode_given);
    end_statement(12);
    g.star = load_image(*borrow_literal("zqvari.png"), 32, load_image_mode_given);
    end_statement(14);
    g.music = sound_open(*borrow_literal("starcatch.ogg"), TextString{}, 0);
    end_statement(16);
    g.chime = sound_open(*borrow_literal("chime.wav"), TextString{}, 0);
    end_statement(18);
}

// Lines 30 to 59: the title screen, shown until a key other than Escape.
void title_screen(Game& g)
{
    clear_screen(0, 0, 0);
    end_statement(30);
    // Stars around the owl, below the text, left and right of it.
    for (int32_t i = 0; i < 12; ++i) {
        int32_t x = 24 + random_below(g, 200) + (i % 2) * 360;
        int32_t y = 250 + random_below(g, 190);
        put_image(x, y, 0, 0, g.star, 0, 0, 0, 0, 0, put_dest_first_given | put_source_given);
        end_statement(32);
    }
    put_image((screen_width - 107) / 2, 300, 0, 0, g.owl, 0, 0, 0, 0, 0,
              put_dest_first_given | put_source_given);
    end_statement(34);
    print_at(4, 36, "STARCATCH", 36);
    const std::string rules =
        "The owl is hungry for stars. Walk it left and right with the arrow keys and "
        "catch the stars as they fall: each one caught adds to your score. Three stars "
        "that reach the ground end the round. Escape quits at any moment.";
    int32_t row = 7;
    for (const std::string& line : wrap_words(rules, 56))
        print_at(row++, 13, line, 40);
    print_at(row + 1, 24, "Press Space to play, Escape to quit", 44);
    for (;;) {
        arrive_at(50);
        display_frame();
        end_statement(50);
        limit_rate(60.0);
        end_statement(51);
        std::string key(read_key()->view());
        end_statement(52);
        if (take_branch(key == "\x1b", 53))
            stop_program();
        if (take_branch(!key.empty(), 54))
            return;
    }
}

// Lines 100 to 139: one frame's keys, moves, stars and sounds.
void play_step(Game& g)
{
    // Keys typed are drained, so that only Escape among them counts; the
    // arrows are read as held.
    for (;;) {
        std::string key(read_key()->view());
        end_statement(100);
        if (take_branch(key == "\x1b", 101))
            stop_program();
        if (key.empty())
            break;
    }
    if (take_branch(is_key_held(key_code_left) != 0, 104)) {
        g.owl_x = std::max(0, g.owl_x - owl_step);
        g.facing_left = true;
        end_statement(104);
    }
    if (take_branch(is_key_held(key_code_right) != 0, 106)) {
        g.owl_x = std::min(screen_width - owl_width, g.owl_x + owl_step);
        g.facing_left = false;
        end_statement(106);
    }
    if (take_branch(--g.next_star_in <= 0 && static_cast<int32_t>(g.stars.size()) < most_stars, 110)) {
        Star star;
        star.x = random_below(g, screen_width - star_size);
        star.y = bar_height - star_size;
        star.speed = 1 + random_below(g, 3);
        g.stars.push_back(star);
        g.next_star_in = 40 + random_below(g, 60);
        end_statement(110);
    }
    for (size_t i = 0; i < g.stars.size();) {
        Star& star = g.stars[i];
        star.y += star.speed;
        end_statement(120);
        int32_t centre_x = star.x + star_size / 2;
        int32_t centre_y = star.y + star_size / 2;
        bool caught = centre_x >= g.owl_x && centre_x < g.owl_x + owl_width &&
                      centre_y >= owl_top && centre_y < owl_top + owl_height / 2;
        if (take_branch(caught, 122)) {
            g.score += 1;
            sound_play(g.chime);
            end_statement(122);
        }
        bool missed = !caught && star.y >= ground_top;
        if (take_branch(missed, 124)) {
            g.misses += 1;
            end_statement(124);
        }
        if (caught || missed)
            g.stars.erase(g.stars.begin() + static_cast<long>(i));
        else
            ++i;
    }
}

// Lines 200 to 239: the sky, the ground, the stars, the owl and the status
// bar, blended over the sky below it.
void draw_frame(const Game& g)
{
    clear_screen(0, make_rgb(12, 14, 48, 0, 0), clear_colour_given);
    end_statement(200);
    draw_line(0, ground_top, screen_width, screen_height, make_rgb(24, 72, 32, 0, 0), 2, 0,
              line_first_given | line_colour_given);
    end_statement(202);
    for (const Star& star : g.stars) {
        put_image(star.x, star.y, 0, 0, g.star, 0, 0, 0, 0, 0,
                  put_dest_first_given | put_source_given);
        end_statement(204);
    }
    // Facing left, the corners are given right to left: the copy mirrors.
    double left = g.owl_x, right = g.owl_x + owl_width - 1;
    put_image(g.facing_left ? right : left, owl_top, g.facing_left ? left : right,
              owl_top + owl_height - 1, g.owl, 0, 0, 0, 0, 0,
              put_dest_first_given | put_dest_second_given | put_source_given);
    end_statement(206);
    draw_line(0, 0, screen_width, bar_height - 1, make_rgb(0, 0, 0, 0, 0), 2, 0,
              line_first_given | line_colour_given);
    end_statement(210);
    // The bar's edge fades into the sky in three translucent steps.
    for (int32_t step = 0; step < 3; ++step) {
        draw_line(0, bar_height + step * 3, screen_width, bar_height + step * 3 + 2,
                  make_rgba(90, 60, 150, 160 - step * 50, 0, 0), 2, 0,
                  line_first_given | line_colour_given);
        end_statement(212);
    }
    for (int32_t life = 0; life < misses_allowed; ++life) {
        bool kept = life < misses_allowed - g.misses;
        uint32_t colour = kept ? make_rgb(255, 200, 60, 0, 0) : make_rgba(255, 255, 255, 60, 0, 0);
        int32_t x = screen_width - 28 - life * 24;
        draw_line(x, 8, x + 15, 23, colour, 2, 0, line_first_given | line_colour_given);
        end_statement(214);
    }
    print_at(1, 3, "SCORE " + std::to_string(g.score), 220);
    print_at(2, 3, "Arrows move, Escape quits", 222);
}

// Lines 300 to 309: the round's end, then the end prompt.
[[noreturn]] void round_over(const Game& g)
{
    sound_stop(g.music);
    end_statement(300);
    print_at(14, 28, "Round over. Score: " + std::to_string(g.score), 302);
    display_frame();
    end_statement(306);
    end_program();
}

}  // namespace

// The script, run on the program thread (vazizuvo_add_program's SCRIPT).
void starcatch()
{
    Game g;
    start_up(g);
    title_screen(g);
    sound_play_looping(g.music);
    end_statement(60);
    for (;;) {
        arrive_at(70);
        play_step(g);
        draw_frame(g);
        display_frame();
        end_statement(80);
        limit_rate(60.0);
        end_statement(81);
        if (take_branch(g.misses >= misses_allowed, 82))
            round_over(g);
    }
}
