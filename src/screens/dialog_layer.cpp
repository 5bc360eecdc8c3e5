/*
 * Builds a modal dialog from a shade, a panel and a list of buttons, and lets input reach an
 * action only while the panel stands open and still. initDialog comes first, since titles and
 * buttons attach to the panel it makes; show then puts the dialog in the scene and starts the
 * opening animation. Taps, keys and the back key arrive separately and meet at accepting() and
 * run(). The animation tag on the panel is part of that gate: openPanel and close set it, and
 * isAnimating counts it. close finishes by running the caller's follow-up and removing the dialog.
 */
#include "screens/dialog_layer.hpp"

#include <set>

#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"

using Lirana::VisibleView;

namespace {

// Sizes of the drawn boxes. BORDER lies outside them, so a drawn 560 by 360 panel covers 568 by
// 368.
const engine::Size PANEL_SIZE(560, 360);
const engine::Size BUTTON_SIZE(120, 64);
constexpr float BORDER = 4;
const engine::Color4B PANEL_FILL(38, 70, 120, 255);
const engine::Color4B PANEL_EDGE(235, 240, 250, 255);
const engine::Color4B BUTTON_FILL(240, 150, 40, 255);
const engine::Color4B BUTTON_EDGE(120, 60, 10, 255);

// A filled box with an edge, its lower-left corner at the origin of `parent`.
void addBox(engine::Node& parent, const engine::Size& size, const engine::Color4B& fill, const engine::Color4B& edge) {
    // The edge is a larger layer shifted down and left by BORDER, so 4 units of it show on each
    // side. Negative z keeps both layers behind contents added at 0 or above, such as a caption at
    // 2.
    auto outer = engine::LayerColor::create(edge, size.width + 2 * BORDER, size.height + 2 * BORDER);
    outer->setPosition(-BORDER, -BORDER);
    parent.addChild(outer, -2);
    parent.addChild(engine::LayerColor::create(fill, size.width, size.height), -1);
}

// Returns null on each miss, while the static set, shared by all dialogs, lets just the first miss
// of a name through to the report. Callers must handle the null.
engine::RefPtr<engine::SpriteFrame> frameOrReport(const std::string& name) {
    auto frame = engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name);
    static std::set<std::string> reported;  // once per name, however often dialogs open
    if (!frame && reported.insert(name).second) reportDataError("UI", name, "no such picture");
    return frame;
}

// The panel: the picture, or a drawn box of the usual size.
engine::RefPtr<engine::Node> makePanel(const std::string& frameName) {
    if (auto frame = frameOrReport(frameName)) return engine::Sprite::createWithSpriteFrame(frame);
    auto node = engine::Node::create();
    node->setContentSize(PANEL_SIZE);
    // Centred, as a sprite is by default, so the position given to initDialog means the panel's
    // middle for a picture and a box alike.
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addBox(*node, PANEL_SIZE, PANEL_FILL, PANEL_EDGE);
    return node;
}

}  // namespace

bool DialogLayer::initDialog(const std::string& panelFrame, const engine::Vec2& position, const engine::Color4B& shade,
                             float closedScale) {
    if (!Layer::init()) return false;
    _shadeColor = shade;
    _closedScale = closedScale;
    _shade = engine::LayerColor::create(shade, VisibleView::_width, VisibleView::_height);
    _shade->setName(SHADE_NAME);
    _shade->setPosition(VisibleView::_x, VisibleView::_y);
    addChild(_shade, -2);

    _panel = makePanel(panelFrame);
    _panel->setName(PANEL_NAME);
    // Without cascading, the panel's fades would leave its title, pictures and buttons at full
    // strength.
    _panel->setCascadeOpacityEnabled(true);
    _panel->setPosition(position);
    _panel->setScale(closedScale);
    _panel->setOpacity(0);
    addChild(_panel, 1);
    return true;
}

engine::RefPtr<engine::Label> DialogLayer::addText(engine::Node& parent, const std::string& name, const std::string& s,
                                                   const engine::Vec2& position, const TextStyle& style) {
    auto label = engine::Label::createWithTTF(s, style.font, style.size);
    label->setName(name);
    label->setTextColor(engine::Color4B::WHITE);
    if (style.outlineWidth > 0) label->enableOutline(style.outline, style.outlineWidth);
    if (style.shadow) label->enableShadow(style.shadowColor, engine::Size(0, -2));
    label->setPosition(position);
    parent.addChild(label, 2);
    return label;
}

