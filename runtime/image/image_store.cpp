// The image store: slots, record initialisation by mode, image creation,
// copying and freeing, handle resolution and the destination and source
// selections. Screen selection and start-up live in screen_select.cpp.
//
// Threads: program thread only (see image_store.h for the display record).
#include "runtime/image/image_store.h"

#include "runtime/core/errors.h"
#include "runtime/image/colour.h"
#include "runtime/image/palettes.h"
#include "runtime/image/screen_pages.h"

#include <cstdlib>
#include <cstring>
#include <new>

// The single process-wide store; every slot, selection and free list used below lives in it.
ImageStore image_store;

namespace {

// Per-mode defaults copied into a new record: pixel depth, storage bytes per pixel, font height
// and default colours.
struct ModeLayout {
    int32_t mode;
    uint8_t bits_per_pixel;
    uint8_t bytes_per_pixel;
    uint32_t font;
    uint32_t foreground;
    uint32_t background;
};

// Mode 0 is the text page with two bytes per cell; mode 32 is the only 32-bit mode, with an opaque
// white foreground and an opaque black background. Modes missing from the table are refused by
// find_mode.
constexpr ModeLayout mode_table[] = {
    {0, 16, 2, 16, 7, 0},   {1, 2, 1, 8, 3, 0},     {2, 1, 1, 8, 1, 0},
    {7, 4, 1, 8, 15, 0},    {8, 4, 1, 8, 15, 0},    {9, 4, 1, 14, 15, 0},
    {10, 2, 1, 14, 3, 0},   {11, 1, 1, 16, 1, 0},   {12, 4, 1, 16, 15, 0},
    {13, 8, 1, 8, 15, 0},   {256, 8, 1, 16, 15, 0}, {32, 32, 4, 16, 0xFFFFFFFF, 0xFF000000},
};

// Linear search over the small table; null means an unknown mode, and callers then raise 5 or
// release the slot.
const ModeLayout* find_mode(int32_t mode)
{
    for (const ModeLayout& layout : mode_table)
        if (layout.mode == mode)
            return &layout;
    return nullptr;
}

// Grows the free-slot stack by whole steps so that pushing never fails later.
bool room_for_free_slot()
{
    // Room is reserved ahead of time, so the push_back in release_slot cannot need to allocate
    // after the record has been wiped.
    std::vector<int32_t>& stack = image_store.free_slots;
    if (stack.size() < stack.capacity())
        return true;
    try {
        // Capacity grows by image_slot_chunk each time, for example from 0 to one chunk on the
        // first release.
        stack.reserve(stack.capacity() + image_slot_chunk);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Only blocks flagged as owned are freed; other pointers are just dropped. Clearing the flags
// means a second call frees nothing again.
void free_owned_blocks(ImageRecord& record)
{
    if (record.flags & owns_pixels)
        std::free(record.pixels);
    if (record.flags & owns_palette)
        std::free(record.palette);
    record.pixels = nullptr;
    record.palette = nullptr;
    record.flags &= ~(owns_pixels | owns_palette);
}

size_t pixel_bytes(const ImageRecord& record)
{
    // Computed in size_t from the 16-bit sides, so a 640 by 480 32-bit image is 1228800 bytes.
    return size_t(record.width) * record.height * record.bytes_per_pixel;
}

// A new slot holding a copy of slot's record with blocks of its own; -1 when
// any block cannot be had (nothing is left behind).
int32_t duplicate_slot(int32_t slot)
{
    // The slot is taken first; if a block then fails, the slot is given back so no half-built copy
    // stays in use.
    int32_t copy = allocate_slot();
    if (copy < 0)
        return -1;
    ImageRecord& source = image_store.slot(slot);
    ImageRecord& target = image_store.slot(copy);
    // The whole record is copied, then everything that must not be shared is cleared: the lock,
    // the screen-page mark and the owned pointers. Freeing either image therefore leaves the other
    // intact.
    target = source;
    target.mem_lock = nullptr;
    target.mem_lock_id = 0;
    target.flags &= ~(screen_page | owns_pixels | owns_palette);
    target.pixels = nullptr;
    target.palette = nullptr;
    size_t bytes = pixel_bytes(source);
    // A zero-byte image still gets a one-byte block, so a null result can only mean failure.
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(bytes ? bytes : 1));
    uint32_t* palette = nullptr;
    // Palettes are always 256 entries, whatever the mode's depth.
    if (source.palette)
        palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
    if (!pixels || (source.palette && !palette)) {
        std::free(pixels);
        std::free(palette);
        release_slot(copy);
        return -1;
    }
    std::memcpy(pixels, source.pixels, bytes);
    target.pixels = pixels;
    target.flags |= owns_pixels;
    if (palette) {
        std::memcpy(palette, source.palette, 256 * sizeof(uint32_t));
        target.palette = palette;
        target.flags |= owns_palette;
    }
    return copy;
}

// The slot number and the record pointer are kept together; the pointer stays valid because record
// chunks never move.
void select_destination(int32_t slot)
{
    image_store.destination_slot = slot;
    image_store.destination_image = &image_store.slot(slot);
}

void select_source(int32_t slot)
{
    image_store.source_slot = slot;
    image_store.source_image = &image_store.slot(slot);
}

}  // namespace

// Frees the owned blocks of every live slot, empties the chunk list and the free stack, and
// returns every selection to slot 0 with a null record.
void ImageStore::reset()
{
    for (int32_t slot = 0; slot < slot_count; ++slot)
        if (this->slot(slot).in_use) {
            ImageRecord& record = this->slot(slot);
            free_owned_blocks(record);
            record = ImageRecord{};
        }
    image_slots.clear();
    slot_count = 0;
    free_slots.clear();
    free_slots.shrink_to_fit();
    screen_pages.clear();
    display_slot = 0;
    display_image = nullptr;
    destination_slot = 0;
    destination_image = nullptr;
    source_slot = 0;
    source_image = nullptr;
    active_page = 0;
    screen_is_user_image = 0;
    line_style_position = 0;
}

int32_t allocate_slot()
{
    ImageStore& store = image_store;
    int32_t slot;
    // Freed slots are reused last in, first out before the store grows.
    if (!store.free_slots.empty()) {
        slot = store.free_slots.back();
        store.free_slots.pop_back();
    } else {
        // Records come in chunks that never move, so the selections (and the
        // frame builder's display record) stay valid while the store grows.
        if (size_t(store.slot_count) == store.image_slots.size() * image_slot_chunk) {
            // A chunk is added only when every slot in the existing chunks is taken; the trailing
            // () value-initialises its records.
            ImageRecord* chunk = new (std::nothrow) ImageRecord[image_slot_chunk]();
            if (!chunk) {
                raise_error(502);
                return -1;
            }
            // If the chunk list itself cannot grow, the new chunk is deleted so nothing is lost,
            // and 502 is raised just as for a failed chunk.
            try {
                store.image_slots.emplace_back(chunk);
            } catch (const std::bad_alloc&) {
                delete[] chunk;
                raise_error(502);
                return -1;
            }
        }
        slot = store.slot_count++;
    }
    // Only in_use is set here; the rest of the record is default either way, as a fresh chunk
    // entry or one wiped by release_slot.
    store.slot(slot).in_use = 1;
    return slot;
}

int32_t release_slot(int32_t slot)
{
    // An out-of-range or already free slot is ignored and reports 0, so a second release does
    // nothing.
    if (slot < 0 || slot >= image_store.slot_count || !image_store.slot(slot).in_use)
        return 0;
    // Room is secured before the record is wiped, so on failure (503) the slot stays in use and
    // unchanged.
    if (!room_for_free_slot()) {
        raise_error(503);
        return 0;
    }
    // A memory-block lock (mem_lock_id) would be released here; nothing in
    // this system creates one.
    image_store.slot(slot) = ImageRecord{};
    image_store.free_slots.push_back(slot);
    return 1;
}

bool init_image_record(int32_t slot, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t mode)
{
    // An unknown mode gives the slot back before failing, so callers only need to check the
    // result.
    const ModeLayout* layout = find_mode(mode);
    if (!layout) {
        release_slot(slot);
        return false;
    }
    ImageRecord& r = image_store.slot(slot);
    r.pixels = pixels;
    // Sides are stored in 16 bits; new_image refuses anything above 65535 before reaching this
    // point.
    r.width = uint16_t(width);
    r.height = uint16_t(height);
    r.mode = uint16_t(mode);
    r.bytes_per_pixel = layout->bytes_per_pixel;
    r.bits_per_pixel = layout->bits_per_pixel;
    r.font = layout->font;
    r.foreground = layout->foreground;
    r.background = layout->background;
    r.print_mode = 3;
    r.draw_angle = 0.0;
    r.draw_scale = 1.0;
    if (mode == 0) {
        r.text_mode = 1;
        r.cursor_visible = 0;
        r.cursor_first_line = 4;
        r.cursor_last_line = 4;
    }
    r.last_colour = r.foreground;
    // Every non-32-bit mode gets its own zeroed 256-entry palette filled with the mode's standard
    // colours, and it starts with no transparent index (-1).
    if (mode != 32) {
        uint32_t* palette = static_cast<uint32_t*>(std::calloc(256, sizeof(uint32_t)));
        if (!palette) {
            release_slot(slot);
            return false;
        }
        fill_standard_palette(mode, palette);
        r.palette = palette;
        r.flags |= owns_palette;
        r.transparent_index = -1;
    }
    // The mask is the largest colour value for the depth, 2^bits - 1: 15 for 4 bits, 0xFFFF for
    // the text page's 16, and all ones for 32 bits, where the shift could not be used.
    r.colour_mask = r.bits_per_pixel >= 32 ? 0xFFFFFFFFu : (1u << r.bits_per_pixel) - 1;
    r.cursor_column = 1;
    r.cursor_row = 1;
    r.top_row = 1;
    // Every graphics mode in the table has a font of 8, 14 or 16 lines.
    int32_t bottom = r.text_mode ? height - 1 : height / int32_t(r.font) - 1;
    r.bottom_row = int16_t(bottom < 1 ? 1 : bottom);
    // Graphics images start with the viewport and window covering the whole image, in pixel
    // coordinates, with the pen at the centre.
    if (!r.text_mode) {
        r.pen_x = float(width) / 2;
        r.pen_y = float(height) / 2;
        r.view_x1 = 0;
        r.view_y1 = 0;
        r.view_x2 = width - 1;
        r.view_y2 = height - 1;
        r.view_offset_x = 0;
        r.view_offset_y = 0;
        r.coord_mode = 0;
        r.win_scale_x = 1.0f;
        r.win_scale_y = 1.0f;
        r.win_offset_x = 0.0f;
        r.win_offset_y = 0.0f;
        r.window_x1 = 0.0f;
        r.window_y1 = 0.0f;
        r.window_x2 = float(width - 1);
        r.window_y2 = float(height - 1);
    }
    return true;
}

// Blocks are freed first, because release_slot wipes the record and the pointers with it.
void destroy_image(int32_t slot)
{
    free_owned_blocks(image_store.slot(slot));
    release_slot(slot);
}

int32_t create_image(int32_t width, int32_t height, int32_t mode)
{
    int32_t slot = allocate_slot();
    if (slot < 0)
        return 0;
    if (!init_image_record(slot, nullptr, width, height, mode))
        return 0;
    ImageRecord& r = image_store.slot(slot);
    size_t cells = size_t(width) * size_t(height);
    uint8_t* pixels = nullptr;
    // 32-bit images need the blend tables, so they are built on first use; if that fails no pixels
    // are allocated and the image is refused. Pixels start zeroed, which is fully transparent
    // black.
    if (mode == 32) {
        if (build_blend_tables())
            pixels = static_cast<uint8_t*>(std::calloc(cells, 4));
    } else if (r.text_mode) {
        // Text cells start as spaces with attribute 7.
        pixels = static_cast<uint8_t*>(std::malloc(cells * 2));
        if (pixels)
            for (size_t cell = 0; cell < cells; ++cell) {
                pixels[2 * cell] = 32;
                pixels[2 * cell + 1] = 7;
            }
    } else {
        pixels = static_cast<uint8_t*>(std::calloc(cells, r.bytes_per_pixel));
    }
    // Any failure frees the palette and the slot, so create_image returns either a complete image
    // or 0.
    if (!pixels) {
        destroy_image(slot);
        return 0;
    }
    r.pixels = pixels;
    r.flags |= owns_pixels;
    return slot;
}

ImageHandle new_image(int32_t width, int32_t height, int32_t mode, uint32_t passed)
{
    if (error_pending())
        return 0;
    // The record keeps its size in 16 bits: a larger side is refused like a
    // non-positive one rather than silently truncated.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        raise_error(5);
        return 0;
    }
    ImageRecord* destination = destination_record();
    bool mode_given = passed & new_image_mode_given;
    if (mode_given) {
        if (!find_mode(mode)) {
            raise_error(5);
            return 0;
        }
    } else {
        if (!destination) {
            raise_error(5);
            return 0;
        }
        mode = destination->mode;
    }
    int32_t slot = create_image(width, height, mode);
    // A failed creation is reported as -1, after the error has been raised inside.
    if (slot == 0)
        return -1;
    // Without an explicit mode the new image inherits more than the mode from the destination: its
    // palette, colours, font, transparency, blending switch and print mode.
    if (!mode_given) {
        ImageRecord& r = image_store.slot(slot);
        if (destination->palette && r.palette)
            std::memcpy(r.palette, destination->palette, 256 * sizeof(uint32_t));
        r.font = destination->font;
        r.foreground = destination->foreground;
        r.background = destination->background;
        r.transparent_index = destination->transparent_index;
        r.blend_off = destination->blend_off;
        r.print_mode = destination->print_mode;
    }
    // Images are handed out as negated slot numbers; non-negative handles name screen pages.
    return -slot;
}

