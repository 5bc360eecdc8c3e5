/*
 * Fills one shop item from a catalogue record and accepts it only with a known class, a picture
 * and an id; a refusal is reported as a data error.
 */
#include "progression/pickup_property.hpp"

#include "data/data_error.hpp"
#include "data/value_map_utils.hpp"
#include "progression/catalogue_file.hpp"

bool PickupProperty::init(const engine::ValueMap& record) {
    using Lirana::ValueMapUtils;
    _id = ValueMapUtils::tryGetString("id", record, "");
    // The raw text is kept for the error message, since an unknown class is reduced to None.
    const std::string type = ValueMapUtils::tryGetString("type", record, "");
    _type = progression::pickupClassOf(type);
    _name = ValueMapUtils::tryGetString("name", record, "");
    _description = ValueMapUtils::tryGetString("description", record, "");
    _price.setValue(progression::readNonNegative(FILE_NAME, "price", record));
    _cash = ValueMapUtils::tryGetBool("cash", record, false);
    _image = ValueMapUtils::tryGetString("image", record, "");
    // The checks come after all fields are read, so the messages can name the item's id.
    if (_type == PickupClass::None) {
        reportDataError(FILE_NAME, "type", "item \"" + _id + "\" has no known class \"" + type + "\"; skipped");
        return false;
    }
    if (_image.empty()) {
        reportDataError(FILE_NAME, "image", "item \"" + _id + "\" has no picture; skipped");
        return false;
    }
    // The id keys the stock in the profile: without one the item could never be owned.
    if (_id.empty()) {
        reportDataError(FILE_NAME, "id", "an item without an id is skipped");
        return false;
    }
    return true;
}
