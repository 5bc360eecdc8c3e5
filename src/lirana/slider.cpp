/*
 * Turns touches along an axis into a value and draws that value as a cut fill and a placed thumb.
 * A touch reaches onSliderTouch through the button's single-touch delegate, becomes a position in
 * the slider's own space, then a value, and is stored only if it lies in the range; then the
 * callback is told. Changes of value, range, orientation or size all end in redraw, which works
 * from the stored values and the current length. Without a length along the axis a press can only
 * give the minimum, so the content size matters before the first touch.
 */
#include "lirana/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/touch.hpp"
#include "lirana/frame_lookup.hpp"

namespace Lirana {

using engine::RefPtr;
using engine::SpriteFrame;
using engine::Vec2;

namespace {

// An empty name is no part; a missing picture fails the whole slider.
bool part(const std::string& name, RefPtr<SpriteFrame> (*lookup)(const std::string&), RefPtr<SpriteFrame>& out) {
    if (name.empty()) return true;
    out = lookup(name);
    return static_cast<bool>(out);
}

}  // namespace

RefPtr<Slider> Slider::createWithSpriteFrame(const RefPtr<SpriteFrame>& track, const RefPtr<SpriteFrame>& fill,
                                             const RefPtr<SpriteFrame>& thumb, ValueCallback callback) {
    RefPtr<Slider> slider(new Slider());
    return slider->init(track, fill, thumb, std::move(callback)) ? slider : nullptr;
}

RefPtr<Slider> Slider::createWithFile(const std::string& track, const std::string& fill, const std::string& thumb,
                                      ValueCallback callback) {
    RefPtr<SpriteFrame> frames[3];
    // Looked up in the order track, fill, thumb; the first name that is not found ends the
    // creation. Frames left null by empty names go on to init as absent parts.
    const std::string* names[3] = {&track, &fill, &thumb};
    for (int i = 0; i < 3; ++i)
        if (!part(*names[i], &FrameLookup::fromFile, frames[i])) return nullptr;
    return createWithSpriteFrame(frames[0], frames[1], frames[2], std::move(callback));
}

RefPtr<Slider> Slider::createWithSpriteFrameName(const std::string& track, const std::string& fill,
                                                 const std::string& thumb, ValueCallback callback) {
    RefPtr<SpriteFrame> frames[3];
    const std::string* names[3] = {&track, &fill, &thumb};
    for (int i = 0; i < 3; ++i)
        if (!part(*names[i], &FrameLookup::fromName, frames[i])) return nullptr;
    return createWithSpriteFrame(frames[0], frames[1], frames[2], std::move(callback));
}

bool Slider::init(const RefPtr<SpriteFrame>& track, const RefPtr<SpriteFrame>& fill, const RefPtr<SpriteFrame>& thumb,
                  ValueCallback callback) {
    // The delegate holds the slider weakly: a strong reference kept inside the slider's own button
    // would be a cycle that never frees it.
    engine::WeakRef<Slider> weak(this);
    SingleTouchDelegate delegate = [weak](Button*, engine::Touch* touch, TouchPhase phase) {
        Slider* self = weak.get();
        return self ? self->onSliderTouch(touch, phase) : false;
    };
    if (!Button::init(nullptr, delegate, nullptr, false, false)) return false;
    _callback = std::move(callback);
    // z advances for an absent part too, so the thumb is always above the fill and the fill above
    // the track.
    int z = 0;
    for (auto [frame, sprite] : {std::pair{&track, &_track}, std::pair{&fill, &_fill}, std::pair{&thumb, &_thumb}}) {
        if (*frame) {
            *sprite = engine::Sprite::createWithSpriteFrame(*frame);
            if (!*sprite) return false;
            addChild(*sprite, z);
        }
        ++z;
    }
    _fillFrame = fill;
    // Sets the anchors and does the first layout and redraw, so it has to follow the creation of
    // the sprites.
    setOrientation(HORIZONTAL);
    return true;
}

// --- values ---

void Slider::setValues(float minimum, float maximum, float current) {
    // The callback is not called and _previous stays. A current value outside the range is kept as
    // given and only its drawing is limited: 15 in a range of 0 to 10 reads back as 15 but draws
    // as full.
    _minimum = minimum;
    _maximum = maximum;
    _range = maximum - minimum;
    _current = current;
    redraw();
}

// Both ends of the range are accepted. From 4 in a range of 0 to 10, setting 7 makes _previous 4,
// while setting 12 changes neither field.
bool Slider::setCurrentValue(float value) {
    if (!(value >= _minimum && value <= _maximum)) return false;  // NaN too
    _previous = _current;
    _current = value;
    redraw();
    return true;
}

float Slider::length() const {
    const engine::Size& size = getContentSize();
    return _orientation == HORIZONTAL ? size.width : size.height;
}

float Slider::getValueFromPosition(float position) const {
    const float len = length();
    if (!(len > 0) || !std::isfinite(position)) return _minimum;
    // With a length of 200 and a range of 0 to 10, position 50 gives 2.5. The result is not
    // limited: position 250 gives 12.5, which setCurrentValue then refuses.
    const float value = _minimum + position / len * _range;
    // An infinite range at position 0 multiplies zero by infinity, which is NaN.
    return std::isnan(value) ? _minimum : value;
}

float Slider::getFraction() const {
    // An empty range is full: the one value it holds is reached.
    if (_range == 0) return 1;
    const float t = (_current - _minimum) / _range;
    // std::clamp would hand NaN on, and it would end up in the sprite positions.
    if (std::isnan(t)) return 0;
    return std::clamp(t, 0.0f, 1.0f);
}

void Slider::setValueFromPosition(float position) {
    setCurrentValue(getValueFromPosition(position));
    // The callback gets the stored value, not the one under the finger, so a refused position
    // reports the old value again.
    ValueCallback callback = _callback;  // told even when the value was refused
    if (callback) callback(this, _current);
}

// --- drawing ---

void Slider::setOrientation(Orientation orientation) {
    _orientation = orientation;
    // The fill is anchored at the end where the range starts, so that a longer cut grows to the
    // right or upward from a fixed edge.
    const Vec2 fillAnchor = orientation == HORIZONTAL ? Vec2(0, 0.5f) : Vec2(0.5f, 0);
    if (_fill) _fill->setAnchorPoint(fillAnchor);
    if (_thumb) _thumb->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    layout();
    redraw();
}

void Slider::setContentSize(const engine::Size& size) {
    Button::setContentSize(size);
    layout();
    redraw();
}

void Slider::layout() {
    const bool horizontal = _orientation == HORIZONTAL;
    const engine::Size& size = getContentSize();
    // Across the axis the parts line up on the track (or the fill); along it the track spans the range.
    float across = 0;
    // The track's lower or left edge lies at 0 across the axis, so half its thickness is the
    // centre line shared by all parts. A track 20 high puts fill and thumb at y = 10.
    if (_track) {
        const engine::Size t = _track->getContentSize();
        across = horizontal ? t.height / 2 : t.width / 2;
        _track->setPosition(horizontal ? Vec2(size.width / 2, across) : Vec2(across, size.height / 2));
    } else if (_fill) {
        const engine::Size f = _fill->getContentSize();
        across = horizontal ? f.height / 2 : f.width / 2;
    }
    if (_fill) _fill->setPosition(horizontal ? Vec2(0, across) : Vec2(across, 0));
    // Only the coordinate across the axis changes here; redraw sets the one along it. After a
    // change of orientation both are needed to place the thumb.
    if (_thumb)
        _thumb->setPosition(horizontal ? Vec2(_thumb->getPositionX(), across) : Vec2(across, _thumb->getPositionY()));
}

void Slider::redraw() {
    const float t = getFraction();
    // A fraction of 0.25 on a length of 200 puts the thumb at 50 and cuts the fill to 50 of its
    // pixels.
    const float along = t * length();
    const bool horizontal = _orientation == HORIZONTAL;
    if (_thumb)
        _thumb->setPosition(horizontal ? Vec2(along, _thumb->getPositionY()) : Vec2(_thumb->getPositionX(), along));
    if (!_fill || !_fillFrame) return;
    // The fill shows the part of its picture up to the value, never more than the picture.
    const engine::Rect whole = _fillFrame->getRect();
    const bool rotated = _fillFrame->isRotated();
    engine::Rect cut = whole;
    if (horizontal) {
        cut.size.width = std::clamp(along, 0.0f, whole.size.width);
    } else {
        // For an upright picture 100 high with along at 30, the cut is 30 high and starts 70 rows
        // further down.
        cut.size.height = std::clamp(along, 0.0f, whole.size.height);
        // Texture rows run downward: the bottom of an upright picture is its last rows.
        if (!rotated) cut.origin.y += whole.size.height - cut.size.height;
    }
    // The cut is made from the whole _fillFrame each time, not from the frame now shown, so the
    // fill can grow again after shrinking. Zero offset and the cut's own size make the piece count
    // as an untrimmed picture.
    _fill->setSpriteFrame(SpriteFrame::create(_fillFrame->getTextureRef(), cut, rotated, Vec2::ZERO, cut.size));
}

// --- touch ---

bool Slider::isOnTrack(const Vec2& local) const {
    if (_track) return _track->getBoundingBox().containsPoint(local);
    return engine::Rect(Vec2::ZERO, getContentSize()).containsPoint(local);
}

bool Slider::onSliderTouch(engine::Touch* touch, TouchPhase phase) {
    const bool horizontal = _orientation == HORIZONTAL;
    const Vec2 world = touch->getLocation();
    const Vec2 local = convertToNodeSpace(world);
    // Movement across the axis is measured in world space, so it does not shift when the slider
    // itself is moved by a scrolling parent.
    const float across = horizontal ? world.y : world.x;
    switch (phase) {
        case TouchPhase::BEGAN:
            if (isOnTrack(local)) {
                setValueFromPosition(horizontal ? local.x : local.y);
                _dragStart = across;
                _dragging = true;
                setIgnoringScrollView(true);
            } else {
                setIgnoringScrollView(false);
            }
            // A press beside the track is still answered with true, but _dragging stays false, so
            // its moves leave the value alone.
            return true;
        case TouchPhase::MOVED: {
            if (!_dragging) return true;
            setValueFromPosition(horizontal ? local.x : local.y);
            // A drag across the slider, further than the slider is thick, belongs to a view scrolling that way.
            ScrollViewProtocol* view = getScrollView();
            const bool perpendicular = view && (view->getOrientation() == ScrollViewProtocol::VERTICAL) == horizontal;
            const float thickness = horizontal ? getContentSize().height : getContentSize().width;
            // For a horizontal slider 40 high in a vertical view, a drag begun at y = 300 stops
            // ignoring the view above 340 or below 260. _dragging stays set, so later moves that
            // arrive here still change the value.
            if (perpendicular && std::fabs(across - _dragStart) > thickness) setIgnoringScrollView(false);
            return true;
        }
        default: _dragging = false; return true;
    }
}

}  // namespace Lirana
