/*
 * Picks how the design area is fitted to the frame, then works out the visible rectangle and keeps
 * it in static fields. The fit has to be set first, because the fields come from the size and
 * origin the director reports afterwards.
 */
#include "lirana/visible_view.hpp"

#include "engine/core/director.hpp"

namespace Lirana {

// Until init() runs, the fields describe a 960 by 640 area with nothing cropped.
float VisibleView::_x = 0;
float VisibleView::_y = 0;
float VisibleView::_width = 960;
float VisibleView::_height = 640;
float VisibleView::_centerX = 480;
float VisibleView::_centerY = 320;
float VisibleView::_maxX = 960;
float VisibleView::_maxY = 640;
float VisibleView::_onePixel = 1;

void VisibleView::init(float designWidth, float designHeight, int policy) {
    using engine::ResolutionPolicy;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size frame = director->getFrameSize();
    const float sx = frame.width / designWidth;
    const float sy = frame.height / designHeight;
    bool set = true;
    ResolutionPolicy fit = ResolutionPolicy::NO_BORDER;
    switch (policy) {
        // Design 960 by 640 on a 1024 by 768 frame gives scales of about 1.07 and 1.2, so the
        // width is fixed. Equal scales fall to no border.
        case FIXED_WIDTH_OR_CROP: fit = sx < sy ? ResolutionPolicy::FIXED_WIDTH : ResolutionPolicy::NO_BORDER; break;
        case FIXED_HEIGHT_OR_CROP: fit = sy < sx ? ResolutionPolicy::FIXED_HEIGHT : ResolutionPolicy::NO_BORDER; break;
        case CROP: fit = ResolutionPolicy::NO_BORDER; break;
        case SHOW_ALL: fit = ResolutionPolicy::SHOW_ALL; break;
        // The side with the smaller scale is fixed; the larger scale would push that side past the
        // frame.
        case FIXED_SIDE: fit = sx <= sy ? ResolutionPolicy::FIXED_WIDTH : ResolutionPolicy::FIXED_HEIGHT; break;
        default: set = false;
    }
    if (set) director->setDesignResolutionSize(designWidth, designHeight, fit);

    const engine::Size design = director->getWinSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    _x = origin.x;
    _y = origin.y;
    // The same strip is cut from both ends: design width 960 with origin 60 leaves 840, from 60 to
    // 900, and the centre stays at 480.
    _width = design.width - 2 * _x;
    _height = design.height - 2 * _y;
    _centerX = design.width / 2;
    _centerY = design.height / 2;
    _maxX = design.width - _x;
    _maxY = design.height - _y;
    // One frame pixel measured in design units, whatever the policy scaled by.
    const float scale = director->getScaleX();
    _onePixel = scale > 0 ? 1.0f / scale : 1.0f;
}

}  // namespace Lirana
