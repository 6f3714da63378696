// The image store: start-up slots, handles, creation, selection, copying and
// freeing, and their refusals.
#include "image_test_support.h"

#include "runtime/display/screen.h"
#include "runtime/platform/platform.h"


namespace {

using StoreTest = ImageStoreTest;

TEST_F(StoreTest, StartUpLaysOutTheTextScreenAndBuiltInImages)
{
    // Start-up fills 12 slots; slots 0 and 1 stay unused, so handles 0 and -1 never name an image.
    EXPECT_EQ(image_store.slot_count, 12);
    EXPECT_FALSE(image_store.slot(0).in_use);
    EXPECT_FALSE(image_store.slot(1).in_use);
    ASSERT_EQ(image_store.screen_pages.size(), 8u);
    for (int32_t page = 0; page < 8; ++page) {
        const ImageRecord& r = image_store.slot(image_store.screen_pages[page]);
        // The eight text pages take slots 2..9 in page order.
        EXPECT_EQ(image_store.screen_pages[page], 2 + page);
        EXPECT_TRUE(r.in_use && r.text_mode);
        EXPECT_EQ(r.width, 80);
        EXPECT_EQ(r.height, 25);
        EXPECT_EQ(r.flags & screen_page, screen_page);
        // Two bytes per cell: 32 and 7, and the pattern runs through the last byte, 2 * 80 * 25 -
        // 1 = 3999.
        EXPECT_EQ(r.pixels[0], 32);
        EXPECT_EQ(r.pixels[1], 7);
        EXPECT_EQ(r.pixels[2 * 80 * 25 - 1], 7);
    }
    // Page 0, slot 2, is both shown and drawn on at start-up.
    EXPECT_EQ(display_record(), &image_store.slot(2));
    EXPECT_EQ(destination_record(), &image_store.slot(2));
    // Slots 10 and 11 hold the two built-in images, 16 and 32 pixels wide.
    EXPECT_EQ(image_store.slot(10).width, 16);
    EXPECT_EQ(image_store.slot(11).width, 32);
    EXPECT_EQ(image_store.slot(11).bits_per_pixel, 32);
    EXPECT_NE(blend_tables.blend, nullptr);
}

TEST_F(StoreTest, DemoScreenGetsMinus12AndItsPicturesMinus2AndMinus9)
{
    ImageHandle screen = new_image(640, 480, 32, new_image_mode_given);
    // The first new image takes the next fresh slot, 12; handles are negated slot numbers, as
    // record() undoes.
    ASSERT_EQ(screen, -12);
    const ImageRecord& r = record(screen);
    EXPECT_EQ(r.mode, 32);
    EXPECT_EQ(r.bytes_per_pixel, 4);
    EXPECT_EQ(r.colour_mask, 0xFFFFFFFFu);
    EXPECT_EQ(r.foreground, 0xFFFFFFFFu);
    EXPECT_EQ(r.background, 0xFF000000u);
    EXPECT_EQ(r.last_colour, 0xFFFFFFFFu);
    EXPECT_EQ(r.font, 16u);
    EXPECT_EQ(r.cursor_column, 1);
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.top_row, 1);
    EXPECT_EQ(r.bottom_row, 29);
    EXPECT_EQ(r.pen_x, 320.0f);
    EXPECT_EQ(r.pen_y, 240.0f);
    EXPECT_EQ(r.view_x1, 0);
    EXPECT_EQ(r.view_y1, 0);
    EXPECT_EQ(r.view_x2, 639);
    EXPECT_EQ(r.view_y2, 479);
    EXPECT_EQ(r.window_x2, 639.0f);
    EXPECT_EQ(r.blend_off, 0);
    EXPECT_EQ(r.print_mode, 3);
    EXPECT_EQ(r.palette, nullptr);
    EXPECT_EQ(r.draw_scale, 1.0);
    // A new true-colour image starts with every pixel 0.
    EXPECT_EQ(std::count(r.words(), r.words() + 640 * 480, 0u), 640 * 480);
    // Not selected until select_screen.
    EXPECT_NE(destination_record(), &r);

