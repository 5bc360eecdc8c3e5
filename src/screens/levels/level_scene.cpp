/*
 * Shows the worlds as a bar of icons and one world's levels on a planet, and leads from there to
 * the other screens. init builds the parts at their resting places, allIntoStage brings them in,
 * and allOffStage slides them out before a scene change. World icons and side buttons register in
 * _targets, which taps and pressButton both search, while the planet reports a chosen level
 * through a callback. _leaving is the shared lock: set during an exit or a planet change, it
 * refuses level choices, world switches and button presses. _planet may be null, so code using it
 * checks first.
 */
#include "screens/levels/level_scene.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_index_manager.hpp"
#include "data/encrypted_user_default.hpp"
#include "data/image_factory.hpp"
#include "data/image_manager.hpp"
#include "data/profile_manager.hpp"
#include "data/sound_driver.hpp"
#include "engine/actions/action_composite.hpp"
#include "engine/actions/action_ease.hpp"
#include "engine/actions/action_instant.hpp"
#include "engine/actions/action_interval.hpp"
#include "engine/base/random.hpp"
#include "engine/core/director.hpp"
#include "engine/core/event_dispatcher.hpp"
#include "engine/core/touch.hpp"
#include "engine/scene/label.hpp"
#include "game/driver/game_trace.hpp"
#include "game/level/big_sprite.hpp"
#include "hud/controls/control_layout_scene.hpp"
#include "lirana/back_key_utils.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "screens/achievements/achievements_scene.hpp"
#include "screens/alert_dialog.hpp"
#include "screens/levels/prepare_scene.hpp"
#include "screens/levels/selection_art.hpp"
#include "screens/menu/menu_scene.hpp"
#include "screens/menu/story_scene.hpp"
#include "services/game_services.hpp"

using Lirana::VisibleView;

namespace {

constexpr float PLANET_SCALE = 1.5f;
constexpr float WORLD_STEP = 128;

using selection_art::eased;
using selection_art::pictureOr;

// The node's current place becomes the goal, so it must be positioned before this call. It jumps
// to `from` at once, not after the delay, and stays there unless the caller runs the returned
// action.
engine::RefPtr<engine::Action> fromTo(engine::Node& node, const engine::Vec2& from, float seconds, float delay) {
    const engine::Vec2 to = node.getPosition();
    node.setPosition(from);
    return engine::Sequence::create(engine::DelayTime::create(delay), eased(engine::MoveTo::create(seconds, to)));
}

// Shared by initPlanet and switchPlanet, so a first planet and a later one come to rest on the
// same spot.
engine::Vec2 planetPlace() { return engine::Vec2(VisibleView::_centerX, VisibleView::_y + 10); }

void leaveTo(SceneFactory factory) {
    InterScene::run(std::move(factory), GameApplication::getBatchList("ui"), {}, "ui");
}

}  // namespace

