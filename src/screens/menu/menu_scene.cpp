/*
 * Builds the title screen, plays its entrance, and hands over to the level selection or straight
 * to a first level. createScene wraps an initialised menu in a scene; init makes the buttons, then
 * the pictures, then a black cover that reveal lifts. The buttons' rise is started apart from
 * that, once the transition into the scene has finished. Button, cover and back-key callbacks hold
 * the menu weakly and do nothing once it is gone. The leaving flag, set by play, keeps a second
 * tap from starting another scene change.
 */
#include "screens/menu/menu_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/core/director.hpp"
#include "engine/platform/run_loop.hpp"
#include "engine/skeleton/skeleton_animation.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/level/big_sprite.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/object_factory.hpp"
#include "lirana/tiled_button.hpp"
#include "lirana/ui_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/level_property.hpp"
#include "progression/player_manager.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/menu/settings_layer.hpp"
#include "services/game_services.hpp"
#include "services/native_message_utils.hpp"
#include "services/native_messages.hpp"

using engine::RefPtr;
using engine::Vec2;
using Lirana::VisibleView;

namespace {

// Seconds the cover takes to fade. On the first opening it follows a 0.25 s wait, so the screen is
// clear after 0.35 s; otherwise the fade begins at once and takes 0.55 s.
constexpr float COVER_FADE_FIRST = 0.1f;
constexpr float COVER_FADE = 0.55f;
constexpr float MESSAGE_DELAY = 0.5f;

// Returns the base action type, so moves, scales and fades can all go through it and into a
// sequence. The motion starts fast and slows towards its end.
template <typename A>
RefPtr<engine::Action> eased(const RefPtr<A>& action) {
    return engine::EaseQuadOut::create(action);
}

// Moves the node from `fromY` back to where it stands now, after `delay`.
void riseFrom(engine::Node& node, float fromY, float seconds, float delay) {
    // The target is read before the node is moved; in the other order the node would "rise" to the
    // place it starts from. The node must therefore stand at its resting place when this is
    // called, not halfway through an earlier rise.
    const Vec2 to = node.getPosition();
    node.setPositionY(fromY);
    node.runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), eased(engine::MoveTo::create(seconds, to))));
}

}  // namespace

// The pictures may be null, the buttons not once init has succeeded. These references are held
// besides those of the node tree, so the cover still exists here after it has removed itself from
// the menu.
struct MenuScene::Impl {
    RefPtr<engine::Node> background;
    RefPtr<engine::SkeletonAnimation> title;
    RefPtr<engine::Sprite> cover;
    RefPtr<Lirana::TiledButton> play, settings, rate;
    // Nothing sets this back to false, so one menu leaves at most once.
    bool leaving = false;
};

// Constructor and destructor are defined below Impl because the unique_ptr needs the complete type
// to create and delete it.
MenuScene::MenuScene() : _impl(std::make_unique<Impl>()) {}
MenuScene::~MenuScene() = default;

// Returns null when init fails; the half-built menu is then dropped with its reference.
RefPtr<engine::Scene> MenuScene::createScene(bool firstTime) {
    RefPtr<MenuScene> menu(new MenuScene());
    if (!menu->init(firstTime)) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(menu);
    return scene;
}

bool MenuScene::init(bool firstTime) {
    if (!Node::init()) return false;
    setName("MenuScene");
    const Vec2 centre(VisibleView::_centerX, VisibleView::_centerY);
    // The buttons are the screen; the pictures around them are decoration and may be missing.
    addButtons();
    if (!_impl->play || !_impl->settings || !_impl->rate) return false;

    _impl->background = BigSprite::create("spacebg", 2, 1);
    if (_impl->background) {
        _impl->background->setName("background");
        _impl->background->setPosition(centre);
        addChild(_impl->background, -1);
    }
    _impl->title = engine::SkeletonAnimation::createWithJsonFile(TITLE_SKELETON, TITLE_ATLAS);
    if (_impl->title) {
        _impl->title->setName("title");
        _impl->title->setPosition(VisibleView::_centerX - 30, VisibleView::_y);
        addChild(_impl->title, 0);
    } else {
        reportDataError(TITLE_SKELETON, "skeleton", "the title animation cannot be loaded");
    }
    _impl->cover = Lirana::UIUtils::createRectangle(VisibleView::_width, VisibleView::_height, engine::Color3B::BLACK);
    _impl->cover->setName("cover");
    _impl->cover->setPosition(centre);
    // The buttons and pictures use orders from -1 to 1, so 100 keeps the cover in front of them
    // until it has faded.
    addChild(_impl->cover, 100);

    // A pulse of 1.5 s: half a second up to 1.1, one second back to 1.0. It starts and ends at the
    // scale addButtons gave the button, and as it changes only the scale it can run along with the
    // rise, which changes only the position.
    _impl->play->runAction(engine::RepeatForever::create(engine::Sequence::create(
        eased(engine::ScaleTo::create(0.5f, 1.1f)), eased(engine::ScaleTo::create(1.0f, 1.0f)))));
    // Comes last because without the first-time delay it uses the cover and the title immediately.
    reveal(firstTime);
    return true;
}

