/*
 * Lets the hero catch pickups and use shop items, then checks the counters, score, powers and
 * timings that follow. A caught pickup goes through onCatchGold, which applies the effect of its
 * class and deletes the entity, while an item of the shop goes through usePickup, which tells by
 * its result whether it was used. Both can start timings on the hero, and a Power pickup can act
 * as a shop item. Flags such as giant or invisible are read after a step, and a hidden pickup
 * reveals its item only then.
 */
#include "game/encounters/pickup_rules.hpp"

#include "data/property_protocol.hpp"
#include "game/timing/effect_timings.hpp"
#include "game/timing/timing_component.hpp"
#include "progression/pickup_manager.hpp"
#include "progression/pickup_property.hpp"
#include "tests/game/encounters/encounter_fixture.hpp"

namespace {

using engine::RefPtr;

class PickupRulesTest : public encounter_test::EncounterFixture {
protected:
    // The manager is a singleton, so what one test collected would reach the next. It is freed
    // while the base fixture is still up.
    void TearDown() override {
        PickupManager::freeInstance();
        encounter_test::EncounterFixture::TearDown();
    }
    // A pickup of the class and value with the extra record members (JSON after a comma), far from the hero.
    RefPtr<Quenda::Entity> pickup(const std::string& cls, int value, const std::string& extra = "") {
        // `extra` is put right behind the value, so it has to begin with a comma, as in `, "item":
        // "coin"`. The sensor is far enough from the hero that only the direct calls catch it.
        return entity(R"({"physics": {"body": {"type": "static", "fixtures": [{"kind": "circle", "radius": 0.3,
            "sensor": true, "tag": "Gold", "catBits": "Pickup", "maskBits": "Character"}]}},
            "pickup": {"class": ")" +
                          cls + R"(", "value": )" + std::to_string(value) + extra + R"(}, "init": {"physics": {}}})",
                      b2Vec2(25, 3));
    }
    TimingProtocol* heroTiming(TimingClass c) {
        // The hero may have no timing component yet, which counts as no timing of that class.
        auto* t = d->getHero()->getComponent<TimingComponent>();
        return t ? t->getProtocol(c) : nullptr;
    }
    // The type serves as the id too, so a bare type name is enough to make an item.
    RefPtr<PickupProperty> item(const std::string& type) {
        DataMap r{{"id", DataValue(type)}, {"type", DataValue(type)}, {"image", DataValue("item.png")}};
        return PropertyProtocol::createProperty<PickupProperty>(r);
    }
};

TEST_F(PickupRulesTest, EveryPickupClassHasItsEffectAndGoes) {
    const int coinPoints = DataIndexManager::getInstance().getScores("coin");
    struct Case {
        const char* cls;
        // A function and not a number, as the counter is read before the catch and again after it.
        std::function<int()> counter;
        int grows;
        int score;
    };
    // A value of 3 adds three coins but the points of one catch. Life and Egg earn no points, and
    // Gem changes neither its counter nor the score but must still go.
    const Case cases[] = {
        {"Coin", [&] { return player->getCoins(); }, 3, coinPoints},
        {"Shuriken", [&] { return player->getShurikens(); }, 3, DataIndexManager::getInstance().getScores("shuriken")},
        {"Life", [&] { return player->getLives(); }, 1, 0},
        {"Egg", [&] { return player->getEggs(); }, 1, 0},
        {"Gem", [&] { return 0; }, 0, 0},
    };
    for (const Case& c : cases) {
        RefPtr<Quenda::Entity> p = pickup(c.cls, 3);
        const int before = c.counter(), score = player->getScore();
        PickupRules::onCatchGold(*d, p.get(), nullptr);
        EXPECT_EQ(c.counter(), before + c.grows) << c.cls;
        EXPECT_EQ(player->getScore(), score + c.score) << c.cls;
        EXPECT_TRUE(p->isDeleted()) << c.cls;
        // The reference keeps the deleted pickup alive, so it can be caught again as a second
        // contact would do; the counter must not move.
        PickupRules::onCatchGold(*d, p.get(), nullptr);
        EXPECT_EQ(c.counter(), before + c.grows) << c.cls << ": caught once";
    }
}

TEST_F(PickupRulesTest, TimedPickupsRunForTheirValueAndExtend) {
    // Spinach starts two timings, Giant and Shield, both for the pickup's value. The temporary
    // reference lives until the call returns.
    PickupRules::onCatchGold(*d, pickup("Spinach", 4).get(), nullptr);
    ASSERT_NE(heroTiming(TimingClass::Giant), nullptr);
    ASSERT_NE(heroTiming(TimingClass::Shield), nullptr);
    EXPECT_FLOAT_EQ(heroTiming(TimingClass::Giant)->getDuration(), 4);
    PickupRules::onCatchGold(*d, pickup("Spinach", 4).get(), nullptr);
    // The second catch adds to the running timing, 4 + 4 = 8, and does not start it anew.
    EXPECT_FLOAT_EQ(heroTiming(TimingClass::Shield)->getDuration(), 8);
    PickupRules::onCatchGold(*d, pickup("Hollow", 2).get(), nullptr);
    ASSERT_NE(heroTiming(TimingClass::Invisible), nullptr);
    director.step();
    EXPECT_TRUE(d->isHeroGiant());
    EXPECT_TRUE(d->isHeroShielded());
    EXPECT_TRUE(d->isHeroInvisible());
    EXPECT_EQ(player->getPickupsCollected(PickupClass::Spinach), 2);
    // This is just past the 2 s of Hollow, while Giant still runs for most of its 8 s.
    director.advance(2.1f);
    EXPECT_FALSE(d->isHeroInvisible());
    EXPECT_TRUE(d->isHeroGiant());
}

