#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "data/data_value.hpp"
#include "data/encrypted_int.hpp"

// A catalogue whose objects keep their progress in the profile (worlds, achievements): each object
// reads its state from the record under its name and writes it back there.
class ProfileRecordCatalogue {
public:
    virtual ~ProfileRecordCatalogue() = default;
    virtual void loadFromRecords(const DataMap& records) = 0;
    // Writes every known object's state into `records`, leaving records of unknown names unchanged.
    virtual void saveToRecords(DataMap& records) = 0;
};

// The player's progress in "profile.edt" in the writable directory: the currencies and points in
// masked form, owned items, world and achievement records, and the audio and social flags.
class ProfileManager {
public:
    static constexpr const char* FILE_NAME = "profile.edt";
    // The first kept copy; later ones are numbered "profile.edt.bad.2", "profile.edt.bad.3", ...
    static constexpr const char* BAD_FILE_NAME = "profile.edt.bad";
    static constexpr size_t MAX_FILE_BYTES = size_t{16} << 20;

    // Made on first use, which loads it.
    static ProfileManager* getInstance();
    static bool hasInstance();
    static void freeInstance();

    // Where the world and achievement catalogues come from once they exist; each provider is asked
    // on every load and save and may create its catalogue then. Empty providers keep the records
    // as plain maps.
    using CatalogueProvider = std::function<ProfileRecordCatalogue*()>;
    static void setCatalogueProviders(CatalogueProvider worlds, CatalogueProvider achievements);
    // Items carried out of the stock into a running level, by name: a save counts them as owned, so a
    // kill during the level loses none of them.
    using CarriedProvider = std::function<std::map<std::string, int>()>;
    static void setCarriedProvider(CarriedProvider carried);

    // Resets to a fresh installation, then applies the file; removes temporaries of interrupted saves first.
    // A file that does not decode is kept once as a numbered ".bad" copy so the next save does not destroy
    // the only copy. A file that cannot be read at all (no permission, not a regular file, over
    // MAX_FILE_BYTES), or whose copy cannot be written, is left as it is and never saved over.
    void load();
    // 0 written, 1 cannot open (also when saving is refused, see load), 2 short write; the previous file
    // stays intact on failure.
    int save();
    bool canSave() const { return !_keepFileOnDisk; }

    int getPickupAmount(const std::string& item) const;
    void setPickupAmount(const std::string& item, int amount);
    const std::map<std::string, EncryptedInt>& getPickups() const { return _pickups; }

    EncryptedInt& getCash() { return _cash; }
    EncryptedInt& getGold() { return _gold; }
    EncryptedInt& getPowerPoints() { return _powerPoints; }

    const DataMap& getWorldRecords() const { return _worlds; }
    DataMap& getWorldRecords() { return _worlds; }
    const DataMap& getAchievementRecords() const { return _achievements; }
    DataMap& getAchievementRecords() { return _achievements; }

    bool getMusic() const { return _music; }
    void setMusic(bool on) { _music = on; }
    bool getSounds() const { return _sounds; }
    void setSounds(bool on) { _sounds = on; }
    bool getVibration() const { return _vibration; }
    void setVibration(bool on) { _vibration = on; }
    bool getLiked() const { return _liked; }
    void setLiked(bool on) { _liked = on; }
    bool getShared() const { return _shared; }
    void setShared(bool on) { _shared = on; }
    bool getTweeted() const { return _tweeted; }
    void setTweeted(bool on) { _tweeted = on; }
    bool getAds() const { return _ads; }
    void setAds(bool on) { _ads = on; }

private:
    ProfileManager() = default;
    void reset();
    // The decoded root, empty when the file is missing or unusable.
    DataMap readRoot();
    void applyRoot(const DataMap& root);

    EncryptedInt _cash;
    EncryptedInt _gold;
    EncryptedInt _powerPoints;
    std::map<std::string, EncryptedInt> _pickups;
    DataMap _worlds;
    DataMap _achievements;
    bool _music = true;
    bool _sounds = true;
    bool _vibration = false;
    bool _liked = false;
    bool _shared = false;
    bool _tweeted = false;
    bool _ads = true;
    bool _keepFileOnDisk = false;
    bool _refusalReported = false;
};