    // Selecting it as the screen makes it the display, destination and source and releases all
    // eight text pages.
    select_screen(screen, 0, 0, 0, 0, select_screen_first_given);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(display_record(), &r);
    EXPECT_EQ(destination_record(), &r);
    EXPECT_EQ(source_record(), &r);
    EXPECT_EQ(image_store.display_slot, 12);
    EXPECT_EQ(image_store.screen_pages, std::vector<int32_t>{12});
    // screen_is_user_image is set once the screen is an image the program made.
    EXPECT_EQ(image_store.screen_is_user_image, 1);
    EXPECT_EQ(r.flags & screen_page, screen_page);
    // The text pages went in the order 3..9, 2: the stack pops 2, then 9.
    EXPECT_EQ(image_store.free_slots, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9, 2}));
    // New images pop free_slots from its back: slot 2 first, then 9.
    EXPECT_EQ(new_image(107, 139, 32, new_image_mode_given), -2);
    EXPECT_EQ(new_image(32, 32, 32, new_image_mode_given), -9);
}

TEST_F(StoreTest, NewImageRefusals)
{
    struct Case {
        int32_t width, height, mode;
    } cases[] = {{0, 480, 32}, {640, 0, 32}, {-1, 10, 32}, {640, 480, 3},
                 {640, 480, 14}, {640, 480, 33}, {70000, 1, 32}};
    for (const Case& c : cases) {
        int32_t before = image_store.slot_count;
        // Each refusal returns 0, raises error 5 and adds no slot.
        EXPECT_EQ(new_image(c.width, c.height, c.mode, new_image_mode_given), 0);
        EXPECT_EQ(pending(), 5) << c.width << "x" << c.height << " mode " << c.mode;
        EXPECT_EQ(image_store.slot_count, before);
        clear_error();
    }
}

TEST_F(StoreTest, EveryModeLaysOutItsRecord)
{
    struct Case {
        int32_t mode;
        uint8_t bits, bytes;
        uint32_t font, foreground, mask, first_colour;
    } cases[] = {
        {0, 16, 2, 16, 7, 0xFFFF, 0xFF000000}, {1, 2, 1, 8, 3, 3, 0xFF000000},
        {2, 1, 1, 8, 1, 1, 0xFF000000},        {7, 4, 1, 8, 15, 15, 0xFF000000},
        {9, 4, 1, 14, 15, 15, 0xFF000000},     {10, 2, 1, 14, 3, 3, 0xFF000000},
        {11, 1, 1, 16, 1, 1, 0xFF000000},      {12, 4, 1, 16, 15, 15, 0xFF000000},
        {13, 8, 1, 8, 15, 255, 0xFF000000},    {256, 8, 1, 16, 15, 255, 0xFF000000},
    };
    for (const Case& c : cases) {
        // Each mode gets a negative handle and a palette of its own, with the transparent index at
        // -1.
        ImageHandle h = new_image(64, 48, c.mode, new_image_mode_given);
        ASSERT_LT(h, 0) << c.mode;
        const ImageRecord& r = record(h);
        EXPECT_EQ(r.bits_per_pixel, c.bits) << c.mode;
        EXPECT_EQ(r.bytes_per_pixel, c.bytes) << c.mode;
        EXPECT_EQ(r.font, c.font) << c.mode;
        EXPECT_EQ(r.foreground, c.foreground) << c.mode;
        EXPECT_EQ(r.colour_mask, c.mask) << c.mode;
        EXPECT_EQ(r.transparent_index, -1) << c.mode;
        ASSERT_NE(r.palette, nullptr);
        EXPECT_EQ(r.palette[0], c.first_colour) << c.mode;
        EXPECT_EQ(r.flags & owns_palette, owns_palette);
        // Text pages count rows of cells; graphics rows of the font.
        EXPECT_EQ(r.bottom_row, c.mode == 0 ? 47 : std::max(48 / int32_t(c.font) - 1, 1));
    }
    // The standard palettes are the classic ones.
    ImageHandle ega = new_image(8, 8, 12, new_image_mode_given);
    EXPECT_EQ(record(ega).palette[14], 0xFFFFFF55u);
    ImageHandle vga = new_image(8, 8, 13, new_image_mode_given);
    EXPECT_EQ(record(vga).palette[31], 0xFFFFFFFFu);
    EXPECT_EQ(record(vga).palette[32], 0xFF0000FFu);
    EXPECT_EQ(record(vga).palette[255], 0xFF000000u);
}