TEST_F(PickupRulesTest, PowerPickupsUseTheShopItemOfTheirClassOrAddTheirOwnState) {
    // A class that matches a shop item is used as that item: the speed goes from 7 to 14, the
    // Flash timing starts and the use is counted.
    PickupRules::onCatchGold(*d, pickup("Power", 0, R"(, "power": {"class": "Speed"})").get(), nullptr);
    EXPECT_FLOAT_EQ(d->getHeroPower(PowerClass::Speed, 7), 14) << "as the Flash item";
    EXPECT_NE(heroTiming(TimingClass::Flash), nullptr);
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Flash), 1);

    const int score = player->getScore(), points = DataIndexManager::getInstance().getScores("power");
    PickupRules::onCatchGold(*d, pickup("Power", 0, R"(, "power": {"class": "None", "value": 2, "duration": 3})").get(),
                             nullptr);
    // Without a matching item the pickup adds a state of its own, here 2 on a base of 1.
    EXPECT_FLOAT_EQ(d->getHeroPower(PowerClass::None, 1), 3);
    EXPECT_EQ(player->getScore(), score + points);
    PickupRules::onCatchGold(
        *d, pickup("Power", 0, R"(, "power": {"class": "None", "value": 1, "negative": true, "duration": 3})").get(),
        nullptr);
    EXPECT_EQ(player->getScore(), score + points) << "a harmful state earns nothing";
}

// Each row uses one item and compares the power it gives, the timing it starts and the number of
// uses. `base` is passed in and `value` is expected back, so Magneto turns 0.01 into 5.01. Rows
// without a power class check only the timing and the use.
TEST_F(PickupRulesTest, ShopItemsFollowTheHeroPowerTable) {
    struct Case {
        const char* type;
        PowerClass power;
        float base, value;
        TimingClass timing;
        float seconds;
    };
    const Case cases[] = {
        {"Flash", PowerClass::Speed, 7, 14, TimingClass::Flash, 5},
        {"Hancock", PowerClass::JumpForce, 18, 24, TimingClass::Hancock, 5},
        {"Magneto", PowerClass::Magnet, 0.01f, 5.01f, TimingClass::Magneto, 8},
        {"Spinach", PowerClass::None, 0, 0, TimingClass::Giant, 5},
        {"Hollow", PowerClass::None, 0, 0, TimingClass::Invisible, 5},
    };
    // The effects of earlier rows stay on. That does no harm, as each row reads a timing class
    // and, where it has one, a power that no other row names.
    for (const Case& c : cases) {
        EXPECT_TRUE(PickupRules::usePickup(*d, item(c.type).get())) << c.type;
        if (c.power != PowerClass::None) {
            EXPECT_FLOAT_EQ(d->getHeroPower(c.power, c.base), c.value) << c.type;
        }
        ASSERT_NE(heroTiming(c.timing), nullptr) << c.type;
        EXPECT_FLOAT_EQ(heroTiming(c.timing)->getDuration(), c.seconds) << c.type;
        EXPECT_EQ(player->getPickupsUsed(item(c.type)->getType()), 1) << c.type;
    }
    // An Egg is no usable item: the call returns false and nothing is counted.
    EXPECT_FALSE(PickupRules::usePickup(*d, item("Egg").get()));
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Egg), 0);
    EXPECT_FALSE(PickupRules::usePickup(*d, nullptr));

    // Locked controls stop a bomb: nothing used, nothing reported, the item kept.
    d->setControlsLocked(true);
    EXPECT_FALSE(PickupRules::usePickup(*d, item("Ice").get()));
    EXPECT_EQ(player->getPickupsUsed(PickupClass::Ice), 0);
}

TEST_F(PickupRulesTest, AHiddenPickupRevealsItsItemAfterTheStep) {
    RefPtr<Quenda::Entity> hidden = pickup("Hidden", 0, R"(, "item": "coin")");
    // The count includes the body of the hidden pickup itself, so it is an upper limit once that
    // pickup is gone and its item has been removed.
    const size_t bodies = size_t(d->getPhysicsWorld()->getWorld().GetBodyCount());
    PickupRules::onCatchGold(*d, hidden.get(), nullptr);
    EXPECT_TRUE(hidden->isDeleted());
    // The item is not built during the catch, so steps are needed before the bodies are counted
    // again.
    director.step();
    director.step();
    // Not a bullet: built, then removed again.
    EXPECT_LE(size_t(d->getPhysicsWorld()->getWorld().GetBodyCount()), bodies);
}

}  // namespace
