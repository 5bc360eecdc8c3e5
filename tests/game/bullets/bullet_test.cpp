/*
 * Puts bullets, bombs and mines into a built level and checks what they do to monsters, score,
 * coins, effects and neighbouring mines. Most tests create entities through the fixture's helpers
 * and hand contacts straight to the driver's contact handler, so nothing has to fly there; the
 * thrown shuriken, the ice bombs and the chasers move by real steps. Some results wait for the end
 * of a step, so the usual order is contact, director.step(), then the check. The level,
 * BulletDriver and PlayerManager keep their state within a test, which is why many checks compare
 * with a count read just before.
 */
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "data/data_index_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/fx/particle_system.hpp"
#include "game/bullets/bullet_component.hpp"
#include "game/bullets/bullet_driver.hpp"
#include "game/bullets/bullet_protocol.hpp"
#include "game/bullets/bullet_rules.hpp"
#include "game/bullets/chasing_bullet.hpp"
#include "game/components/monster/monster_component.hpp"
#include "game/decor/decor_component.hpp"
#include "game/decor/decor_protocol.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "game/timing/explosion_timing.hpp"
#include "game/timing/frozen_timing.hpp"
#include "game/timing/timing_component.hpp"
#include "progression/player_manager.hpp"
#include "quenda/entity.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"
#include "tests/game/level/level_fixture.hpp"
#include "tests/support/encoded_asset.hpp"

