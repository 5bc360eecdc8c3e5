/*
 * Reads the index and gameplay files once and keeps their contents in memory for lookups. The
 * first getInstance() loads both: the index leads to further files for prototypes, groups, bullets
 * and particles, while the gameplay file holds scores, prices and packs directly. Bad content is
 * reported and skipped or replaced by defaults, so one broken entry does not stop the rest. The
 * find and get methods hand out pointers and references into the stored maps, which end with
 * freeInstance(). Inline JSON in string values is expanded separately by getValueOrMap().
 */
#include "data/data_index_manager.hpp"

#include "data/data_error.hpp"
#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/json_utils.hpp"
#include "data/value_map_utils.hpp"
#include "engine/assets/file_utils.hpp"
#include "engine/assets/plist_reader.hpp"

namespace {

const char* INDEX_FILE = "index.edt";
const char* GAMEPLAY_FILE = "gameplay.edt";

std::unique_ptr<DataIndexManager>& instance() {
    static std::unique_ptr<DataIndexManager> p;
    return p;
}

// Kept apart from the manager's instance, so the reader can be set before anything is loaded and
// outlives freeInstance().
DataIndexManager::ParticleReader& particleReader() {
    static DataIndexManager::ParticleReader reader;
    return reader;
}

// Null, after a data error naming the file, unless it decodes to an object.
DataValue readEncoded(const std::string& name) {
    DataValue value;
    Lirana::DataUtils::readContentEncrypted(GameConfig::getDataKey(), name, value);
    return value;
}

// Required members: present and of the wanted kind, else one data error naming the file and the member
// (path is the member's place in the file, for the message).
const DataValue* require(const DataMap& map, const std::string& key, const std::string& file, const std::string& path,
                         DataValue::Type type) {
    auto it = map.find(key);
    if (it == map.end()) {
        reportDataError(file, path, "missing");
        return nullptr;
    }
    const DataValue& v = it->second;
    // INTEGER stands for whatever isNumber() accepts; the other kinds must match exactly.
    bool ok = type == DataValue::Type::INTEGER ? v.isNumber() : v.getType() == type;
    if (!ok) {
        reportDataError(file, path, "of the wrong kind");
        return nullptr;
    }
    return &v;
}

// The result points into the given map, so the caller has to keep the parsed root alive while
// using it.
const DataMap* requireMap(const DataMap& map, const std::string& key, const std::string& file,
                          const std::string& path) {
    const DataValue* v = require(map, key, file, path, DataValue::Type::MAP);
    return v ? &v->asValueMap() : nullptr;
}

// A file name from the index; empty (with a data error) when it is not a safe relative name.
std::string fileFromIndex(const DataValue& v, const std::string& path, const char* suffix) {
    // The suffix is added before the check, so the name tested is the one that gets opened:
    // "slime" with ".edt" is checked as "slime.edt".
    std::string name = v.isString() ? v.asString() + suffix : std::string();
    if (!v.isString() || !engine::FileUtils::isSafeRelativeName(name)) {
        reportDataError(INDEX_FILE, path, "not a relative file name");
        return {};
    }
    return name;
}

// A listed name gets an entry even when its file fails. findPrototype() and findGroup() therefore
// return null only for names that the index does not list.
void loadRecords(const DataMap& members, const std::string& section, DataMap& out) {
    for (const auto& [name, base] : members) {
        std::string file = fileFromIndex(base, section + "." + name, ".edt");
        DataValue record = file.empty() ? DataValue() : readEncoded(file);
        // An unreadable record is an empty one: every field takes its default.
        out[name] = DataValue(std::move(record.asValueMap()));
    }
}

// Expects two pairs: [[1, 0], [5, 2]] gives (1, 0) and (5, 2). The output is written only after
// both pairs have passed, so a failure leaves it untouched. Further lists or numbers are ignored.
bool readStart(const DataMap& bullet, const std::string& file, BulletInitVelocity& out) {
    const DataValue* start = require(bullet, "start", file, "start", DataValue::Type::VECTOR);
    if (!start) return false;
    const DataList& lists = start->asValueVector();
    engine::Vec2 vecs[2];
    for (size_t i = 0; i < 2; ++i) {
        // Null stands both for a list that is too short and for an entry that is not a list, so
        // the test below covers the two together.
        const DataList* pair = i < lists.size() && lists[i].isVector() ? &lists[i].asValueVector() : nullptr;
        if (!pair || pair->size() < 2 || !(*pair)[0].isNumber() || !(*pair)[1].isNumber()) {
            reportDataError(file, "start", "not a list of two lists of two numbers");
            return false;
        }
        vecs[i] = {(*pair)[0].asFloat(), (*pair)[1].asFloat()};
    }
    out = {vecs[0], vecs[1]};
    return true;
}

// The two members are read independently: if one is missing, it is reported and keeps its default
// while the other is still taken.
void readReward(const DataMap& packs, const std::string& member, SocialReward& out) {
    std::string path = "packs." + member;
    const DataMap* r = requireMap(packs, member, GAMEPLAY_FILE, path);
    if (!r) return;
    if (const DataValue* get = require(*r, "get", GAMEPLAY_FILE, path + ".get", DataValue::Type::INTEGER))
        out.amount.setValue(get->asInt());
    if (const DataValue* cash = require(*r, "cash", GAMEPLAY_FILE, path + ".cash", DataValue::Type::BOOLEAN))
        out.cash = cash->asBool();
}

}  // namespace