TEST_F(StoreTest, NewImageWithoutModeInheritsFromTheDestination)
{
    ImageHandle screen = make_screen();
    ImageRecord& s = record(screen);
    s.foreground = 0xFF102030;
    s.background = 0xFF405060;
    s.blend_off = 1;
    s.print_mode = 1;
    s.font = 8;
    // With no mode given, the new image copies the destination's mode 32 together with its
    // colours, blend_off, print_mode and font.
    ImageHandle h = new_image(10, 10, 0, 0);
    ASSERT_LT(h, 0);
    const ImageRecord& r = record(h);
    EXPECT_EQ(r.mode, 32);
    EXPECT_EQ(r.foreground, 0xFF102030u);
    EXPECT_EQ(r.background, 0xFF405060u);
    EXPECT_EQ(r.blend_off, 1);
    EXPECT_EQ(r.print_mode, 1);
    EXPECT_EQ(r.font, 8u);
    // A given mode takes the defaults.
    const ImageRecord& g = record(new_image(10, 10, 32, new_image_mode_given));
    EXPECT_EQ(g.foreground, 0xFFFFFFFFu);
    EXPECT_EQ(g.blend_off, 0);

    // On a palette destination the palette comes along.
    ImageHandle palette_image = new_image(16, 16, 13, new_image_mode_given);
    record(palette_image).palette[5] = 0xFF123456;
    record(palette_image).transparent_index = 5;
    set_destination(palette_image);
    // From a mode-13 destination the new image copies the palette entries and the transparent
    // index into a block of its own, not the same pointer.
    const ImageRecord& p = record(new_image(4, 4, 0, 0));
    EXPECT_EQ(p.mode, 13);
    EXPECT_EQ(p.palette[5], 0xFF123456u);
    EXPECT_EQ(p.transparent_index, 5);
    EXPECT_NE(p.palette, record(palette_image).palette);
}

TEST_F(StoreTest, SelectScreenRefusesInvalidHandles)
{
    ImageHandle screen = make_screen();
    ImageHandle freed = new_image(4, 4, 32, new_image_mode_given);
    free_image(freed, free_image_handle_given);
    // An unused slot (-1), a slot number far past the store, a freed image, and INT32_MIN, which
    // has no positive int32_t counterpart, are all refused.
    for (ImageHandle h : {-1, -100000, freed, int32_t(INT32_MIN)}) {
        select_screen(h, 0, 0, 0, 0, select_screen_first_given);
        // Each gives error 258 and leaves the display where it was.
        EXPECT_EQ(pending(), 258) << h;
        EXPECT_EQ(display_record(), &record(screen));
        clear_error();
    }
}

