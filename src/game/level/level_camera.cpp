/*
 * Scrolls the level by moving its layer, not a view, so a smaller layer x shows more of the map's
 * right side. The hero pushes a target box around in layer coordinates, and the update steps then
 * shift the layer according to where that box appears on screen. attach has to come before
 * createTargetBox, or the box gets no parent; until both have run, the updates do nothing. The
 * moving, held and boss flags are set from outside and choose the steps.
 */
#include "game/level/level_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.hpp"
#include "lirana/visible_view.hpp"

namespace {
using Lirana::VisibleView;

// Keeps a value inside [low, high]; a map narrower than the view keeps the layer at the visible origin.
float clampAxis(float v, float origin, float mapLength, float viewLength) {
    // With origin 0, a map of 4800 and a view of 960, the layer may lie between -3840 and 0, so no
    // space beyond the map shows.
    if (mapLength <= viewLength) return origin;
    const float low = origin - (mapLength - viewLength);
    if (v > origin) return origin;
    if (v < low) return low;
    return v;
}

// The share of the distance covered this frame; a long frame arrives instead of overshooting.
float gain(float dt, float factor) { return std::min(dt * factor, 1.0f); }
}  // namespace

void LevelCamera::attach(engine::Node* layer, const engine::Size& layerSize, std::function<void()> onMoved) {
    _layer = layer;
    _layerSize = layerSize;
    _onMoved = std::move(onMoved);
}

void LevelCamera::createTargetBox(const engine::Vec2& heroStart) {
    _box = engine::Node::create();
    _box->setContentSize(engine::Size(BOX_WIDTH, BOX_HEIGHT));
    _box->setAnchorPoint(engine::Vec2(0, 0));
    _box->setPosition(heroStart);
    _box->setName("cameraTarget");
    if (_layer) _layer->addChild(_box, 0);
}

// Rounding comes after clamping, so a layer at the limit 0 ends at 0.1, and 12.6 becomes 13.1.
float LevelCamera::place(float v) { return std::round(v) + 0.1f; }

float LevelCamera::clampX(float x) const {
    return place(clampAxis(x, VisibleView::_x, _layerSize.width, VisibleView::_width));
}

float LevelCamera::clampY(float y) const {
    return place(clampAxis(y, VisibleView::_y, _layerSize.height, VisibleView::_height));
}

engine::Vec2 LevelCamera::clampPosition(const engine::Vec2& p) const { return {clampX(p.x), clampY(p.y)}; }

void LevelCamera::setLayerPosition(const engine::Vec2& p) {
    if (_layer) _layer->setPosition(p);
}

engine::Vec2 LevelCamera::heroCorner() const {
    // Without a hero the box's own position is returned, which satisfies both box tests and leaves
    // the box where it is.
    if (!_hero) return _box ? _box->getPosition() : engine::Vec2();
    // The hero node is anchored at its bottom-left corner.
    return _hero->getPosition() - _hero->getAnchorPointInPoints();
}

void LevelCamera::update(float dt) {
    if (!_layer || !_box) return;
    if (!held) updateSmartCamera(dt);
    // Boss mode runs even while the camera is held; held stops only the following and the
    // look-ahead.
    if (bossMode) {
        updateBossMode(dt);
        return;
    }
    if (!held && !heroMoving) updateFrontSight(dt);
}

void LevelCamera::triggerScreenUpdate() {
    if (!_layer || !_box) return;
    if (!held) updateSmartCamera(0.01f);
    if (!held && !heroMoving) updateFrontSight(0.01f);
}

