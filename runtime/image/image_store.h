// The image store: every drawable surface and the current selections.
#pragma once

// Start-up: clears the store and reserves slots 0 and 1.
void prepare_image_store();

// Start-up: the initial text screen and the two built-in 32-bit images.
void create_startup_images();