void DialogLayer::setTitle(const std::string& s, const engine::Vec2& position, const TextStyle& style) {
    _title = addText(*_panel, TITLE_NAME, s, position, style);
}

// Draws no box when the picture is missing, unlike the panel and the buttons, so the caller must
// check the result before using it.
engine::RefPtr<engine::Sprite> DialogLayer::addPicture(engine::Node& parent, const std::string& frameName,
                                                       const engine::Vec2& position, int z) {
    auto frame = frameOrReport(frameName);
    if (!frame) return nullptr;
    auto sprite = engine::Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(position);
    parent.addChild(sprite, z);
    return sprite;
}

engine::Node* DialogLayer::addButton(const std::string& name, const std::string& frames, const std::string& caption,
                                     const engine::Vec2& position, engine::KeyCode key, std::function<void()> action,
                                     engine::Node* parent) {
    engine::RefPtr<engine::Node> node;
    if (auto frame = frameOrReport(frames + "-normal.png")) {
        node = engine::Sprite::createWithSpriteFrame(frame);
    } else {
        node = engine::Node::create();
        node->setContentSize(BUTTON_SIZE);
        node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        addBox(*node, BUTTON_SIZE, BUTTON_FILL, BUTTON_EDGE);
        if (!caption.empty())
            addText(*node, "label", caption, engine::Vec2(BUTTON_SIZE.width / 2, BUTTON_SIZE.height / 2),
                    {.size = 22, .outlineWidth = 2, .shadow = true});
    }
    node->setName(name);
    node->setCascadeOpacityEnabled(true);
    node->setPosition(position);
    (parent ? parent : _panel.get())->addChild(node, 3);
    // The entry holds its own reference to the node, so the raw pointer returned below stays valid
    // while the entry exists. Order matters: buttonAt and onKey take the first entry that matches.
    _buttons.push_back(Button{name, key, std::move(action), node});
    return node.get();
}

std::vector<std::string> DialogLayer::getButtonNames() const {
    std::vector<std::string> names;
    for (const Button& b : _buttons) names.push_back(b.name);
    return names;
}

engine::Node* DialogLayer::getButton(const std::string& name) const {
    for (const Button& b : _buttons)
        if (b.name == name) return b.node.get();
    return nullptr;
}

// The wrappers made by one dialog share _answered: if restart and back are both wrapped, whichever
// runs first blocks the other. The flag is set before the action, so an action that triggers
// another wrapper cannot run it either. The weak reference lets a wrapper sit in the dialog's own
// button list without keeping the dialog alive.
std::function<void()> DialogLayer::once(std::function<void()> action) {
    engine::WeakRef<DialogLayer> weak(this);
    return [weak, action] {
        DialogLayer* d = weak.get();
        if (!d || d->_answered) return;
        d->_answered = true;
        if (action) action();
    };
}

// With no running scene this returns before _shown is set, so a later call can still open the
// dialog.
void DialogLayer::show() {
    if (_shown) return;
    if (!getParent()) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return;
        scene->addChild(engine::RefPtr<engine::Node>(this), _zOrder);
    }
    present();
}

// An override must also set _shown, through setShown or this method, or accepting() keeps refusing
// input.
void DialogLayer::present() {
    _shown = true;
    openPanel();
}

void DialogLayer::openPanel() {
    // A colour layer's opacity is its colour's alpha: fading in goes back to that, not to opaque.
    _shade->setOpacity(0);
    _shade->runAction(engine::FadeTo::create(ANIMATION_SECONDS, _shadeColor.a));
    _panel->setScale(_closedScale);
    _panel->setOpacity(0);
    auto open =
        engine::Spawn::create(engine::ScaleTo::create(ANIMATION_SECONDS, 1), engine::FadeIn::create(ANIMATION_SECONDS));
    // The tag keeps isAnimating true for these 0.25 seconds, which holds input back until the
    // panel has its full size.
    open->setTag(ANIMATION_TAG);
    _panel->runAction(open);
}

