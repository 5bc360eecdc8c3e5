/*
 * Shows the count of collected gifts at the end of a level and offers the ways on. init() stores
 * the actions, lays out the number and its picture, and wraps restart, levels and next so that
 * they run through close(). Sharing is different: it leaves the dialog open and uses a flag to
 * hold off a second request. present() adds the sound and starts the lights that init() put in
 * place.
 */
#include "screens/noel_result_layer.hpp"

#include <string>

#include "data/sound_driver.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "screens/win_layer.hpp"

using Lirana::VisibleView;

engine::RefPtr<NoelResultLayer> NoelResultLayer::create(EndActions actions) {
    engine::RefPtr<NoelResultLayer> layer(new NoelResultLayer());
    if (!layer->init(std::move(actions))) return nullptr;
    return layer;
}

bool NoelResultLayer::init(EndActions actions) {
    if (!initDialog(FRAME_PAUSED, engine::Vec2(VisibleView::_centerX, VisibleView::_centerY),
                    engine::Color4B(64, 64, 64, 128)))
        return false;
    // Stored before the buttons are made, since `leave` reads the actions from this member.
    _actions = std::move(actions);
    ResultLights::add(*this);
    engine::Node& panel = *getPanel();
    const engine::Size size = panel.getContentSize();
    setTitle(TITLE, engine::Vec2(size.width / 2, size.height - 100), {.size = 24, .shadow = true});
    auto count = addText(panel, "eggs", std::to_string(PlayerManager::getInstance()->getEggs()),
                         engine::Vec2(size.width / 2, 150), {.size = 48, .shadow = true});
    if (auto gift = addPicture(panel, "xmasgift0.png", engine::Vec2(0, 150))) {
        // The number and the gift side by side, centred together.
        const float total = count->getContentSize().width + gift->getContentSize().width;
        // With a number 60 wide and a gift 100 wide, total is 160: the number's centre goes 50
        // left of the middle and the gift's 30 right, so together they span 80 to each side.
        // Without the gift the number stays centred.
        count->setPositionX(size.width / 2 - total / 2 + count->getContentSize().width / 2);
        gift->setPositionX(size.width / 2 + total / 2 - gift->getContentSize().width / 2);
    }
    auto leave = [this](const std::function<void()>& then) {
        return once([weak = engine::WeakRef<NoelResultLayer>(this), then] {
            if (NoelResultLayer* l = weak.get()) l->close(then);
        });
    };
    // Made once and given to both the button and the back key, so the two share a single once()
    // wrapper.
    auto levels = leave(_actions.levels);
    addButton("restart", BTN_RESTART, "Restart", engine::Vec2(size.width / 2 - 200, 0), engine::KeyCode::R,
              leave(_actions.restart));
    addButton("levels", BTN_LEVELS, "Levels", engine::Vec2(size.width / 2, 0), engine::KeyCode::L, levels);
    addButton("next", BTN_NEXT, "Next", engine::Vec2(size.width / 2 + 200, 0), engine::KeyCode::ENTER,
              leave(_actions.next));
    addButton("share", BTN_SHARE, "Share", engine::Vec2(size.width - 50, size.height - 50), engine::KeyCode::S,
              [weak = engine::WeakRef<NoelResultLayer>(this)] {
                  NoelResultLayer* l = weak.get();
                  if (!l || l->_sharing || !l->_actions.share) return;
                  // Set before the call, because the callback may come at once; setting it
                  // afterwards would leave sharing blocked.
                  l->_sharing = true;
                  l->_actions.share([weak](bool) {
                      // The result is ignored, so a failed share can be tried again. The layer is
                      // looked up anew, as it may be gone by now.
                      if (NoelResultLayer* again = weak.get()) again->_sharing = false;
                  });
              });
    setBackAction(levels);
    return true;
}

void NoelResultLayer::present() {
    SoundDriver::getInstance()->playSound(SoundDriver::WIN);
    DialogLayer::present();
    ResultLights::start(*this);
}
