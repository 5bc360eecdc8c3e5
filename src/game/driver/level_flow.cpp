#include "game/driver/level_flow.hpp"

#include "app/game_application.hpp"
#include "app/inter_scene.hpp"
#include "app/title_scene.hpp"
#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "engine/core/director.hpp"
#include "engine/fx/particle_system.hpp"
#include "engine/scene/render_texture.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/game_trace.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/level/map_layer.hpp"
#include "hud/hud_driver.hpp"
#include "lirana/visible_view.hpp"
#include "progression/player_manager.hpp"
#include "screens/lose_layer.hpp"
#include "screens/missions_layer.hpp"
#include "screens/pause_layer.hpp"
#include "screens/save_me_layer.hpp"
#include "screens/win_layer.hpp"

namespace {
constexpr const char* CARD_FILE = "card.png";

engine::Scene* runningScene() { return engine::Director::getInstance()->getRunningScene(); }

// An empty scene that runs its work once its entering transition is over.
class TransitScene : public engine::Scene {
public:
    static engine::RefPtr<TransitScene> create(std::function<void()> then) {
        engine::RefPtr<TransitScene> scene(new TransitScene());
        if (!scene->init()) return nullptr;
        scene->_then = std::move(then);
        return scene;
    }
    void onEnterTransitionDidFinish() override {
        engine::Scene::onEnterTransitionDidFinish();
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
void restartLevel(const std::string& map) {
    auto transit = TransitScene::create([map] {
        if (GameDriver::hasInstance()) GameDriver::getInstance()->stop();
        PlayerManager::getInstance()->gameDismissed();
        engine::RefPtr<engine::Scene> next = MainGameScene::createScene(ControlMode::CUSTOM, map);
        if (next) engine::Director::getInstance()->replaceScene(next, 0.1f);
    });
    if (transit) engine::Director::getInstance()->replaceScene(transit, 0.3f);
}

void quitLevel() {
    PlayerManager::getInstance()->gameDismissed();
    // Until the level selection exists the title stands in for it.
    InterScene::run(&TitleScene::createScene, GameApplication::getBatchList("ui"),
                    GameApplication::getBatchList("game"), std::string());
}
}  // namespace

std::string LevelFlow::currentWorldName() { return "babyland"; }

void LevelFlow::addEffect(const std::string& name, const engine::Vec2& position) {
    if (!GameDriver::hasInstance()) return;
    MapLayer* layer = GameDriver::getInstance()->getMapLayer();
    const DataMap& description = DataIndexManager::getInstance().getParticleData(name);
    if (!layer || description.empty()) return;
    auto effect = engine::ParticleSystem::createWithDictionary(description);
    if (!effect) return;
    effect->setAutoRemoveOnFinish(true);
    effect->setPosition(position);
    layer->addChild(effect, 50);
}

void LevelFlow::startAttempt(GameDriver& driver) {
    (void)driver;
    PlayerManager::getInstance()->init();
    refreshHud();
}

void LevelFlow::showTime(float secondsLeft) { HudDriver::getInstance()->updateTime(secondsLeft); }

void LevelFlow::refreshHud() {
    HudDriver* hud = HudDriver::getInstance();
    hud->updateLives();
    hud->updateCoins();
    hud->updateShurikens();
    hud->updateScore();
}

void LevelFlow::giveLifeIfSaved(GameDriver& driver) {
    PlayerManager* player = PlayerManager::getInstance();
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
    return player->getLives();
}

int LevelFlow::getLives() { return PlayerManager::getInstance()->getLives(); }

void LevelFlow::finishAttempt(GameDriver& driver) {
    (void)driver;
    PlayerManager::getInstance()->finish();
}

void LevelFlow::endAttemptLost(GameDriver& driver) {
    (void)driver;
    PlayerManager::getInstance()->gameOver();
}

void LevelFlow::vibrate() { HudDriver::getInstance()->vibrateDevice(); }

void LevelFlow::showPause(GameDriver& driver) {
    engine::Scene* scene = runningScene();
    if (!scene) return;
    GameTrace::event("dialog pause");
    engine::WeakRef<GameDriver> weak(&driver);
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    auto resume = [weak](PauseLayer& dialog) {
        dialog.close([weak] {
            if (GameDriver* d = weak.get()) {
                d->setControlsLocked(false);
                d->resume();
            }
        });
    };
    auto dialog = PauseLayer::create([map](PauseLayer&) { restartLevel(map); },
                                     [](PauseLayer& dialog) { dialog.close(&quitLevel); }, resume);
    if (dialog) dialog->show();
}

void LevelFlow::showSaveMe(GameDriver& driver, std::function<void(bool)> result) {
    (void)driver;
    engine::Scene* scene = runningScene();
    GameTrace::event("dialog saveme");
    auto dialog = scene ? SaveMeLayer::create(result) : nullptr;
    if (!dialog) {
        result(false);
        return;
    }
    dialog->show();
}

void LevelFlow::showLose(GameDriver& driver) {
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    GameTrace::event("dialog lose");
    engine::Scene* scene = runningScene();
    if (!scene) return;
    if (auto dialog = LoseLayer::create([map] { restartLevel(map); }, [] { quitLevel(); })) dialog->show();
}

void LevelFlow::showWin(GameDriver& driver) {
    const std::string map = driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : std::string();
    GameTrace::event("dialog win");
    engine::Scene* scene = runningScene();
    if (!scene) return;
    // Until levels are catalogued "next" goes where "levels" goes.
    if (auto dialog = WinLayer::create([map] { restartLevel(map); }, [] { quitLevel(); }, [] { quitLevel(); }))
        dialog->show();
}

void LevelFlow::showMissions(GameDriver& driver, std::function<void()> closed) {
    (void)driver;
    GameTrace::event("dialog missions");
    engine::Scene* scene = runningScene();
    auto dialog = scene ? MissionsLayer::create(closed) : nullptr;
    if (!dialog) {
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
    texture->render(*layer);
    // The score goes out only with a picture to show: after the file is written.
    texture->saveToFile(CARD_FILE, [](bool written, const std::string&) {
        if (written) GameTrace::event("card");
    });
}

void LevelFlow::openDoor(GameDriver& driver, Quenda::Entity* door) {
    (void)driver;
    (void)door;
}

bool LevelFlow::bringBoss(GameDriver& driver, const std::string& prototype, const std::string& location,
                          const std::string& arrival, const std::string& departure) {
    (void)arrival;
    (void)departure;
    Quenda::Entity* place = driver.getEntityByName(location);
    if (!place || prototype.empty() || !driver.findPrototype(prototype)) {
        reportDataError(driver.getMapLayer() ? driver.getMapLayer()->getMapFile() : "level", "boss",
                        "the boss location \"" + location + "\" or prototype \"" + prototype + "\" is missing");
        return false;
    }
    return false;
}
