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

void BlendFill(uint32_t* HWY_RESTRICT pixels, int32_t count, uint32_t colour)
{
    for (int32_t x = 0; x < count; ++x)
        pixels[x] = BlendOne(pixels[x], colour);
}

void BlendRow(uint32_t* HWY_RESTRICT destination, const uint32_t* HWY_RESTRICT source,
              int32_t count)
{
    for (int32_t x = 0; x < count; ++x)
        destination[x] = BlendOne(destination[x], source[x]);
}

void BlendGathered(uint32_t* HWY_RESTRICT destination, const uint32_t* HWY_RESTRICT source_row,
                   const int32_t* HWY_RESTRICT columns, int32_t count)
{
    for (int32_t x = 0; x < count; ++x)
        destination[x] = BlendOne(destination[x], source_row[columns[x]]);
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

// blend_pixel(d, s) for every lane.
HWY_INLINE V32 BlendPixels(V32 s, V32 d, V32 alpha)
{
    const D32 d32;
    const D16 d16;
    V16 weight = hn::BitCast(d16, hn::Or(alpha, hn::ShiftLeft<16>(alpha)));
    V32 mixed = Mix(hn::Or(s, hn::Set(d32, 0xFF000000u)), d, weight);
    auto half = hn::Or(hn::Eq(alpha, hn::Set(d32, 127)), hn::Eq(alpha, hn::Set(d32, 128)));
    return hn::IfThenElse(half, HalfAverage(s, d, mixed), mixed);
}

// Lays the source vector over destination[0, n), skipping the store where
// every source pixel is transparent and the arithmetic where all are opaque.
HWY_INLINE void BlendStore(V32 s, uint32_t* HWY_RESTRICT destination)
{
    const D32 d32;
    V32 alpha = hn::ShiftRight<24>(s);
    if (hn::AllTrue(d32, hn::Eq(alpha, hn::Zero(d32))))
        return;
    if (hn::AllTrue(d32, hn::Eq(alpha, hn::Set(d32, 255)))) {
        hn::StoreU(s, d32, destination);
        return;
    }
    hn::StoreU(BlendPixels(s, hn::LoadU(d32, destination), alpha), d32, destination);
}

// The last count (fewer than a vector) pixels go through a vector-sized
// buffer so that the tail is blended by the same arithmetic.
struct Tail {
    HWY_ALIGN uint32_t source[hn::MaxLanes(D32())] = {};
    HWY_ALIGN uint32_t destination[hn::MaxLanes(D32())] = {};
};

void BlendFill(uint32_t* HWY_RESTRICT pixels, int32_t count, uint32_t colour)
{
    const D32 d32;
    const D16 d16;
    const size_t lanes = hn::Lanes(d32);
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
    const V32 s = hn::Set(d32, colour);
    const bool half = a == 127 || a == 128;
    auto fill = [&](V32 d) {
        const V16 u = hn::BitCast(d16, d);
        V32 mixed = Join(hn::Add(hn::Mul(hn::And(u, low), inverse), base_low),
                         hn::Add(hn::Mul(hn::ShiftRight<8>(u), inverse), base_high));
        return half ? HalfAverage(s, d, mixed) : mixed;
    };
    size_t x = 0;
    const size_t n = size_t(count > 0 ? count : 0);
    for (; x + lanes <= n; x += lanes)
        hn::StoreU(fill(hn::LoadU(d32, pixels + x)), d32, pixels + x);
    if (x < n) {
        Tail tail;
        std::memcpy(tail.destination, pixels + x, (n - x) * 4);
        hn::Store(fill(hn::Load(d32, tail.destination)), d32, tail.destination);
        std::memcpy(pixels + x, tail.destination, (n - x) * 4);
    }
}

void BlendRow(uint32_t* HWY_RESTRICT destination, const uint32_t* HWY_RESTRICT source,
              int32_t count)
{
    const D32 d32;
    const size_t lanes = hn::Lanes(d32);
    size_t x = 0;
    const size_t n = size_t(count > 0 ? count : 0);
    for (; x + lanes <= n; x += lanes)
        BlendStore(hn::LoadU(d32, source + x), destination + x);
    if (x < n) {
        Tail tail;
        std::memcpy(tail.source, source + x, (n - x) * 4);
        std::memcpy(tail.destination, destination + x, (n - x) * 4);
        BlendStore(hn::Load(d32, tail.source), tail.destination);
        std::memcpy(destination + x, tail.destination, (n - x) * 4);
    }
}

void BlendGathered(uint32_t* HWY_RESTRICT destination, const uint32_t* HWY_RESTRICT source_row,
                   const int32_t* HWY_RESTRICT columns, int32_t count)
{
    const D32 d32;
    const DI32 di32;
    const size_t lanes = hn::Lanes(d32);
    size_t x = 0;
    const size_t n = size_t(count > 0 ? count : 0);
    for (; x + lanes <= n; x += lanes)
        BlendStore(hn::GatherIndex(d32, source_row, hn::LoadU(di32, columns + x)),
                   destination + x);
    if (x < n) {
        Tail tail;
        for (size_t k = 0; k < n - x; ++k)
            tail.source[k] = source_row[columns[x + k]];
        std::memcpy(tail.destination, destination + x, (n - x) * 4);
        BlendStore(hn::Load(d32, tail.source), tail.destination);
        std::memcpy(destination + x, tail.destination, (n - x) * 4);
    }
}

#endif

void CopyGathered(uint32_t* HWY_RESTRICT destination, const uint32_t* HWY_RESTRICT source_row,
                  const int32_t* HWY_RESTRICT columns, int32_t count)
{
    const hn::ScalableTag<uint32_t> d32;
    const hn::RebindToSigned<decltype(d32)> di32;
    const size_t lanes = hn::Lanes(d32);
    size_t x = 0;
    const size_t n = size_t(count > 0 ? count : 0);
    for (; x + lanes <= n; x += lanes)
        hn::StoreU(hn::GatherIndex(d32, source_row, hn::LoadU(di32, columns + x)), d32,
                   destination + x);
    for (; x < n; ++x)
        destination[x] = source_row[columns[x]];
}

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
HWY_EXPORT(BlendRow);
HWY_EXPORT(BlendGathered);
HWY_EXPORT(CopyGathered);
HWY_EXPORT(Target);
}  // namespace blend_kernels

void vector_blend_fill(uint32_t* pixels, int32_t count, uint32_t colour)
{
    HWY_DYNAMIC_DISPATCH(blend_kernels::BlendFill)(pixels, count, colour);
}

void vector_blend_row(uint32_t* destination, const uint32_t* source, int32_t count)
{
    HWY_DYNAMIC_DISPATCH(blend_kernels::BlendRow)(destination, source, count);
}

void vector_blend_gathered(uint32_t* destination, const uint32_t* source_row,
                           const int32_t* columns, int32_t count)
{
    HWY_DYNAMIC_DISPATCH(blend_kernels::BlendGathered)(destination, source_row, columns, count);
}

void vector_copy_gathered(uint32_t* destination, const uint32_t* source_row,
                          const int32_t* columns, int32_t count)
{
    HWY_DYNAMIC_DISPATCH(blend_kernels::CopyGathered)(destination, source_row, columns, count);
}

int64_t vector_blend_target()
{
    return HWY_DYNAMIC_DISPATCH(blend_kernels::Target)();
}
#endif
