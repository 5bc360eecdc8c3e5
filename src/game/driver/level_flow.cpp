/*
 * Connects a running level with the player's session, the HUD and the dialogs. An attempt opens in
 * startAttempt, which snapshots the missions already completed; ending an attempt and choosing its
 * dialogs compare against that snapshot. It is settled by finishAttempt or endAttemptLost, after
 * which showWin or showLose picks the dialog. The snapshot and the pending seasonal finish are
 * function-level statics, so they outlive the scene and the driver and are renewed at each start.
 * Dialog buttons lead back through the helpers here: restart, level selection, next level or
 * sharing.
 */
#include "game/driver/level_flow.hpp"

#include <algorithm>

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "engine/core/director.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/tiled/tmx_tiled_map.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/encounters/check_point_rules.hpp"
#include "game/level/map_layer.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/visible_view.hpp"
#include "progression/level_manager.hpp"
#include "progression/mission_property.hpp"
#include "progression/player_manager.hpp"
#include "screens/levels/level_scene.hpp"
#include "screens/levels/prepare_scene.hpp"
#include "screens/lose_layer.hpp"
#include "screens/missions_layer.hpp"
#include "screens/noel_result_layer.hpp"
#include "screens/pause_layer.hpp"
#include "screens/save_me_layer.hpp"
#include "screens/win_layer.hpp"
#include "services/game_services.hpp"

