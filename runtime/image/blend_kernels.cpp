// The vector row kernels, compiled once per instruction-set target and
// picked at run time by Highway's dispatch.
//
// Pixels are handled as pairs of 16-bit lanes: the low bytes (blue, red)
// and the high bytes (green, alpha) of each pixel in turn, every product
// and sum below 65,536.
//
// Threads: program thread.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "runtime/image/blend_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep

#include <hwy/highway.h>

#include <algorithm>
#include <cstring>

#include "runtime/image/blend_kernels.h"

HWY_BEFORE_NAMESPACE();
namespace blend_kernels {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR
// The fallback target has one-lane vectors that cannot be split into 16-bit
// lanes: it does the same integer arithmetic a pixel at a time.

uint32_t Channel(uint32_t s, uint32_t d, uint32_t a)
{
    return (s * a + d * (255 - a) + 127) / 255;
}

uint32_t BlendOne(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24;
    uint32_t alpha = Channel(255, d >> 24, a) << 24;
    if (a == 127 || a == 128)
        return (((s & 0xFEFEFEu) + (d & 0xFEFEFEu)) >> 1) | alpha;
    return alpha | Channel((s >> 16) & 0xFF, (d >> 16) & 0xFF, a) << 16 |
           Channel((s >> 8) & 0xFF, (d >> 8) & 0xFF, a) << 8 | Channel(s & 0xFF, d & 0xFF, a);
}

void BlendFill(uint32_t* HWY_RESTRICT first, size_t stride, int32_t count, int32_t rows,
               uint32_t colour)
{
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* pixels = first + size_t(y) * stride;
        for (int32_t x = 0; x < count; ++x)
            pixels[x] = BlendOne(pixels[x], colour);
    }
}

// Every pixel of every row through pixel(destination, source).
template <class Pixel>
void WalkCopy(const RowCopy& c, Pixel pixel)
{
    for (int32_t k = 0; k < c.height; ++k) {
        uint32_t* out = c.destination + size_t(k) * c.destination_stride;
        const uint32_t* in = c.source + size_t(c.rows[k]) * c.source_stride;
        for (int32_t x = 0; x < c.width; ++x)
            out[x] = pixel(out[x], in[c.columns ? c.columns[x] : c.first_column + x]);
    }
}

void BlendRows(const RowCopy& copy)
{
    WalkCopy(copy, BlendOne);
}

void CopyGatheredRows(const RowCopy& copy)
{
    WalkCopy(copy, [](uint32_t, uint32_t s) { return s; });
}

#else

using D32 = hn::ScalableTag<uint32_t>;
using D16 = hn::Repartition<uint16_t, D32>;
using DI32 = hn::RebindToSigned<D32>;
using V32 = hn::Vec<D32>;
using V16 = hn::Vec<D16>;

// t div 255 for any 16-bit t: 0x8081 / 2^23 is close enough to 1/255.
HWY_INLINE V16 DivideBy255(V16 t)
{
    const D16 d16;
    return hn::ShiftRight<7>(hn::MulHigh(t, hn::Set(d16, 0x8081)));
}

// Joins the rounded low-byte and high-byte lanes back into pixels.
HWY_INLINE V32 Join(V16 t_low, V16 t_high)
{
    const D32 d32;
    return hn::BitCast(d32, hn::Or(DivideBy255(t_low), hn::ShiftLeft<8>(DivideBy255(t_high))));
}

// Every channel of over laid on under, each 16-bit lane weighted by its
// pixel's alpha in weight. over's alpha byte is 255, so the alpha channel
// comes out as the alpha table gives it.
HWY_INLINE V32 Mix(V32 over, V32 under, V16 weight)
{
    const D16 d16;
    const V16 low = hn::Set(d16, 0x00FF);
    const V16 round = hn::Set(d16, 127);
    const V16 inverse = hn::Xor(weight, low);  // 255 - weight
    const V16 o = hn::BitCast(d16, over);
    const V16 u = hn::BitCast(d16, under);
    V16 t_low = hn::Add(hn::Add(hn::Mul(hn::And(o, low), weight),
                                hn::Mul(hn::And(u, low), inverse)), round);
    V16 t_high = hn::Add(hn::Add(hn::Mul(hn::ShiftRight<8>(o), weight),
                                 hn::Mul(hn::ShiftRight<8>(u), inverse)), round);
    return Join(t_low, t_high);
}

