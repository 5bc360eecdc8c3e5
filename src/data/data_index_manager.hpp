#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"
#include "data/encrypted_int.hpp"
#include "data/enum_mapper.hpp"
#include "data/string_splitter.hpp"
#include "engine/base/geometry.hpp"

// The two starting impulses of a bullet kind: with the direction flag set, and clear.
struct BulletInitVelocity {
    engine::Vec2 withFlag;
    engine::Vec2 withoutFlag;
};

// A coin pack bought with cash.
struct GoldPack {
    EncryptedInt price;
    EncryptedInt amount;
};

// A reward for a social action: an amount, paid in cash or in gold.
struct SocialReward {
    EncryptedInt amount;
    bool cash = false;
};

// The content index: prototypes, groups, bullet impulses, particle descriptions, monster pictures,
// gameplay constants, and the name tables of every enumeration data refers to.
class DataIndexManager {
public:
    class EnumHelper : public EnumMapperAdapter<AiClass>,
                       public EnumMapperAdapter<AiTaskClass>,
                       public EnumMapperAdapter<AiConditionClass>,
                       public EnumMapperAdapter<BulletClass>,
                       public EnumMapperAdapter<CommandClass>,
                       public EnumMapperAdapter<DecorClass>,
                       public EnumMapperAdapter<TimingClass>,
                       public EnumMapperAdapter<MissionClass>,
                       public EnumMapperAdapter<AchievementClass>,
                       public EnumMapperAdapter<CheckPointClass>,
                       public EnumMapperAdapter<PickupClass>,
                       public EnumMapperAdapter<PowerClass>,
                       public EnumMapperAdapter<ButtonClass>,
                       public EnumMapperAdapter<PhysicsTag>,
                       public EnumMapperAdapter<PhysicsBit>,
                       public EnumMapperAdapter<PortalFace>,
                       public EnumMapperAdapter<HazardClass> {
    public:
        void init();
        template <typename E>
        const EnumMapperAdapter<E>& adapter() const {
            return *this;
        }
    };

    // Reads a particle description file into a map; by default the engine's property-list reader.
    using ParticleReader = std::function<DataMap(const std::string& file)>;
    static void setParticleReader(ParticleReader reader);

    static DataIndexManager& getInstance();
    static bool hasInstance();
    static void freeInstance();

    template <typename E>
    E getClass(const std::string& name) const {
        return _enumHelper->adapter<E>().getValueByName(name);
    }
    template <typename E>
    const std::string* getClassName(E value) const {
        return _enumHelper->adapter<E>().getNameByValue(value);
    }
    // The OR of the values of "|"-separated names; unknown names add nothing.
    template <typename E>
    int parseEnumBitSet(const std::string& names) const {
        int bits = 0;
        forEachName(names, [&](const std::string& n) { bits |= static_cast<int>(getClass<E>(n)); });
        return bits;
    }
    template <typename E>
    void readEnumValueSet(const std::string& names, std::set<E>& out) const {
        forEachName(names, [&](const std::string& n) { out.insert(getClass<E>(n)); });
    }

    int getScores(const std::string& event) const;
    int getSaveMeTime() const { return _saveMeTime; }
    // The price of the n-th save-me of a level (from 0); beyond the list, the last price.
    int getSaveMePrice(int n) const;
    // An empty map for an unknown name.
    const DataMap& getParticleData(const std::string& name) const;

    // tryGetValue, then a string starting with "@" is the JSON text after it (null if it does not parse).
    static DataValue getValueOrMap(const std::string& key, const DataMap& map, const DataValue& def);
    static DataValue getValueOrMap(const std::string& key, const DataMap& map, const std::string& overrideKey,
                                   const DataMap* overrides, const DataValue& def);

    const DataMap& getPrototypes() const { return _prototypes; }
    const DataMap& getGroups() const { return _groups; }
    // Null when unknown.
    const DataMap* findPrototype(const std::string& name) const;
    const DataMap* findGroup(const std::string& name) const;
    const std::map<BulletClass, BulletInitVelocity>& getBulletInitVelocities() const { return _bullets; }
    const BulletInitVelocity* findBulletInitVelocity(BulletClass c) const;
    const DataMap& getScoring() const { return _scoring; }
    const std::vector<int>& getSaveMePrices() const { return _saveMePrices; }
    const std::vector<GoldPack>& getGoldPacks() const { return _goldPacks; }
    const SocialReward& getFbLikeReward() const { return _fbLike; }
    const SocialReward& getFbShareReward() const { return _fbShare; }
    const SocialReward& getTwShareReward() const { return _twShare; }
    const DataMap& getParticles() const { return _particles; }
    const DataMap& getMonsterImages() const { return _monsterImages; }
    const EnumHelper& getEnumHelper() const { return *_enumHelper; }

    // What getSaveMePrice answers when the data has no price: more than anyone holds, so no offer.
    static constexpr int UNAVAILABLE_PRICE = 0x7FFFFFFF;

private:
    DataIndexManager();
    void load();
    void loadIndex();
    void loadGameplay();

    static void forEachName(const std::string& names, const std::function<void(const std::string&)>& f);

    DataMap _prototypes;
    DataMap _groups;
    std::map<BulletClass, BulletInitVelocity> _bullets;
    DataMap _scoring;
    int _saveMeTime = 0;
    std::vector<int> _saveMePrices;
    std::vector<GoldPack> _goldPacks;
    SocialReward _fbLike;
    SocialReward _fbShare;
    SocialReward _twShare;
    DataMap _particles;
    DataMap _monsterImages;
    std::unique_ptr<EnumHelper> _enumHelper;
    mutable bool _reportedNoPrice = false;
};
