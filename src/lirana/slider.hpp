#pragma once

#include <functional>
#include <string>

#include "lirana/button.hpp"

namespace Lirana {

// A value between a minimum and a maximum, set by pressing or dragging along a track. It draws a track,
// a fill cut to the value and a thumb at the value, each optional; it has no frame of its own, so the
// caller sets its content size (the length of the value range along its axis). While a drag runs the
// enclosing scroll view is ignored, unless the finger leaves across the slider's axis.
class Slider : public Button {
public:
    enum Orientation { HORIZONTAL = 0, VERTICAL = 1 };
    using ValueCallback = std::function<void(Slider*, float value)>;

    static engine::RefPtr<Slider> createWithSpriteFrame(const engine::RefPtr<engine::SpriteFrame>& track,
                                                        const engine::RefPtr<engine::SpriteFrame>& fill,
                                                        const engine::RefPtr<engine::SpriteFrame>& thumb,
                                                        ValueCallback callback);
    // An empty name means no such part; a name that cannot be found means no slider.
    static engine::RefPtr<Slider> createWithFile(const std::string& track, const std::string& fill,
                                                 const std::string& thumb, ValueCallback callback);
    static engine::RefPtr<Slider> createWithSpriteFrameName(const std::string& track, const std::string& fill,
                                                            const std::string& thumb, ValueCallback callback);

    virtual bool init(const engine::RefPtr<engine::SpriteFrame>& track, const engine::RefPtr<engine::SpriteFrame>& fill,
                      const engine::RefPtr<engine::SpriteFrame>& thumb, ValueCallback callback);

    // Unchecked, then redrawn.
    void setValues(float minimum, float maximum, float current);
    // Only values within the range are taken; answers whether it was.
    bool setCurrentValue(float value);
    // The value at a distance along the axis from the slider's origin; the minimum without a length.
    float getValueFromPosition(float position) const;
    void setOrientation(Orientation orientation);
    Orientation getOrientation() const { return _orientation; }

    float getMinimum() const { return _minimum; }
    float getMaximum() const { return _maximum; }
    float getRange() const { return _range; }
    float getCurrentValue() const { return _current; }
    float getPreviousValue() const { return _previous; }
    bool isDragging() const { return _dragging; }
    // How far along the range the current value is, 0 to 1.
    float getFraction() const;

    engine::Sprite* getTrack() const { return _track.get(); }
    engine::Sprite* getFill() const { return _fill.get(); }
    engine::Sprite* getThumb() const { return _thumb.get(); }

    void setContentSize(const engine::Size& size) override;

protected:
    Slider() = default;
    void onTouchEffect(TouchPhase, bool) override {}

private:
    bool onSliderTouch(engine::Touch* touch, TouchPhase phase);
    bool isOnTrack(const engine::Vec2& local) const;
    void setValueFromPosition(float position);
    float length() const;
    void layout();
    void redraw();

    Orientation _orientation = HORIZONTAL;
    engine::RefPtr<engine::Sprite> _track, _fill, _thumb;
    engine::RefPtr<engine::SpriteFrame> _fillFrame;  // the whole fill, which the value cuts
    float _minimum = 0, _maximum = 1, _range = 1;
    float _current = 0, _previous = 0;
    float _dragStart = 0;
    bool _dragging = false;
    ValueCallback _callback;
};

}  // namespace Lirana
