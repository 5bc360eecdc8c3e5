/*
 * Holds colors as bytes or as floats where 1 is full strength, each defaulting to opaque white.
 * Bytes convert to floats implicitly; the way back must be asked for, and it clamps and rounds.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace engine {

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B&) const = default;
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY;
};
// The constants are defined out here because a class is still incomplete inside its own body and
// cannot hold constexpr members of its own type.
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};
inline constexpr Color3B Color3B::ORANGE{255, 127, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};

// Color4B names this type in a constructor, whose body has to wait until Color4F is complete.
struct Color4F;

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B can be passed where a Color4B is expected and comes out opaque.
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    explicit Color4B(const Color4F& f);
    constexpr bool operator==(const Color4B&) const = default;
    static const Color4B WHITE, BLACK, RED, TRANSPARENT;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::RED{255, 0, 0, 255};
inline constexpr Color4B Color4B::TRANSPARENT{0, 0, 0, 0};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4F(Color4B c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    constexpr Color4F(Color3B c, float a_ = 1) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    constexpr bool operator==(const Color4F&) const = default;
};

inline uint8_t unitToByte(float v) {
    if (!(v >= 0)) v = 0;  // also NaN
    if (v > 1) v = 1;
    // Adding 0.5 rounds to nearest, as the cast cuts off the fraction: 0.5 gives 128, and 1 gives
    // 255.5, which becomes 255 and still fits.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}
inline Color4B::Color4B(const Color4F& f) : r(unitToByte(f.r)), g(unitToByte(f.g)), b(unitToByte(f.b)), a(unitToByte(f.a)) {}

}  // namespace engine