engine::RefPtr<engine::Scene> LevelScene::createScene(bool fromMenu) {
    auto layer = create(fromMenu);
    if (!layer) return nullptr;
    auto scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<LevelScene> LevelScene::create(bool fromMenu) {
    engine::RefPtr<LevelScene> layer(new LevelScene());
    if (!layer->init(fromMenu)) return nullptr;
    return layer;
}

// Tries the world of the current level, then the one switchPlanet last saved, then the first world
// that has levels. On null, initPlanet leaves the scene without a planet.
WorldProperty* LevelScene::initialWorld() {
    LevelManager* levels = LevelManager::getInstance();
    if (LevelProperty* level = levels->getCurrentLevel(); level && level->getWorld()) return level->getWorld();
    if (WorldProperty* stored = levels->findWorld(EncryptedUserDefault::getString(CURRENT_WORLD_KEY))) return stored;
    for (const auto& w : levels->getWorlds())
        if (!w->getLevels().empty()) return w.get();
    return nullptr;
}

// Chooses the level the planet turns to. The current level wins if it belongs to this world and
// the player is switching worlds or the world is seasonal. Failing that, a switch to a seasonal
// world starts at its first level, and the remaining cases show the last unlocked one.
LevelProperty* LevelScene::initialLevel(WorldProperty& world, bool switching) {
    if (world.getLevels().empty()) return nullptr;
    LevelProperty* current = LevelManager::getInstance()->getCurrentLevel();
    if (current && current->getWorld() == &world && (switching || world.isSeasonal())) return current;
    if (switching && world.isSeasonal()) return world.getLevels().front().get();
    // The count must lie between 1 and the number of levels; 5 unlocked levels give index 4.
    return world.getLevels()[size_t(Planet::unlockedOf(world) - 1)].get();
}

// The order of steps counts: allIntoStage reads resting positions and the list of side buttons, so
// the bar, ship, planet and buttons must be in place before it runs.
bool LevelScene::init(bool fromMenu) {
    if (!Layer::init()) return false;
    setName("LevelScene");
    _fromMenu = fromMenu;
    engine::RefPtr<engine::Node> space = BigSprite::create("spacebg", 2, 1);
    if (!space)
        space =
            pictureOr("", engine::Size(VisibleView::_width, VisibleView::_height), engine::Color4B(16, 18, 48, 255));
    space->setPosition(VisibleView::_centerX, VisibleView::_centerY);
    addChild(space, 0);
    // Twinkling stars, drawn from the one seeded source so runs repeat.
    runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::CallFunc::create([this] {
            auto star = pictureOr(engine::randomInt(0, 9) > 4 ? "star2.png" : "star1.png", engine::Size(4, 4),
                                  engine::Color4B(255, 255, 220, 255));
            // The max keeps the upper bound from going negative in a view smaller than 101. An
            // 800-wide view gives 50 plus a number from the range 0 to 699, which leaves a margin
            // at both sides.
            star->setPosition(50 + float(engine::randomInt(0, std::max(0, int(VisibleView::_width) - 101))),
                              50 + float(engine::randomInt(0, std::max(0, int(VisibleView::_height) - 101))));
            star->setScale(0.5f + engine::random01() * 0.5f);
            star->setOpacity(0);
            star->setCascadeOpacityEnabled(true);
            // A star waits 0.25 to 0.75 seconds, fades in and out over one second and removes
            // itself. With a new one every 0.2 seconds, roughly six to nine exist at a time, so
            // the layer does not fill up.
            star->runAction(engine::Sequence::create(engine::DelayTime::create(0.25f + engine::random01() * 0.5f),
                                                     engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f),
                                                     engine::RemoveSelf::create()));
            addChild(star, 1);
        }),
        engine::DelayTime::create(0.2f))));
    addWorldBar();
    addShip();
    initPlanet();
    addSideButtons();
    allIntoStage(fromMenu);
    return true;
}

void LevelScene::addWorldBar() {
    _bar = pictureOr("bar-planets.png", engine::Size(VisibleView::_width, 150), engine::Color4B(40, 50, 100, 230));
    _bar->setName("bar");
    // Anchored by its top edge, which the next step puts 28 units above the view.
    _bar->setAnchorPoint(engine::Vec2(0.5f, 1));
    _bar->setPosition(VisibleView::_centerX, VisibleView::_y + VisibleView::_height + 28);
    addChild(_bar, 5);
    std::vector<WorldProperty*> shown;
    for (const auto& w : LevelManager::getInstance()->getWorlds())
        if (!w->isHidden()) shown.push_back(w.get());
    // Centres the row of icons on the bar. With a bar 800 wide and 3 shown worlds, x starts at
    // (800 - 384 + 128) / 2 = 272, and the icons stand at 272, 400 and 528.
    float x = (_bar->getContentSize().width - float(shown.size()) * WORLD_STEP + WORLD_STEP) / 2;
    for (WorldProperty* world : shown) {
        auto icon = pictureOr(world->getIcon() + ".png", engine::Size(72, 72), engine::Color4B(120, 170, 230, 255));
        icon->setName("world-" + world->getId());
        icon->setPosition(x, 100);
        _bar->addChild(icon, 1);
        auto name = engine::Label::createWithTTF(world->getName(), FONT, 12);
        name->setPosition(x, 48);
        _bar->addChild(name, 1);
        // The action keeps a bare world pointer, so the level manager must keep its worlds alive
        // as long as this scene can be tapped. Tapping the world already on show just clicks.
        _targets.push_back({icon->getName(), icon, [this, world] {
                                SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
                                if (world != _world) switchPlanet(world);
                            }});
        x += WORLD_STEP;
    }
}

