#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/data_value.hpp"

namespace progression {

// The root of an encoded catalogue file; null, with one data error, when the file is missing or
// cannot be decoded, so a catalogue without its file is empty but says why.
DataValue readCatalogueFile(const std::string& file);

// The list of records: the root itself when `key` is empty, else the list under `key` of a root map;
// empty, with a data error, when the file holds no such list (a missing file was reported already).
DataList catalogueList(const std::string& file, const DataValue& root, const std::string& key);

// An amount read from content that must not be negative: a negative one reads 0 and is reported.
int readNonNegative(const std::string& file, const std::string& field, const DataMap& record, int def = 0);

// The PickupClass of a name; None for an unknown one.
PickupClass pickupClassOf(const std::string& name);

}  // namespace progression
