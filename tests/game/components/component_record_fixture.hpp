#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "data/data_index_manager.hpp"
#include "data/json_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "game/factory/component_registry.hpp"
#include "game/factory/component_utils.hpp"
#include "game/factory/level_context.hpp"
#include "quenda/component.hpp"
#include "quenda/entity.hpp"
#include "quenda/world.hpp"
#include "tests/support/log_capture.hpp"

namespace component_test {

inline DataMap record(const std::string& json) {
    DataValue v = Lirana::JsonUtils::getValueFromJson(json);
    EXPECT_TRUE(v.isMap()) << json;
    return v.asValueMap();
}

// A level being built whose only prototypes are the ones a test gives.
class PrototypeLevel : public LevelContext {
public:
    Quenda::World* getEntityWorld() override { return Quenda::World::getInstance(); }
    const engine::ValueMap* findPrototype(const std::string& name) override {
        auto it = prototypes.find(name);
        return it == prototypes.end() ? nullptr : &it->second;
    }
    Quenda::Entity* getEntityByName(const std::string&) override { return nullptr; }
    void registerEntityName(const std::string&, Quenda::Entity*) override {}

    std::map<std::string, DataMap> prototypes;
};

// A fresh entity world and level context; data errors are captured.
class ComponentRecordTest : public testing::Test {
protected:
    void SetUp() override { LevelContext::setCurrent(&level); }
    void TearDown() override {
        LevelContext::setCurrent(nullptr);
        Quenda::World::cleanInstance();
        ComponentUtils::freeInstance();
        ComponentRegistry::resetRegistrations();
        DataIndexManager::freeInstance();
        engine::FileUtils::freeInstance();
    }

    // The component of type T inflated from the record with the instance (JSON, or none when empty).
    template <typename T>
    engine::RefPtr<T> inflate(const std::string& json, const std::string& instanceJson = "") {
        const DataMap instance = instanceJson.empty() ? DataMap() : record(instanceJson);
        engine::RefPtr<Quenda::Component> c = T::inflate(record(json), instanceJson.empty() ? nullptr : &instance);
        EXPECT_NE(c, nullptr) << json;
        return engine::dynamicRefCast<T>(c);
    }

    // Puts the component on an entity, deletes the entity and steps the world, so the component goes
    // back to its pool for the next `create` to take.
    static void recycle(const engine::RefPtr<Quenda::Component>& component) {
        Quenda::World* world = Quenda::World::getInstance();
        engine::RefPtr<Quenda::Entity> e = world->createEntity();
        e->addComponent(component);
        e->addToWorld();
        world->update(1.0f / 60);
        e->deleteFromWorld();
        world->update(1.0f / 60);
    }

    PrototypeLevel level;
    testing_support::LogCapture log;
};

}  // namespace component_test