void LevelScene::addShip() {
    _ship = pictureOr("space-tukoship.png", engine::Size(120, 80), engine::Color4B(220, 220, 235, 255));
    _ship->setName("ship");
    _ship->setPosition(VisibleView::_centerX, VisibleView::_y + VisibleView::_height - 190);
    // The two moves of 10 units cancel out, so the ship does not drift however long it bobs.
    auto bob = engine::RepeatForever::create(
        engine::Sequence::create(eased(engine::MoveBy::create(0.5f, engine::Vec2(0, -10))),
                                 eased(engine::MoveBy::create(0.5f, engine::Vec2(0, 10)))));
    bob->setTag(123);
    _ship->runAction(bob);
    // The light is optional. At z -1 it is drawn behind the ship, hanging by its top edge from 10
    // units below the ship's middle.
    if (auto light = ImageManager::getInstance()->createImage("tukoship-light")) {
        light->setAnchorPoint(engine::Vec2(0.5f, 1));
        light->setPosition(_ship->getContentSize().width / 2, _ship->getContentSize().height / 2 - 10);
        _ship->addChild(light, -1);
    }
    addChild(_ship, 3);
}

void LevelScene::initPlanet() {
    _world = initialWorld();
    if (!_world) return;
    // The scene holds the planet, and the planet is given this callback, so the way back to the
    // scene is weak to avoid a reference cycle.
    engine::WeakRef<LevelScene> weak(this);
    _planet = Planet::create(
        _world,
        [weak](LevelProperty* level) {
            if (LevelScene* s = weak.get()) s->onLevelSelected(level);
        },
        [](LevelProperty* level) { GameTrace::event("planet active " + level->getId()); });
    if (!_planet) return;
    _planet->setName("planet");
    _planet->setPosition(planetPlace());
    _planet->setScale(PLANET_SCALE);
    addChild(_planet, 2);
    _planet->turnToLevel(initialLevel(*_world, false));
}