namespace {
// Both shareCard and captureScreen write under this name.
constexpr const char* CARD_FILE = "card.png";

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

// An empty scene that runs its work once its entering transition is over.
class TransitScene : public engine::Scene {
public:
    // The constructor is private, so a scene comes only from here, already initialised and holding
    // its work. When init fails the result is null, and restartLevel then leaves the running scene
    // in place.
    static engine::RefPtr<TransitScene> create(std::function<void()> then) {
        engine::RefPtr<TransitScene> scene(new TransitScene());
        if (!scene->init()) return nullptr;
        scene->_then = std::move(then);
        return scene;
    }
    void onEnterTransitionDidFinish() override {
        engine::Scene::onEnterTransitionDidFinish();
        // The work is moved to a local and the member cleared before the call. It therefore runs
        // at most once, even if the scene is entered again, and the callable stays alive while it
        // replaces the very scene that held it.
        std::function<void()> then = std::move(_then);
        _then = nullptr;
        if (then) then();
    }

private:
    TransitScene() = default;
    std::function<void()> _then;
};

// Replaces the level with a fresh scene of the same map, through an empty scene so the old level is
// gone before the new one is built.
// The one restart path: an unsettled attempt is dismissed (settled ones ignore it), the carried items
// come out of the stock again (not in the seasonal world), the missions are rebuilt.
void restartLevel(const std::string& map, bool refill = true) {
    // Map and flag are captured by value because this runs only after the transition, when the
    // dialog that asked for the restart may no longer exist. The order matters: the driver is
    // stopped and the old attempt dismissed first, then items and missions are prepared, and only
    // then is the new scene created on top of them.
    auto transit = TransitScene::create([map, refill] {
        if (GameDriver::hasInstance()) GameDriver::getInstance()->stop();
        PlayerManager* player = PlayerManager::getInstance();
        player->gameDismissed();
        if (refill) player->refillPickups();
        player->initMissions(LevelManager::getInstance()->getCurrentLevel());
        engine::RefPtr<engine::Scene> next = MainGameScene::createScene(ControlMode::CUSTOM, map);
        if (next) engine::Director::getInstance()->replaceScene(next, 0.1f);
    });
    if (transit) engine::Director::getInstance()->replaceScene(transit, 0.3f);
}

void goToLevels() {
    GameTrace::event("screen levels");
    // InterScene receives a function that builds the scene rather than a finished scene, so
    // nothing of the level selection is constructed here.
    InterScene::run([] { return LevelScene::createScene(false); }, GameApplication::getBatchList("ui"),
                    GameApplication::getBatchList("game"), "ui");
}

void quitLevel() {
    // Used from the pause dialog, where the attempt is still open and has to be dismissed. The end
    // dialogs are given plain goToLevels instead.
    PlayerManager::getInstance()->gameDismissed();
    goToLevels();
}

// The world's next level becomes current and is prepared; after the last, the level selection.
void nextLevel() {
    LevelProperty* level = LevelManager::hasInstance() ? LevelManager::getInstance()->getCurrentLevel() : nullptr;
    WorldProperty* world = level ? level->getWorld() : nullptr;
    // In a world of five levels, list index 3 gives 4, which is opened; index 4 gives 5, which is
    // past the end and leads to the level selection. Without a level the world is null too, so the
    // 0 is never used as an index.
    const size_t next = level ? size_t(level->getListIndex()) + 1 : 0;
    if (!world || next >= world->getLevels().size()) {
        goToLevels();
        return;
    }
    // A counted reference, captured by the lambda below, keeps the level alive until the prepare
    // scene has been built from it.
    engine::RefPtr<LevelProperty> chosen = world->getLevels()[next];
    LevelManager::getInstance()->setCurrentLevel(chosen.get());
    GameTrace::event("screen prepare " + chosen->getId());
    InterScene::run([chosen] { return PrepareScene::createScene(chosen.get()); }, GameApplication::getBatchList("ui"),
                    GameApplication::getBatchList("game"), "ui");
}

// "card.png" of the running scene, then the post; `done` hears whether it went out.
void shareCard(const std::function<void(bool)>& done) {
    using Lirana::VisibleView;
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // A missing scene and a failed texture both end as a null texture, so one check reports the
    // failure for the two.
    auto texture = scene ? engine::RenderTexture::create(int(VisibleView::_width), int(VisibleView::_height)) : nullptr;
    if (!texture) {
        if (done) done(false);
        return;
    }
    texture->render(*scene);
    // The callback holds its own copy of done, since the reference parameter need not outlive this
    // call. Each path answers once: false here when writing failed, otherwise done is handed on to
    // the post.
    texture->saveToFile(CARD_FILE, [done](bool written, const std::string& path) {
        GameTrace::event(written ? "card" : "card failed");
        if (!written) {
            if (done) done(false);
            return;
        }
        GameServices::postScore(path, done);
    });
}

// The order is restart, level selection, next level, share. The seasonal result passes refill as
// false, so its restart takes no items from the stock.
DialogLayer::EndActions endActions(const std::string& map, bool refill) {
    return {[map, refill] { restartLevel(map, refill); }, &goToLevels, &nextLevel, &shareCard};
}

// Missions the level recorded as completed when this attempt began.
DialogLayer::MissionFlags& earlierMissions() {
    // Filled by startAttempt and only read afterwards. It has to stay as it was at the start, or a
    // mission completed during this attempt would no longer count as new.
    static DialogLayer::MissionFlags flags{};
    return flags;
}

bool missionNewlyCompleted() {
    const DialogLayer::MissionFlags& earlier = earlierMissions();
    for (const auto& m : PlayerManager::getInstance()->getMissions()) {
        const int i = m->getIndex();
        // With flag 0 set and flag 1 clear, a completed mission 0 is passed over and a completed
        // mission 1 answers true. An index outside the flags counts as not completed earlier, and
        // the range check keeps it from reading past the array.
        if (m->isCompleted() && !(i >= 0 && i < int(earlier.size()) && earlier[size_t(i)])) return true;
    }
    return false;
}

// A seasonal attempt lost after completing a mission ends as a finish, once its missions are shown.
bool& seasonalFinishPending() {
    // Set by endAttemptLost, consumed by showLose and cleared by startAttempt, so it cannot carry
    // over into the next attempt.
    static bool pending = false;
    return pending;
}
// The level being played, when the map is one of the catalogue's.
LevelProperty* currentLevel() {
    return LevelManager::hasInstance() ? LevelManager::getInstance()->getCurrentLevel() : nullptr;
}

// A "score.*" map property, defaulting to the world's "pp" value.
int pointValue(engine::TMXTiledMap* map, const char* property, const WorldProperty* world, const char* ppKey) {
    const int fallback = world ? world->getPowerPointValue(ppKey) : 0;
    const engine::Value v = map ? map->getProperty(property) : engine::Value();
    // A number or string on the map wins over the world's value, even when it is 0; a negative one
    // such as -5 becomes 0. A property of another type, or none, gives the fallback, which is not
    // clamped.
    return v.isNumber() || v.isString() ? std::max(0, v.asInt()) : fallback;
}
}  // namespace

std::string LevelFlow::currentWorldName() {
    LevelProperty* level = currentLevel();
    // Maps played without a current level, or with one that has no world, use this name.
    return level && level->getWorld() ? level->getWorld()->getId() : "babyland";
}

void LevelFlow::addEffect(const std::string& name, const engine::Vec2& position) {
    if (!GameDriver::hasInstance()) return;
    MapLayer* layer = GameDriver::getInstance()->getMapLayer();
    const DataMap& description = DataIndexManager::getInstance().getParticleData(name);
    // An effect is decoration: without a driver, a layer or a description the call simply does
    // nothing.
    if (!layer || description.empty()) return;
    auto effect = engine::ParticleSystem::createWithDictionary(description);
    if (!effect) return;
    effect->setAutoRemoveOnFinish(true);
    effect->setPosition(position);
    layer->addChild(effect, 50);
}