// Has to be called before the first getInstance() to have an effect on it, because the particles
// are read during that load.
void DataIndexManager::setParticleReader(ParticleReader reader) { particleReader() = std::move(reader); }

DataIndexManager& DataIndexManager::getInstance() {
    if (!instance()) {
        // Stored before load() runs, so a nested getInstance() call returns this object, still
        // partly filled, and does not load again.
        instance().reset(new DataIndexManager());
        instance()->load();
    }
    return *instance();
}

// Tells whether the data is loaded without causing the load that getInstance() would start.
bool DataIndexManager::hasInstance() { return instance() != nullptr; }

void DataIndexManager::freeInstance() { instance().reset(); }

DataIndexManager::DataIndexManager() : _enumHelper(std::make_unique<EnumHelper>()) {}

void DataIndexManager::load() {
    // The enum names must be ready first, since loadIndex() turns the bullets' class names into
    // BulletClass keys.
    _enumHelper->init();
    loadIndex();
    loadGameplay();
}

// A missing section is reported and only that section stays empty; the ones after it are still
// read.
void DataIndexManager::loadIndex() {
    DataValue root = readEncoded(INDEX_FILE);
    if (!root.isMap()) return;
    const DataMap& index = root.asValueMap();

    if (const DataMap* m = requireMap(index, "prototypes", INDEX_FILE, "prototypes"))
        loadRecords(*m, "prototypes", _prototypes);
    if (const DataMap* m = requireMap(index, "groups", INDEX_FILE, "groups")) loadRecords(*m, "groups", _groups);

    if (const DataMap* m = requireMap(index, "bullets", INDEX_FILE, "bullets")) {
        for (const auto& [className, base] : *m) {
            std::string file = fileFromIndex(base, "bullets." + className, ".edt");
            // Unlike prototypes, a bullet that cannot be read gets no entry, so
            // findBulletInitVelocity() returns null for it and no zero velocity slips in.
            if (file.empty()) continue;
            DataValue bullet = readEncoded(file);
            if (!bullet.isMap()) continue;
            BulletInitVelocity v;
            if (readStart(bullet.asValueMap(), file, v)) _bullets[getClass<BulletClass>(className)] = v;
        }
    }

    if (const DataMap* m = requireMap(index, "particles", INDEX_FILE, "particles")) {
        for (const auto& [name, fileValue] : *m) {
            std::string file = fileFromIndex(fileValue, "particles." + name, "");
            DataMap description;
            if (!file.empty()) {
                // A reader that has been set replaces the plist reader entirely; there is no
                // second try with the plist reader when it returns nothing.
                if (particleReader()) {
                    description = particleReader()(file);
                    if (description.empty()) reportDataError(file, "", "no particle description");
                } else {
                    engine::PlistReader::Result read = engine::PlistReader::readFile(file);
                    description = std::move(read.value.asValueMap());
                    if (!read.ok())
                        reportDataError(file, "", read.error);
                    else if (description.empty())
                        reportDataError(file, "", "no particle description");
                }
            }
            // Stored even when empty. getParticleData() gives an empty map for this case and for
            // an unknown name alike.
            _particles[name] = DataValue(std::move(description));
        }
    }

    // These records stand in the index itself, so no further file is opened for them.
    if (const DataMap* m = requireMap(index, "monster-images", INDEX_FILE, "monster-images"))
        for (const auto& [name, record] : *m) _monsterImages[name] = DataValue(record.asValueMap());
}