// The order of the addSideButton calls is tied to the tables in allIntoStage and allOffStage,
// which pick a delay and a direction by index in _sides. A button inserted in the middle shifts
// the entries of those after it, so both tables must change with it.
void LevelScene::addSideButtons() {
    const float left = VisibleView::_x, right = VisibleView::_x + VisibleView::_width;
    const float bottom = VisibleView::_y, top = VisibleView::_y + VisibleView::_height;
    // The shape of the view sets how far the upper two buttons hang below its top: 1024 by 768
    // gives 0.75, so 160 units, while 800 by 480 gives 0.6, so 60.
    const bool tall = VisibleView::_height / VisibleView::_width > 0.7f;
    const float highY = top - (tall ? 160 : 60);
    // Makes an action that traces the screen at the press and changes scene after the slide-out.
    // The factory is captured by value because it is used after the press has returned. `trace` is
    // kept as a pointer, so it must be a string that outlives the scene, such as a literal.
    auto exitTo = [this](const char* trace, SceneFactory factory) {
        return [this, trace, factory] {
            GameTrace::event(trace);
            allOffStage([factory] { leaveTo(factory); });
        };
    };
    addSideButton("home", "aero-btnhome", 0.6f, {left + 50, bottom + 50}, "BTN_HOME",
                  exitTo("screen menu", [] { return MenuScene::createScene(false); }));
    addSideButton("twitter", "aero-btntwitter", 0.55f, {left + 50, bottom + 120}, "BTN_WM_SHARE_TWITTER",
                  [this] { shareTwitter(); });
    addSideButton("facebook", "aero-btnfb", 0.55f, {left + 50, bottom + 190}, "BTN_WM_SHARE_FACEBOOK",
                  [this] { shareFacebook(); });
    addSideButton("achievements", "aero-btnachievements", 0.6f, {right - 50, bottom + 50}, "BTN_ACHIEVEMENTS",
                  exitTo("screen achievements", [] { return AchievementsScene::createScene(); }));
    addSideButton("leaderboard", "aero-btngoogleleaderboard", 0.6f, {right - 50, bottom + 120}, "BTN_LEADERBOARD",
                  [] { GameServices::showLeaderboard(); });
    addSideButton("story", "aero-btnstory", 0.6f, {right - 50, bottom + 190}, "BTN_STORY",
                  exitTo("screen story", [] { return StoryScene::createScene(); }));
    addSideButton("more", "aero-btnmore", 0.5f, {left + 80, highY}, nullptr, {});
    // The layout editor plays a practice level behind it: it needs the level's sheets too.
    addSideButton("controls", "aero-btncontrols", 0.75f, {left + VisibleView::_width - 80, highY}, "BTN_CONTROLS",
                  [this] {
                      GameTrace::event("screen controls");
                      allOffStage([] {
                          std::vector<std::string> sheets = GameApplication::getBatchList("ui");
                          for (const std::string& s : GameApplication::getBatchList("game")) sheets.push_back(s);
                          InterScene::run([] { return ControlLayoutScene::createScene(); }, sheets, {}, "ui");
                      });
                  });
}

// Puts the button in two lists: _sides for the slides and _targets for presses. `event` is stored
// as a bare pointer, so pass a literal; null logs nothing, and an empty action is skipped.
void LevelScene::addSideButton(const std::string& name, const std::string& frames, float scale, const engine::Vec2& at,
                               const char* event, std::function<void()> action) {
    auto node = pictureOr(frames + "-normal.png", engine::Size(96, 96), engine::Color4B(240, 150, 40, 255));
    node->setName(name);
    node->setScale(scale);
    node->setPosition(at);
    addChild(node, 5);
    _sides.push_back(node);
    _targets.push_back({name, node, [event, action, name] {
                            if (name != "more") SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
                            if (event) GameServices::logEvent(event);
                            if (action) action();
                        }});
}

void LevelScene::allIntoStage(bool fromMenu) {
    _bar->runAction(fromTo(*_bar, _bar->getPosition() + engine::Vec2(0, _bar->getContentSize().height), 1, 0));
    // Indexed by the order in addSideButtons: three at the left, three at the right, then upper
    // left and upper right. Slot 4, for instance, starts 200 units to the right and waits 0.1
    // seconds. A ninth button would not slide, since the loops stop at the size of the tables.
    const float delays[] = {0, 0.1f, 0.2f, 0, 0.1f, 0.2f, 0.2f, 0.2f};
    const float shifts[] = {-200, -200, -200, 200, 200, 200, -200, 200};
    for (size_t i = 0; i < _sides.size() && i < 8; ++i) {
        engine::Node& n = *_sides[i];
        n.runAction(fromTo(n, n.getPosition() + engine::Vec2(shifts[i], 0), i == 7 ? 0.5f : 1, delays[i]));
    }
    if (fromMenu && _planet) {
        // Turned back a full circle, so the rotation by 360 below ends at the angle turnToLevel
        // chose.
        _planet->setRotation(_planet->getRotation() - 360);
        _planet->setScale(0.01f);
        _planet->setOpacity(0);
        // The resting place is read before the planet is moved away, as the last move has to
        // return there.
        const engine::Vec2 place = _planet->getPosition();
        _planet->setPosition(place + engine::Vec2(-300, 300));
        _planet->runAction(engine::Spawn::create(std::vector<engine::RefPtr<engine::Action>>{
            eased(engine::RotateBy::create(1, 360)), eased(engine::ScaleTo::create(1, PLANET_SCALE)),
            eased(engine::FadeTo::create(1, 255)), eased(engine::MoveTo::create(1, place))}));
        // On this path the ship grows where it stands, and the return skips the slide from below.
        _ship->setScale(0.01f);
        _ship->runAction(engine::ScaleTo::create(2, 1));
        return;
    }
    if (_planet)
        _planet->runAction(
            fromTo(*_planet, _planet->getPosition() - engine::Vec2(0, _planet->getContentSize().height), 1, 0));
    _ship->runAction(fromTo(*_ship, engine::Vec2(_ship->getPositionX(), -VisibleView::_centerY), 1, 0));
}

