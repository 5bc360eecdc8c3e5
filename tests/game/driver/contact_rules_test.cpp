/*
 * Feeds hand-made contacts to the game driver and checks what its contact rules do to the hero,
 * monsters, pickups and platforms. The fixture builds a small level, enters normal play and finds
 * the hero's foot, body and arm fixtures by tag; tests then pair these with platforms or prototype
 * entities through begin and end. Because no physics step is needed, a test decides the exact
 * order of touches, including reversed pairs, repeats and ends without a begin. Results are read
 * from the hero's control state, the player's totals and the driver's state.
 */
#include "game/driver/contact_rules.hpp"

#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <memory>

#include "data/data_enums.hpp"
#include "data/json_utils.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_factory.hpp"
#include "game/physics/physics_world.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::LevelFixture;
using level_test::tmx;

int tagOf(PhysicsTag t) { return static_cast<int>(t); }

// A contact between two real fixtures, told to the driver the way Box2D tells it.
struct TestContact : b2Contact {
    // Keeps the pair in the order given, so either fixture can come first. The child indices let
    // two contacts of the same fixtures stand for different edges.
    TestContact(b2Fixture* a, int ia, b2Fixture* b, int ib) : b2Contact(a, ia, b, ib) {}
    // Pure virtual in Box2D, so it needs a body; the rules are reached through the driver's
    // callbacks and need no manifold.
    void Evaluate(b2Manifold*, const b2Transform&, const b2Transform&) override {}
};

// A floor as wide as the 20 x 10 map: 20 * 48 = 960, with its top at 432 and its bottom at 10 * 48
// = 480.
const char* const GROUND = R"( <objectgroup name="Platforms">
  <object id="1" x="0" y="432" width="960" height="48"/>
 </objectgroup>
)";

class ContactRulesTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        ASSERT_TRUE(build(tmx(20, 10, {}, GROUND)));
        enter();
        d = driver();
        d->enterState(GameDriver::STATE_NORMAL);
        for (b2Fixture* f = d->getHeroBody()->GetFixtureList(); f; f = f->GetNext()) {
            const int t = getFixtureTag(f);
            if (t == tagOf(PhysicsTag::CharacterFoot)) foot = f;
            if (t == tagOf(PhysicsTag::CharacterBody)) body = f;
            if (t == tagOf(PhysicsTag::CharacterArm)) {
                // Both arms carry the same tag, so the side is read from the shape's centroid in
                // body coordinates: negative x is the left arm. The cast needs arm fixtures to be
                // polygons.
                auto* shape = static_cast<b2PolygonShape*>(f->GetShape());
                (shape->m_centroid.x < 0 ? leftArm : rightArm) = f;
            }
        }
        // Stops here if the hero lacks one of the parts, as the tests use these pointers
        // unchecked.
        ASSERT_TRUE(foot && body && leftArm && rightArm);
    }
    // A static sensor of the tag, far from everything, as its own body.
    b2Fixture* platform(PhysicsTag tag, float x = 50) {
        b2Body* b = PhysicsFactory::createPlatform(d->getPhysicsWorld()->getWorld(), b2Vec2(1, 1), b2Vec2(x, 50),
                                                   tagOf(tag), true);
        return b->GetFixtureList();
    }
    engine::RefPtr<Quenda::Entity> entity(const std::string& json) {
        DataValue record = Lirana::JsonUtils::getValueFromJson(json);
        EXPECT_TRUE(record.isMap()) << json;
        return EntityFactory::createFromPrototype(record.asValueMap());
    }
    // Gives the first fixture in the body's list, which is enough because the prototypes here
    // define one each.
    b2Fixture* fixtureOf(Quenda::Entity* e) { return e->getComponent<PhysicsComponent>()->getBody()->GetFixtureList(); }
    // Begins (and keeps) a contact; the pair is given in either order.
    TestContact* begin(b2Fixture* a, b2Fixture* b, int ia = 0, int ib = 0) {
        // The vector owns the contacts until the test is over. Growing it moves the unique
        // pointers and not the contacts, so addresses returned earlier stay valid for end.
        contacts.push_back(std::make_unique<TestContact>(a, ia, b, ib));
        d->BeginContact(contacts.back().get());
        return contacts.back().get();
    }
    void end(TestContact* c) { d->EndContact(c); }
    HeroControl& hero() { return d->getControl(); }
    void fall(float vy) { d->getHeroBody()->SetLinearVelocity(b2Vec2(0, vy)); }

    GameDriver* d = nullptr;
    b2Fixture *foot = nullptr, *body = nullptr, *leftArm = nullptr, *rightArm = nullptr;
    std::vector<std::unique_ptr<TestContact>> contacts;
};

