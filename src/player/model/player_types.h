// The small value types that every part of the movie player shares: its
// colours, its 2-D matrices, its colour transforms and its bounds. All are
// plain records, copied as bytes inside the player's arrays.
#ifndef KLV_PLAYER_MODEL_PLAYER_TYPES_H
#define KLV_PLAYER_MODEL_PLAYER_TYPES_H

#include <cstdint>

// A player colour: four bytes blue, green, red, alpha, the byte order of the
// rasteriser's 32-bit target pixels. Byte k is channel k.
struct ZFColor {
    uint8_t bytes[4]; // blue, green, red, alpha

    uint8_t& operator[](int k) { return bytes[k]; }
    uint8_t operator[](int k) const { return bytes[k]; }
};

inline ZFColor zfColor(uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha)
{
    ZFColor c = {{blue, green, red, alpha}};
    return c;
}

inline bool operator==(ZFColor const& a, ZFColor const& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
inline bool operator!=(ZFColor const& a, ZFColor const& b)
{
    return !(a == b);
}

// A 2-D affine matrix in the order of the SWF MATRIX record: (x, y) maps to
// (sx·x + r1·y + tx, r0·x + sy·y + ty). Translations in twips where the
// matrix places characters.
struct ZFMatrix {
    float sx; // scale x
    float sy; // scale y
    float r0; // rotate-skew 0 (x into y)
    float r1; // rotate-skew 1 (y into x)
    float tx; // translate x
    float ty; // translate y

    // 1, 1, 0, 0, 0, 0.
    void setIdentity()
    {
        sx = sy = 1.0f;
        r0 = r1 = tx = ty = 0.0f;
    }
};

// A colour transform: channel k (blue, green, red, alpha) becomes
// min(255, max(0, add[k] + ((c × mul[k]) >> 8))); a multiplier of 256 is 1.0.
struct ZFCXForm {
    int16_t add[4]; // add terms, channel order
    int16_t mul[4]; // multipliers, 256 = 1.0

    // Adds 0, multipliers 256.
    void setIdentity()
    {
        for (int k = 0; k < 4; ++k) {
            add[k] = 0;
            mul[k] = 256;
        }
    }
    // Adds 0 and multipliers 256.
    bool isIdentity() const
    {
        for (int k = 0; k < 4; ++k) {
            if (add[k] != 0 || mul[k] != 256)
                return false;
        }
        return true;
    }
    // Channel k of value c (0 to 255) before clamping: add + ((c × mul) >> 8),
    // the shift arithmetic on the signed product.
    int term(int k, int c) const { return add[k] + ((c * mul[k]) >> 8); }
    // term(k, c) held to 0 … 255.
    int clamped(int k, int c) const
    {
        int v = term(k, c);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    }
    // Transforms the four bytes of a colour in place, each clamped to 0 … 255.
    void apply(ZFColor& color) const
    {
        for (int k = 0; k < 4; ++k)
            color[k] = static_cast<uint8_t>(clamped(k, color[k]));
    }
};

// A rectangle in twips, as the player keeps the bounds of its characters.
struct ZFBounds {
    float xMin;
    float xMax;
    float yMin;
    float yMax;
};

#endif