// Each colour channel the sum of the two halves; the alpha taken from mixed.
HWY_INLINE V32 HalfAverage(V32 s, V32 d, V32 mixed)
{
    const D32 d32;
    const V32 seven_bits = hn::Set(d32, 0x7F7F7Fu);
    V32 colour = hn::Add(hn::And(hn::ShiftRight<1>(s), seven_bits),
                         hn::And(hn::ShiftRight<1>(d), seven_bits));
    return hn::Or(colour, hn::And(mixed, hn::Set(d32, 0xFF000000u)));
}

// Byte and lane shuffles. Highway 1.0's WASM target shuffles bytes through
// memory one at a time (it kept clear of an engine bug fixed in 2021);
// i8x16.swizzle does the same in one instruction, giving 0 for an index of
// 16 or more as TableLookupBytesOr0 does for one with its top bit set.
#if HWY_TARGET == HWY_WASM
template <class V>
HWY_INLINE V LookupBytesOr0(V bytes, V from)
{
    return V{wasm_i8x16_swizzle(bytes.raw, from.raw)};
}

// Lane indices as the byte indices of their four bytes.
using Lanes32 = V32;

HWY_INLINE Lanes32 LanesFrom(V32 index)
{
    const D32 d32;
    return hn::Add(hn::ShiftLeft<2>(hn::Mul(index, hn::Set(d32, 0x01010101u))),
                   hn::Set(d32, 0x03020100u));
}

HWY_INLINE V32 PickLanes(V32 v, Lanes32 lanes)
{
    return LookupBytesOr0(v, lanes);
}
#else
template <class V>
HWY_INLINE V LookupBytesOr0(V bytes, V from)
{
    return hn::TableLookupBytesOr0(bytes, from);
}

using Lanes32 = decltype(hn::IndicesFromVec(D32(), hn::Zero(D32())));

HWY_INLINE Lanes32 LanesFrom(V32 index)
{
    return hn::IndicesFromVec(D32(), index);
}

HWY_INLINE V32 PickLanes(V32 v, Lanes32 lanes)
{
    return hn::TableLookupLanes(v, lanes);
}
#endif

// Each pixel's alpha in both of its 16-bit lanes, by one byte shuffle.
HWY_INLINE V16 AlphaLanes(V32 s)
{
    const hn::Repartition<uint8_t, D32> d8;
    alignas(16) static constexpr uint8_t pick[16] = {3,  0x80, 3,  0x80, 7,  0x80, 7,  0x80,
                                                     11, 0x80, 11, 0x80, 15, 0x80, 15, 0x80};
    return hn::BitCast(D16(), LookupBytesOr0(hn::BitCast(d8, s), hn::LoadDup128(d8, pick)));
}

// The alpha tests compare whole pixels, the alpha being the top byte.
HWY_INLINE bool AllTransparent(V32 s)
{
    const D32 d32;
    return hn::AllTrue(d32, hn::Lt(s, hn::Set(d32, 0x01000000u)));
}

HWY_INLINE bool AllOpaque(V32 s)
{
    const D32 d32;
    return hn::AllTrue(d32, hn::Gt(s, hn::Set(d32, 0xFEFFFFFFu)));
}

// blend_pixel(d, s) for every lane.
HWY_INLINE V32 BlendPixels(V32 s, V32 d)
{
    const D32 d32;
    V32 mixed = Mix(hn::Or(s, hn::Set(d32, 0xFF000000u)), d, AlphaLanes(s));
    // Alpha 127 or 128.
    auto half = hn::Lt(hn::Sub(s, hn::Set(d32, 0x7F000000u)), hn::Set(d32, 0x02000000u));
    if (hn::AllFalse(d32, half))
        return mixed;
    return hn::IfThenElse(half, HalfAverage(s, d, mixed), mixed);
}

// blend_pixel(under, s) for every lane, with no arithmetic where every
// source pixel is transparent or every one opaque.
HWY_INLINE V32 Over(V32 s, V32 under)
{
    if (AllTransparent(s))
        return under;
    if (AllOpaque(s))
        return s;
    return BlendPixels(s, under);
}

// Over, stored at destination, skipping the store where every source pixel
// is transparent and the arithmetic where all are opaque.
HWY_INLINE void StoreOver(V32 s, uint32_t* HWY_RESTRICT destination)
{
    const D32 d32;
    if (AllTransparent(s))
        return;
    if (AllOpaque(s)) {
        hn::StoreU(s, d32, destination);
        return;
    }
    hn::StoreU(BlendPixels(s, hn::LoadU(d32, destination)), d32, destination);
}

