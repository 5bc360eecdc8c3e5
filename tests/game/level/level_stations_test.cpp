// The level's moving, pulling, teleporting and self-removing things, built by the real loader from demo
// prototypes and run by the real driver at 1/60 s.
#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <map>

#include "data/data_index_manager.hpp"
#include "engine/scene/sprite.hpp"
#include "game/components/animation/animation_component.hpp"
#include "game/components/autodie/auto_die_component.hpp"
#include "game/components/mover/mover_component.hpp"
#include "game/components/portal/portal_component.hpp"
#include "game/components/render/render_component.hpp"
#include "game/factory/entity_factory.hpp"
#include "game/physics/body_user_data.hpp"
#include "game/physics/physics_component.hpp"
#include "game/physics/physics_world.hpp"
#include "quenda/entity.hpp"
#include "tests/game/components/mover/mover_timeline.hpp"
#include "tests/game/level/level_fixture.hpp"

namespace {

using level_test::tmx;
using mover_test::Span;
using mover_test::Track;

// The map's size in tiles. At 48 pixels to a tile, and to a metre in the expectations below, the
// level is 60 m wide and 30 m high. H also drives the flip in object(), so changing it moves the
// written y of each object while its height above the ground stays the same.
constexpr int W = 60, H = 30;
// Two and a half frames, about 0.042 s. Time advances in whole frames of 1/60 s, so a stop, a turn
// or a removal can be seen a frame or two away from its exact moment.
constexpr float FRAME_TOLERANCE = 2.5f / 60;

// An object of the map at (x, y) from its bottom-left corner in pixels, y up as the level reads it
// (the file counts y down from the top).
std::string object(int id, const std::string& name, float x, float y, float w, float h,
                   const std::map<std::string, std::string>& properties = {}) {
    // Text goes into the XML unescaped, so names and values must not hold quotes, ampersands or
    // angle brackets. The written y is the object's top edge measured from the top of the map: the
    // ground, with y 0 and h 48, gets 1440 - 0 - 48 = 1392.
    std::string s = "  <object id=\"" + std::to_string(id) + "\" name=\"" + name + "\" x=\"" + std::to_string(x) +
                    "\" y=\"" + std::to_string(H * 48 - y - h) + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\">";
    if (!properties.empty()) {
        // No type attribute is written, which in TMX means a string, so a speed such as "2"
        // reaches the loader as text.
        s += "<properties>";
        for (const auto& [k, v] : properties) s += "<property name=\"" + k + "\" value=\"" + v + "\"/>";
        s += "</properties>";
    }
    return s + "</object>\n";
}

std::string group(const std::string& name, const std::string& objects) {
    return " <objectgroup name=\"" + name + "\">\n" + objects + " </objectgroup>\n";
}

// Ground along the whole bottom row, the hero on it at the left.
std::string level(const std::string& movers, const std::string& entities) {
    // Ids 1 and 2 are taken here, so the objects a test passes in start at 3. The ground's top is
    // at 48 pixels, which is why things meant to stand on it are given y 48.
    return group("Platforms", object(1, "", 0, 0, W * 48, 48)) + group("MovingPlatforms", movers) +
           group("Entities", object(2, "character", 48, 48, 48, 48) + entities);
}

// Each test builds its level first, checks what the loader made, and then usually calls enter() to
// start the driver and step it. The lookups go through the driver of the built layer, so they can
// be used only after buildLevel() has succeeded.
class LevelStationsTest : public level_test::LevelFixture {
protected:
    engine::RefPtr<MapLayer> buildLevel(const std::string& movers, const std::string& entities) {
        // The map has no tile layers; all its content comes from the three object groups. A map
        // that fails to load gives null, hence the ASSERT_TRUE around the calls.
        return build(tmx(W, H, {}, level(movers, entities)));
    }
    Quenda::Entity* named(const std::string& name) const { return driver()->getEntityByName(name); }
    b2Body* bodyOf(const std::string& name) const {
        Quenda::Entity* e = named(name);
        // Null stands for both an unknown name and an entity without a physics component, so a
        // caller that may meet either has to check before using the body.
        PhysicsComponent* p = e ? e->getComponent<PhysicsComponent>() : nullptr;
        return p ? p->getBody() : nullptr;
    }
    void frames(float seconds) {
        // Rounding rather than truncating keeps a product such as 119.9999 from losing a frame; 4
        // s gives 240 steps.
        for (int i = 0; i < int(std::lround(seconds * 60)); ++i) director.step(1);
    }
};

void expectSpan(const std::vector<Span>& spans, size_t i, float speed, float seconds, const std::string& what) {
    // Guards the indexing below. A fatal assertion leaves only this helper, so the calling test
    // goes on to check its other spans and reports those as well.
    ASSERT_LT(i, spans.size()) << what;
    EXPECT_NEAR(spans[i].speed, speed, 1e-3) << what << " #" << i << ": " << spans[i];
    EXPECT_NEAR(spans[i].seconds, seconds, FRAME_TOLERANCE) << what << " #" << i << ": " << spans[i];
}

TEST_F(LevelStationsTest, MovingPlatformsTakeTheirRangeSpeedsAndPausesFromTheirObjects) {
    // Ranges of 10 m for platforms of 3 m, high above the hero.
    const std::string movers =
        object(3, "h", 96, 960, 480, 24, {{"ename", "delay"}, {"velocity", "2"}, {"delay", "1"}}) +
        object(4, "h", 96, 1056, 480, 24,
               {{"ename", "updown"},
                {"velocity", "2"},
                {"velocityUp", "5"},
                {"delay", "0"},
                {"delayUp", "2"},
                {"delayDown", "0.5"}}) +
        object(5, "h", 96, 1152, 480, 24, {{"ename", "late"}, {"velocity", "2"}, {"firstDelay", "3"}}) +
        object(6, "v", 1200, 96, 144, 480,
               {{"ename", "lift"}, {"velocityUp", "3"}, {"velocityDown", "1"}, {"delayUp", "1"}, {"offset", "2"}});
    ASSERT_TRUE(buildLevel(movers, ""));
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is not reached on an empty vector.
    EXPECT_TRUE(complaints.empty()) << complaints.front();

    struct Expected {
        const char* name;
        bool horizontal;
        float x, y, forward, backward, pauseAtMax, pauseAtMin, minBound, maxBound;
    };
    // Positions are body centres in metres. The range from 96 to 576 pixels is 2 to 12 m, so a 3 m
    // platform at its lower end has its centre at 2 + 1.5 = 3.5, and one 0.5 m thick at height 20
    // has it at 20.25. For "updown" velocityUp is expected to have no effect, as it moves
    // sideways, while delayUp and delayDown replace delay at the upper and lower end. An end with
    // no delay given reads -1.
    const Expected expected[] = {
        {"delay", true, 3.5f, 20.25f, 2, 2, 1, 1, 2, 12},
        {"updown", true, 3.5f, 22.25f, 2, 2, 2, 0.5f, 2, 12},
        {"late", true, 3.5f, 24.25f, 2, 2, -1, -1, 2, 12},
        // Started 2 m up its range by the offset.
        {"lift", false, 26.5f, 4.25f, 3, 1, 1, -1, 2, 12},
    };
    for (const Expected& e : expected) {
        Quenda::Entity* entity = named(e.name);
        ASSERT_TRUE(entity) << e.name;
        auto* mover = entity->getComponent<MoverComponent>();
        ASSERT_TRUE(mover) << e.name;
        EXPECT_EQ(mover->isHorizontal(), e.horizontal) << e.name;
        EXPECT_NEAR(bodyOf(e.name)->GetPosition().x, e.x, 1e-4) << e.name;
        EXPECT_NEAR(bodyOf(e.name)->GetPosition().y, e.y, 1e-4) << e.name;
        EXPECT_FLOAT_EQ(mover->getForwardSpeed(), e.forward) << e.name;
        EXPECT_FLOAT_EQ(mover->getBackwardSpeed(), e.backward) << e.name;
        EXPECT_FLOAT_EQ(mover->getPauseAtMax(), e.pauseAtMax) << e.name;
        EXPECT_FLOAT_EQ(mover->getPauseAtMin(), e.pauseAtMin) << e.name;
        EXPECT_FLOAT_EQ(mover->getMinBound(), e.minBound) << e.name;
        EXPECT_FLOAT_EQ(mover->getMaxBound(), e.maxBound) << e.name;
    }

    // The starting positions above had to be read before this, since from here on the platforms
    // move.
    enter();
    Track delay{bodyOf("delay"), true, {}}, updown{bodyOf("updown"), true, {}}, late{bodyOf("late"), true, {}};
    Track lift{bodyOf("lift"), false, {}};
    // The lift sets the length of the recording: 2.5 s up, a pause of 1 s and a frame, and 9.5 s
    // down make just over 13 s. Its last span is cut short by about a frame, which the tolerance
    // absorbs; a shorter run would fail it.
    mover_test::record({&delay, &updown, &late, &lift}, 13, [this] { director.step(1); });
    // Each starts at its lower end: a pause there (with the frame it stops in), out, a pause, back.
    const float stop = 1.0f / 60;
    const std::vector<Span> a = delay.spans(), b = updown.spans(), c = late.spans(), d = lift.spans();
    expectSpan(a, 0, 0, 1 + stop, "delay");
    // The centre travels the range less the platform's length, 10 - 3 = 7 m, which at 2 m/s takes
    // 3.5 s. The other horizontal platforms share this figure.
    expectSpan(a, 1, 2, 3.5f, "delay");
    expectSpan(a, 2, 0, 1 + stop, "delay");
    expectSpan(a, 3, -2, 3.5f, "delay");
    expectSpan(b, 0, 0, 0.5f + stop, "updown");
    expectSpan(b, 1, 2, 3.5f, "updown");
    expectSpan(b, 2, 0, 2 + stop, "updown");
    expectSpan(b, 3, -2, 3.5f, "updown");
    expectSpan(c, 0, 0, 4 + 2 * stop, "a first delay of 3 s holds it 4 s");
    expectSpan(c, 1, 2, 3.5f, "late");
    // The lift's centre starts at 4.25 and stops at 12 - 0.25 = 11.75, so it climbs 7.5 m at 3 m/s
    // in 2.5 s. The way down covers the whole range to 2.25, 9.5 m at 1 m/s.
    expectSpan(d, 0, 3, 2.5f, "the lift goes up from inside its range");
    expectSpan(d, 1, 0, 1 + stop, "lift");
    expectSpan(d, 2, -1, 9.5f, "lift");
}

TEST_F(LevelStationsTest, ARevivePointGetsItsPoleAndOtherCheckpointsNone) {
    const std::string entities =
        object(3, "", 480, 48, 64, 24, {{"prototype", "checkpoint"}}) +
        object(4, "", 960, 48, 64, 24, {{"prototype", "checkpoint"}, {"checkpoint_class", "Message"}}) +
        object(5, "", 1440, 48, 48, 72, {{"prototype", "checkpoint-message"}});
    // The first checkpoint names no class and is the one expected to get a pole. The second
    // overrides the class on the same prototype, and the third uses another prototype, so both
    // ways of being a different checkpoint are covered.
    ASSERT_TRUE(buildLevel("", entities));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    std::vector<b2Vec2> poles;
    for (b2Body* b = driver()->getPhysicsWorld()->getWorld().GetBodyList(); b; b = b->GetNext()) {
        Quenda::Entity* e = BodyUserData::of(b).getEntity();
        // A pole has no name to look up, so it is recognised by its "active" animation. Bodies may
        // have no entity, hence the null check first.
        if (e && e->getComponent<AnimationComponent>() && e->getComponent<AnimationComponent>()->hasAnimation("active"))
            poles.push_back(b->GetPosition());
    }
    // Fatal, because the lines below index the first pole. The position then shows that it belongs
    // to the first checkpoint and not to the one at 20 m or 30 m.
    ASSERT_EQ(poles.size(), 1u);
    // 1.5 m above the foot of the checkpoint's object, whose centre is at (10.67, 1.25).
    EXPECT_NEAR(poles[0].x, 512.0f / 48, 1e-4);
    EXPECT_NEAR(poles[0].y, 1 + 1.5f, 1e-4);
}

TEST_F(LevelStationsTest, APortalFindsALiveOtherPortalByNameWhenTheLevelStarts) {
    auto portal = [](int id, float x, const std::string& name, const std::string& opposite) {
        return object(id, "", x, 48, 48, 96, {{"prototype", "portal"}, {"ename", name}, {"opposite", opposite}});
    };
    // Two portals name each other, and the other three each cover one way to find nothing: their
    // own name, an entity that is no portal, and a name nobody has.
    const std::string entities = portal(3, 480, "west", "east") + portal(4, 960, "east", "west") +
                                 portal(5, 1440, "self", "self") + portal(6, 1920, "to-sign", "a-sign") +
                                 portal(7, 2400, "lost", "nobody") +
                                 object(8, "", 2600, 48, 84, 64, {{"prototype", "sign"}, {"ename", "a-sign"}});
    ASSERT_TRUE(buildLevel("", entities));
    auto target = [this](const char* name) { return named(name)->getComponent<PortalComponent>()->getTarget(); };
    EXPECT_EQ(target("west"), nullptr) << "found only once every entity exists";
    enter();
    EXPECT_EQ(target("west"), named("east"));
    EXPECT_EQ(target("east"), named("west"));
    EXPECT_EQ(target("self"), nullptr) << "not itself";
    EXPECT_EQ(target("to-sign"), nullptr) << "a sign is no portal";
    EXPECT_EQ(target("lost"), nullptr);
    EXPECT_EQ(named("a-sign") != nullptr, true) << "a name that is not a portal's stays registered";
    AnimationComponent* animation = named("west")->getComponent<AnimationComponent>();
    ASSERT_TRUE(animation && animation->getCurrent());
    EXPECT_EQ(animation->getCurrent(), animation->getAnimation("normal"));

    // One built during play looks once the current frame's work is done.
    DataMap instance{{"opposite", DataValue("west")}};
    // This portal has no name of its own but points at "west", which already has a partner, so the
    // same portal can be the target of several.
    engine::RefPtr<Quenda::Entity> late = EntityFactory::createFromPrototype("portal", &instance);
    ASSERT_TRUE(late);
    director.step(1);
    EXPECT_EQ(late->getComponent<PortalComponent>()->getTarget(), named("west"));

    // "west" has pointed at "east" until now. After the removal and one frame its target must read
    // null, not keep a pointer to the removed entity.
    Quenda::Entity* west = named("west");
    driver()->removeEntity(named("east"));
    director.step(1);
    EXPECT_EQ(west->getComponent<PortalComponent>()->getTarget(), nullptr) << "its destination is gone";
}

TEST_F(LevelStationsTest, AMagnetGathersTheLooseCoinsWithinReachAndLeavesTheRest) {
    // On screen: bodies far outside it rest (the render system's culling).
    std::string entities = object(3, "", 480, 48, 48, 48, {{"prototype", "magnet"}, {"ename", "magnet"}});
    // Left edges in metres; each centre is half a metre further. The magnet's centre is at 10.5,
    // so the first four coins start 3 or 4 m away, on both sides of it, and the last one 7 m away,
    // beyond its reach.
    const float loose[] = {6, 7, 13, 14, 3};
    int id = 10;
    for (float x : loose)
        entities += object(id++, "", x * 48, 48, 48, 48,
                           {{"prototype", "coin-loose"}, {"ename", "c" + std::to_string(int(x))}});
    // Only 2 m from the magnet, nearer than the loose coins, so if it stays put the reason is its
    // prototype and not the distance.
    entities += object(id++, "", 8 * 48, 48, 48, 48, {{"prototype", "coin"}, {"ename", "placed"}});
    ASSERT_TRUE(buildLevel("", entities));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    enter();
    frames(4);
    const float magnet = bodyOf("magnet")->GetPosition().x;
    for (const char* near : {"c6", "c7", "c13", "c14"}) {
        // A coin that vanished on the way would have no body, and the next line would dereference
        // null.
        ASSERT_TRUE(bodyOf(near)) << near;
        EXPECT_LT(std::fabs(bodyOf(near)->GetPosition().x - magnet), 1.0f) << near;
    }
    EXPECT_NEAR(bodyOf("c3")->GetPosition().x, 3.5f, 0.05f) << "out of reach";
    EXPECT_NEAR(bodyOf("placed")->GetPosition().x, 8.5f, 1e-4) << "a placed coin does not move";
}

TEST_F(LevelStationsTest, CloudsDriftPuffsFadeAwayAndAFireLeavesItsAsh) {
    const std::string entities = object(3, "", 480, 600, 160, 80, {{"prototype", "cloud"}, {"ename", "cloud"}}) +
                                 object(4, "", 960, 48, 48, 48, {{"prototype", "puff"}, {"ename", "puff"}}) +
                                 object(5, "", 1200, 48, 48, 48, {{"prototype", "corpse"}, {"ename", "corpse"}}) +
                                 object(6, "", 1440, 48, 48, 48, {{"prototype", "fire"}, {"ename", "fire"}}) +
                                 object(7, "", 1920, 48, 48, 48, {{"prototype", "fire"}, {"ename", "doused"}});
    ASSERT_TRUE(buildLevel("", entities));
    EXPECT_TRUE(complaints.empty()) << complaints.front();
    enter();
    // The timing system's self-removal: the puff fades, the corpse goes at once, each counted from the
    // start; they are held from the start to be watched.
    struct Dying {
        const char* name;
        float time;
        bool fades;
        engine::RefPtr<Quenda::Entity> entity;
        engine::RefPtr<engine::Node> node;
    };
    // Must stay in order of rising time, because the frame counter below runs on from one entry to
    // the next.
    Dying dying[] = {{"puff", 0.5f, true, nullptr, nullptr}, {"corpse", 3, false, nullptr, nullptr}};
    for (Dying& d : dying) {
        d.entity = named(d.name);
        ASSERT_TRUE(d.entity) << d.name;
        // The references held here keep the entity and its node usable after the driver and the
        // scene let go of them.
        d.node = d.entity->getComponent<RenderComponent>()->getNode();
    }
    // Not reset between the two, so both times count from the start of the level: the puff's loop
    // ends near frame 30 and the corpse's goes on to about 180. The limit of 600 frames ends the
    // loop if something never dies.
    int frame = 0;
    for (Dying& d : dying) {
        while (!d.entity->isDeleted() && frame < 600) {
            ++frame;
            director.step(1);
        }
        EXPECT_NEAR(frame / 60.0f, d.time, FRAME_TOLERANCE) << d.name;
        EXPECT_TRUE(d.entity->isDeleted()) << d.name;
        // Looked at in the very frame of the removal: the puff's node is still in the scene
        // running its fade, while the corpse's is already detached with nothing running.
        EXPECT_EQ(d.node->getParent() != nullptr, d.fades) << d.name;
        EXPECT_EQ(d.node->getNumberOfRunningActions() > 0, d.fades) << d.name;
        EXPECT_FALSE(AutoDieComponent::countDown(*driver(), d.entity.get(), 1)) << "gone once";
    }

    engine::Node* cloud = named("cloud")->getComponent<RenderComponent>()->getNode();
    const float cloudX = cloud->getPositionX();
    frames(2);
    // A drift of 0.4 m/s to the right over 2 s is 0.8 m, or 38.4 pixels, give or take one.
    EXPECT_NEAR(cloud->getPositionX() - cloudX, 0.4f * 48 * 2, 1.0f);

    Quenda::EntityManager* entities_ = driver()->getEntityWorld()->getEntityManager();
    const uint64_t before = entities_->getTotalCreated();
    // Copied by value before the removal, since the fire's body cannot be asked afterwards.
    const b2Vec2 at = bodyOf("fire")->GetPosition();
    driver()->removeEntity(named("fire"), true);
    // The flag passed to removeEntity() decides whether the fire dies, leaving its ash, or merely
    // goes. The creation count shows this at once, before another frame runs.
    ASSERT_EQ(entities_->getTotalCreated(), before + 1) << "the ash";
    driver()->removeEntity(named("doused"), false);
    EXPECT_EQ(entities_->getTotalCreated(), before + 1) << "no dying, no leftover";
    director.step(1);
    bool ash = false;
    for (const auto& child : layer->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child.get());
        // Half a pixel around the fire's old place, converted from metres. The doused fire stood
        // 10 m further right, so nothing of its own could match here.
        if (!sprite || child->getPosition().distance(engine::Vec2(at.x * 48, at.y * 48)) > 0.5f) continue;
        ash = true;
    }
    EXPECT_TRUE(ash) << "the ash lies where the fire was";
}

TEST_F(LevelStationsTest, EveryDemoPrototypeBuildsInALevelWithoutADataError) {
    ASSERT_TRUE(buildLevel("", ""));
    const DataMap instance{
        {"x", DataValue(480)}, {"y", DataValue(48)}, {"width", DataValue(144)}, {"height", DataValue(48)}};
    int built = 0;
    for (const auto& [name, record] : DataIndexManager::getInstance().getPrototypes()) {
        // Built by name with one shared set of placement values, a 3 m by 1 m box at x 10 m.
        // Failures are not fatal, so one run lists each prototype that does not build.
        engine::RefPtr<Quenda::Entity> e = EntityFactory::createFromPrototype(name, &instance);
        EXPECT_TRUE(e) << name;
        built += e != nullptr;
    }
    // Without a minimum, an empty prototype table would run the loop zero times and let the test
    // pass.
    EXPECT_GT(built, 30);
    EXPECT_TRUE(complaints.empty()) << complaints.front();
}

}  // namespace