void LevelCamera::updateSmartCamera(float dt) {
    (void)dt;
    if (!_layer || !_box) return;
    const engine::Vec2 hero = heroCorner();
    engine::Vec2 box = _box->getPosition();
    // The hero counts as 48 by 60 pixels, and the box moves only when he would stick out. With the
    // box at 100 and the hero at 220, his right edge 268 passes 244, so the box moves to 124.
    if (box.x > hero.x) {
        box.x = hero.x;
    } else if (box.x + BOX_WIDTH < hero.x + 48) {
        box.x = hero.x + 48 - BOX_WIDTH;
    }
    if (box.y > hero.y) {
        box.y = hero.y;
    } else if (box.y + BOX_HEIGHT < hero.y + 60) {
        box.y = hero.y + 60 - BOX_HEIGHT;
    }
    _box->setPosition(box);
    if (!heroMoving) return;

    const engine::Vec2 layer = _layer->getPosition();
    const float ox = VisibleView::_x, oy = VisibleView::_y, vw = VisibleView::_width, vh = VisibleView::_height;
    const float bx = layer.x + box.x, by = layer.y + box.y;
    float x = layer.x, y = layer.y;
    if (!bossMode) {
        // The box may roam the middle third of the view. Passing the right bound is corrected in
        // full, the left one by at most 10 pixels a call.
        if (bx + BOX_WIDTH > ox + vw * 2 / 3) {
            x -= bx + BOX_WIDTH - (ox + vw * 2 / 3);
        } else if (bx < ox + vw / 3) {
            x += std::min(ox + vw / 3 - bx, 10.0f);
        }
        x = clampX(x);
    }
    if (by + BOX_HEIGHT > oy + vh * 3 / 4) {
        y -= by + BOX_HEIGHT - (oy + vh * 3 / 4);
    } else if (by < oy + vh / 4) {
        float d = oy + vh / 4 - by;
        const float vy = _verticalSpeed ? _verticalSpeed() : 0.0f;
        // A falling hero is followed at once.
        if (d > 10 && std::fabs(vy) < 5) d = 10;
        y += d;
    }
    y = clampY(y);
    if (std::fabs(x - layer.x) > 0.001f || std::fabs(y - layer.y) > 0.001f) {
        setLayerPosition(engine::Vec2(x, y));
        if (_onMoved) _onMoved();
    }
}

void LevelCamera::driveVertically(float dt, float& y) const {
    const float oy = VisibleView::_y, vh = VisibleView::_height;
    const float by = y + _box->getPositionY();
    const float ty = oy + (vh - BOX_HEIGHT) / 2;
    // Offsets under 10 pixels from the centre are left alone, so the view does not creep while the
    // hero stands.
    if (std::fabs(ty - by) >= 10) y = clampY(y + (ty - by) * gain(dt, fastCatchUp ? 2.25f : 1.5f));
}

void LevelCamera::updateBossMode(float dt) {
    if (!_layer || !_box) return;
    engine::Vec2 layer = _layer->getPosition();
    const float bx = layer.x + _box->getPositionX();
    // Steers the box's left edge to 48 pixels from the view's left. From 448, with a gain of 0.02,
    // the layer moves by -8.
    const float x = layer.x + (VisibleView::_x + 48 - bx) * gain(dt, fastCatchUp ? 2.0f : 1.0f);
    // The faster rate ends once a step falls below 30 pixels, measured before clamping.
    if (fastCatchUp && std::fabs(layer.x - x) < 30) fastCatchUp = false;
    layer.x = clampX(x);
    driveVertically(dt, layer.y);
    setLayerPosition(layer);
    if (_onMoved) _onMoved();
}

void LevelCamera::updateFrontSight(float dt) {
    if (!_layer || !_box) return;
    const bool left = _looksLeft && _looksLeft();
    const float ox = VisibleView::_x, vw = VisibleView::_width;
    engine::Vec2 layer = _layer->getPosition();
    const engine::Vec2 box = _box->getPosition();
    const float bx = layer.x + box.x;
    // Looking left puts the box's right edge at 67% of the view, looking right its left edge at
    // 33%, leaving more room ahead.
    const float target = left ? ox + vw * 0.67f - BOX_WIDTH : ox + vw * 0.33f;
    const float x = layer.x + (target - bx) * gain(dt, fastCatchUp ? 2.0f : 1.0f);
    if (fastCatchUp && std::fabs(layer.x - x) < 30) fastCatchUp = false;
    const engine::Vec2 hero = heroCorner();
    // The gap runs from the hero to the box edge he faces. Sideways motion waits until it is 10 or
    // less, unless the box is at least its own width from the target.
    const float gap = left ? hero.x - box.x : box.x + BOX_WIDTH - hero.x - 48;
    if (gap <= 10 || std::fabs(target - bx) >= BOX_WIDTH) layer.x = clampX(x);
    driveVertically(dt, layer.y);
    setLayerPosition(layer);
    if (_onMoved) _onMoved();
}