// Rows shorter than a vector: the first n pixels of a row, the other lanes
// zero, and stores of the first n lanes. Where the target's masked loads and
// stores cannot fault beyond the mask they are used; elsewhere the pixels go
// through a buffer.
HWY_INLINE V32 LoadFirst(const uint32_t* HWY_RESTRICT row, size_t n)
{
    const D32 d32;
#if HWY_MEM_OPS_MIGHT_FAULT
    HWY_ALIGN uint32_t buffer[hn::MaxLanes(D32())] = {};
    std::memcpy(buffer, row, n * 4);
    return hn::Load(d32, buffer);
#else
    return hn::MaskedLoad(hn::FirstN(d32, n), d32, row);
#endif
}

HWY_INLINE V32 GatherFirst(const uint32_t* HWY_RESTRICT row, const int32_t* HWY_RESTRICT columns,
                           size_t n)
{
    const D32 d32;
#if HWY_MEM_OPS_MIGHT_FAULT
    HWY_ALIGN uint32_t buffer[hn::MaxLanes(D32())] = {};
    for (size_t k = 0; k < n; ++k)
        buffer[k] = row[columns[k]];
    return hn::Load(d32, buffer);
#else
    // Lanes past n read column 0, which every row has.
    const DI32 di32;
    return hn::GatherIndex(d32, row, hn::MaskedLoad(hn::FirstN(di32, n), di32, columns));
#endif
}

HWY_INLINE void StoreFirst(V32 v, uint32_t* HWY_RESTRICT row, size_t n)
{
    const D32 d32;
#if HWY_MEM_OPS_MIGHT_FAULT
    HWY_ALIGN uint32_t buffer[hn::MaxLanes(D32())];
    hn::Store(v, d32, buffer);
    std::memcpy(row, buffer, n * 4);
#else
    hn::BlendedStore(v, hn::FirstN(d32, n), d32, row);
#endif
}

// Walks a row of n destination pixels. source.At(x) gives the source pixels
// for x onwards and source.First(n) those of a row shorter than a vector;
// over(s, under) gives the new pixels and store_over(s, at) stores them.
// A row of a vector or more ends with one vector flush with its end, worked
// out before the loop from the destination as it was: where it overlaps the
// vector before it, both give the same pixels.
template <class Source, class OverPixels, class StoreOverPixels>
HWY_INLINE void WalkRow(uint32_t* HWY_RESTRICT destination, size_t n, const Source& source,
                        OverPixels over, StoreOverPixels store_over)
{
    const D32 d32;
    const size_t lanes = hn::Lanes(d32);
    if (n >= lanes) {
        const size_t last = n - lanes;
        const V32 end = over(source.At(last), hn::LoadU(d32, destination + last));
        for (size_t x = 0; x < last; x += lanes)
            store_over(source.At(x), destination + x);
        hn::StoreU(end, d32, destination + last);
    } else if (n > 0) {
        StoreFirst(over(source.First(n), LoadFirst(destination, n)), destination, n);
    }
}

struct ColourSource {
    V32 colour;
    V32 At(size_t) const { return colour; }
    V32 First(size_t) const { return colour; }
};

size_t Length(int32_t count)
{
    return size_t(count > 0 ? count : 0);
}

// How one vector position of a copy reads its source pixels from any source
// row, worked out once for all rows.

// Pixels first onwards of the row.
struct Contiguous {
    size_t first;
    V32 Pick(const uint32_t* HWY_RESTRICT row) const { return hn::LoadU(D32(), row + first); }
};

// Columns of a scaled or mirrored copy run one way with steps of at most a
// few pixels, so a vector of them mostly falls within one or two vectors of
// the source row: those are loaded whole and their lanes picked by
// permutation, which is far cheaper than a gather of single pixels.
struct WithinOne {
    size_t base;
    Lanes32 lane;
    V32 Pick(const uint32_t* HWY_RESTRICT row) const
    {
        return PickLanes(hn::LoadU(D32(), row + base), lane);
    }
};

struct WithinTwo {
    size_t base;
    Lanes32 lane;
    hn::Mask<D32> in_first;
    V32 Pick(const uint32_t* HWY_RESTRICT row) const
    {
        const D32 d32;
        return hn::IfThenElse(in_first, PickLanes(hn::LoadU(d32, row + base), lane),
                              PickLanes(hn::LoadU(d32, row + base + hn::Lanes(d32)), lane));
    }
};