namespace {

using engine::RefPtr;
using level_test::LevelFixture;
using level_test::tmx;

// A floor whose top is at y = 1 m, the hero standing on it at x = 3 m.
using encounter_test::LEVEL;

// Needs an entity with a PhysicsComponent; there is no check for a missing one.
b2Body* bodyOf(Quenda::Entity* e) { return e->getComponent<PhysicsComponent>()->getBody(); }
// Returns only the head of the body's fixture list, which is enough for monster(), whose body has
// a single fixture.
b2Fixture* fixtureOf(Quenda::Entity* e) { return bodyOf(e)->GetFixtureList(); }

// Starts every test in a running level. BulletDataTest derives from it to put off that start until
// it has changed the data.
class BulletTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel();
    }
    // Kept apart from SetUp() so that a test can prepare data first. It returns void because the
    // ASSERT macros leave the function with a plain return; a failure here ends only this
    // function, not its caller.
    void startLevel() {
        ASSERT_TRUE(build(tmx(30, 12, {}, LEVEL)));
        enter();
        director.advance(2.0f);  // past the entrance
        d = driver();
        ASSERT_EQ(d->getState(), GameDriver::STATE_NORMAL);
        player = PlayerManager::getInstance();
    }
    // Uses EXPECT, since a function with a result cannot use ASSERT. When the factory gives
    // nothing the caller gets a null pointer, so placing is skipped.
    RefPtr<Quenda::Entity> fromJson(const std::string& json, const b2Vec2& at) {
        DataValue record = Lirana::JsonUtils::getValueFromJson(json);
        EXPECT_TRUE(record.isMap()) << json;
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(record.asValueMap());
        if (e) place(e.get(), at);
        return e;
    }
    // Moves the body at once and resets its angle. Waking it matters because Box2D does not
    // simulate a sleeping body. Call it between steps, as Box2D forbids SetTransform while the
    // world is stepping.
    void place(Quenda::Entity* e, const b2Vec2& at) {
        bodyOf(e)->SetTransform(at, 0);
        bodyOf(e)->SetAwake(true);
    }
    // A box of 1 m that bullets hit; it floats (no gravity) so it stays where it is put.
    RefPtr<Quenda::Entity> monster(int hp, const b2Vec2& at, bool shootable = true) {
        // snprintf cuts a longer text off instead of overrunning the buffer, so enlarge it when
        // the JSON grows. The mask leaves out Monster, so two targets never push each other away.
        char json[768];
        std::snprintf(json, sizeof json, R"({"physics": {"body": {"type": "dynamic", "fixedRotation": true,
            "gravityScale": 0, "fixtures": [{"kind": "solidbox", "width": 1, "height": 1, "density": 1,
            "tag": "Monster", "catBits": "Monster", "maskBits": "Platform|Character|Bullet"}]}},
            "monster": {"name": "target", "hp": %d, "shootable": %s,
                        "scoring": {"stomp": 100, "normal": 10, "special": 30}}, "init": {"physics": {}}})",
                      hp, shootable ? "true" : "false");
        return fromJson(json, at);
    }
    RefPtr<Quenda::Entity> mine(const b2Vec2& at) {
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype("mine");
        if (e) place(e.get(), at);
        return e;
    }
    // Only creates and positions the bullet. It gets no start impulse here; a test that needs one
    // calls start() on the protocol, as the chaser test does.
    RefPtr<Quenda::Entity> bullet(const std::string& prototype, const b2Vec2& at = b2Vec2(10, 5)) {
        RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(prototype);
        EXPECT_TRUE(e) << prototype;
        if (e) d->adjustPosition(e.get(), at);
        return e;
    }
    // Walks the fixtures of every body and returns the first one tagged Ground, or null when the
    // level has none.
    b2Fixture* ground() const {
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext())
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                if (getFixtureTag(f) == static_cast<int>(PhysicsTag::Ground)) return f;
        return nullptr;
    }
    // Calls the handler directly, so the two need not be near each other: a bullet at x = 10 can
    // touch a monster at x = 20. Deletion and damage can be checked right after the call.
    void touch(Quenda::Entity* b, b2Fixture* other) { d->onBulletContact(b, fixtureOf(b), other, true); }
    // Live bodies carrying a fixture of the tag (and dynamic, when asked).
    std::vector<b2Body*> bodiesTagged(PhysicsTag tag, bool dynamicOnly = false) const {
        std::vector<b2Body*> out;
        for (b2Body* b = d->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
            Quenda::Entity* e = BodyUserData::of(b).getEntity();
            // A deleted entity can still have its body in the world until a later step, so it must
            // not count as live.
            if (!e || e->isDeleted() || (dynamicOnly && b->GetType() != b2_dynamicBody)) continue;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                if (getFixtureTag(f) == static_cast<int>(tag)) {
                    out.push_back(b);
                    // Stops at the first match, so a body with several fixtures of the tag is
                    // listed once.
                    break;
                }
        }
        return out;
    }
    // The bullet explosions on the map layer (the prototype's z-order).
    int explosions() const {
        int n = 0;
        // The comparison adds 1 or 0. Anything on the layer with z-order 20 counts, so compare
        // with an earlier value instead of expecting a fixed number.
        for (const auto& child : layer->getChildren()) n += child->getLocalZOrder() == 20;
        return n;
    }
    int effects() const {
        int n = 0;
        // Counts the particle systems of the whole layer, whoever made them; here too only the
        // difference between two calls means something.
        for (const auto& child : layer->getChildren())
            n += dynamic_cast<engine::ParticleSystem*>(child.get()) != nullptr;
        return n;
    }

    // Both pointers are null until startLevel() has run, so a test with its own SetUp() must call
    // that first.
    GameDriver* d = nullptr;
    PlayerManager* player = nullptr;
};

