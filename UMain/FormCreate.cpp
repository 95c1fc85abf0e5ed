// Start-up and close of the main window.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QSlider>

#include "MyTools2/MyTools2.h"
#include "ToneGen/ToneGen.h"
#include "UMain/HintWindow.h"
#include "UMain/MainWindow.h"
#include "platform/qt/Application.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/DateTime.h"
#include "platform/qt/ImageList.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"

std::int32_t SavedAnimal = 0;
std::int32_t SavedChangeTime = 0;
std::int32_t SavedChangeUnit = 0;
TfrmMain* frmMain = nullptr;

namespace {
// The maker's credit in the status bar.
const char* const kCreditText = "Freeware by the Tolvane team";
}  // namespace

// A failure in any step ends the sequence there (the constructor shows it in
// the standard error box); what the steps before it did stays done.
void TfrmMain::FormCreate() {
  OutputChoice = 0;
  SweepStart = 0;
  BlinkPhase = false;

  const QDateTime now = QDateTime::currentDateTime();
  StatusBar1->SetPanelText(0, platform::qt::ShortDateText(now.date()));
  StatusBar1->SetPanelText(1, platform::qt::LongTimeText(now.time()));
  StatusBar1->SetPanelText(2, QString::fromLatin1(kCreditText));

  ComboBox1->SetItemIndex(0);
  ComboBox2->SetItemIndex(0);
  ComboBox3->SetItemIndex(0);

  EnableAutoChange(false);

  platform::qt::SetOnMinimize([this] { AppMinimize(); });

  TrayIcon = std::make_unique<QIcon>(QGuiApplication::windowIcon());
  NotifyTray(NIM_ADD, *TrayIcon);

  Image3->resize(Image2->size());
  Image4->resize(Image2->size());

  Panel2->setGeometry(Panel2->x(), Bevel1->y(), Bevel1->width(), Bevel1->height());

  if (!SettingsExist()) SaveSettings();
  LoadSettings();
  ShowLoadedSettings();

  SelectPest(ComboBox1->ItemIndex());

  OvalButton5->setGeometry(OvalButton4->geometry());

  ShowOutputChoice();

  SetupToneGen(false);

  Shape3->SetBrushColor(QColor());
  Shape4->SetBrushColor(QColor());

  TMyHintWindow::Install();
}

void TfrmMain::FormClose() { RemoveTrayIcon(); }

void TfrmMain::closeEvent(QCloseEvent* event) {
  platform::qt::Dispatch([this] { FormClose(); });
  event->accept();
  // The main window: closing it ends the program, hidden or not.
  QCoreApplication::quit();
}

void TfrmMain::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
    platform::qt::Minimized();
  QWidget::changeEvent(event);
}

TfrmMain::~TfrmMain() {
  platform::qt::SetOnMinimize({});
  // A speaker tone would go on sounding after the program has ended: the
  // speaker's state is the hardware's, not the process's.
  SpeakerOff();
}
