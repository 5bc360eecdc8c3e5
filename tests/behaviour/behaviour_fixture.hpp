#pragma once

#include <box2d/b2_body.h>

#include <string>

#include "behaviour/ai_component.hpp"
#include "behaviour/ai_protocol.hpp"
#include "data/json_utils.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/physics_component.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace behaviour_test {

using engine::RefPtr;

// A parameter map from JSON; empty text is an empty map.
inline DataMap parameters(const std::string& json) {
    DataValue v = Lirana::JsonUtils::getValueFromJson(json.empty() ? "{}" : json);
    EXPECT_TRUE(v.isMap()) << json;
    return v.isMap() ? v.asValueMap() : DataMap();
}

// A 30 x 12 m level on the real driver: a floor whose top is at y = 1 m, the hero standing on it at
// x = 3 m, past its entrance. `extra` adds map objects (platforms as pixels, y down).
class BehaviourFixture : public level_test::LevelFixture {
protected:
    static constexpr const char* FLOOR = R"(  <object id="1" x="0" y="528" width="1440" height="48"/>
)";
    void play(const std::string& platforms = FLOOR, bool withHero = true) {
        const std::string hero = withHero
                                     ? R"(  <object id="2" name="character" x="144" y="432" width="48" height="48"/>
)"
                                     : "";
        ASSERT_TRUE(build(level_test::tmx(30, 12, {},
                                          " <objectgroup name=\"Platforms\">\n" + platforms +
                                              " </objectgroup>\n <objectgroup name=\"Entities\">\n" + hero +
                                              " </objectgroup>\n")));
        enter();
        director.advance(2.0f);  // past the entrance
        d = driver();
        ASSERT_TRUE(d);
    }

    // An entity of the record placed at `at` (metres), its node on the map layer as the level puts it.
    // `instanceJson` is the map object's record, when not empty.
    RefPtr<Quenda::Entity> spawn(const std::string& json, const b2Vec2& at = b2Vec2(8, 1.5f),
                                 const std::string& instanceJson = "") {
        DataValue record = Lirana::JsonUtils::getValueFromJson(json);
        DataValue instance = Lirana::JsonUtils::getValueFromJson(instanceJson.empty() ? "{}" : instanceJson);
        EXPECT_TRUE(record.isMap()) << json;
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(
            record.asValueMap(), instanceJson.empty() ? nullptr : &instance.asValueMap());
        EXPECT_TRUE(e) << json;
        if (!e) return nullptr;
        if (auto* render = e->getComponent<RenderComponent>())
            layer->addChild(RefPtr<engine::Node>(render->getNode()), 4);
        d->adjustPosition(e.get(), at);
        return e;
    }

    // A 1 x 1 m box tagged Monster with the "ai" init record given (its members, without braces), drawn
    // with a sprite so it can be flipped. `body` is "dynamic", "kinematic" or "static".
    static std::string monster(const std::string& ai, const std::string& body = "dynamic",
                               const std::string& more = "") {
        return R"({"render": {"image": "mob-walk0.png"}, "physics": {"body": {"type": ")" + body +
               R"(", "fixedRotation": true, "fixtures": [{"kind": "solidbox", "width": 1, "height": 1,
               "density": 1, "friction": 0, "tag": "Monster", "catBits": "Monster",
               "maskBits": "Platform|Character"}]}}, "ai": {})" +
               more + R"(, "init": {"physics": {}, "ai": {)" + ai + "}}}";
    }

    static AiProtocol* protocolOf(Quenda::Entity* e) {
        auto* ai = e ? e->getComponent<AiComponent>() : nullptr;
        return ai ? ai->getProtocol() : nullptr;
    }
    static b2Body* bodyOf(Quenda::Entity* e) {
        auto* physics = e ? e->getComponent<PhysicsComponent>() : nullptr;
        return physics ? physics->getBody() : nullptr;
    }
    static bool flipped(Quenda::Entity* e) { return e->getComponent<RenderComponent>()->isFlippedX(); }
    void heroAt(const b2Vec2& p) const {
        d->getHeroBody()->SetTransform(p, 0);
        d->getHeroBody()->SetLinearVelocity(b2Vec2(0, 0));
    }
    // Runs the entity's script alone, `times` updates of `dt`, with no physics step between them.
    static void update(Quenda::Entity* e, int times = 1, float dt = 0.25f) {
        for (int i = 0; i < times; ++i)
            if (AiProtocol* p = protocolOf(e)) p->update(dt);
    }

    GameDriver* d = nullptr;
};

}  // namespace behaviour_test
