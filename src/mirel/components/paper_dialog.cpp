/*
 * Builds a message card with one or two buttons over a dim sheet and a touch-catching button, and
 * runs its appearance and disappearance. init keeps a fixed order: label sizes decide the card's
 * width, the buttons' height goes into the card's height, and the backdrop comes last. show puts
 * the dialog on the running scene; dismiss, which the back key also reaches, fades it out and
 * removes it. Once set, _dismissing stays set and keeps the buttons and the back key from acting
 * again.
 */
#include "mirel/components/paper_dialog.hpp"

#include <algorithm>

#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/scene/scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/ui_utils.hpp"
#include "mirel/components/one_pixel.hpp"

namespace Mirel::Components {

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using Lirana::TouchPhase;

namespace {

constexpr float P = PaperDialog::DIALOG_PADDING;

Vec2 visibleCentre() {
    auto* d = engine::Director::getInstance();
    const Size s = d->getVisibleSize();
    return d->getVisibleOrigin() + Vec2(s.width / 2, s.height / 2);
}

}  // namespace

RefPtr<PaperDialog> PaperDialog::create(const CreateParams& params) {
    RefPtr<PaperDialog> d(new PaperDialog());
    return d->init(params) ? d : nullptr;
}

bool PaperDialog::init(const CreateParams& params) {
    if (!Node::init()) return false;
    _positive = params.positiveCallback;
    _negative = params.negativeCallback;
    _cancel = params.cancelCallback;
    const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
    // The visible width less a margin and a padding on both sides: 720 gives 720 - 128 - 64 = 528.
    const float maxWidth = visibleWidth - 2 * DIALOG_MIN_MARGIN - 2 * P;
    if (!makeLabels(params, maxWidth)) return false;
    float width = _message->getContentSize().width + 2 * P;
    // Least width for the buttons side by side, one padding to each label: labels of 100 and 80
    // need 100 + 32 + 80 + 32 = 244.
    const float buttons =
        _positiveLabel->getContentSize().width + P + (_negativeLabel ? _negativeLabel->getContentSize().width + P : 0);
    // The cap is applied last, so even wide button labels cannot push the card past maxWidth.
    width = std::min(std::max(width, buttons), maxWidth);
    const float buttonHeight = makeButtons(width);
    // A height of 0 is how makeButtons reports failure.
    if (buttonHeight <= 0 || !makeCard(width, buttonHeight)) return false;
    makeBackdrop();
    return true;
}

bool PaperDialog::makeLabels(const CreateParams& params, float maxWidth) {
    const auto size = static_cast<float>(params.fontSize);
    _message = engine::Label::createWithTTF(params.message, params.font, size);
    // A message too wide for one line is made again with a bounded width; with maxWidth at 528 the
    // bound is 464, which leaves the padding on both sides.
    if (_message && _message->getContentSize().width + 2 * P > maxWidth)
        _message = engine::Label::createWithTTF(params.message, params.font, size, Size(maxWidth - 2 * P, 0));
    _positiveLabel = engine::Label::createWithTTF(params.positiveText, params.font, size);
    if (!params.negativeText.empty())
        _negativeLabel = engine::Label::createWithTTF(params.negativeText, params.font, size);
    // A null negative label counts as a failure only when a text was given for it; with an empty
    // text the dialog has one button.
    if (!_message || !_positiveLabel || (!params.negativeText.empty() && !_negativeLabel)) return false;
    _message->setColor(MESSAGE_COLOR);
    return true;
}

RefPtr<InkButton> PaperDialog::makeButton(const Size& size, const RefPtr<engine::Label>& label,
                                          const engine::Color3B& color, bool positive) {
    InkButton::CreateParams p;
    p.size = size;
    p.contentNode = label;
    p.textColor = color;
    p.paperColor = engine::Color3B::WHITE;
    p.backgroundVisible = false;
    // The dialog owns the button and the button owns this callback, so a strong reference here
    // would form a cycle and keep the dialog alive.
    engine::WeakRef<PaperDialog> weak(this);
    return InkButton::create(p, [weak, positive](InkButton*, const Vec2&, TouchPhase phase) {
        // Held through the call, because the callback may drop the last other reference to the
        // dialog.
        RefPtr<PaperDialog> self(weak.get());
        if (!self || phase != TouchPhase::ENDED) return;
        Callback callback = positive ? self->_positive : self->_negative;
        // A press runs the callback and nothing else; the dialog stays open unless the callback
        // dismisses it.
        if (callback) callback(self.get());
    });
}

float PaperDialog::makeButtons(float width) {
    const float pw = _positiveLabel->getContentSize().width;
    const float height = _positiveLabel->getContentSize().height + 2 * P;
    if (!_negativeLabel) {
        _positiveButton = makeButton(Size(width, height), _positiveLabel, BUTTON_TEXT_COLOR, true);
        if (!_positiveButton) return 0;
        _positiveButton->setAnchorPoint(Vec2(0, 0));
        _positiveButton->setPosition(0, 0);
        return height;
    }
    const float nw = _negativeLabel->getContentSize().width;
    // The width the labels leave over is split evenly, so the two buttons meet and fill the card:
    // at width 400 with labels of 100 and 80 the gap is 110, and the buttons are 210 and 190 wide.
    const float gap = (width - pw - nw) / 2;
    _positiveButton = makeButton(Size(gap + pw, height), _positiveLabel, BUTTON_TEXT_COLOR, true);
    _negativeButton = makeButton(Size(gap + nw, height), _negativeLabel,
                                 Lirana::UIUtils::lightenColor(BUTTON_TEXT_COLOR, 0.3f), false);
    if (!_positiveButton || !_negativeButton) return 0;
    _positiveButton->setAnchorPoint(Vec2(1, 0));
    _positiveButton->setPosition(width, 0);
    _negativeButton->setAnchorPoint(Vec2(0, 0));
    _negativeButton->setPosition(0, 0);
    return height;
}

bool PaperDialog::makeCard(float width, float buttonHeight) {
    // The message with a padding above and below it, on top of the button row: 60 + 64 + 90 = 214.
    const float height = _message->getContentSize().height + 2 * P + buttonHeight;
    _card = Paper::create(Size(width, height), true, engine::Color3B::WHITE);
    if (!_card) return false;
    _card->enableShadow(5);
    _card->setPosition(visibleCentre());
    engine::Node* inside = _card->getClipRectangle();
    // The clip node stands between the card and its contents, so it has to pass the card's opacity
    // on for the message and buttons to fade with it.
    inside->setCascadeOpacityEnabled(true);
    _message->setAnchorPoint(Vec2(0.5f, 1));
    _message->setPosition(width / 2, height - P);
    inside->addChild(_message);
    inside->addChild(_positiveButton);
    if (_negativeButton) inside->addChild(_negativeButton);
    auto divider = Lirana::UIUtils::createRectangle(width, onePixel(), DIVIDER_COLOR);
    divider->setAnchorPoint(Vec2(0.5f, 0));
    // The divider's lower edge lies on the top of the button row.
    divider->setPosition(width / 2, buttonHeight);
    inside->addChild(divider);
    addChild(_card, 1);
    return true;
}

void PaperDialog::makeBackdrop() {
    const Size visible = engine::Director::getInstance()->getVisibleSize();
    _dim = Lirana::UIUtils::createRectangle(visible.width, visible.height, engine::Color3B::BLACK);
    _dim->setPosition(visibleCentre());
    _dim->setOpacity(DIM_OPACITY);
    addChild(_dim, -1);
    // Claims every touch, so nothing under the dialog hears one.
    _blocker = Lirana::Button::create(Lirana::Button::createSimpleDelegate([] {}));
    _blocker->setContentSize(visible);
    _blocker->setPosition(visibleCentre());
    addChild(_blocker, -1);
}

void PaperDialog::onEnter() {
    Node::onEnter();
    // Touch is switched on here and not in init, so the buttons hear nothing before the dialog is
    // in a scene. The negative button may be null, and a dialog that enters while dismissing gets
    // none of the three enabled.
    for (auto* b : {static_cast<Lirana::TouchProtocol*>(_blocker.get()),
                    static_cast<Lirana::TouchProtocol*>(_positiveButton.get()),
                    static_cast<Lirana::TouchProtocol*>(_negativeButton.get())})
        if (b) b->setTouchEnabled(!_dismissing);
    engine::WeakRef<PaperDialog> weak(this);
    // Registered under this dialog's address, which onExit uses to take the same listener off
    // again.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        if (RefPtr<PaperDialog> self{weak.get()}) self->onBack();
        return true;
    });
}