TEST_F(BulletTest, EachClassEndsAtItsContactAndBouncesBeforeThat) {
    struct Case {
        const char* prototype;
        // The number of the contact that deletes the bullet, counted from 1. With 3, contacts 1
        // and 2 leave it alive.
        int lastContact;
        bool bounces;
    };
    const Case cases[] = {
        {"straightbullet", 1, false}, {"chasingbullet", 1, false}, {"upwardbullet", 3, true},
        {"downwardbullet", 3, true},  {"bouncingbullet", 4, true},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> b = bullet(c.prototype);
        for (int i = 1; i <= c.lastContact; ++i) {
            // Set again before each contact, so every bounce is judged alone: a bouncing class
            // turns y from -3 to 3, the others leave it at -3.
            bodyOf(b.get())->SetLinearVelocity(b2Vec2(2, -3));
            const int before = explosions();
            touch(b.get(), ground());
            EXPECT_EQ(b->isDeleted(), i == c.lastContact) << c.prototype << " contact " << i;
            if (i < c.lastContact) {
                EXPECT_FLOAT_EQ(bodyOf(b.get())->GetLinearVelocity().y, c.bounces ? 3 : -3) << c.prototype;
                continue;
            }
            EXPECT_EQ(explosions(), before) << c.prototype << ": nothing is built inside the contact";
            touch(b.get(), ground());  // another contact of the same step ends nothing more
            // The explosion is built only after the step, so without this line the count would
            // still equal the one read before the contact.
            director.step();
            EXPECT_EQ(explosions(), before + 1) << c.prototype << ": one explosion, after the step";
        }
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_EQ(complaints.size(), 0u) << complaints.front();
}

TEST_F(BulletTest, AMonsterTouchedTwiceInARowIsHurtOnce) {
    RefPtr<Quenda::Entity> m = monster(3, b2Vec2(20, 6));
    RefPtr<Quenda::Entity> b = bullet("bouncingbullet");
    // Contacts 1 to 3 of the four this class survives to: the first takes a hit point (3 to 2),
    // the second is the same monster again, the third is the ground, which does not make the
    // monster count as new.
    for (b2Fixture* other : {fixtureOf(m.get()), fixtureOf(m.get()), ground()}) touch(b.get(), other);
    EXPECT_EQ(m->getComponent<MonsterComponent>()->getHp(), 2);
    EXPECT_FALSE(b->isDeleted());
    touch(b.get(), fixtureOf(m.get()));  // still the last entity hit: the 4th contact only ends it
    EXPECT_EQ(m->getComponent<MonsterComponent>()->getHp(), 2);
    EXPECT_TRUE(b->isDeleted());
}

TEST_F(BulletTest, KillsScoreByTheBulletAndRetireTheMonsterOnce) {
    struct Case {
        const char* prototype;
        int hp;
        bool shootable;
        int points;
        bool killed;
        int bar;  // hit points its health bar shows; -1: no bar
    };
    // The points come from the "scoring" block in monster(): 10 for normal, 30 for special. A
    // monster that survives or cannot be shot gives 0.
    const Case cases[] = {
        {"straightbullet", 1, true, 10, true, -1},  // a normal bullet: "normal" points
        {"chasingbullet", 1, true, 30, true, -1},   // a special one: "special" points
        {"straightbullet", 3, true, 0, false, 2},
        {"straightbullet", 1, false, 0, false, -1},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> m = monster(c.hp, b2Vec2(20, 6), c.shootable);
        // Read anew for each row, because score and kills add up over the loop.
        const int score = player->getScore(), kills = player->getKills(), fx = effects();
        touch(bullet(c.prototype).get(), fixtureOf(m.get()));
        EXPECT_EQ(m->isDeleted(), c.killed) << c.prototype;
        EXPECT_EQ(player->getScore(), score + c.points) << c.prototype;
        EXPECT_EQ(player->getKills(), kills + (c.killed ? 1 : 0)) << c.prototype;
        EXPECT_EQ(effects(), fx + (c.killed ? 1 : 0)) << c.prototype << ": the dying effect";
        // A killed monster ends at 0, a shootable survivor loses one point (3 to 2), and one that
        // is not shootable keeps all it had.
        EXPECT_EQ(m->getComponent<MonsterComponent>()->getHp(), c.killed ? 0 : c.hp - (c.shootable ? 1 : 0));
        auto* decor = m->getComponent<DecorComponent>();
        // The decor component may be missing, and then there is no bar. Only the wounded survivor
        // has one: a kill and a hit without damage both leave -1.
        HealthDecor* bar = decor ? decor->getDecor<HealthDecor>() : nullptr;
        EXPECT_EQ(bar ? bar->getShownHP() : -1, c.bar) << c.prototype << ", " << c.hp << " hp";
        if (bar) {
            // The bar has a cell for each starting hit point, so it shows 2 of 3 after the first
            // hit.
            EXPECT_EQ(bar->getCellCount(), c.hp);
        }
        if (!c.killed) continue;
        EXPECT_TRUE(player->getLastKill().shooting);
        // The RefPtr keeps the deleted monster readable. Its body no longer leads back to the
        // entity, so a later contact in the same step finds no monster to hurt.
        EXPECT_EQ(BodyUserData::of(bodyOf(m.get())).getEntity(), nullptr) << "its body reaches no rule";
        // A second bullet in the same step finds nothing to kill.
        touch(bullet("straightbullet").get(), fixtureOf(m.get()));
        EXPECT_EQ(player->getKills(), kills + 1);
        director.step();
    }
}

TEST_F(BulletTest, AThrownShurikenFliesAndKills) {
    // 3 m to the right at the hero's own height, in the path of the throw. Here the contact comes
    // from the physics, not from touch().
    RefPtr<Quenda::Entity> m = monster(1, bodyOf(d->getHero())->GetPosition() + b2Vec2(3, 0));
    const int shurikens = player->getShurikens();
    d->attack();
    EXPECT_EQ(player->getShurikens(), shurikens - 1);
    // The limit of 120 steps keeps a miss from looping for ever; the check below then fails.
    for (int i = 0; i < 120 && !m->isDeleted(); ++i) director.step();
    EXPECT_TRUE(m->isDeleted());
    EXPECT_EQ(player->getKills(), 1);
    director.step(2);
    EXPECT_TRUE(bodiesTagged(PhysicsTag::Bullet).empty()) << "the shuriken is gone";
}

TEST_F(BulletTest, ChasersShareNoTargetAndFlyOnWithout) {
    BulletDriver* drv = BulletDriver::getInstance();
    auto chaser = [&](const b2Vec2& at) {
        RefPtr<Quenda::Entity> b = bullet("chasingbullet", at);
        // Started with false the bullet flies towards positive x, as the check on the third chaser
        // shows.
        b->getComponent<BulletComponent>()->getProtocol()->start(false);
        return b;
    };
    auto protocol = [](Quenda::Entity* b) { return b->getComponent<BulletComponent>()->getProtocol(); };
    // Two monsters: two targets.
    RefPtr<Quenda::Entity> near = monster(1, b2Vec2(12, 6)), far = monster(1, b2Vec2(7, 6));
    RefPtr<Quenda::Entity> a = chaser(b2Vec2(10, 6));
    // A step after each launch lets the first chaser take its target before the second one looks.
    // From x = 10 the monsters are 2 m and 3 m away, so the first takes the one at x = 12.
    director.step();
    RefPtr<Quenda::Entity> b = chaser(b2Vec2(10, 6));
    director.step();
    EXPECT_EQ(drv->getTargetOf(protocol(a.get())), near.get()) << "the nearest first";
    EXPECT_EQ(drv->getTargetOf(protocol(b.get())), far.get()) << "the other one next";
    EXPECT_EQ(drv->getBulletFor(far.get()), b.get());
    const b2Vec2 v = bodyOf(b.get())->GetLinearVelocity();
    EXPECT_LT(v.x, 0) << "turned towards its target";
    // An impulse divided by the mass is a speed, so steering may turn the start velocity but not
    // change its length.
    EXPECT_NEAR(v.Length(), 1.8f / bodyOf(b.get())->GetMass(), 1e-3f) << "its speed kept";
    // Its target dies: it flies on as it was.
    d->removeEntity(far.get());
    // The target is forgotten during a step, so the driver is asked only after this one. The
    // velocity must match the one saved above.
    director.step();
    EXPECT_EQ(drv->getBulletFor(far.get()), nullptr);
    EXPECT_NEAR((bodyOf(b.get())->GetLinearVelocity() - v).Length(), 0, 1e-4f);
    // With every monster taken, a third one keeps its start impulse.
    d->removeEntity(b.get());
    // Starts 2 m above the remaining monster, which the first chaser holds. Had it been given that
    // target, its y velocity would drop below 0.
    RefPtr<Quenda::Entity> c = chaser(b2Vec2(10, 8));
    director.step(3);
    EXPECT_EQ(drv->getTargetOf(protocol(c.get())), nullptr);
    EXPECT_NEAR(bodyOf(c.get())->GetLinearVelocity().y, 0, 1e-5f);
    EXPECT_GT(bodyOf(c.get())->GetLinearVelocity().x, 0);
    // Removed bullets are forgotten.
    d->removeEntity(a.get());
    d->removeEntity(c.get());
    director.step();
    EXPECT_EQ(drv->getChaseCount(), 0u);
    EXPECT_EQ(drv->getBulletFor(near.get()), nullptr);
}

TEST_F(BulletTest, TheBulletDriverKnowsEntitiesNotTheirIdentifiers) {
    BulletDriver* drv = BulletDriver::getInstance();
    RefPtr<Quenda::Entity> m = monster(1, b2Vec2(12, 6));
    RefPtr<Quenda::Entity> a = bullet("chasingbullet", b2Vec2(10, 6));
    // Holds the old protocol to the end of the test, so the new bullet's protocol cannot land at
    // the same address and match by chance.
    RefPtr<BulletProtocol> pa(a->getComponent<BulletComponent>()->getProtocol());
    drv->onTargetAcquired(pa.get(), m.get());
    const unsigned id = a->getId();
    d->removeEntity(a.get());
    director.step(2);  // the world hands the identifier out again
    RefPtr<Quenda::Entity> b = bullet("chasingbullet", b2Vec2(10, 6));
    // The precondition of the test: unless the new bullet really got the old identifier, the
    // checks below would prove nothing.
    ASSERT_EQ(b->getId(), id);
    EXPECT_EQ(drv->getTargetOf(b->getComponent<BulletComponent>()->getProtocol()), nullptr);
    EXPECT_EQ(drv->getBulletFor(m.get()), nullptr);
}

TEST_F(BulletTest, BombsFallFromAheadOfTheHeroUnlessTheControlsAreLocked) {
    b2Body* hero = d->getHeroBody();
    // Bombs appear 5 m to either side, so from x = 12 they come down at 17 and 7, both inside the
    // map of 30 columns.
    hero->SetTransform(b2Vec2(12, hero->GetPosition().y), 0);  // room on both sides
    struct Case {
        bool left;
        bool locked;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        d->setHeroFacesLeft(c.left);
        d->setControlsLocked(c.locked);
        const b2Vec2 from = hero->GetPosition();
        const size_t before = bodiesTagged(PhysicsTag::Bullet).size();
        // The return value tells whether a bomb was launched; with locked controls it is false and
        // the number of bullet bodies stays the same.
        EXPECT_EQ(BulletDriver::launchIceBomb(*d), !c.locked);
        const std::vector<b2Body*> bombs = bodiesTagged(PhysicsTag::Bullet);
        ASSERT_EQ(bombs.size(), before + (c.locked ? 0 : 1));
        // Unlocked before the locked case leaves the loop body, so the lock does not last into the
        // steps below.
        d->setControlsLocked(false);
        if (c.locked) continue;
        // Box2D puts new bodies at the head of its list, so the first entry is the newest bomb.
        // The search below replaces it only for a strictly faster one, so equal speeds keep it.
        b2Body* bomb = bombs.front();
        for (b2Body* b : bombs)
            if (b->GetLinearVelocity().y < bomb->GetLinearVelocity().y) bomb = b;  // the newest falls fastest
        EXPECT_NEAR(bomb->GetPosition().x, from.x + (c.left ? -5 : 5), 1e-4f);
        EXPECT_NEAR(bomb->GetPosition().y, from.y + 8, 1e-4f);
        // The bomb starts with a downward impulse of 15, and impulse over mass gives the speed.
        EXPECT_NEAR(bomb->GetLinearVelocity().y, -15 / bomb->GetMass(), 1e-3f);
    }
    for (int i = 0; i < 120 && !bodiesTagged(PhysicsTag::Bullet).empty(); ++i) director.step();
    EXPECT_TRUE(bodiesTagged(PhysicsTag::Bullet).empty()) << "both exploded on the floor";
}

TEST_F(BulletTest, AnIceBombTouchingTwoFixturesFreezesTheSmallOnesOnce) {
    // Both stand 2 m from the bomb, one on each side, so only their hit points, 10 and 3, can make
    // the difference.
    RefPtr<Quenda::Entity> big = monster(10, b2Vec2(12, 6)), small = monster(3, b2Vec2(8, 6));
    RefPtr<Quenda::Entity> bomb = bullet("icebullet", b2Vec2(10, 6));
    const int fx = effects();
    touch(bomb.get(), ground());
    // The first contact already ended the bomb. This one must add neither a second effect nor a
    // second freeze, hence the count of 1 below.
    touch(bomb.get(), fixtureOf(big.get()));
    EXPECT_TRUE(bomb->isDeleted());
    EXPECT_EQ(effects(), fx + 1) << "one explosion";
    TimingComponent* timing = small->getComponent<TimingComponent>();
    ASSERT_TRUE(timing && timing->getProtocol<FrozenTiming>());
    EXPECT_EQ(timing->getCount(), 1u);
    EXPECT_FLOAT_EQ(timing->getProtocol<FrozenTiming>()->getDuration(), 5);
    EXPECT_FALSE(big->getComponent<TimingComponent>()) << "10 hit points are too many";
}

TEST_F(BulletTest, AGoldBombShowersTheSameCoinsForTheSameSeed) {
    auto shower = [&](float amount) {
        // Seeding on every call restarts the random sequence, which makes two showers of the same
        // amount comparable.
        engine::Random::seed(42);
        RefPtr<Quenda::Entity> m = monster(1, b2Vec2(10, 6));
        char json[512];
        // %g writes 1e6 as 1e+06, which is still a valid JSON number.
        std::snprintf(json, sizeof json, R"({"physics": {"body": {"type": "dynamic", "gravityScale": 0,
            "fixtures": [{"kind": "circle", "radius": 0.3, "tag": "Bullet", "catBits": "Bullet", "maskBits": "Platform"}]}},
            "bullet": {}, "data": {"data": {"gold.amount": %g}}, "init": {"physics": {}, "bullet": {"class": "Gold"}}})",
                      amount);
        RefPtr<Quenda::Entity> bomb = fromJson(json, b2Vec2(12, 6));
        // Sets the bomb off without a contact. The monster 2 m away must die in the same call,
        // while the coins are looked for only after a step.
        EXPECT_TRUE(BulletRules::explodeBomb(*d, bomb.get()));
        EXPECT_TRUE(m->isDeleted());
        director.step();
        std::vector<std::pair<float, float>> coins;
        // Asking for dynamic bodies leaves out any gold that is fixed in place. The result is a
        // copy, so removing entities in the loop does not disturb the walk.
        for (b2Body* b : bodiesTagged(PhysicsTag::Gold, true)) {
            coins.emplace_back(b->GetLinearVelocity().x, b->GetLinearVelocity().y);
            EXPECT_FLOAT_EQ(b->GetLinearDamping(), 1);
            // Clears the coins away, so the next shower counts only its own.
            d->removeEntity(BodyUserData::of(b).getEntity());
        }
        director.step();
        return coins;
    };
    const auto first = shower(3);
    ASSERT_EQ(first.size(), 3u);
    // Compares the velocities exactly and in order, so the coins must also be created in the same
    // sequence.
    EXPECT_EQ(shower(3), first);
    EXPECT_EQ(shower(-4).size(), 0u);
    EXPECT_EQ(shower(1e6f).size(), 100u) << "at most 100";
}

