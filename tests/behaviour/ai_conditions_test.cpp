// Conditions on the real driver's level: where the hero is, the entity's flips, chance from the seeded
// random source, and "And" / "Or" with a side that cannot be built.
#include "behaviour/ai_condition_protocol.hpp"
#include "engine/base/random.hpp"
#include "game/components/data/data_component.hpp"
#include "tests/behaviour/behaviour_fixture.hpp"

namespace {

using behaviour_test::BehaviourFixture;
using behaviour_test::parameters;
using engine::RefPtr;

class AiConditionsTest : public BehaviourFixture {
protected:
    void SetUp() override {
        BehaviourFixture::SetUp();
        play();
        // Standing at (8, 1.5), facing +x; "nothing" is a box in the line of sight.
        self = spawn(monster(R"("class": "Empty")", "kinematic"));
        // Stands between the entity at x = 8 and a hero at x = 11. The rows that expect the hero
        // to be seen there show that another monster does not block the sight.
        spawn(monster("", "kinematic"), b2Vec2(9.5f, 1.5f));
    }
    // Builds a new condition for each call, so nothing carries over between checks. A condition
    // that cannot be built also returns false, but the expectation reports it, so it cannot pass
    // for an ordinary false.
    bool check(const std::string& name, const std::string& json) {
        RefPtr<AiConditionProtocol> c = AiConditionProtocol::createFromName(name, self.get(), parameters(json));
        EXPECT_TRUE(c) << name;
        return c && c->check();
    }
    void face(bool left) const { self->getComponent<RenderComponent>()->flipX(left); }
    DataComponent* heroData() const { return d->getHero()->getComponent<DataComponent>(); }

