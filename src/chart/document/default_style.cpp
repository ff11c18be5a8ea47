#include "chart/document/default_style.h"

// Made by the style writer from a chart of 12000 x 6000 twips at 24 frames
// a second, looping with a cover fade, on a linear gradient from 00 03 66
// to 00 66 CC with a border of 00 CC FF, 30 twips wide, margins and gaps of
// 300 twips, the legend's space on the right and the title's on top, a
// title of 24 and a subtitle of 19 characters, no picture, and eight series
// styles of distinct colours (red, orange, yellow, green, cyan, violet,
// pink, silver), all eight in one column plot; series beyond them cycle
// through them. The test of
// the built-in style prints a new text when the records change.
char const kFCDefaultStyleText[] =
    "eNrtWk1ME0EUftuWfxISIYFERGI8cEDQchEEWxKiRoKQgBoToiJtRaSF9EclXojGeDHqwZDgyYsH"
    "vGC8eSNBEg9oMEbjzYr4A148KNf1vZmd7nZZJKVrtpiZzdu+nTffzHuvb77dbLagY+7c5NnVliAA"
    "KCR0CuznF6Vg3ZINAGOVpM22M8CE38UMEz526dImc4E7pAKEFlRV0boA9Rr8qVfShdpSyfql7rmt"
    "XRC4Kpr3SXdb8/fne08+Pvi+RV2++WDn0Ezlx2e7ZpaS1fNvqsON198dODbdfybc/2p4x63fn36V"
    "E2iluXOkZHfR8ly07NTRvILLdW8nwev/cKO9zXt7/nV0bby59e6LO+Z1ydUGqAcRT5EHgFxUhmEA"
    "IlBA6nGmJvAchXFuDUEQLkAhqUeYGk23h9lFHqldTB2EIW4ZgDFhaWfqJRjRMRq8S1eHceIIeLgf"
    "pAb1/hG9f0SMH8CLi5DP5yc1ATGIc1sMwWNQRGovU+N4DqP3QfSDjRhFR+M86m6mjhqtEby8wqM+"
    "wVQTOoDqILd3MNVkDyMown3rYmpAjzOOjgb5yn1MjRmtV7EjwD0/zdSIeUQcE5zga/cxNZpuD7FU"
    "5/N/jFSDLYZqnGN7mUroNHtC+N3LVG5z8SR3caUHlUIeWiMOaMQB/CjnqeFHPdTiOH7UpnrE0GIa"
    "OgQtmLYwnmN41KI7cV4vYssZt3aZuTPLPq1NXMPTPpQeg21NVVXj3rmvAQrAtUcraErsABZjFTep"
    "W4A+Ah3KmhelxoAV1IRs5RN9HpGPTdJkMKp29tuUtpfalHqI4Bcwt2nZClOchdoYq6ZYSJJcdzo3"
    "wpFWMSqwfhI20UZgYybSInMIa8z4ZnMIjHkeLBe1B0wVn+VOcoQ4Ur4fQhozN0/qoSJtAksK3ZAX"
    "6Xa93g2LAkpnDkXRc62qxRZDAX76Hk5Rm/aJ63X/nXcLhfvPF8mEA9SpHOEAcsRWDmCROYTNlAMI"
    "IzlAcoBDHJDMFQ5I2s0BySz2cZbYjDkgKTlAcoBTHNC00JQbHECO2MoBLDKHsJlyAGEkB0gOcIYD"
    "YGEhNziAHLGVA1hkDmEz5QDCSA6QHOAMBzw9r+YGB5AjtnIAi8whbKYcQBjJAZIDHHofEMqR5wBy"
    "xN73AaGt38uzxWb8PiAknwMkBzjFAbOzs7nBAeSIrRzAInMImykHEEZygOQAexdRNC5waQkFQ67d"
    "Wu6pWPJZ4aQ+RPD7O7VF0j9HcJlG6DayVlhsDc8G20rI4uKi6k65tdUZSixzar1vNiZGMBJnHUqr"
    "9jHKdvoYR3xVwj+Q2Y6eB/5SDIq9ZIF1bLhTcl3WkqwlWUuylmQtyVr6X2tJC+awMTqaaQkj+Yyy"
    "jPIF5SvKN5TvKKsoKyg/VP6ClCIrNTxiUvsDRSb8MA==";