TEST_F(BulletTest, AMineSetsOffItsNeighboursByDistance) {
    RefPtr<Quenda::Entity> first = mine(b2Vec2(10, 4));
    // The neighbours are 1 m, 2.5 m and 4.5 m from the first mine; the last is out of its reach.
    RefPtr<Quenda::Entity> m1 = mine(b2Vec2(11, 4)), m25 = mine(b2Vec2(12.5f, 4)), far = mine(b2Vec2(14.5f, 4));
    ASSERT_TRUE(first && m1 && m25 && far);
    // A shuriken sets the first one off.
    touch(bullet("straightbullet").get(), fixtureOf(first.get()));
    EXPECT_TRUE(first->isDeleted());
    struct Expect {
        Quenda::Entity* mine;
        // In seconds, 0.1 for each metre between the centres. The ray stops at the edge, so 1 m
        // counts as 0.6 m and gives 0.06, and 2.5 m gives 0.21.
        float fuse;  // < 0: none
    };
    for (const Expect& e : {Expect{m1.get(), 0.1f}, Expect{m25.get(), 0.25f}, Expect{far.get(), -1}}) {
        TimingComponent* timing = e.mine->getComponent<TimingComponent>();
        ExplosionTiming* fuse = timing ? timing->getProtocol<ExplosionTiming>() : nullptr;
        if (e.fuse < 0) {
            EXPECT_FALSE(fuse);
            continue;
        }
        ASSERT_TRUE(fuse);
        // The ray meets the mine's edge, 0.4 m before its centre.
        EXPECT_NEAR(fuse->getDuration(), e.fuse - 0.04f, 1e-3f);
    }
    // An exploding mine arms a neighbour with a fuse once.
    BulletRules::armMine(*d, m1.get(), 5);
    // A second arming is ignored: there is still one timing, and its duration stays far below the
    // 5 asked for.
    EXPECT_EQ(m1->getComponent<TimingComponent>()->getCount(), 1u);
    EXPECT_LT(m1->getComponent<TimingComponent>()->getProtocol<ExplosionTiming>()->getDuration(), 1);

    // The chain runs on in time, and reaches the far one through the middle one.
    director.advance(0.15f);
    // After 0.15 s the fuse of 0.06 has burnt down, the one of 0.21 has not.
    EXPECT_TRUE(m1->isDeleted());
    EXPECT_FALSE(m25->isDeleted());
    // Brings the total to 0.3 s. The middle mine goes off at about 0.21 and arms the far one,
    // which is due at about 0.37 and so is still there.
    director.advance(0.15f);
    EXPECT_TRUE(m25->isDeleted());
    ASSERT_FALSE(far->isDeleted());
    ExplosionTiming* farFuse = far->getComponent<TimingComponent>()->getProtocol<ExplosionTiming>();
    ASSERT_TRUE(farFuse) << "armed by the middle mine, 2 m away";
    // 2 m less the 0.4 m to the edge is 1.6 m, so 0.16 s. The duration is the full length of the
    // fuse, not what is left of it.
    EXPECT_NEAR(farFuse->getDuration(), 0.16f, 1e-3f);
    director.advance(0.3f);
    EXPECT_TRUE(far->isDeleted());
}