void LevelFlow::startAttempt(GameDriver& driver) {
    PlayerManager* player = PlayerManager::getInstance();
    player->init();
    LevelProperty* level = currentLevel();
    const WorldProperty* world = level ? level->getWorld() : nullptr;
    engine::TMXTiledMap* map = driver.getMapLayer() ? driver.getMapLayer()->getTiledMap() : nullptr;
    // These depend on both the map and the world, so they are worked out anew for each attempt.
    player->setPointValues({pointValue(map, "score.egg", world, "egg"), pointValue(map, "score.life", world, "heart"),
                            pointValue(map, "score.shuriken", world, "bullet"),
                            pointValue(map, "score.gold", world, "coin"),
                            pointValue(map, "score.time", world, "time")});
    player->setTimeLeft(driver.getTimeLeft());
    // Cleared before the copy, because without a catalogue level the loop is skipped and the flags
    // of the previously played level would otherwise remain.
    earlierMissions() = {};
    seasonalFinishPending() = false;
    if (level)
        for (size_t i = 0; i < earlierMissions().size(); ++i) earlierMissions()[i] = level->isMissionCompleted(int(i));
    refreshHud();
}

void LevelFlow::showTime(float secondsLeft) { HudDriver::getInstance()->updateTime(secondsLeft); }

// Time is left out: it belongs to the driver and arrives separately through showTime.
void LevelFlow::refreshHud() {
    HudDriver* hud = HudDriver::getInstance();
    hud->updateLives();
    hud->updateCoins();
    hud->updateShurikens();
    hud->updateScore();
}

void LevelFlow::giveLifeIfSaved(GameDriver& driver) {
    PlayerManager* player = PlayerManager::getInstance();
    // With lives remaining nothing happens at all, so play is not resumed from here either.
    if (player->getLives() > 0) return;
    player->giveLife();
    refreshHud();
    driver.resume();
}

int LevelFlow::takeLife() {
    PlayerManager* player = PlayerManager::getInstance();
    player->takeLife();
    player->notifyCharacterDied();
    refreshHud();
    // Read after the deduction, so 0 means that the life just taken was the last.
    return player->getLives();
}

int LevelFlow::getLives() { return PlayerManager::getInstance()->getLives(); }

void LevelFlow::finishAttempt(GameDriver& driver) {
    PlayerManager* player = PlayerManager::getInstance();
    // The time goes in before finish, so that the session settles with the driver's final value
    // and not the one stored at the start.
    player->setTimeLeft(driver.getTimeLeft());
    player->finish();
}

void LevelFlow::endAttemptLost(GameDriver& driver) {
    (void)driver;
    LevelProperty* level = currentLevel();
    // Must be followed by showLose. When a seasonal attempt completed a new mission, gameOver is
    // withheld and the attempt stays open until showLose finishes it.
    seasonalFinishPending() = level && level->getWorld() && level->getWorld()->isSeasonal() && missionNewlyCompleted();
    if (!seasonalFinishPending()) PlayerManager::getInstance()->gameOver();
}

void LevelFlow::vibrate() { HudDriver::getInstance()->vibrateDevice(); }

namespace {
void showSeasonalResult(const std::string& map) {
    GameTrace::event("dialog noel");
    if (auto dialog = NoelResultLayer::create(endActions(map, false))) {
        dialog->show();
        return;
    }
    reportDataError("UI", "noel", "the seasonal result cannot be built; to the level selection");
    goToLevels();
}
}  // namespace

void LevelFlow::showPause(GameDriver& driver) {
    engine::Scene* scene = runningScene();
    if (!scene) return;
    GameTrace::event("dialog pause");
    // The dialog's callbacks can be called when the driver is already gone, so they hold it weakly
    // and do nothing in that case.
    engine::WeakRef<GameDriver> weak(&driver);
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    // Serves both the resume button, once the dialog has closed, and the failure path below.
    auto resumeNow = [weak] {
        if (GameDriver* d = weak.get()) {
            d->setControlsLocked(false);
            d->resume();
        }
    };
    auto resume = [resumeNow](PauseLayer& dialog) { dialog.close(resumeNow); };
    auto capture = [weak](PauseLayer&) {
        if (GameDriver* d = weak.get()) d->captureScreen();
    };
    // Restart takes the default refill, and replaces the scene without closing the dialog first;
    // quitting closes it and leaves afterwards.
    auto dialog = PauseLayer::create([map](PauseLayer&) { restartLevel(map); },
                                     [](PauseLayer& dialog) { dialog.close(&quitLevel); }, resume, capture);
    if (!dialog) {
        reportDataError("UI", "pause", "the pause dialog cannot be built; play resumes");
        resumeNow();
        return;
    }
    dialog->show();
}