void DataIndexManager::loadGameplay() {
    DataValue root = readEncoded(GAMEPLAY_FILE);
    if (!root.isMap()) return;
    const DataMap& gameplay = root.asValueMap();

    auto scoring = gameplay.find("scoring");
    // Optional: without it no error is logged and getScores() returns 0 for any event.
    if (scoring != gameplay.end()) _scoring = scoring->second.asValueMap();

    auto saveme = gameplay.find("saveme");
    // A missing block is replaced by an empty map, so the time becomes 0 and the prices are
    // reported as missing by the ordinary check below.
    const DataMap& saveMe = saveme == gameplay.end() ? DataValue::Null.asValueMap() : saveme->second.asValueMap();
    _saveMeTime = Lirana::ValueMapUtils::tryGetInt("time", saveMe, 0);
    if (const DataValue* prices = require(saveMe, "prices", GAMEPLAY_FILE, "saveme.prices", DataValue::Type::VECTOR))
        for (const DataValue& p : prices->asValueVector()) _saveMePrices.push_back(p.asInt());
    else
        _reportedNoPrice = true;  // once is enough: getSaveMePrice does not report it again

    const DataMap* packs = requireMap(gameplay, "packs", GAMEPLAY_FILE, "packs");
    // Leaves the gold packs empty and the rewards at their defaults. Anything read after this
    // point depends on "packs" being there.
    if (!packs) return;
    if (const DataValue* coins = require(*packs, "coins", GAMEPLAY_FILE, "packs.coins", DataValue::Type::VECTOR)) {
        const DataList& list = coins->asValueVector();
        for (size_t i = 0; i < list.size(); ++i) {
            std::string path = "packs.coins[" + std::to_string(i) + "]";
            if (!list[i].isMap()) {
                reportDataError(GAMEPLAY_FILE, path, "not an object");
                // Skipped entries leave no gap: if the second of three is bad, the third ends up
                // at index 1 of _goldPacks.
                continue;
            }
            const DataMap& record = list[i].asValueMap();
            const DataValue* price = require(record, "for", GAMEPLAY_FILE, path + ".for", DataValue::Type::INTEGER);
            const DataValue* amount = require(record, "get", GAMEPLAY_FILE, path + ".get", DataValue::Type::INTEGER);
            // Tested only after both lookups, so a record lacking both members gets both errors in
            // one load.
            if (!price || !amount) continue;
            GoldPack pack;
            pack.price.setValue(price->asInt());
            pack.amount.setValue(amount->asInt());
            _goldPacks.push_back(pack);
        }
    }
    readReward(*packs, "fblike", _fbLike);
    readReward(*packs, "fbshare", _fbShare);
    readReward(*packs, "twshare", _twShare);
}

// Calls f for the pieces in the order the splitter gives them: "a|b" leads to f("a") and then
// f("b").
void DataIndexManager::forEachName(const std::string& names, const std::function<void(const std::string&)>& f) {
    DataList pieces;
    StringSplitter::split(names, '|', pieces);
    for (const DataValue& p : pieces) f(p.asString());
}

int DataIndexManager::getScores(const std::string& event) const {
    return Lirana::ValueMapUtils::tryGetInt(event, _scoring, 0);
}

int DataIndexManager::getSaveMePrice(int n) const {
    if (_saveMePrices.empty()) {
        // Reached with the flag still unset when the price list exists but is empty, as loading
        // does not report that. The flag then keeps repeated calls from filling the log.
        if (!_reportedNoPrice) reportDataError(GAMEPLAY_FILE, "saveme.prices", "no price to offer");
        _reportedNoPrice = true;
        return UNAVAILABLE_PRICE;
    }
    if (n < 0) n = 0;
    size_t i = static_cast<size_t>(n);
    // Numbers past the end stay at the last price and negative ones use the first. With prices 1,
    // 2, 5, n = 1 gives 2, n = 7 gives 5 and n = -3 gives 1.
    return _saveMePrices[i < _saveMePrices.size() ? i : _saveMePrices.size() - 1];
}

// The reference goes either to the stored entry or to the shared empty map, so callers need no
// null check, but they must not keep it beyond freeInstance().
const DataMap& DataIndexManager::getParticleData(const std::string& name) const {
    auto it = _particles.find(name);
    return it == _particles.end() ? DataValue::Null.asValueMap() : it->second.asValueMap();
}

const DataMap* DataIndexManager::findPrototype(const std::string& name) const {
    auto it = _prototypes.find(name);
    return it == _prototypes.end() ? nullptr : &it->second.asValueMap();
}

const DataMap* DataIndexManager::findGroup(const std::string& name) const {
    auto it = _groups.find(name);
    return it == _groups.end() ? nullptr : &it->second.asValueMap();
}

const BulletInitVelocity* DataIndexManager::findBulletInitVelocity(BulletClass c) const {
    auto it = _bullets.find(c);
    return it == _bullets.end() ? nullptr : &it->second;
}

namespace {
// A string starting with '@' holds JSON: "@[1, 2]" is parsed as [1, 2], without the sign. Other
// strings, the empty one included, and values of other kinds come back unchanged.
DataValue expandInline(DataValue v) {
    if (v.isString()) {
        std::string s = v.asString();
        if (!s.empty() && s[0] == '@') return Lirana::JsonUtils::getValueFromJson(std::string_view(s).substr(1));
    }
    return v;
}
}  // namespace

// The default goes through the same expansion, so it may be given as '@' text too.
DataValue DataIndexManager::getValueOrMap(const std::string& key, const DataMap& map, const DataValue& def) {
    return expandInline(Lirana::ValueMapUtils::tryGetValue(key, map, def));
}

// Expansion happens after the lookup has settled on one value, so '@' text works the same whether
// it came from the map, the overrides or the default.
DataValue DataIndexManager::getValueOrMap(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                          const DataMap* overrides, const DataValue& def) {
    return expandInline(Lirana::ValueMapUtils::tryGetValue(key, map, overrideKey, overrides, def));
}