TEST_F(BulletTest, SearchesCastNothingDegenerateAndSeeEachBodyOnce) {
    RefPtr<Quenda::Entity> m = monster(1, b2Vec2(12, 6));
    struct Case {
        int rays;
        float radius;
        int visits;
    };
    // No rays, a negative count, or a radius that is zero, negative or not finite must visit
    // nothing. The last row asks for over a billion rays and must still finish with one visit.
    const Case cases[] = {{0, 6, 0},    {-3, 6, 0},        {36, 0, 0}, {36, -1, 0},
                          {36, NAN, 0}, {36, INFINITY, 0}, {36, 6, 1}, {1 << 30, 6, 1}};
    for (const Case& c : cases) {
        int visits = 0;
        BulletRules::enumerateEntities(*d, {PhysicsTag::Monster}, b2Vec2(10, 6), c.rays, c.radius,
                                       [&](Quenda::Entity* e, float distance) {
                                           ++visits;
                                           EXPECT_EQ(e, m.get());
                                           // The box is 1 m wide and centred 2 m away, so its near
                                           // side is at 1.5 m. A ray slanted by 10 degrees meets
                                           // it at about 1.52 m, which the tolerance allows.
                                           EXPECT_NEAR(distance, 1.5f, 0.05f);
                                       });
        EXPECT_EQ(visits, c.visits) << c.rays << " rays of " << c.radius;
    }
}

