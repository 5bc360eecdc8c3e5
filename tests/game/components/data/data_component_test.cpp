/*
 * Checks where a data component takes its values from, the prototype record or the map object, and
 * that nothing of them survives the component pool. Values set at run time are read back through
 * the same get() as those inflated.
 */
#include "game/components/data/data_component.hpp"

#include "tests/game/components/component_record_fixture.hpp"

namespace {

using component_test::ComponentRecordTest;
using engine::RefPtr;

using DataComponentTest = ComponentRecordTest;

TEST_F(DataComponentTest, TheInstancesDataWinsWhenItIsAnObject) {
    struct Case {
        const char* label;
        const char* record;
        const char* instance;
        const char* key;
        int value;  // -1: absent
    };
    // An instance's text counts as an object when it is "@" followed by JSON. It then replaces the
    // record's data as a whole, so with {"a": 1} and {"b": 2} the key "a" is absent.
    const Case cases[] = {
        {"record only", R"({"data": {"door.vertical": 1}})", "", "door.vertical", 1},
        {"instance object", R"({"data": {"a": 1}})", R"({"data": "@{\"b\": 2}"})", "b", 2},
        {"instance object replaces the record's", R"({"data": {"a": 1}})", R"({"data": "@{\"b\": 2}"})", "a", -1},
        {"instance text that is no object", R"({"data": {"a": 1}})", R"({"data": "plain"})", "a", 1},
        {"record data that is no object", R"({"data": [1, 2]})", "", "0", -1},
    };
    for (const Case& c : cases) {
        RefPtr<DataComponent> d = inflate<DataComponent>(c.record, c.instance);
        const DataValue& v = d->get(c.key);
        if (c.value < 0) {
            EXPECT_TRUE(v.isNull()) << c.label;
        } else {
            EXPECT_EQ(v.asInt(), c.value) << c.label;
        }
    }
}

TEST_F(DataComponentTest, KeepsTheInstanceAndForgetsEverythingInItsPool) {
    RefPtr<DataComponent> d = inflate<DataComponent>(R"({})", R"({"x": 96, "name": "door1"})");
    EXPECT_EQ(d->getInstanceProperties().at("name").asString(), "door1");
    EXPECT_TRUE(d->getData().empty());
    d->set("portal.visited", DataValue(true));
    EXPECT_TRUE(d->get("portal.visited").asBool());
    EXPECT_TRUE(d->get("portal.fx").isNull());

    // Kept to compare addresses: unless the pool hands the same object back, the empty checks
    // below would pass on a new component and prove nothing.
    DataComponent* first = d.get();
    recycle(d);
    d = nullptr;
    RefPtr<DataComponent> next = DataComponent::create();
    ASSERT_EQ(next.get(), first);
    EXPECT_TRUE(next->getData().empty());
    EXPECT_TRUE(next->getInstanceProperties().empty());
}

}  // namespace
