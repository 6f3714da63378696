#include "runtime/image/image_store.h"

// FIXME: the store arrives with the drawing operations.
void prepare_image_store() {}
void create_startup_images() {}
