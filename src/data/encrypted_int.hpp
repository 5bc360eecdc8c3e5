#pragma once

#include <cstdint>

// An amount held in memory as two masked 16-bit halves, so a memory scanner does not find it.
class EncryptedInt {
public:
    EncryptedInt() { setValue(0); }
    explicit EncryptedInt(int value) { setValue(value); }

    static EncryptedInt fromMasked(int masked) {
        EncryptedInt e;
        e.setMaskedValue(masked);
        return e;
    }

    int getValue() const;
    void setValue(int value);

    // The two masked halves as one integer, low half in the low 16 bits: the form stored in files.
    int getMaskedValue() const;
    void setMaskedValue(int masked);

    bool operator==(const EncryptedInt& o) const { return _low == o._low && _high == o._high; }

private:
    uint16_t _low = 0;
    uint16_t _high = 0;
};
