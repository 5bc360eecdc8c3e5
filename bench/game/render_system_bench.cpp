// The render system's per-frame cost over the same work done straight on plain arrays: culling, one
// frame step of a four-frame animation and the body-to-node sync, for animated physics entities of
// which half lie outside the screen. The same real sprites and Box2D bodies serve both; the physics
// step between frames is not timed (manual time: pausing the timer costs more than a frame here).
#include <benchmark/benchmark.h>
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <chrono>
#include <string>
#include <vector>

#include "data/animation_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/animation.hpp"
#include "engine/assets/image.hpp"
#include "engine/assets/sprite_frame_cache.hpp"
#include "engine/assets/texture_cache.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/render/level_view.hpp"
#include "game/components/render/render_component.hpp"
#include "game/components/render/render_system.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "lirana/visible_view.hpp"
#include "quenda/world.hpp"

namespace {

using engine::RefPtr;
using Clock = std::chrono::steady_clock;

constexpr float FRAME = 1.0f / 60;
constexpr int FRAMES = 4;

// Supplies the render system with just a level node and a level that is never catching up.
class BenchLevel : public LevelView {
public:
    engine::Node* getLevelNode() override { return node.get(); }
    bool isCatchingUp() const override { return false; }
    RefPtr<engine::Node> node = engine::Node::create();
};

// Sprites on the level node, each with a moving body; odd ones far to the right of the screen.
struct Level {
    explicit Level(int count) {
        // Fixes the horizontal screen range at 0 to 960, which the sprite positions below are
        // chosen against.
        Lirana::VisibleView::_x = 0;
        Lirana::VisibleView::_width = 960;
        physics = PhysicsWorld::create();
        // Without gravity or contacts each body keeps the constant velocity it is given below.
        physics->getWorld().SetGravity(b2Vec2(0, 0));
        physics->makeCurrent();
        std::string frameList;
        for (int f = 0; f < FRAMES; ++f) {
            // Each image is one flat value: 0, 60, 120 and 180. More than five frames would wrap
            // past 255.
            auto image = engine::Image::createWithPixels(16, 16, std::vector<uint8_t>(16 * 16 * 4, uint8_t(60 * f)));
            const std::string name = "bench" + std::to_string(f) + ".png";
            auto texture = engine::TextureCache::getInstance().addImage(*image, name);
            auto frame = engine::SpriteFrame::create(texture, engine::Rect(0, 0, 16, 16));
            // The frames are registered under the names that the JSON list below uses, so this has
            // to come before the animation property is made from that list.
            engine::SpriteFrameCache::getInstance().addSpriteFrame(frame, name);
            frames.push_back(frame);
            frameList += (f ? ", \"" : "\"") + name + "\"";
        }
        // The delay equals one frame at 60 Hz, so every update moves each animation on by one
        // picture, the case with the most frame changes.
        walk = PropertyProtocol::createProperty<AnimationProperty>(
            Lirana::JsonUtils::getValueFromJson(R"({"name": "bench-walk", "delay": 0.016666668, "frames": [)" +
                                                frameList + "]}")
                .asValueMap());
        for (int i = 0; i < count; ++i) {
            auto sprite = engine::Sprite::createWithSpriteFrame(frames[0]);
            // Even sprites fall between 20 and 918, inside the 960 wide screen; odd ones start at
            // 5001, far outside it. For example, sprite 902 is at 22 and sprite 903 at 5903.
            const float x = i % 2 ? 5000.0f + i : 20.0f + (i % 900);
            const float y = 20.0f + (i % 600);
            sprite->setPosition(x, y);
            level.node->addChild(sprite);
            b2BodyDef def;
            def.type = b2_dynamicBody;
            // 48 pixels make a metre; `rawStep` multiplies by the same number on the way back.
            def.position.Set(x / 48, y / 48);
            // Half a metre a second is 0.4 pixels a frame, so an enabled body has moved at every
            // step and its sprite needs syncing. The movement is only vertical, so no sprite
            // crosses the left or right edge of the screen.
            def.linearVelocity.Set(0, i % 3 ? 0.5f : -0.5f);
            b2Body* body = physics->getWorld().CreateBody(&def);
            b2PolygonShape box;
            box.SetAsBox(0.15f, 0.15f);
            b2FixtureDef fixture;
            fixture.shape = &box;
            fixture.density = 1;
            fixture.filter.maskBits = 0;  // no contacts: the untimed physics step stays short
            body->CreateFixture(&fixture);
            sprites.push_back(sprite);
            bodies.push_back(body);
        }
    }
    ~Level() {
        // The sprites are released before the texture and frame caches. Dropping the physics world
        // also destroys the bodies, so the pointers in `bodies` must not be used after that.
        sprites.clear();
        physics = nullptr;
        engine::AnimationCache::freeInstance();
        engine::SpriteFrameCache::freeInstance();
        engine::TextureCache::freeInstance();
    }