    // The counted reference keeps the entity object usable after the last test has removed it from
    // the level.
    RefPtr<Quenda::Entity> self;
};

TEST_F(AiConditionsTest, WhereTheHeroIsAndWhichWayTheEntityFaces) {
    struct Case {
        const char* name;
        const char* parameters;
        bool facingLeft;
        b2Vec2 hero;
        bool expected;
    } cases[] = {
        {"SeeCharacter", R"({"distance": 5})", false, {11, 1.5f}, true},
        {"SeeCharacter", R"({"distance": 5})", false, {5, 1.5f}, false},
        {"SeeCharacter", R"({"distance": 5})", true, {5, 1.5f}, true},
        {"SeeCharacter", R"({"distance": 2})", false, {11, 1.5f}, false},
        {"SeeCharacter", "", false, {17.5f, 1.5f}, true},
        {"SeeCharacter", R"({"distance": 5})", false, {11, 4}, false},
        {"SeeCharacter", R"({"distance": 0})", false, {8.2f, 1.5f}, false},
        {"CharacterBehind", R"({"distance": 3})", false, {6, 1.5f}, true},
        {"CharacterBehind", R"({"distance": 3})", false, {10, 1.5f}, false},
        {"CharacterBehind", R"({"distance": 3})", true, {6, 1.5f}, false},
        {"CharacterBehind", R"({"distance": 3})", true, {10, 1.5f}, true},
        {"CharacterBehind", R"({"distance": 3})", false, {4.5f, 1.5f}, false},
        {"CharacterInFront", "", false, {8, 5}, true},
        {"CharacterInFront", "", true, {8.1f, 1.5f}, false},
        {"CharacterInFront", R"({"distance": 2})", true, {6.5f, 1.5f}, true},
        {"CharacterUpon", R"({"upon": true})", false, {8.5f, 3}, true},
        {"CharacterUpon", R"({"upon": true})", false, {9.5f, 3}, false},
        {"CharacterUpon", "", false, {9.5f, 3}, true},
        {"CharacterUpon", "", false, {8, 1}, true},
    };
    // The entity is at x = 8. A hero at 11 is 3 away: seen with distance 5, not with 2. A hero at
    // 6 is 2 behind and within 3, while 4.5 is 3.5 behind and too far. Without a distance,
    // SeeCharacter still reaches 9.5 units, but CharacterInFront accepts an offset of 0 and
    // rejects 0.1.
    for (const Case& c : cases) {
        // Facing and hero position are both set for every row, because the entity and the hero are
        // shared by all of them.
        face(c.facingLeft);
        heroAt(c.hero);
        EXPECT_EQ(check(c.name, c.parameters), c.expected)
            << c.name << " " << c.parameters << (c.facingLeft ? " facing -x" : "") << " hero at " << c.hero.x << ", "
            << c.hero.y;
    }
}

TEST_F(AiConditionsTest, AnInvisibleHeroIsNeitherSeenNorBehindButStillInFront) {
    ASSERT_TRUE(heroData());
    heroData()->set("invisible", true);
    heroAt(b2Vec2(10, 1.5f));
    EXPECT_FALSE(check("SeeCharacter", ""));
    // Turned to -x, the entity has the hero at x = 10 behind it and within 3, so only the
    // invisibility can make the next check false.
    face(true);
    EXPECT_FALSE(check("CharacterBehind", R"({"distance": 3})"));
    // This holds although the entity still faces -x and the hero is on the +x side: the hero is 2
    // units away, which is within 3.
    EXPECT_TRUE(check("CharacterInFront", R"({"distance": 3})"));
}

TEST_F(AiConditionsTest, WithoutAHeroBodyEveryHeroConditionIsFalse) {
    // The hero entity stays in the level and loses only its body, so the conditions have to cope
    // with a hero that has no position.
    d->getHero()->getComponent<PhysicsComponent>()->destroyBody();
    ASSERT_FALSE(d->getHeroBody());
    for (const char* name : {"SeeCharacter", "CharacterBehind", "CharacterInFront", "CharacterUpon"}) {
        // A distance of 100 rules out range as the reason for a false result, and checking both
        // facings rules out direction.
        EXPECT_FALSE(check(name, R"({"distance": 100})")) << name;
        face(true);
        EXPECT_FALSE(check(name, R"({"distance": 100})")) << name << " facing -x";
        face(false);
    }
}

TEST_F(AiConditionsTest, FlipsAndCombinationsWithSidesThatCannotBeBuilt) {
    const char* flipX = R"({"condition": "Flipped"})";
    // False on an entity that is flipped in x, as it is in all the "And" and "Or" rows below.
    const char* never = R"({"condition": "Flipped", "parameters": {"checkX": false}})";
    const char* broken = R"({"condition": "Nope"})";
    // A null side is left out together with its comma, so pair(nullptr, nullptr) gives "{}" and
    // the condition finds no such key.
    auto pair = [](const char* first, const char* second) {
        return std::string("{") + (first ? std::string(R"("first": )") + first : "") + (first && second ? ", " : "") +
               (second ? std::string(R"("second": )") + second : "") + "}";
    };
    struct Case {
        std::string name, parameters;
        bool flippedX, flippedY, expected;
    } cases[] = {
        {"Flipped", "", true, false, true},
        {"Flipped", "", false, false, false},
        {"Flipped", R"({"checkY": true})", true, false, false},
        {"Flipped", R"({"checkY": true})", true, true, true},
        {"Flipped", R"({"checkX": false, "checkY": true})", true, true, false},
        {"And", pair(flipX, flipX), true, false, true},
        {"And", pair(flipX, never), true, false, false},
        {"And", pair(flipX, broken), true, false, false},
        {"And", pair(flipX, nullptr), true, false, false},
        {"Or", pair(broken, flipX), true, false, true},
        {"Or", pair(never, broken), true, false, false},
        {"Or", pair(nullptr, nullptr), true, false, false},
    };
    // A side that is missing or cannot be built counts as false: it makes "And" false even beside
    // a true side, while "Or" still follows its other side.
    for (const Case& c : cases) {
        RenderComponent* render = self->getComponent<RenderComponent>();
        render->flipX(c.flippedX);
        render->flipY(c.flippedY);
        EXPECT_EQ(check(c.name, c.parameters), c.expected) << c.name << " " << c.parameters;
    }
}

TEST_F(AiConditionsTest, ProbableDrawsFromTheSeededSource) {
    struct Case {
        int probability;
        int low, high;  // of 100 checks
    } cases[] = {{50, 35, 67}, {0, 0, 5}, {99, 100, 100}, {150, 100, 100}, {-1, 0, 0}};
    for (const Case& c : cases) {
        engine::Random::seed(31);
        int expected = 0;
        // Repeats the expected rule on the same numbers. The comparison includes equality, so a
        // probability of 0 still hits when 0 is drawn, 99 and above hit every time, and -1 never
        // hits.
        for (int i = 0; i < 100; ++i) expected += engine::randomInt(0, 99) <= c.probability;
        // Seeding again makes the condition draw the same numbers in the same order. An additional
        // draw while it is built or checked would shift the sequence and could change the count.
        engine::Random::seed(31);
        RefPtr<AiConditionProtocol> probable = AiConditionProtocol::createFromName(
            "Probable", self.get(), parameters("{\"probability\": " + std::to_string(c.probability) + "}"));
        int hits = 0;
        for (int i = 0; i < 100; ++i) hits += probable->check();
        EXPECT_EQ(hits, expected) << c.probability;
        // The bounds do not depend on the loop above, so a source that draws badly is noticed even
        // when both counts agree.
        EXPECT_GE(hits, c.low) << c.probability;
        EXPECT_LE(hits, c.high) << c.probability;
    }
}

TEST_F(AiConditionsTest, UnknownNamesGiveNoConditionAndAGoneEntityChecksFalse) {
    EXPECT_FALSE(AiConditionProtocol::createFromName("Nope", self.get(), {}));
    EXPECT_FALSE(AiConditionProtocol::createFromName("", self.get(), {}));
    RefPtr<AiConditionProtocol> front =
        AiConditionProtocol::createFromName("CharacterInFront", self.get(), parameters(R"({"distance": 100})"));
    // Must be true first; otherwise the false result after the removal would prove nothing.
    ASSERT_TRUE(front->check());
    d->removeEntity(self.get());
    EXPECT_FALSE(front->check());
}

}  // namespace
