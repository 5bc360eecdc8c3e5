#pragma once

namespace Lirana {

// The visible part of the design area, in design units, valid after `init`. Every screen lays
// itself out in it.
class VisibleView {
public:
    // 0: fixed width when the screen is relatively taller than the design, else no border;
    // 1: fixed height when it is relatively wider, else no border; 2: no border; 3: show all;
    // 4: fixed width or fixed height, whichever keeps the whole design; anything else keeps the
    // engine's design resolution and only recomputes the fields.
    enum Policy { FIXED_WIDTH_OR_CROP = 0, FIXED_HEIGHT_OR_CROP = 1, CROP = 2, SHOW_ALL = 3, FIXED_SIDE = 4 };

    static void init(float designWidth, float designHeight, int policy);

    static float _x;
    static float _y;
    static float _width;
    static float _height;
    static float _centerX;
    static float _centerY;
    static float _maxX;
    static float _maxY;
    // The size of one screen pixel in design units.
    static float _onePixel;
};

}  // namespace Lirana
