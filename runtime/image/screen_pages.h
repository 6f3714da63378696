// Screen pages: the store's start-up screen, page 0 replaced by an image,
// and pages made on demand.
//
// Threads: program thread.
#pragma once

#include "runtime/image/image_store.h"

#include <cstdint>

// Start-up: clears the store and reserves slots 0 and 1.
void prepare_image_store();
// Start-up: the initial text screen (eight 80x25 pages, slots 2-9) and the
// two built-in 32-bit images (slots 10 and 11).
void create_startup_images();

// Makes the image in slot (in use) the screen: the old screen's pages go,
// except an image the script made, which stays as a plain image; slot
// becomes page 0 and the display, destination and source. False, with error
// 5 raised and nothing changed, when a page of the old screen chosen as the
// new one cannot get a palette of its own. Program thread, with the frame
// builder held (display/screen.h).
bool replace_screen(int32_t slot);

// Screen page p, made on demand like page 0; null after raising an error.
ImageRecord* ensure_page(int32_t page);
