// The about box: its content, the web link, and its modal showing from a
// right click on the main window's status bar.
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include "Fixture.h"
#include "UAbout/UAbout.h"
#include "platform/Ports.h"
#include "platform/qt/Jpeg.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"
#include "platform/qt/Timer.h"
#include "platform/shell/RecordingShell.h"

namespace {

const QColor kBlue(0, 0, 255);

void Press(QWidget* widget, QPoint at, Qt::MouseButton button) {
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
}

void Click(QWidget* widget, QPoint at, Qt::MouseButton button) {
  Press(widget, at, button);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

class AboutBoxTest : public MainWindowTest {
 protected:
  AboutBoxTest() { AboutBox = &about; }
  ~AboutBoxTest() override { AboutBox = nullptr; }

  // Presses button on the status bar. afterMs into the box's own event loop,
  // whileOpen runs and the box is closed; true when the box was open and
  // modal then.
  bool PressOpensModalBox(QPoint at, Qt::MouseButton button, std::function<void()> whileOpen = {},
                          int afterMs = 0) {
    bool openModal = false;
    QObject guard;
    QTimer::singleShot(afterMs, &guard, [&] {
      openModal = about.isVisible() && QApplication::activeModalWidget() == &about;
      if (whileOpen) whileOpen();
      about.accept();
    });
    Press(window->StatusBar1, at, button);
    // A box that was not opened: the check runs here.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() <= afterMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return openModal;
  }

  TAboutBox about;
};

}  // namespace

TEST_F(AboutBoxTest, ShowsTheProductTheCreditsAndTheLink) {
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
  EXPECT_EQ(about.size(), QSize(321, 229));
  EXPECT_EQ(about.Panel1->frameShadow(), QFrame::Raised);
  EXPECT_EQ(about.ProgramIcon->size(), QSize(98, 111));
  EXPECT_TRUE(about.ProgramIcon->hasScaledContents());
  const QImage picture = platform::qt::LoadJpeg(QStringLiteral(":/art/about.jpg"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(Bytes(about.ProgramIcon->pixmap().toImage()), Bytes(picture));

  const std::pair<QLabel*, const char*> captions[] = {
      {about.ProductName, "Product Name"}, {about.Version, "Version"}, {about.Label6, "Comment"},
      {about.Label12, "How to"}};
  for (const auto& [label, text] : captions) {
    EXPECT_EQ(label->text(), QString::fromLatin1(text));
    EXPECT_TRUE(label->font().bold()) << text;
  }
  const std::pair<QLabel*, QString> values[] = {
      {about.Label1, QStringLiteral("Tolvane")},
      {about.Label2, QStringLiteral("2.00")},
      {about.Label7, QStringLiteral("Freeware")},
      {about.Label10, QString::fromLatin1(platform::PortBackendName())},
      {about.Label11, QStringLiteral("tolvane.example.org")}};
  for (const auto& [label, text] : values) {
    EXPECT_EQ(label->text(), text);
    EXPECT_TRUE(label->font().bold()) << text.toStdString();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), kBlue) << text.toStdString();
  }
  // Every label lies inside the panel, captions left of their values.
  for (QLabel* label : about.Panel1->findChildren<QLabel*>())
    EXPECT_TRUE(about.Panel1->rect().contains(label->geometry())) << label->objectName().toStdString();
  EXPECT_LT(about.ProductName->x(), about.Label1->x());
  EXPECT_LT(about.Label12->x(), about.Label11->x());
  EXPECT_EQ(about.Label14->text().count(QLatin1Char('\n')), 1) << "the contact row has two lines";

  EXPECT_TRUE(about.Label11->font().underline());
  EXPECT_EQ(about.Label11->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(about.Shape1->size(), QSize(194, 3));
  EXPECT_EQ(about.Shape1->BrushColor(), QColor(255, 0, 0));
  EXPECT_EQ(about.OKButton->text(), QStringLiteral("OK"));
  EXPECT_TRUE(about.OKButton->isDefault());
  EXPECT_FALSE(about.Panel1->isAncestorOf(about.OKButton));
}

TEST_F(AboutBoxTest, LinkOpensTheWebPageAndLeavesTheBoxOpen) {
  platform::ScopedRecordingShell shell;
  about.show();
  Click(about.Label11, {5, 5}, Qt::LeftButton);
  ASSERT_EQ(shell.requests.size(), 1u);
  EXPECT_EQ(shell.requests[0].url, "http://tolvane.example.org");
  EXPECT_EQ(shell.requests[0].window, static_cast<platform::WindowHandle>(about.winId()));
  EXPECT_TRUE(about.isVisible());

  Click(about.Label11, {5, 5}, Qt::RightButton);
  EXPECT_EQ(shell.requests.size(), 1u) << "only a left click follows the link";
  about.Label11Click();
  EXPECT_EQ(shell.requests.size(), 2u);
}

TEST_F(AboutBoxTest, OkClosesTheBoxWithOk) {
  QTimer::singleShot(0, &about, [this] { about.OKButton->click(); });
  EXPECT_EQ(about.exec(), QDialog::Accepted);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBoxTest, RightClickOnAnyPanelOpensTheBoxModally) {
  Create();
  for (int panel = 0; panel < window->StatusBar1->PanelCount(); ++panel)
    EXPECT_TRUE(PressOpensModalBox(window->StatusBar1->PanelRect(panel).center(), Qt::RightButton)) << panel;
  EXPECT_FALSE(about.isVisible());
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(AboutBoxTest, OtherButtonsOpenNothing) {
  Create();
  for (const Qt::MouseButton button : {Qt::LeftButton, Qt::MiddleButton})
    EXPECT_FALSE(PressOpensModalBox({10, 5}, button)) << button;
}

TEST_F(AboutBoxTest, TimersAndTheTrayGoOnWhileTheBoxIsOpen) {
  TfrmMain& w = Create();
  w.Timer1->SetInterval(20);
  const int frameBefore = w.TrayFrame;
  const std::size_t callsBefore = tray.calls.size();
  int frameWhileOpen = frameBefore;
  std::size_t modifiesWhileOpen = 0;
  // Only the box's own event loop runs for these 300 ms.
  EXPECT_TRUE(PressOpensModalBox(
      {10, 5}, Qt::RightButton,
      [&] {
        frameWhileOpen = w.TrayFrame;
        modifiesWhileOpen = tray.calls.size() - callsBefore;
      },
      300));
  EXPECT_NE(frameWhileOpen, frameBefore);
  EXPECT_GE(modifiesWhileOpen, 1u);
}
