// JPEG pictures decoded with libjpeg into QImage.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

namespace platform::qt {

// The picture in RGB; a null image when the data is not a JPEG libjpeg can
// decode (truncated, corrupt, CMYK, empty).
QImage DecodeJpeg(std::span<const std::uint8_t> data);

// Reads a file or a resource (":/art/rat.jpg") and decodes it; a null image
// when it is missing or not a JPEG.
QImage LoadJpeg(const QString& path);

}  // namespace platform::qt
