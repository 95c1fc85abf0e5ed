// TAboutBox: the about box, created hidden at start-up and shown modally from
// the main window's status bar.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
namespace platform::qt {
class TShape;
}

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Label1;
  QLabel* Version;
  QLabel* Label2;
  QLabel* Label3;   // credit rows: captions Label3..Label5, values Label8..Label10
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label8;
  QLabel* Label9;
  QLabel* Label10;
  platform::qt::TShape* Shape1;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label13;  // the contact row: caption Label13, two-line value Label14
  QLabel* Label14;
  QLabel* Label12;
  QLabel* Label11;
  QPushButton* OKButton;

  // Opens the maker's web page; the box stays open.
  void Label11Click();
};

extern TAboutBox* AboutBox;
