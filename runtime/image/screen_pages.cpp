// Screen pages: page 0 replaced by an image, pages on demand, and the
// store's start-up screen.
//
// Threads: program thread.
#include "runtime/core/errors.h"
#include "runtime/image/screen_pages.h"
#include "runtime/platform/platform.h"

#include <cstdlib>
#include <cstring>

namespace {

// Pages beyond this are refused: the page table is sized by the page number.
constexpr int32_t page_limit = 4096;

void select_everywhere(int32_t slot)
{
    ImageStore& store = image_store;
    ImageRecord* record = &store.slot(slot);
    store.display_slot = slot;
    store.display_image.store(record, std::memory_order_release);
    store.destination_slot = slot;
    store.destination_image = record;
    store.source_slot = slot;
    store.source_image = record;
}

// A page of the current screen: page 0's size, mode and font, sharing page
// 0's palette on palette screens. Its slot, or 0.
int32_t make_page(int32_t page)
{
    ImageStore& store = image_store;
    int32_t first_slot = store.screen_pages[0];
    ImageRecord& first = store.slot(first_slot);
    int32_t slot = create_image(first.width, first.height, first.mode);
    if (slot == 0)
        return 0;
    // The new slot may live in a chunk made just now; look page 0 up again.
    ImageRecord& first_again = store.slot(first_slot);
    ImageRecord& r = store.slot(slot);
    r.font = first_again.font;
    r.flags |= screen_page;
    if (!r.is_32bit()) {
        if (r.flags & owns_palette)
            std::free(r.palette);
        r.palette = first_again.palette;
        r.flags &= ~owns_palette;
    }
    store.screen_pages[page] = slot;
    return slot;
}

void release_page_slot(int32_t slot)
{
    destroy_image(slot);
}

}  // namespace

ImageRecord* ensure_page(int32_t page)
{
    ImageStore& store = image_store;
    if (page < 0 || page >= page_limit || store.screen_pages.empty() ||
        store.screen_pages[0] == 0) {
        raise_error(5);
        return nullptr;
    }
    if (size_t(page) >= store.screen_pages.size())
        store.screen_pages.resize(size_t(page) + 1, 0);
    int32_t slot = store.screen_pages[page];
    if (slot == 0) {
        slot = make_page(page);
        if (slot == 0) {
            raise_error(5);
            return nullptr;
        }
    }
    return &store.slot(slot);
}

bool replace_screen(int32_t slot)
{
    ImageStore& store = image_store;
    // A page of the old screen chosen as the new one shares the palette of
    // page 0, which is about to go: it gets its own copy first.
    ImageRecord& chosen = store.slot(slot);
    if ((chosen.flags & screen_page) && chosen.palette && !(chosen.flags & owns_palette)) {
        auto* palette = static_cast<uint32_t*>(std::malloc(256 * sizeof(uint32_t)));
        if (!palette) {
            raise_error(5);
            return false;
        }
        std::memcpy(palette, chosen.palette, 256 * sizeof(uint32_t));
        chosen.palette = palette;
        chosen.flags |= owns_palette;
    }

    // The wanted image may itself be one of the old screen's pages: it is
    // kept and becomes the new page 0.
    for (size_t page = 1; page < store.screen_pages.size(); ++page) {
        int32_t old = store.screen_pages[page];
        if (old == 0)
            continue;
        if (old == slot)
            store.slot(old).flags &= ~screen_page;
        else
            release_page_slot(old);
    }
    if (!store.screen_pages.empty() && store.screen_pages[0] != 0) {
        int32_t old = store.screen_pages[0];
        if (store.screen_is_user_image)
            store.slot(old).flags &= ~screen_page;
        else
            release_page_slot(old);
    }

    store.screen_pages.assign(1, slot);
    store.slot(slot).flags |= screen_page;
    select_everywhere(slot);
    store.screen_is_user_image = 1;
    store.destination_image->draw_angle = 0.0;
    store.destination_image->draw_scale = 1.0;
    store.active_page = 0;
    return true;
}

void prepare_image_store()
{
    image_store.reset();
    // Slots 0 and 1 never hold an image, so no image has handle 0 or -1.
    for (int i = 0; i < 2; ++i) {
        int32_t slot = allocate_slot();
        if (slot >= 0)
            image_store.slot(slot).in_use = 0;
    }
}

namespace {

// The built-in images' content: a bright ring on a dark diagonal ramp, so
// that either is recognisable when shown.
void draw_builtin_pattern(ImageRecord& r)
{
    uint32_t* words = r.words();
    int32_t size = r.width;
    int32_t centre2 = size - 1;  // twice the centre, kept in integers
    for (int32_t y = 0; y < r.height; ++y)
        for (int32_t x = 0; x < size; ++x) {
            int32_t dx = 2 * x - centre2;
            int32_t dy = 2 * y - centre2;
            int32_t distance2 = dx * dx + dy * dy;
            int32_t outer = size * size;
            int32_t inner = (size - 4) * (size - 4);
            uint32_t shade = uint32_t((x + y) * 255 / (2 * size - 2));
            uint32_t colour = 0xFF000000u | (shade / 4 << 16) | (shade / 4 << 8) | shade / 2;
            if (distance2 <= outer && distance2 >= inner)
                colour = 0xFFFFD040u;
            words[y * size + x] = colour;
        }
}

}  // namespace

void create_startup_images()
{
    ImageStore& store = image_store;
    // The initial text screen: eight 80x25 pages, page 0 in the lowest slot.
    int32_t first = create_image(80, 25, 0);
    if (first == 0)
        return;
    store.screen_pages.assign(8, 0);
    store.screen_pages[0] = first;
    store.slot(first).flags |= screen_page;
    for (int32_t page = 1; page < 8; ++page)
        make_page(page);
    select_everywhere(first);
    store.screen_is_user_image = 0;
    store.active_page = 0;

    for (int32_t size : {16, 32}) {
        int32_t slot = create_image(size, size, 32);
        if (slot != 0)
            draw_builtin_pattern(store.slot(slot));
    }
}
