// TAboutBox: the about box, created hidden at start-up and shown modally from
// the main window's status bar.
#pragma once

#include <QDialog>

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

extern TAboutBox* AboutBox;
