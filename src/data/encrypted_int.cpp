/*
 * Keeps an int as two 16-bit halves, each XOR-ed with GameConfig's mask; the masked accessors copy
 * the halves unchanged, so a stored number unmasks correctly only under the mask that wrote it.
 */
#include "data/encrypted_int.hpp"

#include "data/game_config.hpp"

int EncryptedInt::getValue() const {
    uint16_t mask = GameConfig::getIntMask();
    // Widened before the shift, so a high half of 0x8000 or more does not reach int's sign bit.
    uint32_t bits =
        static_cast<uint32_t>(static_cast<uint16_t>(_high ^ mask)) << 16 | static_cast<uint16_t>(_low ^ mask);
    return static_cast<int>(bits);
}

void EncryptedInt::setValue(int value) {
    uint16_t mask = GameConfig::getIntMask();
    uint32_t bits = static_cast<uint32_t>(value);
    _low = static_cast<uint16_t>((bits & 0xFFFFu) ^ mask);
    _high = static_cast<uint16_t>((bits >> 16) ^ mask);
}

int EncryptedInt::getMaskedValue() const { return static_cast<int>(static_cast<uint32_t>(_high) << 16 | _low); }

void EncryptedInt::setMaskedValue(int masked) {
    uint32_t bits = static_cast<uint32_t>(masked);
    _low = static_cast<uint16_t>(bits & 0xFFFFu);
    _high = static_cast<uint16_t>(bits >> 16);
}
