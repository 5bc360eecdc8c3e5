/*
 * Turns data records into power state descriptions and gives each live power state its own number.
 * PowerStateData::create reads a record, lets the instance replace the value and the duration, and
 * cleans both of non-finite numbers. PowerState takes a number from one shared pool when
 * constructed and returns it when destroyed.
 */
#include "game/powers/power_state.hpp"

#include <cmath>

#include "data/data_index_manager.hpp"
#include "data/value_map_utils.hpp"
#include "quenda/identifier_pool.hpp"

using Lirana::ValueMapUtils;

namespace {
Quenda::IdentifierPool& statePool() {
    static Quenda::IdentifierPool pool;
    return pool;
}

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// The instance wins only with a real floating-point value (a map property typed as float).
float instanceFloat(const DataMap* instance, const char* key, float fallback) {
    // An instance "power_value" of 3 typed as an integer does not count: with 5 in the record, the
    // result is 5.
    if (!instance) return fallback;
    auto it = instance->find(key);
    if (it == instance->end()) return fallback;
    const auto type = it->second.getType();
    if (type != engine::Value::Type::FLOAT && type != engine::Value::Type::DOUBLE) return fallback;
    return it->second.asFloat();
}
}  // namespace

engine::RefPtr<PowerStateData> PowerStateData::create(const DataMap& record, const DataMap* instance) {
    auto data = engine::makeRef<PowerStateData>();
    const std::string name = ValueMapUtils::tryGetString("class", record, "");
    data->powerClass = DataIndexManager::getInstance().getClass<PowerClass>(name);
    // The finite check comes after the choice, so an infinite instance value gives 0, not the
    // record's value.
    data->value = finiteOr0(instanceFloat(instance, "power_value", ValueMapUtils::tryGetFloat("value", record, 0)));
    data->additive = ValueMapUtils::tryGetBool("additive", record, true);
    data->negative = ValueMapUtils::tryGetBool("negative", record, false);
    data->duration =
        finiteOr0(instanceFloat(instance, "power_duration", ValueMapUtils::tryGetFloat("duration", record, 0)));
    return data;
}

PowerState::PowerState(PowerClass c, float v, bool add, bool neg, float d)
    : powerClass(c), value(v), additive(add), negative(neg), duration(d), _id(statePool().checkOut()) {}

// Copying is deleted, so each number goes back once.
PowerState::~PowerState() { statePool().checkIn(_id); }
