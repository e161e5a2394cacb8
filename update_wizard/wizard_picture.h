// The wizard's own picture, drawn rather than shipped: a sky gradient with a
// latch and an upward arrow. The same drawing serves as the tall watermark
// of the first and last pages and as the small header picture.
#pragma once

#include <QPixmap>
#include <QSize>

namespace skylatch {

inline constexpr QSize kWatermarkSize{164, 314};
inline constexpr QSize kHeaderPictureSize{56, 56};

QPixmap WizardPicture(QSize size);

}  // namespace skylatch
