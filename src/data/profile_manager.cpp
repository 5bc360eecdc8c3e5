/*
 * Loads, holds and saves the player's progress: pickups, currencies, switches, and the world and
 * achievement records. The first getInstance creates the one manager and loads it: readRoot
 * fetches and decodes the file, applyRoot spreads the result over the fields, and save gathers
 * them again under the same keys. Amounts are stored in masked form in the file. World and
 * achievement records pass through catalogues reached by provider callbacks, which must be set
 * before the load if it is to fill them. When an unreadable file could not be copied aside,
 * _keepFileOnDisk makes save refuse to replace it.
 */
#include "data/profile_manager.hpp"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/value_map_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"

namespace {

namespace fs = std::filesystem;

// The providers live outside the manager, so reset and freeInstance leave them set.
std::unique_ptr<ProfileManager> g_profile;
ProfileManager::CatalogueProvider g_worldProvider;
ProfileManager::CatalogueProvider g_achievementProvider;
ProfileManager::CarriedProvider g_carriedProvider;

// Null both when no provider is set and when the provider has no catalogue yet; load and save then
// skip that catalogue.
ProfileRecordCatalogue* catalogue(const ProfileManager::CatalogueProvider& provider) {
    return provider ? provider() : nullptr;
}

// The first copy has the bare name and later ones a number: 2 gives the name followed by ".2".
std::string badFileName(int n) {
    std::string name = ProfileManager::BAD_FILE_NAME;
    return n == 1 ? name : name + "." + std::to_string(n);
}

// A corrupt profile is kept beside the real one before anything can overwrite it: in the first free
// numbered copy, so an older one stays. False when no copy could be made.
bool keepUnreadableProfile(const std::string& dir, const engine::Bytes& bytes) {
    constexpr int MAX_COPIES = 100;
    auto& files = engine::FileUtils::getInstance();
    for (int n = 1; n <= MAX_COPIES; ++n) {
        const std::string name = badFileName(n);
        std::error_code ec;
        // Looks at the entry itself without following links, so a dangling link counts as taken. A
        // status that cannot be determined counts as taken too, and the next number is tried.
        if (fs::symlink_status(dir + name, ec).type() != fs::file_type::not_found) {
            // Without this comparison, each start with the same corrupt file would use up another
            // number.
            engine::FileRead kept = engine::readRegularFile(dir + name, ProfileManager::MAX_FILE_BYTES);
            if (kept.ok() && kept.bytes == bytes) return true;  // this very file was kept before
            continue;
        }
        // A failed write ends the search at once; the false answer then makes save leave the
        // original alone.
        if (!files.writeDataToFile(bytes, dir + name)) break;
        engine::logf(engine::LogLevel::WARNING, "profile: unreadable profile kept as %s", name.c_str());
        return true;
    }
    engine::logf(engine::LogLevel::ERROR,
                 "profile: cannot keep a copy of the unreadable %s in %s; it is left as it is and not saved over",
                 ProfileManager::FILE_NAME, dir.c_str());
    return false;
}

// "profile.edt.tmp-XXXXXX" (and the same for the kept copies): what a save killed before its rename leaves.
bool isOwnTemporary(const std::string& name) {
    const std::string base = ProfileManager::FILE_NAME;
    const std::string mark = ".tmp-";
    size_t at = name.rfind(mark);
    // The name must be exactly stem, mark and six characters: "profile.edt.tmp-a1B2c3" has its
    // mark at 11 and a length of 11 + 5 + 6 = 22. The test is strict because a match gets the file
    // deleted.
    if (at == std::string::npos || name.size() != at + mark.size() + 6 || name.compare(0, base.size(), base) != 0)
        return false;
    const std::string stem = name.substr(0, at);
    const std::string bad = ProfileManager::BAD_FILE_NAME;
    // The dot is part of the comparison, so only numbered copies pass, not other names that merely
    // begin like the kept copy.
    if (stem != base && stem != bad && stem.compare(0, bad.size() + 1, bad + ".") != 0) return false;
    // The parameter is unsigned because isalnum is undefined for negative char values.
    return std::all_of(name.begin() + static_cast<long>(at + mark.size()), name.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

void removeStaleTemporaries(const std::string& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // is_regular_file follows links, hence the separate question; a link is never removed.
        if (!isOwnTemporary(name) || !it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        if (fs::remove(it->path(), ec))
            engine::logf(engine::LogLevel::INFO, "profile: removed %s, left by an interrupted save", name.c_str());
    }
}

}  // namespace

ProfileManager* ProfileManager::getInstance() {
    if (!g_profile) {
        g_profile.reset(new ProfileManager());
        // Runs after g_profile is set, so a catalogue that calls getInstance while being loaded
        // gets this manager instead of starting a second load.
        g_profile->load();
    }
    return g_profile.get();
}

bool ProfileManager::hasInstance() { return g_profile != nullptr; }

void ProfileManager::freeInstance() { g_profile.reset(); }

void ProfileManager::setCarriedProvider(CarriedProvider carried) { g_carriedProvider = std::move(carried); }

void ProfileManager::setCatalogueProviders(CatalogueProvider worlds, CatalogueProvider achievements) {
    g_worldProvider = std::move(worlds);
    g_achievementProvider = std::move(achievements);
}

// applyRoot only adds or overwrites pickups, so without this fresh start a reload would keep items
// that the file does not have.
void ProfileManager::reset() { *this = ProfileManager(); }

void ProfileManager::load() {
    reset();
    applyRoot(readRoot());
}

DataMap ProfileManager::readRoot() {
    auto& files = engine::FileUtils::getInstance();
    // Without a writable directory the bare name would be read from wherever the process started.
    const std::string& dir = files.getWritablePath();
    if (dir.empty()) return {};
    removeStaleTemporaries(dir);
    engine::FileRead read = files.byteSource().readFile(dir + FILE_NAME, MAX_FILE_BYTES);
    // A missing file is the normal first start: the empty map gives the defaults in applyRoot, and
    // saving stays allowed.
    if (read.status == engine::ReadStatus::MISSING) return {};
    if (!read.ok()) {
        engine::logf(engine::LogLevel::WARNING, "profile: %s is %s; starting fresh and not saving over it", FILE_NAME,
                     read.problem(MAX_FILE_BYTES).c_str());
        // No content was obtained that could be copied aside, so the file on disk must itself be
        // protected from save.
        _keepFileOnDisk = true;
        return {};
    }
    DataValue value;
    auto status = Lirana::DataUtils::decode(GameConfig::getDataKey(), read.bytes.data(), read.bytes.size(), value);
    if (status == Lirana::DataUtils::DecodeStatus::OK && value.getType() == DataValue::Type::MAP)
        return value.asValueMap();
    engine::logf(engine::LogLevel::WARNING, "profile: %s cannot be read (%s); starting fresh", FILE_NAME,
                 status == Lirana::DataUtils::DecodeStatus::OK ? "not an object" : Lirana::DataUtils::describe(status));
    // Once a copy exists the next save may replace the corrupt file; without one, saving is
    // blocked.
    _keepFileOnDisk = !keepUnreadableProfile(dir, read.bytes);
    return {};
}

void ProfileManager::applyRoot(const DataMap& root) {
    using Lirana::ValueMapUtils;
    if (auto it = root.find("pickups"); it != root.end() && it->second.getType() == DataValue::Type::MAP) {
        for (const auto& [name, amount] : it->second.asValueMap()) {
            // The file holds the masked number, so it is taken over as it is rather than masked a
            // second time.
            _pickups[name] = EncryptedInt::fromMasked(amount.asInt());
        }
    }
    // The setters below expect masked numbers, so the fallback for a missing key has to be the
    // masked form of 0; a plain 0 would be unmasked as if it came from the file.
    const int maskedZero = EncryptedInt(0).getMaskedValue();
    _cash.setMaskedValue(ValueMapUtils::tryGetInt("cash", root, maskedZero));
    _gold.setMaskedValue(ValueMapUtils::tryGetInt("gold", root, maskedZero));
    _powerPoints.setMaskedValue(ValueMapUtils::tryGetInt("pp", root, maskedZero));

    if (auto it = root.find("worlds"); it != root.end() && it->second.getType() == DataValue::Type::MAP) {
        _worlds = it->second.asValueMap();
    }
    // Called even when the file has no worlds, so the catalogue also learns of a fresh profile.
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
    if (_keepFileOnDisk) {
        // The refusal is logged once, but every call answers CANNOT_OPEN.
        if (!_refusalReported)
            engine::logf(engine::LogLevel::ERROR, "profile: not saved; %s could not be read and is kept as it is",
                         FILE_NAME);
        _refusalReported = true;
        return Lirana::DataUtils::CANNOT_OPEN;
    }
    DataMap root;
    DataMap pickups;
    for (const auto& [name, amount] : _pickups) pickups[name] = DataValue(amount.getMaskedValue());
    // Carried amounts are added only to what is written, and _pickups stays as it was, so repeated
    // saves do not count them twice. With 5 stored and 3 carried the file gets 8 while memory
    // keeps 5.
    if (g_carriedProvider) {
        for (const auto& [name, carried] : g_carriedProvider()) {
            // Summed in 64 bits and capped below: 2147483647 plus 1 is written as 2147483647
            // instead of wrapping to a negative amount. An item that is only carried counts as 0
            // stored.
            const int64_t sum = int64_t(getPickupAmount(name)) + carried;
            pickups[name] = DataValue(EncryptedInt(int(std::min<int64_t>(sum, INT32_MAX))).getMaskedValue());
        }
    }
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
    // The catalogue refreshes the records first. Without one, the records from the last load are
    // written back, so a save made without catalogues does not lose them.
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
        // An item without an entry reads as 0 in getPickupAmount, so nothing is lost by dropping
        // it.
        _pickups.erase(it);
    } else {
        it->second.setValue(amount);
    }
}
