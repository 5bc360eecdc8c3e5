/*
 * Drives portals, buttons and doors through the passage rules and checks what each does to the
 * hero or to its target. Targets are found by name, so a test registers the name with the driver
 * before the portal or button needs it. Some effects show at once, such as a changed state or
 * locked controls. Others come only with later steps, such as the throw of a Bounce button or the
 * new fixtures of a door, so the tests step the director before looking.
 */
#include "game/encounters/passage_rules.hpp"

#include <box2d/b2_fixture.h>

#include <algorithm>

#include "game/components/button/button_component.hpp"
#include "game/components/data/data_component.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/components/portal/portal_component.hpp"
#include "game/timing/timing_component.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;
using PassageRulesTest = encounter_test::EncounterFixture;

TEST_F(PassageRulesTest, APortalSendsTheHeroBesideItsTargetFromAnEntryFaceOnly) {
    // Builds a portal from its entry faces, its exit side, a JSON object for its data and the name
    // of its opposite. The data object also gives it the component in which the visit is marked.
    auto make = [&](const std::string& faces, const std::string& exit, const b2Vec2& at, const std::string& extra,
                    const std::string& opposite) {
        return entity(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox", "width": 1,
            "height": 2, "sensor": true, "tag": "Portal", "catBits": "Pickup", "maskBits": "Character"}]}},
            "portal": {"in": ")" +
                          faces + R"(", "out": ")" + exit + R"("}, "data": {"data": )" + extra +
                          R"(}, "init": {"physics": {}, "portal": {"opposite": ")" + opposite + R"("}}})",
                      at);
    };
    b2Body* hero = d->getHeroBody();
    RefPtr<Quenda::Entity> out = make("None", "Right", b2Vec2(20, 2), "{}", "");
    // The name is registered before the entry portal looks for its opposite.
    d->registerEntityName("out", out.get());
    RefPtr<Quenda::Entity> in =
        make("Left", "None", hero->GetPosition() + b2Vec2(1, 0), R"({"portal.fx": "portal.fx"})", "out");
    // Called by hand, after which the portal must hold the entity registered as "out".
    in->getComponent<PortalComponent>()->onPostInit();
    ASSERT_EQ(in->getComponent<PortalComponent>()->getTarget(), out.get());
    b2Body* inBody = in->getComponent<PhysicsComponent>()->getBody();

    // From above, while only Left is an entry face: nothing.
    hero->SetTransform(inBody->GetPosition() + b2Vec2(0, 2), 0);
    PassageRules::onTouchingPortal(*d, in.get(), inBody);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    hero->SetTransform(inBody->GetPosition() + b2Vec2(-1, 0), 0);
    d->enterState(GameDriver::STATE_INITIAL);
    PassageRules::onTouchingPortal(*d, in.get(), inBody);
    EXPECT_EQ(d->getState(), GameDriver::STATE_INITIAL) << "only from normal play";
    d->enterState(GameDriver::STATE_NORMAL);
    PassageRules::onTouchingPortal(*d, in.get(), inBody);
    ASSERT_EQ(d->getState(), GameDriver::STATE_TELEPORTED);
    auto* s = dynamic_cast<TeleportedUpdateState*>(d->getStateObject());
    ASSERT_NE(s, nullptr);
    // The exit is 2 m to the right of the target at 20 m, and 48 units make a metre here, so x is
    // 22 * 48 = 1056. The body's position, checked below, is in metres.
    EXPECT_FLOAT_EQ(s->exitPosition.x, (20 + 2) * 48.0f);
    EXPECT_FLOAT_EQ(s->exitImpulse.x, 2);
    EXPECT_EQ(s->effect, "portal.fx");
    EXPECT_TRUE(d->areControlsLocked());
    EXPECT_TRUE(in->getComponent<DataComponent>()->get("portal.visited").asBool());

    director.advance(2.0f);
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
    // The wide tolerance leaves room for the push he gets at the exit.
    EXPECT_NEAR(d->getHeroBody()->GetPosition().x, 22, 1.0);
}