// Sets the lock and does not clear it: `then` is expected to replace the scene. It runs after
// EXIT_SECONDS without waiting for the side buttons whose slides began up to 0.2 seconds late.
void LevelScene::allOffStage(std::function<void()> then) {
    _leaving = true;
    _bar->runAction(eased(engine::MoveBy::create(EXIT_SECONDS, engine::Vec2(0, _bar->getContentSize().height))));
    if (_planet)
        _planet->runAction(
            eased(engine::MoveBy::create(EXIT_SECONDS, engine::Vec2(0, -_planet->getContentSize().height))));
    _ship->runAction(
        eased(engine::MoveTo::create(EXIT_SECONDS, engine::Vec2(_ship->getPositionX(), -VisibleView::_centerY))));
    // Keep in step with the tables in allIntoStage, so that each button leaves towards the side it
    // came from.
    const float delays[] = {0, 0.1f, 0.2f, 0, 0.1f, 0.2f, 0.2f, 0.2f};
    const float shifts[] = {-200, -200, -200, 200, 200, 200, -200, 200};
    for (size_t i = 0; i < _sides.size() && i < 8; ++i)
        _sides[i]->runAction(
            engine::Sequence::create(engine::DelayTime::create(delays[i]),
                                     eased(engine::MoveBy::create(EXIT_SECONDS, engine::Vec2(shifts[i], 0)))));
    runAction(engine::Sequence::create(engine::DelayTime::create(EXIT_SECONDS), engine::CallFunc::create(then)));
}

void LevelScene::onLevelSelected(LevelProperty* level) {
    if (_leaving || !level || !_planet) return;
    // With 5 levels unlocked, list indexes 0 to 4 may be chosen and 5 is refused.
    if (level->getListIndex() >= Planet::unlockedOf(*_world)) {
        GameTrace::event("planet locked " + level->getId());  // silent for the player
        return;
    }
    SoundDriver::getInstance()->playSound(SoundDriver::CLICK);
    // Held by reference because the prepare scene is created after the exit animation, long after
    // the planet's call has returned.
    engine::RefPtr<LevelProperty> chosen(level);
    LevelManager::getInstance()->setCurrentLevel(level);
    GameTrace::event("planet selected " + level->getId());
    allOffStage([chosen] {
        GameTrace::event("screen prepare " + chosen->getId());
        leaveTo([chosen] { return PrepareScene::createScene(chosen.get()); });
    });
}

// No negative text is set, so OK is the single button. If the dialog cannot be created, the
// message still remains in _lastAlert and in the trace.
void LevelScene::alert(const std::string& message) {
    _lastAlert = message;
    GameTrace::event("alert " + message);
    AlertDialog::CreateParams params;
    params.message = message;
    params.positiveText = "OK";
    params.positiveCallback = [](AlertDialog* d) { d->dismiss(); };
    params.cancelCallback = [](AlertDialog* d) { d->dismiss(); };
    if (auto dialog = AlertDialog::create(std::move(params))) dialog->show();
}

