/*
 * Holds loose settings in one process-wide map, filled from the file on first use. The getters
 * read that map and the set functions change memory alone; the save functions then rewrite the
 * whole file, so earlier unsaved changes go out with them. The settings key must stay the same
 * between runs, or the old file decodes to nothing.
 */
#include "data/encrypted_user_default.hpp"

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "engine/assets/file_utils.hpp"

namespace {

DataMap g_store;
bool g_loaded = false;

}  // namespace

DataMap& EncryptedUserDefault::store() {
    if (!g_loaded) load();
    return g_store;
}

void EncryptedUserDefault::load() {
    if (g_loaded) return;
    // Set before the read, so a missing or undecodable file also counts as loaded: the store stays
    // empty and the file is not tried again until purge().
    g_loaded = true;
    g_store.clear();
    auto& files = engine::FileUtils::getInstance();
    const std::string& dir = files.getWritablePath();
    if (dir.empty()) return;
    // Reads the writable directory alone, where DataUtils::readBytes would fall back to the search
    // paths.
    auto bytes = files.byteSource().read(dir + FILE_NAME);
    if (!bytes) return;
    DataValue value = Lirana::DataUtils::decode(GameConfig::getSettingsKey(), bytes->data(), bytes->size());
    // Decoding answers null on a wrong checksum or bad JSON, so only an object replaces the empty
    // store.
    if (value.getType() == DataValue::Type::MAP) g_store = value.asValueMap();
}

int EncryptedUserDefault::save() {
    // Going through store() loads the file first; writing g_store before any read would replace
    // the existing settings with an empty map.
    return Lirana::DataUtils::writeToFileEncrypted(GameConfig::getSettingsKey(), FILE_NAME, DataValue(store()));
}

void EncryptedUserDefault::purge() {
    // Values set but not saved are lost here.
    g_store.clear();
    g_loaded = false;
}

void EncryptedUserDefault::set(const std::string& key, DataValue value) { store()[key] = std::move(value); }

std::string EncryptedUserDefault::getString(const std::string& key, const std::string& def) {
    auto it = store().find(key);
    return it == store().end() ? def : it->second.asString();
}
int EncryptedUserDefault::getInt(const std::string& key, int def) {
    auto it = store().find(key);
    return it == store().end() ? def : it->second.asInt();
}
float EncryptedUserDefault::getFloat(const std::string& key, float def) {
    auto it = store().find(key);
    return it == store().end() ? def : it->second.asFloat();
}
bool EncryptedUserDefault::getBool(const std::string& key, bool def) {
    auto it = store().find(key);
    return it == store().end() ? def : it->second.asBool();
}

void EncryptedUserDefault::setString(const std::string& key, const std::string& value) { set(key, DataValue(value)); }
void EncryptedUserDefault::setInt(const std::string& key, int value) { set(key, DataValue(value)); }
void EncryptedUserDefault::setFloat(const std::string& key, float value) { set(key, DataValue(value)); }
void EncryptedUserDefault::setBool(const std::string& key, bool value) { set(key, DataValue(value)); }

void EncryptedUserDefault::saveString(const std::string& key, const std::string& value) {
    setString(key, value);
    save();
}
void EncryptedUserDefault::saveInt(const std::string& key, int value) {
    setInt(key, value);
    save();
}
void EncryptedUserDefault::saveFloat(const std::string& key, float value) {
    setFloat(key, value);
    save();
}
void EncryptedUserDefault::saveBool(const std::string& key, bool value) {
    setBool(key, value);
    save();
}
