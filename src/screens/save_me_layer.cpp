/*
 * Offers to go on with the level for gems before a countdown runs out. init() counts the offer,
 * looks up its price and lays out the panel; onEnter() starts the clock, which tick() lowers once
 * a second. YES leads to accept(), which pays and reports true, while NO, the back key and the end
 * of the clock lead to decline(), which reports false. The result callback is passed on through
 * close().
 */
#include "screens/save_me_layer.hpp"

#include <string>

#include "data/data_index_manager.hpp"
#include "data/profile_manager.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "services/game_services.hpp"

using Lirana::VisibleView;

namespace {
// Read afresh at each use, so checks and labels go by the profile's present balance.
int profileGems() { return ProfileManager::getInstance()->getCash().getValue(); }
}  // namespace

engine::RefPtr<SaveMeLayer> SaveMeLayer::create(Result result) {
    engine::RefPtr<SaveMeLayer> layer(new SaveMeLayer());
    if (!layer->init(std::move(result))) return nullptr;
    return layer;
}

bool SaveMeLayer::init(Result result) {
    const engine::Vec2 at(VisibleView::_centerX, VisibleView::_centerY - 30);
    if (!initDialog(FRAME_PAUSED, at, engine::Color4B(0, 0, 0, 128))) return false;
    // Moved out by the first answer (countdown, NO, YES or back), so the result is given once.
    _result = std::move(result);
    PlayerManager* player = PlayerManager::getInstance();
    // Must precede the price lookup, which counts this offer too: a count of 1 asks for price 0, a
    // count of 2 for price 1.
    player->addSaveMe();
    _price = DataIndexManager::getInstance().getSaveMePrice(player->getSaveMeCount() - 1);
    layoutOffer(*getPanel());
    return true;
}

void SaveMeLayer::layoutOffer(engine::Node& panel) {
    const engine::Size size = panel.getContentSize();
    const engine::Color4B cyan(0, 255, 255, 128);
    setTitle(TITLE, engine::Vec2(size.width / 2, size.height - 16), {.size = 42, .outline = cyan, .outlineWidth = 3});
    getTitle()->setAnchorPoint(engine::Vec2(0.5f, 1));
    addPicture(panel, "aero-icon-clock.png", engine::Vec2(20, size.height - 20));
    _remaining = DataIndexManager::getInstance().getSaveMeTime();
    _countdown = addText(panel, "countdown", std::to_string(_remaining), engine::Vec2(30, size.height),
                         {.size = 24, .outlineWidth = 3});
    if (auto crying = addPicture(panel, "icon-tuko-crying.png", engine::Vec2(size.width, size.height)))
        crying->setName("crying");
    auto price = addText(panel, "price", std::to_string(_price), engine::Vec2(size.width / 2 + 10, size.height / 2),
                         {.size = 36, .outline = cyan, .outlineWidth = 3});
    price->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The gem ends 10 left of the middle and the price starts 10 right of it, so the gap stays 20
    // however long the number is.
    if (auto gem = addPicture(panel, "icon-gems.png", engine::Vec2(size.width / 2 - 10, size.height / 2 - 20)))
        gem->setAnchorPoint(engine::Vec2(1, 0.5f));

    engine::WeakRef<SaveMeLayer> weak(this);
    const DialogLayer::TextStyle caption{
        .size = 22, .outlineWidth = 2, .shadow = true, .shadowColor = engine::Color4B(0, 0, 0, 128)};
    auto addChoice = [&](const char* name, const char* frames, const char* text, float x, engine::Vec2 anchor,
                         engine::KeyCode key, std::function<void()> action) {
        engine::Node* b = addButton(name, frames, text, engine::Vec2(x, 42), key, std::move(action));
        b->setAnchorPoint(anchor);
        const engine::Size bs = b->getContentSize();
        // A button that already has a "label" child gets no caption, which would show the text
        // twice.
        if (!b->getChildByName("label"))
            addText(*b, "caption", text, engine::Vec2(bs.width / 2, bs.height / 2 + 16), caption);
    };
    addChoice("no", "aero-btnshort", "NO", 70, engine::Vec2(0, 0), engine::KeyCode::N, [weak] {
        GameServices::logEvent("BTN_SAVEME_NO");
        if (SaveMeLayer* l = weak.get()) l->decline();
    });
    addChoice("yes", "aero-btnlong", "YES", size.width - 70, engine::Vec2(1, 0), engine::KeyCode::Y, [weak] {
        GameServices::logEvent("BTN_SAVEME_YES");
        if (SaveMeLayer* l = weak.get()) l->accept();
    });
    // Same answer as NO, but without logging a button press.
    setBackAction([weak] {
        if (SaveMeLayer* l = weak.get()) l->decline();
    });

    auto bar = addPicture(panel, "bar-time.png", engine::Vec2(size.width / 2, -50));
    // Without the bar picture the gem and the balance go straight on the panel, at the height the
    // bar would have had.
    engine::Node& holder = bar ? *bar : panel;
    const float barY = bar ? bar->getContentSize().height / 2 : -50;
    if (auto gem = addPicture(holder, "icon-gems.png", engine::Vec2(0, barY))) gem->setScale(0.8f);
    _gems = addText(holder, "gems", std::to_string(profileGems()), engine::Vec2(30, barY + 10),
                    {.size = 22, .shadow = true});
    _gems->setAnchorPoint(engine::Vec2(0, 0.5f));
}

void SaveMeLayer::onEnter() {
    DialogLayer::onEnter();
    // A dialog already on its way out must not start a new countdown.
    if (isClosing()) return;
    // Each entry gives the full time again, as onExit() has stopped the clock.
    _remaining = DataIndexManager::getInstance().getSaveMeTime();
    _countdown->setString(std::to_string(_remaining));
    _counting = true;
    schedule([this](float) { tick(); }, 1.0f, COUNTDOWN_KEY);
}

void SaveMeLayer::onExit() {
    stopCountdown();
    DialogLayer::onExit();
}

void SaveMeLayer::stopCountdown() {
    _counting = false;
    unschedule(COUNTDOWN_KEY);
}

// From 5 the label goes 4, 3, 2, 1; the fifth tick declines instead of showing 0.
void SaveMeLayer::tick() {
    _remaining -= 1;
    if (_remaining <= 0) {
        decline();
        return;
    }
    _countdown->setString(std::to_string(_remaining));
}

void SaveMeLayer::accept() {
    stopCountdown();
    ProfileManager* profile = ProfileManager::getInstance();
    // A balance equal to the price is enough: with 3 gems and a price of 3, 0 remain. With 2 the
    // label is refreshed and the callback kept, so that NO can still answer.
    if (profileGems() < _price) {
        // Short of gems: the offer stays, without its clock, until NO.
        _gems->setString(std::to_string(profileGems()));
        return;
    }
    profile->getCash().setValue(profileGems() - _price);
    // Paid for: saved now, so a crash during the rest of the level cannot take the gems and the life.
    profile->save();
    Result result = std::move(_result);
    // A moved-from std::function need not be empty, and decline() tests this member, so it is
    // cleared explicitly.
    _result = nullptr;
    // The lambda holds its own copy of the callback and so does not depend on this layer.
    close([result] {
        if (result) result(true);
    });
}

// The clock, NO and back can all arrive here. Once an answer has taken the callback or the dialog
// is closing, later calls end at the check.
void SaveMeLayer::decline() {
    stopCountdown();
    if (!_result || isClosing()) return;
    Result result = std::move(_result);
    _result = nullptr;
    close([result] {
        if (result) result(false);
    });
}