// A thrown class whose start impulse the data index lacks: reported, not thrown, nothing taken.
class BulletDataTest : public BulletTest {
protected:
    // Skips BulletTest::SetUp() on purpose: the level must not start before the test has written
    // its own index.
    void SetUp() override { LevelFixture::SetUp(); }
};

TEST_F(BulletDataTest, AThrownClassWithoutAStartImpulseIsADataError) {
    std::ifstream in(std::string(PLATFORMER_SOURCE_DIR) + "/content/demo/pack/Data/index.edt.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string json = text.str();
    const std::string entry = "\"Straight\": \"bullets/straight\",";
    // erase() throws when given npos, so the test stops here if the entry is not in the index.
    ASSERT_NE(json.find(entry), std::string::npos);
    // The entry includes its trailing comma, so the remaining text stays valid JSON.
    json.erase(json.find(entry), entry.size());
    testing_support::writeEncodedAsset(dir, "index.edt", json, "");
    // Drops the index held in memory, so that the changed one is read. This has to come after the
    // file is written and before the level starts.
    DataIndexManager::freeInstance();
    startLevel();
    const int shurikens = player->getShurikens();
    d->attack();
    // The second try shows that the complaint is not repeated and that a failed throw still costs
    // no shuriken.
    d->attack();
    EXPECT_EQ(player->getShurikens(), shurikens);
    EXPECT_EQ(complaintsMentioning("bullets.Straight.start"), 1u) << "said once";
    director.step();
    EXPECT_TRUE(bodiesTagged(PhysicsTag::Bullet).empty());
    EXPECT_EQ(d->getState(), GameDriver::STATE_NORMAL);
}

}  // namespace