// Creates all three buttons before placing any. If one is missing none is added to the menu, and
// init finds the null pointer and fails.
void MenuScene::addButtons() {
    // The menu owns the buttons and the buttons own their callbacks, so a strong reference in a
    // callback would be a cycle that is never freed.
    engine::WeakRef<MenuScene> weak(this);
    // Play acts on the end of any touch that began on it, wherever the finger is lifted.
    _impl->play = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnplay-normal.png", "aero-btnplay-pressed.png",
        [weak](Lirana::Button*, engine::Touch*, Lirana::TouchPhase phase) {
            // The strong reference taken here keeps the menu alive until play returns, even if the
            // scene change lets go of it.
            if (phase == Lirana::TouchPhase::ENDED)
                if (RefPtr<MenuScene> menu{weak.get()}) menu->play();
            return true;
        });
    _impl->settings = Lirana::TiledButton::createWithSpriteFrameName(
        "aero-btnsettings-normal.png", "aero-btnsettings-pressed.png", Lirana::Button::createSimpleDelegate([weak] {
            if (RefPtr<MenuScene> menu{weak.get()}) menu->openSettings();
        }));
    _impl->rate = Lirana::TiledButton::createWithSpriteFrameName("aero-btnrate-normal.png", "aero-btnrate-pressed.png",
                                                                 Lirana::Button::createSimpleDelegate([weak] {
                                                                     if (RefPtr<MenuScene> menu{weak.get()})
                                                                         menu->rate();
                                                                 }));
    if (!_impl->play || !_impl->settings || !_impl->rate) {
        reportDataError("menu", "pictures", "a button picture of the title screen is missing");
        return;
    }
    // Borrowed pointers: the buttons are owned by _impl, and the table lasts only for this call.
    struct Place {
        Lirana::TiledButton* button;
        const char* name;
        float scale;
        Vec2 at;
        int z;
    };
    const float x0 = VisibleView::_x, y0 = VisibleView::_y;
    // Resting places, which riseFrom later reads back as its targets. Settings and rate sit 60
    // above the bottom edge, 80 apart; play is drawn above them and the title.
    const Place places[] = {
        {_impl->play.get(), "play", 1.0f, {VisibleView::_centerX + 40, VisibleView::_centerY - 70}, 1},
        {_impl->settings.get(), "settings", 0.4f, {x0 + 60, y0 + 60}, 0},
        {_impl->rate.get(), "rate", 0.4f, {x0 + 140, y0 + 60}, 0},
    };
    for (const Place& p : places) {
        p.button->setName(p.name);
        p.button->setScale(p.scale);
        p.button->setPosition(p.at);
        p.button->setTouchEnabled(true);
        addChild(RefPtr<engine::Node>(p.button), p.z);
    }
}

// Both ways of opening share one step, lift, and differ in when it runs and how long the fade
// takes.
void MenuScene::reveal(bool firstTime) {
    engine::WeakRef<MenuScene> weak(this);
    auto lift = [weak](float fade) {
        MenuScene* menu = weak.get();
        if (!menu) return;
        menu->_impl->cover->runAction(
            engine::Sequence::create(engine::FadeOut::create(fade), engine::RemoveSelf::create()));
        if (menu->_impl->title) {
            // "Fly" plays once; "Steady" is queued on the same track and then loops for as long as
            // the title is shown.
            menu->_impl->title->setAnimation(0, "Fly", false);
            menu->_impl->title->addAnimation(0, "Steady", true);
        }
    };
    // The callback takes its own copy of lift, since the local one is gone before the delay ends.
    if (firstTime)
        runAction(engine::Sequence::create(engine::DelayTime::create(FIRST_REVEAL_DELAY),
                                           engine::CallFunc::create([lift] { lift(COVER_FADE_FIRST); })));
    else
        lift(COVER_FADE);
}

void MenuScene::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    enterStage();
}

// Staggers the entrance from the moment the transition ends: settings rises from 0.3 to 0.6 s,
// rate from 0.6 to 0.9 s, play from 1.0 to 1.4 s, with the message sound at 0.5 s.
void MenuScene::enterStage() {
    if (_impl->background) {
        // Without cascading, the opacity would not reach the node's children and they would not
        // fade in with it.
        _impl->background->setCascadeOpacityEnabled(true);
        _impl->background->setOpacity(0);
        _impl->background->runAction(eased(engine::FadeTo::create(0.5f, 255)));
    }
    const float h = VisibleView::_height, cy = VisibleView::_centerY;
    // The start heights are negative, below the resting places. With a visible area 640 high from
    // y = 0, play starts at -320 and rises to 320 - 70 = 250.
    riseFrom(*_impl->play, -h / 2, 0.4f, 1.0f);
    riseFrom(*_impl->settings, -cy, 0.3f, 0.3f);
    riseFrom(*_impl->rate, -cy, 0.3f, 0.6f);
    runAction(engine::Sequence::create(engine::DelayTime::create(MESSAGE_DELAY), engine::CallFunc::create([] {
                                           SoundDriver::getInstance()->playSound(SoundDriver::MESSAGE);
                                       })));
}

