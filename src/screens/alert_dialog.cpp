/*
 * Builds a modal dialog around either a message with one or two buttons or a node supplied by the
 * caller. create() checks the pictures before init() lays anything out, and show() then adds the
 * dialog to the running scene and opens it. Buttons and the back key both go through answer(),
 * which passes the dialog to the chosen callback; closing is a separate step, dismiss(), which
 * removes the dialog after its animation. _shown and _dismissing make opening and closing happen
 * once each.
 */
#include "screens/alert_dialog.hpp"

#include "data/data_error.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/label.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/ui_utils.hpp"
#include "lirana/visible_view.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;

namespace {

constexpr float MESSAGE_TOP = 80;    // from the frame's top
constexpr float BUTTON_SIDE = 80;    // from the frame's sides
constexpr float BUTTON_BOTTOM = 40;  // from the frame's bottom
constexpr float MESSAGE_MARGIN = 60;
// The frame grows from this scale in show() and shrinks back to it in dismiss().
constexpr float CLOSED_SCALE = 0.01f;
// Applies until show() sets the shade to 0 and fades it to DIM_OPACITY.
constexpr uint8_t SHADE_OPACITY = 128;

void decorate(engine::Label& label, const engine::Color4B& color) {
    label.setTextColor(color);
    label.enableOutline(engine::Color4B::BLACK, 2);
    label.enableShadow(engine::Color4B::BLACK, engine::Size(0, -2));
}

}  // namespace

// Gives null when a picture is missing or init() fails, so callers have to test the result.
RefPtr<AlertDialog> AlertDialog::create(CreateParams params) {
    if (!hasPictures(params)) return nullptr;
    RefPtr<AlertDialog> dialog(new AlertDialog());
    return dialog->init(std::move(params)) ? dialog : nullptr;
}

// Gathers every missing name before reporting, so one error lists them all, as in "a, b". What is
// needed depends on the layout: supplied content takes just the frame, and the short button counts
// when there is a negative text.
bool AlertDialog::hasPictures(const CreateParams& params) {
    std::vector<const char*> needed{FRAME_PICTURE};
    if (!params.contentNode) {
        needed.insert(needed.end(), {LONG_BUTTON_NORMAL, LONG_BUTTON_PRESSED});
        if (!params.negativeText.empty()) needed.insert(needed.end(), {SHORT_BUTTON_NORMAL, SHORT_BUTTON_PRESSED});
    }
    std::string missing;
    for (const char* name : needed) {
        if (engine::SpriteFrameCache::getInstance().getSpriteFrameByName(name)) continue;
        missing += (missing.empty() ? "" : ", ") + std::string(name);
    }
    if (missing.empty()) return true;
    reportDataError("alert dialog", "pictures", "missing " + missing);
    return false;
}

bool AlertDialog::init(CreateParams params) {
    if (!Node::init()) return false;
    _frame = engine::Sprite::createWithSpriteFrameName(FRAME_PICTURE);
    if (!_frame) return false;
    _frame->setName(FRAME_NAME);
    _frame->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    addChild(_frame, 1);
    const engine::Size frame = _frame->getContentSize();
    _positiveCallback = std::move(params.positiveCallback);
    _negativeCallback = std::move(params.negativeCallback);
    if (params.contentNode) {
        params.contentNode->setPosition(frame.width / 2, frame.height / 2);
        _frame->addChild(params.contentNode);
        // There are no buttons to fall back on here: without a cancelCallback, back runs no
        // callback.
        _cancel = std::move(params.cancelCallback);
    } else {
        // Has to come before the buttons, because a single button takes its x from the message.
        addMessage(params.message);
        const bool two = !params.negativeText.empty();
        _positive =
            addButton(POSITIVE_NAME, LONG_BUTTON_NORMAL, LONG_BUTTON_PRESSED, params.positiveText, _positiveCallback);
        if (!_positive) return false;
        if (two) {
            // Anchored by their outer corners, the two buttons keep 80 points from the sides
            // whatever their width: in a 600-point frame this one ends at 520 and the negative one
            // starts at 80.
            _positive->setAnchorPoint(Vec2(1, 0));
            _positive->setPosition(frame.width - BUTTON_SIDE, BUTTON_BOTTOM);
            _negative = addButton(NEGATIVE_NAME, SHORT_BUTTON_NORMAL, SHORT_BUTTON_PRESSED, params.negativeText,
                                  _negativeCallback);
            if (!_negative) return false;
            _negative->setAnchorPoint(Vec2(0, 0));
            _negative->setPosition(BUTTON_SIDE, BUTTON_BOTTOM);
        } else {
            _positive->setAnchorPoint(Vec2(0.5f, 0));
            _positive->setPosition(_message->getPositionX(), BUTTON_BOTTOM);
        }
        // Back takes the first callback that is set: cancel, then negative, then positive. A plain
        // one-button notice is therefore answered by back as if its button were pressed.
        _cancel = params.cancelCallback ? std::move(params.cancelCallback)
                  : _negativeCallback   ? _negativeCallback
                                        : _positiveCallback;
    }
    addShade();
    return true;
}

// Hung by its top edge, so wrapped lines grow downward. A 600-point frame leaves 600 - 2 * 60 =
// 480 points for a line.
void AlertDialog::addMessage(const std::string& text) {
    const engine::Size frame = _frame->getContentSize();
    // Long messages wrap inside the frame.
    _message =
        engine::Label::createWithTTF(text, MESSAGE_FONT, MESSAGE_FONT_SIZE,
                                     engine::Size(frame.width - 2 * MESSAGE_MARGIN, 0), engine::TextHAlignment::CENTER);
    _message->setName(MESSAGE_NAME);
    decorate(*_message, MESSAGE_COLOR);
    _message->setAnchorPoint(Vec2(0.5f, 1));
    _message->setPosition(frame.width / 2, frame.height - MESSAGE_TOP);
    _frame->addChild(_message);
}

