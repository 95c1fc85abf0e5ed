// The date and time texts of the status bar, in the user's locale.
#pragma once

#include <QDateTime>
#include <QString>

namespace platform::qt {

// The date in the locale's short date format.
QString ShortDateText(const QDate& date);

// The time in the locale's long time format: hours, minutes and seconds with
// the locale's separators and day-half markers, without the time zone that
// Qt's long format adds.
QString LongTimeText(const QTime& time);

}  // namespace platform::qt