// The steps that can refuse come first: a world that does not open shows its message, and one
// without a planet returns, both while the old planet, _world and the saved world are still
// unchanged.
void LevelScene::switchPlanet(WorldProperty* world) {
    if (_leaving || !world) return;
    // Read before openWorld, which may unlock the world. The notice below is meant for a world
    // that was locked until this call.
    const bool wasLocked = world->isLocked();
    const WorldProperty::Opening opening = LevelManager::getInstance()->openWorld(world->getId());
    if (!opening.opened) {
        alert(opening.message);
        return;
    }
    if (wasLocked) GameServices::notifyWorldUnlocked(world->getId());
    engine::WeakRef<LevelScene> weak(this);
    auto next = Planet::create(
        world,
        [weak](LevelProperty* level) {
            if (LevelScene* s = weak.get()) s->onLevelSelected(level);
        },
        [](LevelProperty* level) { GameTrace::event("planet active " + level->getId()); });
    if (!next) return;  // reported: the world has no levels
    retirePlanet();
    _world = world;
    // initialWorld reads this back when there is no current level with a world.
    EncryptedUserDefault::saveString(CURRENT_WORLD_KEY, world->getId());
    GameTrace::event("planet world " + world->getId());
    _planet = next;
    _planet->setName("planet");
    addChild(_planet, 2);
    _planet->turnToLevel(initialLevel(*world, true));
    // turnToLevel has already set the final angle. The entrance tilts the planet 30 degrees away
    // from it and then turns back to exactly this value.
    const float turned = _planet->getRotation();
    _planet->setRotation(turned + 30);
    _planet->setOpacity(0);
    _planet->setScale(0.2f);
    _planet->setPosition(VisibleView::_width, VisibleView::_y + 310);
    _planet->runAction(engine::Spawn::create(std::vector<engine::RefPtr<engine::Action>>{
        eased(engine::RotateTo::create(0.5f, turned)), eased(engine::FadeIn::create(0.5f)),
        eased(engine::MoveTo::create(0.5f, planetPlace())), eased(engine::ScaleTo::create(0.5f, PLANET_SCALE))}));
    // Taps wait for the new planet to settle.
    _leaving = true;
    // Releases the lock after the same 0.5 seconds the entrance takes. Presses and level choices
    // are refused meanwhile, so neither can start an exit whose own lock this would clear.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([weak] {
                                           if (LevelScene* s = weak.get()) s->_leaving = false;
                                       })));
}

// The old planet stays a child of the layer for its 0.5 second exit and then removes itself. It is
// renamed because the new planet takes the name "planet" while both are in the scene.
void LevelScene::retirePlanet() {
    if (!_planet) return;
    engine::RefPtr<Planet> old = _planet;
    old->setName("retired");
    old->stopMotion();
    old->runAction(
        engine::Sequence::create(engine::Spawn::create(std::vector<engine::RefPtr<engine::Action>>{
                                     eased(engine::RotateBy::create(0.5f, -30)), eased(engine::FadeOut::create(0.5f)),
                                     eased(engine::MoveBy::create(0.5f, engine::Vec2(-VisibleView::_width / 2, 300))),
                                     eased(engine::ScaleTo::create(0.5f, 0.2f))}),
                                 engine::RemoveSelf::create()));
}

// Pays a share reward unless `done` is already true. It flips `done` but does not store it: the
// caller keeps the lasting flag in the profile. "twshare" selects the Twitter reward and another
// name the Facebook one, and reward.cash decides between the cash and gold purses.
void LevelScene::rewardFirstShare(const char* which, bool& done) {
    (void)which;
    if (done) return;
    done = true;
    const SocialReward& reward = std::string(which) == "twshare" ? DataIndexManager::getInstance().getTwShareReward()
                                                                 : DataIndexManager::getInstance().getFbShareReward();
    ProfileManager* profile = ProfileManager::getInstance();
    EncryptedInt& purse = reward.cash ? profile->getCash() : profile->getGold();
    purse.setValue(purse.getValue() + reward.amount.getValue());
    profile->save();  // a reward is saved when given
}

