#pragma once

#include <string>

#include "data/data_enums.hpp"
#include "data/encrypted_int.hpp"
#include "data/property_protocol.hpp"

// One shop item: what it is, what it costs and how it looks. Its id is also the key of its stock in
// the profile.
class PickupProperty : public PropertyProtocol {
public:
    static constexpr const char* FILE_NAME = "shopitems.edt";

    // False (the record is skipped) without a known class or a picture.
    bool init(const engine::ValueMap& record) override;

    const std::string& getId() const { return _id; }
    PickupClass getType() const { return _type; }
    const std::string& getName() const { return _name; }
    const std::string& getDescription() const { return _description; }
    int getPrice() const { return _price.getValue(); }
    // True: the price is in gems; false: in coins.
    bool isCash() const { return _cash; }
    const std::string& getImage() const { return _image; }

private:
    std::string _id;
    PickupClass _type = PickupClass::None;
    std::string _name;
    std::string _description;
    EncryptedInt _price;
    bool _cash = false;
    std::string _image;
};