void DialogLayer::close(std::function<void()> then) {
    if (_closing) return;
    _closing = true;
    // An unfinished opening is dropped first, or its scale and fade would pull against the closing
    // ones.
    _panel->stopAllActionsByTag(ANIMATION_TAG);
    _shade->runAction(engine::FadeOut::create(ANIMATION_SECONDS));
    // The action holds the dialog until its last step. The follow-up runs before the removal, so
    // the dialog still exists and has not yet been taken out by this step.
    engine::RefPtr<DialogLayer> self(this);
    auto finish = engine::CallFunc::create([self, then] {
        if (then) then();
        self->removeFromParent();
    });
    auto shut = engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(ANIMATION_SECONDS, _closedScale),
                                                               engine::FadeOut::create(ANIMATION_SECONDS)),
                                         finish);
    shut->setTag(ANIMATION_TAG);
    _panel->runAction(shut);
}

bool DialogLayer::isAnimating() const { return _panel && _panel->getNumberOfRunningActionsByTag(ANIMATION_TAG) > 0; }

bool DialogLayer::press(const std::string& name) {
    if (!accepting()) return false;
    // Keeps the dialog alive if the action removes it. The loop returns right after the action, so
    // a list the action changed is not walked further.
    engine::RefPtr<DialogLayer> hold(this);
    for (const Button& b : _buttons) {
        if (b.name != name) continue;
        run(b.action);
        return true;
    }
    return false;
}

bool DialogLayer::pressBack() {
    if (!accepting()) return false;
    engine::RefPtr<DialogLayer> hold(this);
    // With no back action set, this still clicks and reports true, because run skips just the
    // empty call.
    run(_back);
    return true;
}

void DialogLayer::run(const std::function<void()>& action) {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    std::function<void()> copy = action;
    if (copy) copy();
}

void DialogLayer::onEnter() {
    Layer::onEnter();
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // The dialog holds its listeners, so they refer back to it weakly; strong captures would form
    // a reference cycle.
    engine::WeakRef<DialogLayer> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    _touches->setSwallowTouches(true);  // nothing under a modal dialog hears a touch
    // Claims the touch even during an animation, when onTouchEnded will ignore it.
    _touches->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    _touches->onTouchEnded = [weak](engine::Touch* touch, engine::Event*) {
        // Held: the button's action may take the dialog out of the scene.
        engine::RefPtr<DialogLayer> d(weak.get());
        if (d) d->onTouchEnded(touch);
    };
    events->addEventListenerWithSceneGraphPriority(_touches, this);
    _keys = engine::EventListenerKeyboard::create();
    _keys->onKeyPressed = [weak](engine::KeyCode key, engine::Event* event) {
        engine::RefPtr<DialogLayer> d(weak.get());
        if (d && d->onKey(key)) event->stopPropagation();
    };
    events->addEventListenerWithSceneGraphPriority(_keys, this);
    // On top of the back-key stack while shown: back reaches this dialog, not the game under it.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        engine::RefPtr<DialogLayer> d(weak.get());
        // Back is used up even when pressBack refuses it, for instance while the panel is still
        // opening.
        if (d) d->pressBack();
        return true;
    });
}

void DialogLayer::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    if (_touches) events->removeEventListener(_touches.get());
    if (_keys) events->removeEventListener(_keys.get());
    _touches = nullptr;
    _keys = nullptr;
    Layer::onExit();
}

bool DialogLayer::onKey(engine::KeyCode key) {
    // Claimed even while ignored, so the game under the dialog does not take the key instead.
    for (const Button& b : _buttons) {
        // NONE marks a button without a key. Unless it is skipped, an event carrying NONE would
        // trigger the first such button.
        if (b.key != key || key == engine::KeyCode::NONE) continue;
        if (accepting()) run(b.action);
        return true;
    }
    return false;
}

// Converting the point into each button's own space takes care of the position and scale of button
// and panel. Edges count as hits: on a drawn 120 by 64 button, (120, 64) is inside, but the border
// around it is not. The pointer leads into _buttons, so it holds only until that list changes.
const DialogLayer::Button* DialogLayer::buttonAt(const engine::Vec2& location) const {
    for (const Button& b : _buttons) {
        if (!b.node->isVisible()) continue;
        const engine::Vec2 p = b.node->convertToNodeSpace(location);
        const engine::Size size = b.node->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= size.width && p.y <= size.height) return &b;
    }
    return nullptr;
}

void DialogLayer::onTouchEnded(engine::Touch* touch) {
    if (!accepting()) return;
    // A tap: down and up on the same button.
    const Button* up = buttonAt(touch->getLocation());
    // The null check matters: a touch that starts and ends off the buttons gives two equal nulls.
    if (up && up == buttonAt(touch->getStartLocation())) run(up->action);
}