void LevelScene::shareTwitter() {
    GameServices::shareTwitter();
    ProfileManager* profile = ProfileManager::getInstance();
    // A local copy, so a difference from the profile after the call means the reward was just
    // paid, and the flag is then set and saved. On later shares both are true and nothing changes.
    bool done = profile->getTweeted();
    rewardFirstShare("twshare", done);
    if (done != profile->getTweeted()) {
        profile->setTweeted(true);
        profile->save();
    }
}

void LevelScene::shareFacebook() {
    GameServices::shareApp({});
    ProfileManager* profile = ProfileManager::getInstance();
    bool done = profile->getShared();
    if (done) return;
    // Set before the reward is paid, so the save inside rewardFirstShare stores the flag together
    // with the money; no save follows here.
    profile->setShared(true);
    rewardFirstShare("fbshare", done);
}

// Taps end up here too, so the lock and the lookup are the same for both ways of pressing. The
// first entry with the name runs, which means names in _targets must be unique.
bool LevelScene::pressButton(const std::string& name) {
    if (_leaving) return false;
    for (const Target& t : _targets)
        if (t.name == name) {
            // A copy, so the captured values survive even if the action causes the entry to be
            // destroyed.
            std::function<void()> action = t.action;
            action();
            return true;
        }
    return false;
}

// Tests in each node's own space, so a button scaled to 0.55 has a touch area scaled with it.
// Where two overlap, the earlier entry wins, and world icons come before side buttons because init
// adds the bar first.
const LevelScene::Target* LevelScene::targetAt(const engine::Vec2& location) const {
    for (const Target& t : _targets) {
        const engine::Vec2 p = t.node->convertToNodeSpace(location);
        const engine::Size s = t.node->getContentSize();
        if (p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height) return &t;
    }
    return nullptr;
}

void LevelScene::onEnter() {
    Layer::onEnter();
    GameServices::logView("Worlds");
    engine::WeakRef<LevelScene> weak(this);
    _touches = engine::EventListenerTouchOneByOne::create();
    _touches->setSwallowTouches(true);
    _touches->onTouchBegan = [weak](engine::Touch* t, engine::Event*) {
        LevelScene* s = weak.get();
        // Claiming just the touches that land on a target leaves the others for the planet.
        return s && s->targetAt(t->getLocation()) != nullptr;
    };
    _touches->onTouchEnded = [weak](engine::Touch* t, engine::Event*) {
        engine::RefPtr<LevelScene> s(weak.get());
        if (!s || s->_leaving) return;
        const Target* up = s->targetAt(t->getLocation());
        // A tap must start and end on the same target. Comparing entry addresses relies on
        // _targets staying as init built it.
        if (up && up == s->targetAt(t->getStartLocation())) s->pressButton(up->name);
    };
    // Above the planet: the bar and side buttons sit over its box.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(_touches, -1);
    // Back replaces the scene directly with a 0.3 second change, without the slide-out that the
    // home button plays.
    Lirana::BackKeyUtils::getInstance()->pushListener(this, [] {
        GameTrace::event("screen menu");
        engine::Director::getInstance()->replaceScene(MenuScene::createScene(false), 0.3f);
        return true;
    });
    // Coming from the menu, the music is left as it is. Otherwise the menu music starts after half
    // a second, unless background music is already playing by then.
    if (!_fromMenu)
        runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([] {
                                               SoundDriver* sound = SoundDriver::getInstance();
                                               if (!sound->isBgMusicPlaying()) sound->startBgMusic("bgm-menu");
                                           })));
}

// Undoes onEnter. A fixed-priority listener is not tied to a node, so it has to be removed by hand
// or it would go on receiving touches after the layer has left.
void LevelScene::onExit() {
    if (Lirana::BackKeyUtils* keys = Lirana::BackKeyUtils::peekInstance()) keys->popListener(this);
    if (_touches) engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_touches.get());
    _touches = nullptr;
    Layer::onExit();
}