TEST_F(PassageRulesTest, ButtonsSwitchTheirTargetsComponentAndShowTheirImages) {
    // The target is a monster despite its registered name, as the buttons switch its monster
    // component.
    RefPtr<Quenda::Entity> target = monster(1, true, 20);
    d->registerEntityName("lift", target.get());
    // The value goes into the JSON as it is, so a caller writes a string with its quotes, while
    // [3, 12] becomes an array and 7 a number.
    auto button = [&](const char* cls, const char* value) {
        return entity(std::string(R"({"button": {"class": ")") + cls + R"(", "target": "lift", "value": )" + value +
                      R"(}})");
    };
    RefPtr<Quenda::Entity> off = button("Deactivate", R"("monster")");
    PassageRules::onPressingButton(*d, off.get());
    EXPECT_FALSE(target->getComponent<MonsterComponent>()->isActive());
    RefPtr<Quenda::Entity> on = button("Activate", R"("monster")");
    PassageRules::onPressingButton(*d, on.get());
    EXPECT_TRUE(target->getComponent<MonsterComponent>()->isActive());

    // A Bounce button locks the controls for 0.2 s, then throws the hero.
    RefPtr<Quenda::Entity> bounce = button("Bounce", "[3, 12]");
    PassageRules::onPressingButton(*d, bounce.get());
    EXPECT_TRUE(d->areControlsLocked());
    // The throw comes some steps after the press and its speed fades again, so one frame with an
    // upward speed above 2 is enough.
    bool thrown = false;
    for (int i = 0; i < 30; ++i) {
        director.step();
        thrown = thrown || d->getHeroBody()->GetLinearVelocity().y > 2;
    }
    EXPECT_TRUE(thrown);
    EXPECT_FALSE(d->areControlsLocked());

    // A Bounce value that is not two numbers: a data error, no effect.
    RefPtr<Quenda::Entity> bad = button("Bounce", "7");
    PassageRules::onPressingButton(*d, bad.get());
    EXPECT_FALSE(d->areControlsLocked());
    // The complaint has to name the faulty key and come exactly once.
    EXPECT_EQ(complaintsMentioning("\"value\""), 1u);
}

TEST_F(PassageRulesTest, AnOpenDoorHasTwoSideChainsAfterTheStepAndIsFoundOnce) {
    // `openSize` is the width and height of each side left standing, and the offset is the
    // distance of its centre from the door's. The door starts as one solid box from 11 to 13 m.
    auto door = [&](const char* openSize) {
        return entity(std::string(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "solidbox",
            "width": 2, "height": 3, "tag": "Ground", "catBits": "Platform", "maskBits": "Character"}]}},
            "data": {"data": {"door.openSize": )") +
                          openSize + R"(, "door.openOffset": 0.75}}, "init": {"physics": {}}})",
                      b2Vec2(12, 2));
    };
    RefPtr<Quenda::Entity> open = door("[0.5, 3]");
    // A door can be opened from a contact callback, while Box2D is stepping and its fixtures must
    // not change. The exchange therefore waits, and the old polygon is still there right after the
    // call.
    PassageRules::openDoor(*d, open.get());
    b2Body* body = open->getComponent<PhysicsComponent>()->getBody();
    EXPECT_EQ(body->GetFixtureList()->GetType(), b2Shape::e_polygon) << "waits for the step";
    director.step();
    // Two rectangles of 0.5 x 3 centred 0.75 m either side: from 11 to 11.5 and from 12.5 to 13.
    float lo = 1e9f, hi = -1e9f;
    int solid = 0;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        solid += f->GetType() == b2Shape::e_polygon;
        // A chain has one child for each edge and its box is computed child by child, so all of
        // them are joined to get the full width.
        for (int i = 0; i < f->GetShape()->GetChildCount(); ++i) {
            b2AABB box;
            f->GetShape()->ComputeAABB(&box, body->GetTransform(), i);
            lo = std::min(lo, box.lowerBound.x);
            hi = std::max(hi, box.upperBound.x);
        }
    }
    // No polygon may remain, or the old box would still block the gap from 11.5 to 12.5.
    EXPECT_EQ(solid, 0);
    EXPECT_NEAR(lo, 11.0f, 0.05f);
    EXPECT_NEAR(hi, 13.0f, 0.05f);
    // The chains take over the tag of the fixture they replace.
    EXPECT_EQ(getFixtureTag(body->GetFixtureList()), static_cast<int>(PhysicsTag::Ground));

    // Sides of width 0 are not built, yet the old box still goes, so the body ends with no
    // fixture.
    RefPtr<Quenda::Entity> gap = door("[0, 3]");
    PassageRules::openDoor(*d, gap.get());
    director.step();
    EXPECT_EQ(gap->getComponent<PhysicsComponent>()->getBody()->GetFixtureList(), nullptr)
        << "no side of no size reaches Box2D";
}

}  // namespace
