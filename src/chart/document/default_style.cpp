#include "chart/document/default_style.h"

// Made by the style writer from a chart of 12000 x 6000 twips at 24 frames
// a second, looping with a cover fade, on a linear gradient from 00 03 66
// to 00 66 CC with a border of 00 CC FF, 30 twips wide, margins and gaps of
// 300 twips, the legend's space on the right and the title's on top, a
// title of 24 and a subtitle of 19 characters and no picture. The test of
// the built-in style prints a new text when the records change.
char const kFCDefaultStyleText[] =
    "eNrtV01oU0EQnpefpjFCwBZasNYgHnqIDeZkQmtfoKhYYgupilCU2CTGmKQheVGLl6CIF1EP0rMX"
    "D3opePMWqAUPKhFRvFlj1LZeteDpObvztm/zGhVqL5XsYzbfzrezOzNvdpO4RhfOzZ1dDScBQGHC"
    "up9eGuyE1m1pEKDQw1A1wg0qqo0TlRE+tBmL2cCe0gFSL3RdMVSAuB8//EqzsFb3bNzqrr21C8Ku"
    "l637eHw4tPx0/8mHh96F9caN+7vT8z0fnuyZry/1Lb7uywWuvT147NHUmdzUy8yumz8+fu9iRiuh"
    "saxnr7uxUPSeOup0XRp4MwdB9f31yHDw1uKr4tpsaOjOs9vWfZmrg+AHEY/bAcBcVDIQhzy4GDzO"
    "YRn7IswSm4IknIdOBo9wWGzmc3zgZDDK4TSkiYlDQTARDi9C1rQxzKMmzODCeXCQHwwmTX3W1GfF"
    "/DgOLkAHrc9gGUqgEVdC4wK4GYxxqGGfQ++T6AefMYOOahT1OIczMpvH4WWK+gSHFusEwmniRzm0"
    "8Dk0ypNvUQ4TZpwaOpqknSc5LMnsFVQkyPPTHOatMzRMcJn2nuSw2MyneKo76I0xKHElhBrZxjhk"
    "1k18Wfgd45A4GyU5SmACQSeFFsAJAZxATxelhh4/+HAePb51jZi6g01NQxjTlsO+hI8P3dGoXsSR"
    "k4+216r8R53RKlexO4AyIXFruq7LZ+eeYeAC2z6joFli41iMvUTpmzB9AKYpb0GUfslWXE14W40I"
    "nUPk4y9pkkh9K/VblLbnxpJmiKAKM7tl225LnPKNZtqr6liTPWO7WwThsOiq1aouj2u1mm5fX3+z"
    "K3gsvlqbbWMltrivRTS8DaAMGRWynU6IeNVUtdvR88QfikFxSJUo7d3ygvztrce+jI2mSr8bCLdr"
    "qV1L7Vpq11K7ltq19L/WkhHMYTk6tlIdI/mE0kD5jPIF5SvKMsoqygrKN53+pTuNP/6KVFG/AAEq"
    "aQw=";
