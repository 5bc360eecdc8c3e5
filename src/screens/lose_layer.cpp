/*
 * Builds the dialog for a lost attempt, with an animated picture and two ways out. Both buttons
 * and the back action run callbacks that log an event, then close the dialog with the matching
 * action from EndActions. The sound plays when the dialog is presented, and the advertisement call
 * follows on entering the scene.
 */
#include "screens/lose_layer.hpp"

#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_interval.hpp"
#include "lirana/visible_view.hpp"
#include "services/game_services.hpp"

using Lirana::VisibleView;

engine::RefPtr<LoseLayer> LoseLayer::create(EndActions actions) {
    engine::RefPtr<LoseLayer> layer(new LoseLayer());
    if (!layer->init(std::move(actions))) return nullptr;
    return layer;
}

bool LoseLayer::init(EndActions actions) {
    const engine::Vec2 at(VisibleView::_centerX, VisibleView::_centerY - 20);
    if (!initDialog(FRAME_PAUSED, at, engine::Color4B(64, 64, 64, 128))) return false;
    engine::Node& panel = *getPanel();
    const float w = panel.getContentSize().width;
    setTitle(TITLE, engine::Vec2(w / 2, 100), {.size = 24, .shadow = true});
    addHero(panel);
    auto leave = [this](const std::function<void()>& then, const char* event) {
        // The layer is held weakly, since the callback is stored in the layer's own buttons. The
        // event is logged even if the layer is gone, but `then` is passed on only through a live
        // layer.
        return once([weak = engine::WeakRef<LoseLayer>(this), then, event] {
            GameServices::logEvent(event);
            if (LoseLayer* l = weak.get()) l->close(then);
        });
    };
    auto levels = leave(actions.levels, "BTN_LOSE_LEVELS");
    addButton("restart", BTN_RESTART, "Restart", engine::Vec2(w / 2 - 80, 0), engine::KeyCode::ENTER,
              leave(actions.restart, "BTN_LOSE_RESTART"));
    addButton("levels", BTN_LEVELS, "Levels", engine::Vec2(w / 2 + 80, 0), engine::KeyCode::L, levels);
    // The back key shares the button's callback, so both log the same event.
    setBackAction(levels);
    return true;
}

void LoseLayer::addHero(engine::Node& panel) {
    const engine::Size size = panel.getContentSize();
    if (auto hero = addPicture(panel, "tuko-defeated.png", engine::Vec2(size.width / 2, size.height / 2 + 30))) {
        // The eyes are children of the hero picture, so their positions are in its coordinates and
        // they are left out with it. Each makes a full turn per second.
        const engine::Vec2 eyes[] = {{35, 75}, {87, 63}};
        const char* names[] = {"tuko-left-eye.png", "tuko-right-eye.png"};
        for (int i = 0; i < 2; ++i) {
            if (auto eye = addPicture(*hero, names[i], eyes[i])) {
                eye->setScale(0.7f);
                eye->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
            }
        }
    }
    if (auto spirit = addPicture(panel, "tuko-spirit.png", engine::Vec2(size.width / 2, size.height))) {
        // Ten up and ten down cancel out, so the endless loop does not drift.
        spirit->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::EaseQuadOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, 10))),
                                     engine::EaseQuadOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -10))))));
    }
}

void LoseLayer::present() {
    SoundDriver::getInstance()->playSound(SoundDriver::LOSE);
    DialogLayer::present();
}

void LoseLayer::onEnter() {
    DialogLayer::onEnter();
    GameServices::showInterstitialIfAds();
}
