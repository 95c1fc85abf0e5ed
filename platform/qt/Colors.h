// The toolkit's named colours the windows are drawn in.
#pragma once

#include <QColor>

namespace platform::qt::colors {

inline const QColor clNavy(0, 0, 128);
inline const QColor clPurple(128, 0, 128);
inline const QColor clYellow(255, 255, 0);
inline const QColor clRed(255, 0, 0);
inline const QColor clBlue(0, 0, 255);
inline const QColor clSilver(192, 192, 192);
inline const QColor clOlive(128, 128, 0);
inline const QColor clTeal(0, 128, 128);

}  // namespace platform::qt::colors
