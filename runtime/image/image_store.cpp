#include "runtime/image/image_store.h"

ImageStore image_store;

// FIXME: the store arrives with the drawing operations.
void ImageStore::reset() {}
void prepare_image_store() {}
void create_startup_images() {}
int32_t allocate_slot() { return -1; }
int32_t release_slot(int32_t) { return 0; }
bool init_image_record(int32_t, uint8_t*, int32_t, int32_t, int32_t) { return false; }
int32_t create_image(int32_t, int32_t, int32_t) { return 0; }
void destroy_image(int32_t) {}
ImageHandle new_image(int32_t, int32_t, int32_t, uint32_t) { return 0; }
void select_screen(int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) {}
ImageRecord* resolve_image(ImageHandle) { return nullptr; }
int32_t resolve_slot(ImageHandle) { return -1; }
ImageRecord* ensure_page(int32_t) { return nullptr; }
ImageHandle copy_image(ImageHandle, int32_t, uint32_t) { return -1; }
void free_image(ImageHandle, uint32_t) {}
void set_destination(ImageHandle) {}
void set_source(ImageHandle) {}