void MenuScene::onEnter() {
    Node::onEnter();
    SoundDriver* sound = SoundDriver::getInstance();
    // Music that is already playing goes on, so coming here from a screen that left it running
    // does not restart it.
    if (!sound->isBgMusicPlaying()) sound->startBgMusic(MUSIC);
    GameServices::logView("Home");
    engine::WeakRef<MenuScene> weak(this);
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [weak] {
        if (RefPtr<MenuScene> menu{weak.get()}) menu->askToQuit();
        return true;
    });
}

void MenuScene::onExit() {
    // The listener is removed by the same pointer onEnter registered it with, so the two calls
    // must stay paired.
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    Node::onExit();
}

// The flag is raised before anything else, so a further tap during the change of scene returns at
// once.
void MenuScene::play() {
    if (_impl->leaving) return;
    _impl->leaving = true;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    GameServices::logEvent("START_GAME");
    // A missing key counts as a first run. It is cleared before the level starts, so the shortcut
    // past the level selection is taken only once.
    if (EncryptedUserDefault::getBool(FIRST_RUN_KEY, true)) {
        EncryptedUserDefault::saveBool(FIRST_RUN_KEY, false);
        startFirstLevel();
        return;
    }
    GameTrace::event("screen levels");
    InterScene::run([] { return LevelScene::createScene(true); });
}

// Takes the first level of the first world that has one, skipping null and empty worlds: with
// worlds of 0 and 12 levels it is the first of the second world.
void MenuScene::startFirstLevel() {
    RefPtr<LevelProperty> first;
    for (const auto& world : LevelManager::getInstance()->getWorlds())
        if (world && !world->getLevels().empty()) {
            first = world->getLevels().front();
            break;
        }
    if (!first) {
        // No level to start: the selection says what there is.
        reportDataError("menu", "worlds", "no world has a level; opening the level selection");
        GameTrace::event("screen levels");
        InterScene::run([] { return LevelScene::createScene(true); });
        return;
    }
    GameTrace::event("screen game " + first->getId());
    // The builder holds its own reference to the level, which keeps it alive until it is called.
    // The current level and its missions are set before the game scene is created, so both are in
    // place by then.
    InterScene::run(
        [first]() -> RefPtr<engine::Scene> {
            LevelManager::getInstance()->setCurrentLevel(first.get());
            PlayerManager::getInstance()->initMissions(first.get(), first->getMissions());
            return MainGameScene::createScene(ControlMode::CUSTOM, first->getFilename());
        },
        GameApplication::getBatchList("game"), GameApplication::getBatchList("ui"), "game");
}

void MenuScene::openSettings() {
    if (_impl->leaving) return;
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    if (RefPtr<SettingsLayer> panel = Lirana::ObjectFactory::createWithInit<SettingsLayer>()) panel->show();
    GameServices::logEvent("BTN_SETTINGS");
}

// The menu stays on screen: the page is opened by a native message with an empty value, so the
// leaving flag is not touched.
void MenuScene::rate() {
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    NativeMessageUtils::sendMessage(NativeMessages::OPEN_RATE_URL, DataValue());
    GameServices::logEvent("BTN_RATE");
    GameTrace::event("menu rate");
}

void MenuScene::askToQuit() {
    AlertDialog::CreateParams params;
    params.message = QUIT_QUESTION;
    params.positiveText = "YES";
    params.negativeText = "NO";
    params.positiveCallback = [](AlertDialog*) {
        GameTrace::event("menu quit");
        engine::Director* director = engine::Director::getInstance();
        // The back-key stack lives on the notification node: it leaves the stage with the game.
        if (RefPtr<engine::Node> notification{director->getNotificationNode()}) {
            notification->onExit();
            director->setNotificationNode(nullptr);
        }
        engine::RunLoop::requestExit(0);
    };
    params.negativeCallback = [](AlertDialog* dialog) { dialog->dismiss(); };
    if (RefPtr<AlertDialog> dialog = AlertDialog::create(std::move(params))) dialog->show();
}

bool MenuScene::isLeaving() const { return _impl->leaving; }
// These pointers are borrowed from the menu and are null until init has created the buttons.
Lirana::TiledButton* MenuScene::getPlayButton() const { return _impl->play.get(); }
Lirana::TiledButton* MenuScene::getSettingsButton() const { return _impl->settings.get(); }
Lirana::TiledButton* MenuScene::getRateButton() const { return _impl->rate.get(); }