const char* const WALKER = R"({"physics": {"body": {"type": "dynamic", "position": [40, 40], "fixtures": [
    {"kind": "solidbox", "width": 1, "height": 1, "tag": "Monster", "catBits": "Monster", "maskBits": "Character"}]}},
    "monster": {"name": "w", "hp": %d, "scoring": {"stomp": 100}}, "init": {"physics": {}}})";

// Fills in the hit points, which decide the outcome of a single stomp: 1 is a kill, 3 leaves the
// monster alive.
std::string walker(int hp) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, WALKER, hp);
    return buffer;
}

TEST_F(ContactRulesTest, TheFootCountsGroundOncePerContactEitherWayRound) {
    b2Fixture* ground = platform(PhysicsTag::Ground);
    // Starts from zero whatever the level's entrance has counted, so the numbers below come from
    // this test's contacts alone.
    hero().groundContacts = 0;
    TestContact* a = begin(ground, foot);  // the pair reversed
    EXPECT_EQ(hero().groundContacts, 1);
    d->BeginContact(a);  // a repeated begin counts nothing
    EXPECT_EQ(hero().groundContacts, 1);
    // A chain has one contact per edge: two children of one fixture are two contacts.
    TestContact* b = begin(foot, ground, 0, 1);
    EXPECT_EQ(hero().groundContacts, 2);
    end(a);
    EXPECT_EQ(hero().groundContacts, 1);
    end(a);  // an end without its begin undoes nothing
    EXPECT_EQ(hero().groundContacts, 1);
    end(b);
    EXPECT_EQ(hero().groundContacts, 0);
}

TEST_F(ContactRulesTest, AKillStompCountsNothingSoItsEndCannotUngroundTheHero) {
    b2Fixture* ground = platform(PhysicsTag::Ground);
    hero().groundContacts = 0;
    TestContact* standing = begin(foot, ground);
    auto monster = entity(walker(1));
    // The hero is moving down when the foot touches, so the contact is a landing on the monster.
    fall(-3);
    TestContact* stomp = begin(foot, fixtureOf(monster.get()));
    EXPECT_EQ(PlayerManager::getInstance()->getKills(), 1);
    EXPECT_TRUE(monster->isDeleted());
    EXPECT_EQ(BodyUserData::of(fixtureOf(monster.get())->GetBody()).getEntity(), nullptr);  // link cleared
    EXPECT_EQ(hero().groundContacts, 1);
    EXPECT_TRUE(hero().carriers.empty());
    // Box2D still reports the end of a contact whose begin killed the monster. If that end lowered
    // the count, it would reach 0 while the hero still stands on the ground.
    end(stomp);
    EXPECT_EQ(hero().groundContacts, 1);
    end(standing);
    EXPECT_EQ(hero().groundContacts, 0);
}

TEST_F(ContactRulesTest, AHurtMonsterCarriesTheHeroAndTheLatestCarrierCarries) {
    auto tough = entity(walker(3));
    fall(-3);
    TestContact* onTough = begin(foot, fixtureOf(tough.get()));
    EXPECT_FALSE(tough->isDeleted());
    EXPECT_EQ(hero().carrier(), fixtureOf(tough.get())->GetBody());
    b2Fixture* mover = platform(PhysicsTag::Mover, 60);
    // The carriers stack up: the mover touched last takes over, and leaving it hands the hero back
    // to the monster still underfoot.
    TestContact* onMover = begin(foot, mover);
    EXPECT_EQ(hero().carrier(), mover->GetBody());
    end(onMover);
    EXPECT_EQ(hero().carrier(), fixtureOf(tough.get())->GetBody());
    end(onTough);
    EXPECT_EQ(hero().carrier(), nullptr);
}

