/*
 * Reads the encoded content files behind the catalogues and hands out their record lists,
 * reporting problems under the file's name. A reading failure becomes a null root, which
 * catalogueList turns into an empty list, so callers can loop over the result without checking for
 * failure.
 */
#include "progression/catalogue_file.hpp"

#include "data/data_error.hpp"
#include "data/data_index_manager.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/value_map_utils.hpp"

namespace progression {

DataValue readCatalogueFile(const std::string& file) {
    auto bytes = Lirana::DataUtils::readBytes(file);
    if (!bytes) {
        reportDataError(file, "", "the file is missing");
        return DataValue();
    }
    DataValue root;
    auto status = Lirana::DataUtils::decode(GameConfig::getDataKey(), bytes->data(), bytes->size(), root);
    if (status != Lirana::DataUtils::DecodeStatus::OK) {
        reportDataError(file, "", Lirana::DataUtils::describe(status));
        return DataValue();
    }
    return root;
}

// Returned by value, so the list stays valid when the root passed in was a temporary.
DataList catalogueList(const std::string& file, const DataValue& root, const std::string& key) {
    if (root.isNull()) return {};
    if (key.empty()) {
        if (root.isVector()) return root.asValueVector();
        reportDataError(file, "", "the root is not a list");
        return {};
    }
    if (root.getType() == DataValue::Type::MAP) {
        const DataValue* list = Lirana::ValueMapUtils::find(key, root.asValueMap());
        if (list && list->isVector()) return list->asValueVector();
    }
    // Reached both when the root is not a map and when the key is absent or holds something other
    // than a list.
    reportDataError(file, key, "there is no list of records");
    return {};
}

int readNonNegative(const std::string& file, const std::string& field, const DataMap& record, int def) {
    // The check covers def too: a negative default is reported and reads 0.
    const int value = Lirana::ValueMapUtils::tryGetInt(field, record, def);
    if (value >= 0) return value;
    reportDataError(file, field, "a negative amount reads 0");
    return 0;
}

PickupClass pickupClassOf(const std::string& name) {
    return DataIndexManager::getInstance().getClass<PickupClass>(name);
}

}  // namespace progression