int32_t resolve_slot(ImageHandle handle)
{
    // A negative handle must negate to a live slot, or 258 is raised; the negation is done in 64
    // bits so that it cannot overflow.
    if (handle < 0) {
        int64_t slot = -int64_t(handle);
        if (slot >= image_store.slot_count || !image_store.slot(int32_t(slot)).in_use) {
            raise_error(258);
            return -1;
        }
        return int32_t(slot);
    }
    // Any other handle is a screen page number, mapped to its slot once ensure_page succeeds.
    if (!ensure_page(handle))
        return -1;
    return image_store.screen_pages[handle];
}

ImageRecord* resolve_image(ImageHandle handle)
{
    int32_t slot = resolve_slot(handle);
    return slot < 0 ? nullptr : &image_store.slot(slot);
}

ImageHandle copy_image(ImageHandle handle, int32_t mode, uint32_t passed)
{
    if (error_pending())
        return 0;
    int32_t slot = resolve_slot(handle);
    if (slot < 0)
        return 0;
    // A requested mode must match the source's mode; no conversion is done.
    if ((passed & copy_image_mode_given) && mode != image_store.slot(slot).mode) {
        // Mode 33 (a hardware copy of a 32-bit image) is not available here.
        raise_error(5);
        return -1;
    }
    int32_t copy = duplicate_slot(slot);
    return copy < 0 ? -1 : -copy;
}