TEST_F(StoreTest, FreeImageRulesAndSlotReuse)
{
    ImageHandle screen = make_screen();
    // The screen itself and handle 0 cannot be freed (error 5); -50 names no image (error 258).
    free_image(screen, free_image_handle_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    free_image(0, free_image_handle_given);
    EXPECT_EQ(pending(), 5);
    clear_error();
    free_image(-50, free_image_handle_given);
    EXPECT_EQ(pending(), 258);
    clear_error();
    // Without a handle the destination is meant: the screen here.
    free_image(0, 0);
    EXPECT_EQ(pending(), 5);
    clear_error();

    ImageHandle h = new_image(20, 20, 32, new_image_mode_given);
    set_destination(h);
    set_source(h);
    // Freeing the image that is both destination and source puts both back on the screen.
    free_image(0, 0);
    EXPECT_EQ(pending(), 0);
    EXPECT_FALSE(record(h).in_use);
    EXPECT_EQ(destination_record(), &record(screen));
    EXPECT_EQ(source_record(), &record(screen));
    // The freed slot is the next one handed out, so the same handle returns.
    EXPECT_EQ(new_image(5, 5, 32, new_image_mode_given), h);
}

TEST_F(StoreTest, CopyImageDuplicatesWithItsOwnBlocks)
{
    ImageHandle screen = make_screen(8, 4);
    pixel(screen, 3, 2) = 0x80112233;
    record(screen).blend_off = 1;
    // The copy gets its own pixel block; its flags are only owns_pixels, so screen_page is not
    // carried, while blend_off and a pixel with alpha 0x80 are.
    ImageHandle copy = copy_image(screen, 32, copy_image_mode_given);
    ASSERT_LT(copy, 0);
    const ImageRecord& c = record(copy);
    EXPECT_EQ(c.width, 8);
    EXPECT_EQ(c.blend_off, 1);
    EXPECT_EQ(c.flags, owns_pixels);
    EXPECT_NE(c.pixels, record(screen).pixels);
    EXPECT_EQ(pixel(copy, 3, 2), 0x80112233u);

    // Copying a 32-bit image to mode 13 is refused with -1 and error 5.
    EXPECT_EQ(copy_image(screen, 13, copy_image_mode_given), -1);
    EXPECT_EQ(pending(), 5);
    clear_error();

    ImageHandle palette_image = new_image(4, 4, 13, new_image_mode_given);
    // A palette image's copy owns a palette of its own with the same entries.
    ImageHandle palette_copy = copy_image(palette_image, 0, 0);
    EXPECT_NE(record(palette_copy).palette, record(palette_image).palette);
    EXPECT_EQ(record(palette_copy).palette[40], record(palette_image).palette[40]);
    EXPECT_EQ(record(palette_copy).flags, owns_pixels | owns_palette);
}

TEST_F(StoreTest, PagesAreMadeOnDemandLikePageZero)
{
    ImageHandle screen = make_screen(64, 32);
    record(screen).font = 8;
    // Asking for page 2 grows screen_pages to three entries; page 1 stays 0 (not made) and page 2
    // gets page 0's width, font and screen_page flag.
    ImageRecord* page = resolve_image(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(image_store.screen_pages.size(), 3u);
    EXPECT_EQ(image_store.screen_pages[1], 0);
    EXPECT_EQ(page->width, 64);
    EXPECT_EQ(page->font, 8u);
    EXPECT_EQ(page->flags & screen_page, screen_page);
    EXPECT_EQ(resolve_image(0), &record(screen));
    // Page numbers are bounded rather than sizing the table to any number.
    EXPECT_EQ(resolve_image(INT32_MAX), nullptr);
    EXPECT_EQ(pending(), 5);
    clear_error();
    // Replacing the screen releases the page made on demand.
    int32_t page_slot = image_store.screen_pages[2];
    // Making a new screen releases the slot of the page made on demand.
    make_screen(8, 8);
    EXPECT_FALSE(image_store.slot(page_slot).in_use);
}

TEST_F(StoreTest, ATextPageChosenAsScreenKeepsAPaletteOfItsOwn)
{
    // Page 1 of the start-up screen shares page 0's palette; page 0 goes.
    select_screen(-3, 0, 0, 0, 0, select_screen_first_given);
    EXPECT_EQ(pending(), 0);
    const ImageRecord& r = image_store.slot(3);
    EXPECT_TRUE(r.in_use);
    EXPECT_FALSE(image_store.slot(2).in_use);
    EXPECT_EQ(r.flags & owns_palette, owns_palette);
    EXPECT_EQ(r.palette[7], 0xFFAAAAAAu);
}

TEST_F(StoreTest, PendingErrorMakesEveryOperationANoOp)
{
    ImageHandle screen = make_screen();
    ImageHandle h = new_image(4, 4, 32, new_image_mode_given);
    // Error 7 pending: creating and copying return 0 and add no slot, freeing leaves the image in
    // use, selecting changes nothing, and the 7 is kept.
    core.pending_error = 7;
    int32_t before = image_store.slot_count;
    EXPECT_EQ(new_image(4, 4, 32, new_image_mode_given), 0);
    EXPECT_EQ(copy_image(h, 0, 0), 0);
    EXPECT_EQ(image_store.slot_count, before);
    free_image(h, free_image_handle_given);
    EXPECT_TRUE(record(h).in_use);
    select_screen(h, 0, 0, 0, 0, select_screen_first_given);
    set_destination(h);
    EXPECT_EQ(display_record(), &record(screen));
    EXPECT_EQ(destination_record(), &record(screen));
    EXPECT_EQ(pending(), 7);
}

TEST_F(StoreTest, StoreGrowsPastOneChunkWithoutMovingRecords)
{
    ImageRecord* screen = &record(make_screen(4, 4));
    ImageHandle last = 0;
    // image_slot_chunk new images, one pixel each.
    for (int i = 0; i < image_slot_chunk; ++i)
        last = new_image(1, 1, 32, new_image_mode_given);
    // The eight released text pages are reused first, then slots 13 on.
    EXPECT_EQ(-last, 13 + image_slot_chunk - 8 - 1);
    // The screen's record keeps its address while a second chunk is added.
    EXPECT_EQ(display_record(), screen);
    EXPECT_EQ(image_store.image_slots.size(), 2u);
}

}  // namespace
