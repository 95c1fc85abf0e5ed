#include "platform/qt/DateTime.h"

#include <QLocale>

namespace platform::qt {
namespace {

// Drops the time-zone letters ("t") outside quoted text, with the blanks that
// separated them.
QString WithoutTimeZone(const QString& format) {
  QString kept;
  bool quoted = false;
  for (const QChar c : format) {
    if (c == QLatin1Char('\'')) quoted = !quoted;
    if (!quoted && c == QLatin1Char('t')) continue;
    kept += c;
  }
  return kept.simplified();
}

}  // namespace

QString ShortDateText(const QDate& date) {
  return QLocale::system().toString(date, QLocale::ShortFormat);
}

QString LongTimeText(const QTime& time) {
  const QLocale locale = QLocale::system();
  return locale.toString(time, WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

}  // namespace platform::qt
