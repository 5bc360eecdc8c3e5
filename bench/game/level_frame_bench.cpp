// One frame of a level's game logic and physics (no drawing) against Box2D's step alone on the same
// world, both after the same 600 frames of running and jumping on the largest demo level.
#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <string>

#include "app/game_application.hpp"
#include "bench/support/allocation_counter.hpp"
#include "data/data_index_manager.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist_reader.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/base/log.hpp"
#include "engine/base/random.hpp"
#include "engine/core/director.hpp"
#include "game/components/register_components.hpp"
#include "game/driver/game_driver.hpp"
#include "game/driver/main_game_scene.hpp"
#include "game/physics/physics_world.hpp"
#include "lirana/visible_view.hpp"

namespace {

constexpr float FRAME = 1.0f / 60;
constexpr const char* LEVEL = "Maps/lev3.tmx";
const char* const FOLDERS[] = {"Character", "BG", "Misc", "Story", "UI", "Data", "Missions", "Sounds", "fonts", "fx"};

// The game as the runner starts it, without a screen: content, catalogues and the level's scene.
class LevelSession {
public:
    bool open() {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        const std::string root = std::string(PLATFORMER_BINARY_DIR) + "/content/";
        auto& files = engine::FileUtils::getInstance();
        files.addSearchPath(root);
        for (const char* f : FOLDERS) files.addSearchPath(root + f);
        DataIndexManager::setParticleReader([](const std::string& file) {
            engine::PlistReader::Result r = engine::PlistReader::readFile(file);
            return r.ok() && r.value.isMap() ? r.value.asValueMap() : DataMap();
        });
        engine::Director* director = engine::Director::getInstance();
        director->setDesignResolutionSize(960, 640, engine::ResolutionPolicy::SHOW_ALL);
        Lirana::VisibleView::init(960, 640, 1);
        engine::Random::seed(11);
        registerComponentKinds();
        engine::SpriteFrameCache::getInstance().addSpriteFramesWithFile("game.plist");
        auto scene = MainGameScene::createScene(ControlMode::CUSTOM, LEVEL);
        if (!scene) return false;
        director->runWithScene(scene);
        for (int i = 0; i < 600; ++i) frame();
        return GameDriver::hasInstance() && GameDriver::getInstance()->isStarted();
    }
    // A frame of play: running right, a jump every 40 frames.
    void frame() {
        MainGameScene* game = MainGameScene::getCurrentInstance();
        if (game && _frame == 120) game->onKeyPressed(engine::KeyCode::D);
        if (game && _frame % 40 == 0) game->onKeyPressed(engine::KeyCode::W);
        if (game && _frame % 40 == 10) game->onKeyReleased(engine::KeyCode::W);
        engine::Director::getInstance()->step(FRAME);
        ++_frame;
    }

private:
    int _frame = 0;
};

LevelSession& session() {
    static LevelSession s;
    static bool ok = s.open();
    if (!ok) std::abort();
    return s;
}

void BM_LevelFrame(benchmark::State& state) {
    LevelSession& s = session();
    if (!GameDriver::peekInstance() || !GameDriver::peekInstance()->isStarted()) {
        state.SkipWithError("the level ended during the warm-up");
        return;
    }
    uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        const uint64_t before = bench_support::allocationCount();
        s.frame();
        allocations += bench_support::allocationCount() - before;
        ++frames;
    }
    state.counters["allocs_per_frame"] = frames ? double(allocations) / double(frames) : 0;
}
// A fixed count keeps the measured frames inside the level's time (20 s of play after 10 s).
BENCHMARK(BM_LevelFrame)->Iterations(1200);

void BM_Box2DStep(benchmark::State& state) {
    session();
    GameDriver* driver = GameDriver::peekInstance();
    if (!driver || !driver->getPhysicsWorld()) {
        state.SkipWithError("the level ended before the measurement");
        return;
    }
    b2World& world = driver->getPhysicsWorld()->getWorld();
    for (auto _ : state) world.Step(FRAME, PhysicsWorld::VELOCITY_ITERATIONS, PhysicsWorld::POSITION_ITERATIONS);
}
BENCHMARK(BM_Box2DStep)->Iterations(1200);

}  // namespace
