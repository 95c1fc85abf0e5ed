#include "UAbout/UAbout.h"

TAboutBox* AboutBox = nullptr;

// For now the box is the bare dialog: the caption and its size. Its content
// (the picture, the credits and the web link) arrives with the about work.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFixedSize(321, 229);
}
