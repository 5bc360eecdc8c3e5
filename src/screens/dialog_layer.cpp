#include "screens/dialog_layer.hpp"

#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/event_listener.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/label.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"

using Lirana::VisibleView;

namespace {

const engine::Size PANEL_SIZE(560, 360);
const engine::Size BUTTON_SIZE(150, 64);
constexpr float BORDER = 4;
constexpr float BUTTON_GAP = 24;
constexpr float BUTTON_ROW_Y = 64;
constexpr float CLOSED_SCALE = 0.1f;
const engine::Color4B PANEL_FILL(38, 70, 120, 255);
const engine::Color4B PANEL_EDGE(235, 240, 250, 255);
const engine::Color4B BUTTON_FILL(240, 150, 40, 255);
const engine::Color4B BUTTON_EDGE(120, 60, 10, 255);
const engine::Color4B TEXT_EDGE(10, 30, 60, 255);

// A filled box with an edge, its lower-left corner at the origin of `parent`.
void addBox(engine::Node& parent, const engine::Size& size, const engine::Color4B& fill, const engine::Color4B& edge) {
    auto outer = engine::LayerColor::create(edge, size.width + 2 * BORDER, size.height + 2 * BORDER);
    outer->setPosition(-BORDER, -BORDER);
    parent.addChild(outer, -2);
    parent.addChild(engine::LayerColor::create(fill, size.width, size.height), -1);
}

engine::RefPtr<engine::Label> text(const std::string& s, float size, int outline) {
    auto label = engine::Label::createWithTTF(s, DialogLayer::FONT, size);
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(TEXT_EDGE, outline);
    label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(0, -2));
    return label;
}

engine::RefPtr<engine::Node> makeButton(const std::string& name, const std::string& caption) {
    auto node = engine::Node::create();
    node->setName(name);
    node->setContentSize(BUTTON_SIZE);
    node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    addBox(*node, BUTTON_SIZE, BUTTON_FILL, BUTTON_EDGE);
    auto label = text(caption, 26, 2);
    label->setName("label");
    label->setPosition(BUTTON_SIZE.width / 2, BUTTON_SIZE.height / 2);
    node->addChild(label);
    return node;
}

}  // namespace

bool DialogLayer::initDialog(const std::string& title, uint8_t shadeOpacity) {
    if (!Layer::init()) return false;
    _shadeOpacity = shadeOpacity;
    _shade =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, shadeOpacity), VisibleView::_width, VisibleView::_height);
    _shade->setName(SHADE_NAME);
    _shade->setPosition(VisibleView::_x, VisibleView::_y);
    addChild(_shade, -1);

    _panel = engine::Node::create();
    _panel->setName(PANEL_NAME);
    _panel->setContentSize(PANEL_SIZE);
    _panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    _panel->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    addBox(*_panel, PANEL_SIZE, PANEL_FILL, PANEL_EDGE);
    addChild(_panel, 1);

    _title = text(title, 48, 3);
    _title->setName(TITLE_NAME);
    _title->setPosition(PANEL_SIZE.width / 2, PANEL_SIZE.height - 56);
    _panel->addChild(_title);
    _nextLineY = PANEL_SIZE.height - 130;
    return true;
}

void DialogLayer::addLine(const std::string& name, const std::string& s) {
    auto line = text(s, 28, 2);
    line->setName(name);
    line->setPosition(PANEL_SIZE.width / 2, _nextLineY);
    _panel->addChild(line);
    _nextLineY -= 44;
}

void DialogLayer::addButton(const std::string& name, const std::string& caption, engine::KeyCode key,
                            std::function<void()> action) {
    Button button{name, key, std::move(action), makeButton(name, caption)};
    _panel->addChild(button.node);
    _buttons.push_back(std::move(button));
    layoutButtons();
}

void DialogLayer::layoutButtons() {
    const float n = static_cast<float>(_buttons.size());
    const float row = n * BUTTON_SIZE.width + (n - 1) * BUTTON_GAP;
    float x = (PANEL_SIZE.width - row) / 2 + BUTTON_SIZE.width / 2;
    for (Button& b : _buttons) {
        b.node->setPosition(x, BUTTON_ROW_Y);
        x += BUTTON_SIZE.width + BUTTON_GAP;
    }
}

std::vector<std::string> DialogLayer::getButtonNames() const {
    std::vector<std::string> names;
    for (const Button& b : _buttons) names.push_back(b.name);
    return names;
}

void DialogLayer::show() {
    if (!getParent()) {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return;
        scene->addChild(engine::RefPtr<engine::Node>(this), _zOrder);
    }
    // A colour layer's opacity is its colour's alpha: fading in goes back to that, not to opaque.
    _shade->setOpacity(0);
    _shade->runAction(engine::FadeTo::create(ANIMATION_SECONDS, _shadeOpacity));
    _panel->setScale(CLOSED_SCALE);
    _panel->setOpacity(0);
    auto open =
        engine::Spawn::create(engine::ScaleTo::create(ANIMATION_SECONDS, 1), engine::FadeIn::create(ANIMATION_SECONDS));
    open->setTag(ANIMATION_TAG);
    _panel->runAction(open);
}

void DialogLayer::close(std::function<void()> then) {
    if (_closing) return;
    _closing = true;
    _panel->stopAllActionsByTag(ANIMATION_TAG);
    _shade->runAction(engine::FadeOut::create(ANIMATION_SECONDS));
    engine::RefPtr<DialogLayer> self(this);
    auto finish = engine::CallFunc::create([self, then] {
        if (then) then();
        self->removeFromParent();
    });
    auto shut = engine::Sequence::create(engine::Spawn::create(engine::ScaleTo::create(ANIMATION_SECONDS, CLOSED_SCALE),
                                                               engine::FadeOut::create(ANIMATION_SECONDS)),
                                         finish);
    shut->setTag(ANIMATION_TAG);
    _panel->runAction(shut);
}

bool DialogLayer::isAnimating() const { return _panel && _panel->getNumberOfRunningActionsByTag(ANIMATION_TAG) > 0; }

bool DialogLayer::press(const std::string& name) {
    if (!accepting()) return false;
    engine::RefPtr<DialogLayer> hold(this);
    for (const Button& b : _buttons) {
        if (b.name != name) continue;
        run(b.action);
        return true;
    }
    return false;
}

void DialogLayer::run(const std::function<void()>& action) {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    std::function<void()> copy = action;
    if (copy) copy();
}

void DialogLayer::onEnter() {
    Layer::onEnter();
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    engine::WeakRef<DialogLayer> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    _touches->setSwallowTouches(true);  // nothing under a modal dialog hears a touch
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
        if (d && d->accepting()) run(d->_back);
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
        if (b.key != key || key == engine::KeyCode::NONE) continue;
        if (accepting()) run(b.action);
        return true;
    }
    return false;
}

const DialogLayer::Button* DialogLayer::buttonAt(const engine::Vec2& location) const {
    for (const Button& b : _buttons) {
        const engine::Vec2 p = b.node->convertToNodeSpace(location);
        if (p.x >= 0 && p.y >= 0 && p.x <= BUTTON_SIZE.width && p.y <= BUTTON_SIZE.height) return &b;
    }
    return nullptr;
}

void DialogLayer::onTouchEnded(engine::Touch* touch) {
    if (!accepting()) return;
    // A tap: down and up on the same button.
    const Button* up = buttonAt(touch->getLocation());
    if (up && up == buttonAt(touch->getStartLocation())) run(up->action);
}
