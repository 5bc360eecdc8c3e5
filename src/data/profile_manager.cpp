#include "data/profile_manager.hpp"

#include <memory>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/value_map_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace {

std::unique_ptr<ProfileManager> g_profile;
ProfileManager::CatalogueProvider g_worldProvider;
ProfileManager::CatalogueProvider g_achievementProvider;

ProfileRecordCatalogue* catalogue(const ProfileManager::CatalogueProvider& provider) {
    return provider ? provider() : nullptr;
}

// A corrupt profile is kept beside the real one before anything can overwrite it.
void keepUnreadableProfile(const engine::Bytes& bytes) {
    auto& files = engine::FileUtils::getInstance();
    const std::string path = files.getWritablePath() + ProfileManager::BAD_FILE_NAME;
    if (files.writeDataToFile(bytes, path)) {
        engine::logf(engine::LogLevel::WARNING, "profile: unreadable profile kept as %s",
                     ProfileManager::BAD_FILE_NAME);
    }
}

}  // namespace

ProfileManager* ProfileManager::getInstance() {
    if (!g_profile) {
        g_profile.reset(new ProfileManager());
        g_profile->load();
    }
    return g_profile.get();
}

void ProfileManager::freeInstance() { g_profile.reset(); }

void ProfileManager::setCatalogueProviders(CatalogueProvider worlds, CatalogueProvider achievements) {
    g_worldProvider = std::move(worlds);
    g_achievementProvider = std::move(achievements);
}

void ProfileManager::reset() { *this = ProfileManager(); }

void ProfileManager::load() {
    using Lirana::ValueMapUtils;
    reset();

    DataMap root;
    auto& files = engine::FileUtils::getInstance();
    // Without a writable directory the bare name would be read from wherever the process started.
    const std::string& dir = files.getWritablePath();
    if (auto bytes = dir.empty() ? std::nullopt : files.byteSource().read(dir + FILE_NAME)) {
        DataValue value;
        auto status = Lirana::DataUtils::decode(GameConfig::getDataKey(), bytes->data(), bytes->size(), value);
        if (status == Lirana::DataUtils::DecodeStatus::OK && value.getType() == DataValue::Type::MAP) {
            root = value.asValueMap();
        } else {
            engine::logf(
                engine::LogLevel::WARNING, "profile: %s cannot be read (%s); starting fresh", FILE_NAME,
                status == Lirana::DataUtils::DecodeStatus::OK ? "not an object" : Lirana::DataUtils::describe(status));
            keepUnreadableProfile(*bytes);
        }
    }

    if (auto it = root.find("pickups"); it != root.end() && it->second.getType() == DataValue::Type::MAP) {
        for (const auto& [name, amount] : it->second.asValueMap()) {
            _pickups[name] = EncryptedInt::fromMasked(amount.asInt());
        }
    }
    const int maskedZero = EncryptedInt(0).getMaskedValue();
    _cash.setMaskedValue(ValueMapUtils::tryGetInt("cash", root, maskedZero));
    _gold.setMaskedValue(ValueMapUtils::tryGetInt("gold", root, maskedZero));
    _powerPoints.setMaskedValue(ValueMapUtils::tryGetInt("pp", root, maskedZero));

    if (auto it = root.find("worlds"); it != root.end() && it->second.getType() == DataValue::Type::MAP) {
        _worlds = it->second.asValueMap();
    }
    if (auto* worlds = catalogue(g_worldProvider)) worlds->loadFromRecords(_worlds);
    if (auto it = root.find("achievements"); it != root.end() && it->second.getType() == DataValue::Type::MAP) {
        _achievements = it->second.asValueMap();
    }
    if (auto* achievements = catalogue(g_achievementProvider)) achievements->loadFromRecords(_achievements);

    _music = ValueMapUtils::tryGetBool("music", root, true);
    _sounds = ValueMapUtils::tryGetBool("sounds", root, true);
    _vibration = ValueMapUtils::tryGetBool("vibration", root, false);
    _liked = ValueMapUtils::tryGetBool("fbliked", root, false);
    _shared = ValueMapUtils::tryGetBool("fbshared", root, false);
    _tweeted = ValueMapUtils::tryGetBool("twshared", root, false);
    _ads = ValueMapUtils::tryGetBool("ads", root, true);
}

int ProfileManager::save() {
    DataMap root;
    DataMap pickups;
    for (const auto& [name, amount] : _pickups) pickups[name] = DataValue(amount.getMaskedValue());
    root["pickups"] = DataValue(std::move(pickups));
    root["cash"] = DataValue(_cash.getMaskedValue());
    root["gold"] = DataValue(_gold.getMaskedValue());
    root["pp"] = DataValue(_powerPoints.getMaskedValue());
    root["music"] = DataValue(_music);
    root["sounds"] = DataValue(_sounds);
    root["vibration"] = DataValue(_vibration);
    root["fbliked"] = DataValue(_liked);
    root["fbshared"] = DataValue(_shared);
    root["twshared"] = DataValue(_tweeted);
    root["ads"] = DataValue(_ads);
    if (auto* worlds = catalogue(g_worldProvider)) worlds->saveToRecords(_worlds);
    root["worlds"] = DataValue(_worlds);
    if (auto* achievements = catalogue(g_achievementProvider)) achievements->saveToRecords(_achievements);
    root["achievements"] = DataValue(_achievements);
    int result = Lirana::DataUtils::writeToFileEncrypted(GameConfig::getDataKey(), FILE_NAME, DataValue(root));
    if (result != Lirana::DataUtils::WRITTEN) {
        engine::logf(engine::LogLevel::ERROR, "profile: save failed (%d); the previous profile is kept", result);
    }
    return result;
}

int ProfileManager::getPickupAmount(const std::string& item) const {
    auto it = _pickups.find(item);
    return it == _pickups.end() ? 0 : it->second.getValue();
}

void ProfileManager::setPickupAmount(const std::string& item, int amount) {
    auto it = _pickups.find(item);
    if (it == _pickups.end()) {
        _pickups[item] = EncryptedInt(amount);
    } else if (amount == 0) {
        _pickups.erase(it);
    } else {
        it->second.setValue(amount);
    }
}
