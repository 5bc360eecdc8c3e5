#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/data_utils.hpp"
#include "data/game_config.hpp"
#include "data/json_utils.hpp"
#include "tests/support/temp_dir.hpp"

namespace testing_support {

// Writes the JSON text as an encoded data file (with the game's data key) under `folder` of the
// temporary directory. Header-only: only the game's tests include it.
inline void writeEncodedAsset(const TempDir& dir, const std::string& name, const std::string& json,
                              const std::string& folder = "assets/") {
    DataValue v = Lirana::JsonUtils::getValueFromJson(json);
    ASSERT_FALSE(v.isNull()) << json;
    auto bytes = Lirana::DataUtils::encode(GameConfig::getDataKey(), v);
    ASSERT_TRUE(bytes);
    dir.write(folder + name, std::string(bytes->begin(), bytes->end()));
}

}  // namespace testing_support