void LevelFlow::showSaveMe(GameDriver& driver, std::function<void(bool)> result) {
    (void)driver;
    engine::Scene* scene = runningScene();
    GameTrace::event("dialog saveme");
    auto dialog = scene ? SaveMeLayer::create([result](bool saved) {
        GameTrace::event(saved ? "saveme yes" : "saveme no");
        result(saved);
    })
                        : nullptr;
    // The result is still delivered when there is no scene or no dialog, but before this function
    // returns. Callers must be ready for an answer during the call.
    if (!dialog) {
        reportDataError("UI", "saveme", "the save-me dialog cannot be built; it declines");
        result(false);
        return;
    }
    dialog->show();
}

void LevelFlow::showLose(GameDriver& driver) {
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    engine::Scene* scene = runningScene();
    if (!scene) return;
    if (seasonalFinishPending()) {
        // A seasonal attempt with a new mission: its missions, then the finish and the gifts.
        seasonalFinishPending() = false;
        GameTrace::event("dialog missions");
        // Finishing waits until the missions dialog is done, or happens at once when that dialog
        // cannot be built, so the attempt is settled either way.
        auto finishSeasonal = [map] {
            PlayerManager::getInstance()->finish();
            showSeasonalResult(map);
        };
        auto missions = MissionsLayer::create(finishSeasonal, true, earlierMissions());
        if (missions) {
            missions->show();
        } else {
            finishSeasonal();
        }
        return;
    }
    GameTrace::event("dialog lose");
    if (auto dialog = LoseLayer::create(endActions(map, true))) {
        dialog->show();
        return;
    }
    reportDataError("UI", "lose", "the lose dialog cannot be built; to the level selection");
    goToLevels();
}

void LevelFlow::showWin(GameDriver& driver) {
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    engine::Scene* scene = runningScene();
    if (!scene) return;
    LevelProperty* level = currentLevel();
    if (level && level->getWorld() && level->getWorld()->isSeasonal()) {
        // Unlike in showLose, finish is not called on this path; the missions are shown first only
        // if one is new, and the result follows.
        if (!missionNewlyCompleted()) {
            showSeasonalResult(map);
            return;
        }
        GameTrace::event("dialog missions");
        auto missions = MissionsLayer::create([map] { showSeasonalResult(map); }, true, earlierMissions());
        if (missions) {
            missions->show();
        } else {
            showSeasonalResult(map);
        }
        return;
    }
    // Only a trace line: the win dialog receives the earlier flags itself, and no separate
    // missions dialog is opened.
    if (missionNewlyCompleted()) GameTrace::event("dialog missions");
    GameTrace::event("dialog win");
    if (auto dialog = WinLayer::create(endActions(map, true), earlierMissions())) {
        dialog->show();
        return;
    }
    reportDataError("UI", "win", "the win dialog cannot be built; to the level selection");
    goToLevels();
}

void LevelFlow::showMissions(GameDriver& driver, std::function<void()> closed) {
    (void)driver;
    GameTrace::event("dialog missions");
    engine::Scene* scene = runningScene();
    auto dialog = scene ? MissionsLayer::create(closed, false, earlierMissions()) : nullptr;
    if (!dialog) {
        // Whoever waits for the dialog to close must still be told, so a missing dialog counts as
        // closed immediately.
        closed();
        return;
    }
    dialog->show();
}

void LevelFlow::captureScreen(GameDriver& driver) {
    MapLayer* layer = driver.getMapLayer();
    if (!layer) return;
    using Lirana::VisibleView;
    auto texture = engine::RenderTexture::create(int(VisibleView::_width), int(VisibleView::_height));
    if (!texture) return;
    // Draws the map layer alone, where shareCard draws the whole running scene.
    texture->render(*layer);
    // The score goes out only with a picture to show: after the file is written.
    texture->saveToFile(CARD_FILE, [](bool written, const std::string&) {
        if (written) GameTrace::event("card");
    });
}

void LevelFlow::openDoor(GameDriver& driver, Quenda::Entity* door) { driver.openDoor(door); }

bool LevelFlow::bringBoss(GameDriver& driver, const std::string& prototype, const std::string& location,
                          const std::string& arrival, const std::string& departure) {
    return CheckPointRules::bringBoss(driver, prototype, location, arrival, departure);
}
