/*
 * Builds entities and groups by name from records that lie in files, instead of records handed
 * over by the test. SetUp writes an index and the records it points to into a temporary directory,
 * adds that to the search paths and makes a level current that reads the data index. The factory
 * then asks this level for a name, and the name leads through the index to the file.
 */
#include <gtest/gtest.h>

#include "data/data_index_manager.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "factory_fixture.hpp"
#include "tests/support/encoded_asset.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace factory_test;

// A level that takes its records from the data index, as the game's does.
class IndexedLevel : public TestLevel {
public:
    // The qualified calls pass over TestLevel and go straight to the lookup of LevelContext.
    const ValueMap* findPrototype(const std::string& name) override { return LevelContext::findPrototype(name); }
    const ValueMap* findGroupPrototype(const std::string& name) override {
        return LevelContext::findGroupPrototype(name);
    }
};

class IndexedFactoryTest : public FactoryTest {
protected:
    void SetUp() override {
        FactoryTest::SetUp();
        auto& files = engine::FileUtils::getInstance();
        ASSERT_TRUE(files.setWritablePath(dir.file("save")));
        files.addSearchPath(dir.file("assets"));
        // The index maps a name to a path without its extension: "crate" leads to Proto/crate,
        // stored as Proto/crate.edt.
        asset("index.edt", R"({"prototypes": {"crate": "Proto/crate"}, "groups": {"pair": "Groups/pair"}})");
        asset("Proto/crate.edt", R"({"render": {"image": "crate.png"}, "mover": {}})");
        asset("Groups/pair.edt",
              R"({"leader": "a", "members": [{"group": {"name": "a"}}, {"group": {"name": "b"}, "mover": {}}]})");
        LevelContext::setCurrent(&indexed);
    }
    void TearDown() override {
        FactoryTest::TearDown();
        // Both singletons outlive a test, and their records and search paths belong to this test's
        // directory, so they are freed after the base has ended.
        DataIndexManager::freeInstance();
        engine::FileUtils::freeInstance();
    }
    void asset(const std::string& name, const std::string& json) {
        testing_support::writeEncodedAsset(dir, name, json);
    }

    testing_support::TempDir dir;
    IndexedLevel indexed;
};

TEST_F(IndexedFactoryTest, BuildsNamedPrototypesAndGroupsOfTheDataIndex) {
    RefPtr<Quenda::Entity> crate = EntityFactory::createFromPrototype("crate");
    ASSERT_TRUE(crate);
    EXPECT_EQ(crate->getComponent<FakeRender>()->image, "crate.png");
    EXPECT_NE(crate->getComponent<FakeKind<3>>(), nullptr);

    RefPtr<engine::Node> node;
    RefPtr<GroupMembers> pair = EntityFactory::createFromGroupPrototype("pair", node);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->size(), 2u);
    // The group names "a" as its leader, so member "b" must refer to that very entity.
    EXPECT_EQ(pair->getObject("b")->getComponent<FakeGroup>()->leaderEntity, pair->getObject("a"));

    // A name that is not in the index gives null.
    EXPECT_EQ(EntityFactory::createFromPrototype("barrel"), nullptr);
}

}  // namespace
