/*
 * Gives the encounter tests a running level with the hero in normal play, along with helpers that
 * build monsters, coins and other entities from JSON records. SetUp builds and enters the level
 * and lets the entrance pass before it fills the driver and player pointers. The helpers go
 * through the entity factory and then move the body to its place, so a test can hand the result to
 * the rules directly or let the physics step find the contact.
 */
#pragma once

#include <box2d/b2_body.h>

#include <cstdio>
#include <string>

#include "data/data_index_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/physics_component.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace encounter_test {

using engine::RefPtr;
using level_test::LevelFixture;
using level_test::tmx;

// A floor along the bottom, the hero standing on it at x = 3 m.
const char* const LEVEL = R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="528" width="1440" height="48"/>
 </objectgroup>
 <objectgroup name="Entities">
  <object id="2" name="character" x="144" y="432" width="48" height="48"/>
 </objectgroup>
)";

class EncounterFixture : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        ASSERT_TRUE(build(tmx(30, 12, {}, LEVEL)));
        enter();
        director.advance(2.0f);  // past the entrance
        d = driver();
        ASSERT_EQ(d->getState(), GameDriver::STATE_NORMAL);
        player = PlayerManager::getInstance();
    }
    // Built from the record; a body is put at `at` (metres), as the level puts a map object's.
    RefPtr<Quenda::Entity> entity(const std::string& json, const b2Vec2& at = b2Vec2(0, 0)) {
        // A record without a physics part, such as a bare button, gives an entity that is not
        // placed anywhere. A null result from the factory is returned as it is.
        DataValue record = Lirana::JsonUtils::getValueFromJson(json);
        EXPECT_TRUE(record.isMap()) << json;
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(record.asValueMap());
        if (PhysicsComponent* physics = e ? e->getComponent<PhysicsComponent>() : nullptr) {
            physics->getBody()->SetTransform(at, 0);
            // A sleeping body would not start a contact by itself, so it is woken after the move.
            physics->getBody()->SetAwake(true);
        }
        return e;
    }
    // A walking box on the floor at x metres.
    RefPtr<Quenda::Entity> monster(int hp, bool stompable = true, float x = 8, bool deadlyArms = true) {
        // snprintf cuts off what does not fit, so a longer record needs a larger buffer or the
        // JSON becomes invalid.
        char json[768];
        std::snprintf(json, sizeof json, R"({"physics": {"body": {"type": "dynamic", "fixedRotation": true,
            "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "density": 1,
            "tag": "Monster", "catBits": "Monster", "maskBits": "Platform|Character"}]}},
            "monster": {"name": "walker", "hp": %d, "stompable": %s, "deadlyArms": %s,
                        "scoring": {"stomp": 100}}, "init": {"physics": {}}})",
                      hp, stompable ? "true" : "false", deadlyArms ? "true" : "false");
        // A box 1 m high with its centre at 1.5 m has its underside at 1 m, the top of the floor:
        // 48 px at 48 px to the metre.
        return entity(json, b2Vec2(x, 1.5f));
    }
    // The body is a static sensor, so the hero runs through it and is not stopped. Catching it is
    // worth 3 coins.
    RefPtr<Quenda::Entity> coin(const b2Vec2& at, const char* pickupClass = "Coin") {
        char json[512];
        std::snprintf(
            json, sizeof json,
            R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "circle", "radius": 0.3, "sensor": true, "tag": "Gold", "catBits": "Pickup",
            "maskBits": "Character"}]}}, "pickup": {"class": "%s", "value": 3}, "init": {"physics": {}}})",
            pickupClass);
        return entity(json, at);
    }
    // Effects leave the layer when they finish, so tests compare with an earlier count or wait for
    // zero.
    int effectsOnTheMap() const {
        int n = 0;
        for (const auto& child : layer->getChildren())
            n += dynamic_cast<engine::ParticleSystem*>(child.get()) != nullptr;
        return n;
    }
    // The entity must have a physics component; this is not checked.
    b2Body* bodyOf(Quenda::Entity* e) const { return e->getComponent<PhysicsComponent>()->getBody(); }

    // Both pointers are borrowed and are set only once SetUp has passed the entrance.
    GameDriver* d = nullptr;
    PlayerManager* player = nullptr;
};

}  // namespace encounter_test
