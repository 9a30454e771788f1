#pragma once
// Where every control stands, in the layout's units: 6 × 5 over the window, 10 × 11 over the
// scene area. The one table of places that the rules, the window, the checker and the tests
// read; the layout turns it into pixels for the screen at hand.
#include <QRectF>
#include <QSizeF>

namespace olvenna::places {

inline constexpr QSizeF WindowUnits{6, 5};
inline constexpr QSizeF SceneUnits{10, 11};

// In window units.
inline constexpr QRectF Pic{0, 0, 5, 5};
inline constexpr QRectF SetCom{5, 0, 1, 0.5};
inline constexpr QRectF BtlStrCom{5.5, 4.5, 0.5, 0.5};
constexpr QRectF Com(int index) { return {5, 0.5 * index + 0.5, 1, 0.5}; }

// In scene units: the rows from the top, each shadow a little right of and below its row, the
// gauges' frames in the lower half (the player's above the opponent's).
inline constexpr int RowCount = 11;
constexpr QRectF Lbl(int index) { return {0, double(index), 10, 1}; }
constexpr QRectF lblBak(int index) { return {0.03, index + 0.03, 10, 1}; }
constexpr QRectF StrtesBak(int index) { return {0.5, 5.0 + 2 * index, 9, 1}; }

} // namespace olvenna::places