TEST_F(ContactRulesTest, LeavingAConveyorClearsOnlyTheOneUnderfoot) {
    const char* conveyor = R"({"physics": {"body": {"type": "static", "position": [%d, 45], "fixtures": [
        {"kind": "solidbox", "width": 1, "height": 1, "tag": "Conveyor", "catBits": "Platform", "maskBits": "Character"}]}},
        "conveyor": {"velocity": %d}, "init": {"physics": {}}})";
    char a[512], b[512];
    std::snprintf(a, sizeof a, conveyor, 40, 2);
    std::snprintf(b, sizeof b, conveyor, 42, 3);
    auto first = entity(a), second = entity(b);
    TestContact* onFirst = begin(foot, fixtureOf(first.get()));
    TestContact* onSecond = begin(foot, fixtureOf(second.get()));
    EXPECT_FLOAT_EQ(d->getConveyorSpeed(), 3);
    // The hero already stands on the second belt, so leaving the first must not clear its speed;
    // only the end of the second contact brings it to 0.
    end(onFirst);
    EXPECT_FLOAT_EQ(d->getConveyorSpeed(), 3);
    end(onSecond);
    EXPECT_FLOAT_EQ(d->getConveyorSpeed(), 0);
}

TEST_F(ContactRulesTest, TheWallSideIsTheTouchingArmsSide) {
    // A long platform whose body origin lies right of the hero: only the arm tells the side.
    b2Fixture* wall = platform(PhysicsTag::Ground, 60);
    TestContact* left = begin(leftArm, wall);
    EXPECT_EQ(hero().wallContacts, 1);
    EXPECT_TRUE(hero().wallOnLeft);
    end(left);
    // The pair is reversed as well, so the arm has to be recognised in either place. The left
    // contact has ended, hence a count of 1 again.
    begin(wall, rightArm);
    EXPECT_FALSE(hero().wallOnLeft);
    EXPECT_EQ(hero().wallContacts, 1);
}

TEST_F(ContactRulesTest, RulesThatStopAndRulesThatRemove) {
    // A coin is caught once: its link goes with the first touch.
    auto coin = entity(R"({"physics": {"body": {"type": "static", "position": [30, 30], "fixtures": [
        {"kind": "circle", "radius": 0.3, "sensor": true, "tag": "Gold", "catBits": "Pickup", "maskBits": "Character"}]}},
        "pickup": {"class": "Coin", "value": 1}, "init": {"physics": {}}})");
    const int coins = PlayerManager::getInstance()->getCoins();
    begin(body, fixtureOf(coin.get()));
    // Another child index and another contact object, so this is not a repeated begin: the coin
    // must be refused because it was already caught.
    begin(fixtureOf(coin.get()), body, 0, 1);
    EXPECT_EQ(PlayerManager::getInstance()->getCoins(), coins + 1);
    // A monster in water is removed.
    auto monster = entity(walker(1));
    // The hero takes no part in this pair; the water rule acts on the monster directly.
    begin(platform(PhysicsTag::Water), fixtureOf(monster.get()));
    EXPECT_TRUE(monster->isDeleted());
    // Untagged fixtures reach no rule.
    b2Fixture* plain = platform(PhysicsTag::None);
    // Cleared so that a count of 0 after the touch shows that the untagged platform added nothing.
    hero().groundContacts = 0;
    begin(foot, plain);
    EXPECT_EQ(hero().groundContacts, 0);
}

TEST_F(ContactRulesTest, WaterUnderfootDrownsOnlyInNormalPlay) {
    d->setControlsLocked(true);
    begin(foot, platform(PhysicsTag::Water));
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);  // locked (the entrance): nothing happens
    d->setControlsLocked(false);
    // A new platform makes a fresh touch once the controls are free, since the first contact
    // already began while they were locked.
    begin(foot, platform(PhysicsTag::Water, 70));
    EXPECT_EQ(d->getState(), GameDriver::STATE_DROWN);
}

}  // namespace