    RefPtr<PhysicsWorld> physics;
    BenchLevel level;
    std::vector<RefPtr<engine::SpriteFrame>> frames;
    RefPtr<AnimationProperty> walk;
    std::vector<RefPtr<engine::Sprite>> sprites;
    std::vector<b2Body*> bodies;
};

void BM_RenderSystem(benchmark::State& state) {
    Quenda::World::cleanInstance();
    Level scene(static_cast<int>(state.range(0)));
    Quenda::World* world = Quenda::World::getInstance();
    auto* system = static_cast<RenderSystem*>(world->addSystem(engine::makeRef<RenderSystem>()));
    // The view belongs to `scene`, so the world that holds this system is cleaned at the end of
    // the function, before `scene` is destroyed.
    system->setLevelView(&scene.level);
    world->initialize();
    for (size_t i = 0; i < scene.sprites.size(); ++i) {
        RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(RenderComponent::create(scene.sprites[i]));
        e->addComponent(PhysicsComponent::create(scene.bodies[i]));
        RefPtr<AnimationComponent> animation = AnimationComponent::create();
        animation->addAnimation("walk", scene.walk.get());
        animation->changeAnimation("walk");
        e->addComponent(animation);
        e->addToWorld();
    }
    // An untimed first pass, which takes in the new entities and leaves one-off work out of the
    // measurement. `BM_RawSync` likewise makes one `rawStep` call before its loop.
    world->update(FRAME);
    for (auto _ : state) {
        scene.physics->step(FRAME);
        const auto start = Clock::now();
        world->update(FRAME);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Quenda::World::cleanInstance();
}
BENCHMARK(BM_RenderSystem)->Arg(2000)->UseManualTime();

struct RawEntity {
    b2Body* body;
    engine::Sprite* sprite;
    // The body's position at the last sync. The sprite is moved by the difference from it.
    b2Vec2 last;
    // Starts at -1, meaning no picture chosen yet, so the first advance lands on picture 0.
    int frame;
    float elapsed;
};

void rawStep(std::vector<RawEntity>& entities, const std::vector<RefPtr<engine::SpriteFrame>>& frames,
             const engine::Node* layer, float left, float right, float delay) {
    for (RawEntity& e : entities) {
        engine::Sprite& sprite = *e.sprite;
        // The bounds are in the layer's coordinates, so they can be compared only with the
        // position of a direct child of it.
        if (sprite.getParent() == layer) {
            // Half the sprite's width, 8 pixels here, plus the render system's own margin, so both
            // versions cull at the same distance.
            const float reach = sprite.getContentSize().width / 2 + RenderSystem::CULLING_MARGIN;
            const float x = sprite.getPositionX();
            const bool inside = x >= left - reach && x <= right + reach;
            if (sprite.isVisible() != inside) sprite.setVisible(inside);
        }

        e.elapsed += FRAME;
        if (e.elapsed >= delay) {
            // Subtracts the delay rather than setting zero, so leftover time carries into the next
            // frame. At most one picture is advanced per call.
            e.elapsed -= delay;
            e.frame = e.frame + 1 < FRAMES ? e.frame + 1 : 0;
            // A hidden sprite keeps counting pictures but is not given them, which saves the
            // change while its animation stays in time.
            if (sprite.isVisible()) sprite.setSpriteFrame(frames[static_cast<size_t>(e.frame)]);
        }

        const b2Vec2& p = e.body->GetPosition();
        if (p.x != e.last.x || p.y != e.last.y) {
            // Moves the sprite by the body's displacement instead of placing it at the body, so
            // any offset between the two is kept.
            sprite.setPosition(sprite.getPosition() + engine::Vec2(p.x - e.last.x, p.y - e.last.y) * 48);
            e.last = p;
        }
        // Comes after culling, so the body follows this frame's visibility. Box2D does not move a
        // disabled body, so off-screen entities also skip the position sync from then on.
        if (e.body->IsEnabled() != sprite.isVisible()) e.body->SetEnabled(sprite.isVisible());
    }
}

void BM_RawSync(benchmark::State& state) {
    Level scene(static_cast<int>(state.range(0)));
    std::vector<RawEntity> entities;
    for (size_t i = 0; i < scene.sprites.size(); ++i)
        entities.push_back({scene.bodies[i], scene.sprites[i].get(), scene.bodies[i]->GetPosition(), -1, 0});
    // Converts the screen edges to the layer's coordinates; with the layer at 0 they are 0 and
    // 960. The layer does not move during the run, so computing them once is enough.
    const float left = -scene.level.node->getPositionX();
    const float right = Lirana::VisibleView::_width - scene.level.node->getPositionX();
    const float delay = scene.walk->getDelay();
    rawStep(entities, scene.frames, scene.level.node.get(), left, right, delay);
    for (auto _ : state) {
        scene.physics->step(FRAME);
        const auto start = Clock::now();
        rawStep(entities, scene.frames, scene.level.node.get(), left, right, delay);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawSync)->Arg(2000)->UseManualTime();

}  // namespace