// Any other list of columns.
struct Scattered {
    hn::Vec<DI32> index;
    V32 Pick(const uint32_t* HWY_RESTRICT row) const
    {
        return hn::GatherIndex(D32(), row, index);
    }
};

// Calls visit with the reader of the vector of destination pixels x onwards.
template <class Visit>
HWY_INLINE void WithReader(const RowCopy& c, size_t x, Visit visit)
{
    if (!c.columns) {
        visit(Contiguous{size_t(c.first_column) + x});
        return;
    }
    const D32 d32;
    const DI32 di32;
    const size_t lanes = hn::Lanes(d32);
    const size_t width = Length(c.source_width);
    const hn::Vec<DI32> index = hn::LoadU(di32, c.columns + x);
    if (width >= lanes) {
        const size_t span = width >= 2 * lanes ? 2 * lanes : lanes;
        const size_t first = size_t(c.columns[x]);
        const size_t last = size_t(c.columns[x + lanes - 1]);
        const size_t base = std::min(std::min(first, last), width - span);
        const V32 offset = hn::Sub(hn::BitCast(d32, index), hn::Set(d32, uint32_t(base)));
        const auto in_first = hn::Lt(offset, hn::Set(d32, uint32_t(lanes)));
        if (hn::AllTrue(d32, in_first)) {
            visit(WithinOne{base, LanesFrom(offset)});
            return;
        }
        if (span == 2 * lanes && hn::AllTrue(d32, hn::Lt(offset, hn::Set(d32, uint32_t(span))))) {
            visit(WithinTwo{base, LanesFrom(hn::And(offset, hn::Set(d32, uint32_t(lanes - 1)))),
                            in_first});
            return;
        }
    }
    visit(Scattered{index});
}

// What a copy does with the source pixels: Over gives the new pixels over
// under, Store stores them at a place.
struct BlendPixelsOver {
    V32 Over(V32 s, V32 under) const { return blend_kernels::HWY_NAMESPACE::Over(s, under); }
    void Store(V32 s, uint32_t* HWY_RESTRICT at) const { StoreOver(s, at); }
};

struct CopyPixels {
    V32 Over(V32 s, V32) const { return s; }
    void Store(V32 s, uint32_t* HWY_RESTRICT at) const { hn::StoreU(s, D32(), at); }
};

// Rows of a band, as the source rows feeding them and the first destination
// row; a band is short enough that its rows stay in the first-level cache
// while each vector position is walked down it.
constexpr size_t band_rows = 48;

struct Band {
    const uint32_t* in[band_rows];
    uint32_t* out;
    size_t stride;
    size_t rows;
};

template <class Kernel, class Reader>
HWY_INLINE void StoreDown(const Band& band, size_t x, const Reader& reader, Kernel kernel)
{
    uint32_t* HWY_RESTRICT out = band.out + x;
    for (size_t k = 0; k < band.rows; ++k, out += band.stride)
        kernel.Store(reader.Pick(band.in[k]), out);
}

// The vector flush with the rows' end: its lanes in done are pixels the
// vector before it has already given, and keep them.
template <class Kernel, class Reader>
HWY_INLINE void StoreEndDown(const Band& band, size_t x, hn::Mask<D32> done,
                             const Reader& reader, Kernel kernel)
{
    const D32 d32;
    uint32_t* HWY_RESTRICT out = band.out + x;
    for (size_t k = 0; k < band.rows; ++k, out += band.stride) {
        const V32 under = hn::LoadU(d32, out);
        hn::StoreU(hn::IfThenElse(done, under, kernel.Over(reader.Pick(band.in[k]), under)),
                   d32, out);
    }
}

// Rows shorter than a vector, one at a time.
template <class Kernel>
HWY_INLINE void StoreShortRows(const RowCopy& c, const Band& band, size_t n, Kernel kernel)
{
    uint32_t* HWY_RESTRICT out = band.out;
    for (size_t k = 0; k < band.rows; ++k, out += band.stride) {
        const V32 s = c.columns ? GatherFirst(band.in[k], c.columns, n)
                                : LoadFirst(band.in[k] + c.first_column, n);
        StoreFirst(kernel.Over(s, LoadFirst(out, n)), out, n);
    }
}

