/*
 * Tests how createProperty builds an object from a record through init, and how a saveable
 * property writes its state with convertToData and restores it with loadFromData. CoinProperty
 * takes its value from the record and its owned flag from saved data, and counts destructions in
 * g_destroyed so that a test can see a rejected object being freed.
 */
#include <gtest/gtest.h>

#include "data/saveable_property_protocol.hpp"

namespace {

int g_destroyed = 0;

class CoinProperty : public SaveablePropertyProtocol {
public:
    ~CoinProperty() override { ++g_destroyed; }
    bool init(const engine::ValueMap& record) override {
        auto it = record.find("value");
        if (it == record.end()) return false;
        value = it->second.asInt();
        return true;
    }
    // Without an "owned" entry the flag falls back to false and the result says that nothing was
    // restored.
    bool loadFromData(const engine::ValueMap& saved) override {
        auto it = saved.find("owned");
        owned = it != saved.end() && it->second.asBool();
        return it != saved.end();
    }
    void convertToData(engine::ValueMap& out) const override { out["owned"] = owned; }

    int value = 0;
    bool owned = false;
};

TEST(PropertyProtocol, CreatePropertyAnswersNoneWhenInitFails) {
    g_destroyed = 0;
    EXPECT_EQ(PropertyProtocol::createProperty<CoinProperty>(engine::ValueMap{}), nullptr);
    EXPECT_EQ(g_destroyed, 1) << "the failed object is destroyed";

    auto coin = PropertyProtocol::createProperty<CoinProperty>(engine::ValueMap{{"value", 5}});
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->value, 5);
    // The returned handle holds the only reference, so dropping it frees the object.
    EXPECT_EQ(coin->getReferenceCount(), 1);
    EXPECT_TRUE(PropertyProtocol::createProperty<PropertyProtocol>(engine::ValueMap{})) << "the base init accepts";
}

TEST(SaveablePropertyProtocol, RestoresWhatItWrote) {
    auto coin = PropertyProtocol::createProperty<CoinProperty>(engine::ValueMap{{"value", 1}});
    coin->owned = true;
    engine::ValueMap saved;
    coin->convertToData(saved);
    auto other = PropertyProtocol::createProperty<CoinProperty>(engine::ValueMap{{"value", 1}});
    EXPECT_TRUE(other->loadFromData(saved));
    EXPECT_TRUE(other->owned);

    // The base class writes nothing and accepts an empty record, so a property without state can
    // keep both methods.
    SaveablePropertyProtocol base;
    engine::ValueMap untouched;
    base.convertToData(untouched);
    EXPECT_TRUE(base.loadFromData(untouched));
    EXPECT_TRUE(untouched.empty());
}

}  // namespace
