#pragma once

#include <string>

#include "data/data_value.hpp"

// A few loose settings in the writable directory's "config", encoded with a key of their own.
// Every operation loads the store first when it has not been loaded yet.
class EncryptedUserDefault {
public:
    static constexpr const char* FILE_NAME = "config";

    static std::string getString(const std::string& key, const std::string& def = "");
    static int getInt(const std::string& key, int def = 0);
    static float getFloat(const std::string& key, float def = 0.0f);
    static bool getBool(const std::string& key, bool def = false);

    static void setString(const std::string& key, const std::string& value);
    static void setInt(const std::string& key, int value);
    static void setFloat(const std::string& key, float value);
    static void setBool(const std::string& key, bool value);

    static void saveString(const std::string& key, const std::string& value);
    static void saveInt(const std::string& key, int value);
    static void saveFloat(const std::string& key, float value);
    static void saveBool(const std::string& key, bool value);

    // Reads "config" once; a missing or unreadable file gives an empty store.
    static void load();
    // 0 written, 1 cannot open, 2 short write.
    static int save();
    // Forgets the store so the next operation reads the file again (tests, a new writable directory).
    static void purge();

private:
    static DataMap& store();
    static void set(const std::string& key, DataValue value);
};