template <class Kernel>
void WalkCopy(const RowCopy& c, Kernel kernel)
{
    const D32 d32;
    const size_t lanes = hn::Lanes(d32);
    const size_t n = Length(c.width);
    const size_t height = Length(c.height);
    if (n == 0 || height == 0)
        return;
    // Bands of equal height, so that no band is left with a few rows.
    const size_t bands = (height + band_rows - 1) / band_rows;
    const size_t rows_per_band = (height + bands - 1) / bands;
    Band band;
    band.stride = c.destination_stride;
    for (size_t k0 = 0; k0 < height; k0 += rows_per_band) {
        band.rows = std::min(rows_per_band, height - k0);
        band.out = c.destination + k0 * c.destination_stride;
        for (size_t k = 0; k < band.rows; ++k)
            band.in[k] = c.source + size_t(c.rows[k0 + k]) * c.source_stride;
        if (n < lanes) {
            StoreShortRows(c, band, n, kernel);
            continue;
        }
        const size_t whole = n - n % lanes;
        for (size_t x = 0; x < whole; x += lanes)
            WithReader(c, x, [&](const auto& reader) { StoreDown(band, x, reader, kernel); });
        if (whole < n) {
            const size_t last = n - lanes;
            const auto done = hn::FirstN(d32, whole - last);
            WithReader(c, last, [&](const auto& reader) {
                StoreEndDown(band, last, done, reader, kernel);
            });
        }
    }
}


void BlendFill(uint32_t* HWY_RESTRICT first, size_t stride, int32_t count, int32_t rows,
               uint32_t colour)
{
    const D32 d32;
    const D16 d16;
    const uint32_t a = colour >> 24;
    const uint32_t over = colour | 0xFF000000u;
    // The source's share of each channel, with the rounding, is the same for
    // every pixel.
    const V16 low = hn::Set(d16, 0x00FF);
    const V16 weight = hn::Set(d16, uint16_t(a));
    const V16 inverse = hn::Set(d16, uint16_t(255 - a));
    const V16 round = hn::Set(d16, 127);
    const V16 o = hn::BitCast(d16, hn::Set(d32, over));
    const V16 base_low = hn::Add(hn::Mul(hn::And(o, low), weight), round);
    const V16 base_high = hn::Add(hn::Mul(hn::ShiftRight<8>(o), weight), round);
    auto mix = [&](V32 under) {
        const V16 u = hn::BitCast(d16, under);
        return Join(hn::Add(hn::Mul(hn::And(u, low), inverse), base_low),
                    hn::Add(hn::Mul(hn::ShiftRight<8>(u), inverse), base_high));
    };
    const ColourSource source{hn::Set(d32, colour)};
    if (a == 127 || a == 128) {
        auto half = [&](V32 s, V32 under) { return HalfAverage(s, under, mix(under)); };
        for (int32_t y = 0; y < rows; ++y)
            WalkRow(first + size_t(y) * stride, Length(count), source, half,
                    [&](V32 s, uint32_t* at) { hn::StoreU(half(s, hn::LoadU(d32, at)), d32, at); });
        return;
    }
    auto blend = [&](V32, V32 under) { return mix(under); };
    for (int32_t y = 0; y < rows; ++y)
        WalkRow(first + size_t(y) * stride, Length(count), source, blend,
                [&](V32 s, uint32_t* at) { hn::StoreU(blend(s, hn::LoadU(d32, at)), d32, at); });
}

void BlendRows(const RowCopy& copy)
{
    WalkCopy(copy, BlendPixelsOver());
}

void CopyGatheredRows(const RowCopy& copy)
{
    WalkCopy(copy, CopyPixels());
}

#endif

int64_t Target()
{
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace blend_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace blend_kernels {
HWY_EXPORT(BlendFill);
HWY_EXPORT(BlendRows);
HWY_EXPORT(CopyGatheredRows);
HWY_EXPORT(Target);
}  // namespace blend_kernels

// The dispatch names its functions unqualified: where only one target is
// compiled (WebAssembly) it expands to that target's namespace, which a
// qualified name could not be put in front of.
using namespace blend_kernels;

void vector_blend_rows(const RowCopy& copy)
{
    HWY_DYNAMIC_DISPATCH(BlendRows)(copy);
}

void vector_copy_gathered_rows(const RowCopy& copy)
{
    HWY_DYNAMIC_DISPATCH(CopyGatheredRows)(copy);
}

void vector_blend_fill_rows(uint32_t* first, size_t stride, int32_t count, int32_t rows,
                           uint32_t colour)
{
    HWY_DYNAMIC_DISPATCH(BlendFill)(first, stride, count, rows, colour);
}

int64_t vector_blend_target()
{
    return HWY_DYNAMIC_DISPATCH(Target)();
}
#endif