// The handler holds the dialog weakly because the dialog owns the button. Presses while
// _dismissing is set are dropped, so the closing animation can't produce another answer.
RefPtr<Lirana::TiledButton> AlertDialog::addButton(const char* name, const char* normal, const char* pressed,
                                                   const std::string& caption, Callback callback) {
    engine::WeakRef<AlertDialog> weak(this);
    auto button = Lirana::TiledButton::createWithSpriteFrameName(
        normal, pressed, Lirana::Button::createSimpleDelegate([weak, callback] {
            AlertDialog* dialog = weak.get();
            if (!dialog || dialog->_dismissing) return;
            SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
            dialog->answer(callback);
        }));
    if (!button) return nullptr;
    button->setName(name);
    // The size places the caption: on a button 80 points high it sits at 10 + 40 = 50.
    const engine::Size size = button->getContentSize();
    auto label = engine::Label::createWithTTF(caption, BUTTON_TEXT_FONT, BUTTON_TEXT_FONT_SIZE);
    label->setName(CAPTION_NAME);
    decorate(*label, BUTTON_TEXT_COLOR);
    // The button's face sits above its lip.
    label->setPosition(size.width / 2, 10 + size.height / 2);
    button->addChild(label, 4);
    button->setTouchEnabled(true);
    _frame->addChild(button);
    return button;
}

// Both layers go to depth -1, behind the frame at 1, so the dialog's own buttons stay in front of
// the blocker.
void AlertDialog::addShade() {
    const Vec2 centre(VisibleView::_centerX, VisibleView::_centerY);
    // Swallows every touch that reaches it, so nothing under the dialog hears one.
    _blocker = Lirana::Button::create(Lirana::Button::createSimpleDelegate([] {}));
    _blocker->setName(BLOCKER_NAME);
    _blocker->setContentSize(engine::Size(VisibleView::_width, VisibleView::_height));
    _blocker->setPosition(centre);
    _blocker->setTouchEnabled(true);
    addChild(_blocker, -1);
    _dim = Lirana::UIUtils::createRectangle(VisibleView::_width, VisibleView::_height, engine::Color3B::BLACK);
    _dim->setName(DIM_NAME);
    _dim->setPosition(centre);
    _dim->setOpacity(SHADE_OPACITY);
    addChild(_dim, -1);
}

// The callback may drop the last outside reference to the dialog, so one is held until it returns.
// It is also copied, because the argument can be the member _cancel itself. An empty callback does
// nothing.
void AlertDialog::answer(const Callback& callback) {
    RefPtr<AlertDialog> hold(this);
    Callback copy = callback;
    if (copy) copy(this);
}

void AlertDialog::onEnter() {
    Node::onEnter();
    engine::WeakRef<AlertDialog> weak(this);
    // While the dialog is closing, back gives no answer, yet the handler still returns true.
    // onExit() pops this listener by the same key.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        AlertDialog* dialog = weak.get();
        if (dialog && !dialog->_dismissing) dialog->answer(dialog->_cancel);
        return true;
    });
}

void AlertDialog::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}

// Works once per dialog, and not after dismiss(). Without a running scene it returns before _shown
// is set, so a later call can still succeed.
void AlertDialog::show() {
    if (_shown || _dismissing) return;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return;
    _shown = true;
    scene->addChild(RefPtr<engine::Node>(this), Z_ORDER);
    // Frame and shade are put in their closed state before the animations start, so the dialog
    // doesn't flash up at full size.
    _frame->setOpacity(0);
    _frame->setScale(CLOSED_SCALE);
    auto open = engine::Spawn::create(engine::EaseQuadOut::create(engine::FadeIn::create(SHOW_SECONDS)),
                                      engine::EaseQuadOut::create(engine::ScaleTo::create(SHOW_SECONDS, 1)));
    open->setTag(ANIMATION_TAG);
    _frame->runAction(open);
    _dim->setOpacity(0);
    auto dim = engine::EaseQuadOut::create(engine::FadeTo::create(SHOW_SECONDS, DIM_OPACITY));
    dim->setTag(ANIMATION_TAG);
    _dim->runAction(dim);
}

// Called before show(), it just sets the flag, which makes a later show() do nothing.
void AlertDialog::dismiss() {
    if (_dismissing) return;
    _dismissing = true;
    if (!getParent()) return;
    // Stops an opening still in progress, which would otherwise work against the closing on the
    // same scale and opacity.
    _frame->stopAllActionsByTag(ANIMATION_TAG);
    _dim->stopAllActionsByTag(ANIMATION_TAG);
    engine::WeakRef<AlertDialog> weak(this);
    // Removal is the last step of the sequence, so the dialog stays in the scene, blocker
    // included, until the frame has shrunk away.
    auto close = engine::Sequence::create(engine::Spawn::create(engine::FadeOut::create(DISMISS_SECONDS),
                                                                engine::ScaleTo::create(DISMISS_SECONDS, CLOSED_SCALE)),
                                          engine::CallFunc::create([weak] {
                                              if (AlertDialog* dialog = weak.get()) dialog->removeFromParent();
                                          }));
    close->setTag(ANIMATION_TAG);
    _frame->runAction(close);
    auto fade = engine::FadeTo::create(DISMISS_SECONDS, 0);
    fade->setTag(ANIMATION_TAG);
    _dim->runAction(fade);
}
