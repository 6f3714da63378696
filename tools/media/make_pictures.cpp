// Writes the demo's two pictures: make_pictures <folder> gives <folder>/zqhoh.png (the owl)
// and <folder>/zqvari.png (the star). The output depends on nothing but this program.
#include <cstdio>
#include <string>

#include "owl_picture.h"
#include "star_picture.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = media::save_png(media::make_owl_picture(), folder + "/zqhoh.png");
    ok = media::save_png(media::make_star_picture(), folder + "/zqvari.png") && ok;
    return ok ? 0 : 1;
}