int32_t duplicate_image(int32_t slot)
{
    return duplicate_slot(slot);
}

void free_image(ImageHandle handle, uint32_t passed)
{
    if (error_pending())
        return;
    int32_t slot;
    // An explicit handle must name an image (negative); without one the destination image is
    // freed.
    if (passed & free_image_handle_given) {
        if (handle >= 0) {
            raise_error(5);
            return;
        }
        slot = resolve_slot(handle);
        if (slot < 0)
            return;
    } else {
        slot = image_store.destination_slot;
        if (!destination_record()) {
            raise_error(5);
            return;
        }
    }
    // Screen pages cannot be freed.
    if (image_store.slot(slot).flags & screen_page) {
        raise_error(5);
        return;
    }
    // Selections that point at the freed slot fall back to the display slot before it is
    // destroyed, so neither is left pointing at a wiped record.
    if (image_store.destination_slot == slot)
        select_destination(image_store.display_slot);
    if (image_store.source_slot == slot)
        select_source(image_store.display_slot);
    destroy_image(slot);
}

void set_destination(ImageHandle handle)
{
    if (error_pending())
        return;
    int32_t slot = resolve_slot(handle);
    // An invalid handle raises its error in resolve_slot and leaves the selection unchanged.
    if (slot >= 0)
        select_destination(slot);
}

void set_source(ImageHandle handle)
{
    if (error_pending())
        return;
    int32_t slot = resolve_slot(handle);
    if (slot >= 0)
        select_source(slot);
}
