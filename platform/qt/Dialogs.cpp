#include "platform/qt/Dialogs.h"

#include <QMessageBox>
#include <QString>

#include "platform/MessageBox.h"

namespace platform::qt {
namespace {

QtDialogs qtDialogs;
Dialogs* installed = &qtDialogs;

// "\r\n" and a lone "\r" both end a line.
QString DisplayText(const std::string& text) {
  QString shown = QString::fromStdString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

TMsgDlgType TypeOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return mtInformation;
    case MessageIcon::Warning: return mtWarning;
    case MessageIcon::Error: return mtError;
    case MessageIcon::Question: return mtConfirmation;
  }
  return mtInformation;
}

}  // namespace

Dialogs& SystemDialogs() { return *installed; }

Dialogs* SetSystemDialogs(Dialogs* dialogs) {
  Dialogs* before = installed == &qtDialogs ? nullptr : installed;
  installed = dialogs != nullptr ? dialogs : &qtDialogs;
  return before;
}

const char* DialogCaption(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
  }
  return "";
}

TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  return SystemDialogs().Show({DialogCaption(type), text, type, buttons});
}

void InstallMessageBoxHandler() {
  SetMessageBoxHandler([](const std::string& text, const std::string& caption, MessageIcon icon) {
    SystemDialogs().Show({caption, text, TypeOf(icon), mbOK});
  });
}

TModalResult QtDialogs::Show(const DialogRequest& request) {
  QMessageBox box(IconOf(request.type), QString::fromStdString(request.caption),
                  DisplayText(request.text));
  box.setTextFormat(Qt::PlainText);
  struct Button {
    TMsgDlgBtn flag;
    QMessageBox::StandardButton standard;
  };
  static constexpr Button kButtons[] = {{mbYes, QMessageBox::Yes},
                                        {mbNo, QMessageBox::No},
                                        {mbOK, QMessageBox::Ok},
                                        {mbCancel, QMessageBox::Cancel}};
  QMessageBox::StandardButtons standard;
  for (const Button& b : kButtons)
    if (request.buttons & b.flag) standard |= b.standard;
  box.setStandardButtons(standard != QMessageBox::NoButton ? standard : QMessageBox::Ok);
  switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    default: return mrCancel;
  }
}

}  // namespace platform::qt
