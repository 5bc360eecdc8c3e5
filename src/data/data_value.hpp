#pragma once

#include "engine/base/value.hpp"

// The game's data records are the engine's values.
using DataValue = engine::Value;
using DataMap = engine::ValueMap;
using DataList = engine::ValueVector;