void PaperDialog::onExit() {
    if (auto* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}

void PaperDialog::onBack() {
    if (_dismissing) return;
    Callback cancel = _cancel;
    // Runs before the dismissal; if the callback calls dismiss itself, the call below returns at
    // once because the flag is set.
    if (cancel) cancel(this);
    dismiss();
}

void PaperDialog::show() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // A dialog that already has a parent is left as it is, so a second call neither adds it twice
    // nor restarts the appearance.
    if (!scene || getParent()) return;
    scene->addChild(RefPtr<engine::Node>(this), SCENE_Z);
    _card->setOpacity(0);
    _card->setScale(0.01f);
    _card->runAction(engine::Spawn::create(engine::EaseQuadOut::create(engine::FadeIn::create(0.3f)),
                                           engine::EaseQuadOut::create(engine::ScaleTo::create(0.3f, 1))));
    _dim->setOpacity(0);
    _dim->runAction(engine::EaseQuadOut::create(engine::FadeTo::create(0.3f, DIM_OPACITY)));
}

void PaperDialog::dismiss() {
    if (_dismissing) return;
    _dismissing = true;
    // A press during the fade would run a callback twice; the blocker still guards the screen.
    if (_positiveButton) _positiveButton->setTouchEnabled(false);
    if (_negativeButton) _negativeButton->setTouchEnabled(false);
    engine::WeakRef<PaperDialog> weak(this);
    // Stops an appearance still in progress; its 0.3 second actions would otherwise work against
    // the fade and the shrinking.
    _card->stopAllActions();
    _card->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 0.01f)),
        engine::CallFunc::create([weak] {
            // The strong reference keeps the dialog alive until its removal is done, as the parent
            // may hold the last one.
            if (RefPtr<PaperDialog> self{weak.get()}) self->removeFromParent();
        })));
    _dim->stopAllActions();
    _dim->runAction(engine::FadeTo::create(0.2f, 0));
}

}  // namespace Mirel::Components
