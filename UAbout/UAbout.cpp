#include "UAbout/UAbout.h"

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "MyTools2/MyTools2.h"
#include "platform/Ports.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/FormLook.h"
#include "platform/qt/Jpeg.h"
#include "platform/qt/Shape.h"

using platform::qt::Bevelled;
using platform::qt::CentreOnDesktop;
using platform::qt::Named;
using platform::qt::SetFormFont;
using namespace platform::qt::colors;

TAboutBox* AboutBox = nullptr;

namespace {

// The maker's web address: a host name, opened with "http://" in front. Held
// here rather than read back from the label that shows it.
const char* const kWebAddress = "tolvane.example.org";

// A label that reports a left click (press and release on it), as a link.
class TClickLabel : public QLabel {
 public:
  TClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
      : QLabel(text, parent), onClick_(std::move(onClick)) {}

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      platform::qt::Dispatch(onClick_);
    QLabel::mouseReleaseEvent(event);
  }

 private:
  std::function<void()> onClick_;
};

QLabel* Bold(QLabel* label, QRect bounds) {
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setGeometry(bounds);
  return label;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text, QRect bounds) {
  return Bold(Named(new QLabel(QString::fromUtf8(text), parent), name), bounds);
}

QLabel* Value(QLabel* label, const char* name, QRect bounds) {
  Bold(Named(label, name), bounds);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, clBlue);
  label->setPalette(palette);
  return label;
}

QLabel* Value(QWidget* parent, const char* name, const QString& text, QRect bounds) {
  return Value(new QLabel(text, parent), name, bounds);
}

// Rows of the upper block beside the picture, and of the lower block under it.
constexpr int kUpperLeft = 110;
constexpr int kUpperValueLeft = 206;
constexpr int kRowHeight = 18;
QRect UpperCaption(int row) { return {kUpperLeft, 8 + row * kRowHeight, 94, kRowHeight}; }
QRect UpperValue(int row) { return {kUpperValueLeft, 8 + row * kRowHeight, 98, kRowHeight}; }
constexpr int kLowerValueLeft = 80;
QRect LowerCaption(int top, int height = kRowHeight) { return {8, top, 70, height}; }
QRect LowerValue(int top, int height = kRowHeight) { return {kLowerValueLeft, top, 222, height}; }

}  // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  // A dialog border: no resizing, no maximise.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(321, 229);
  SetFormFont(this);

  // The panel keeps the form's colour.
  Panel1 = Named(Bevelled(new QFrame(this)), "Panel1");
  Panel1->setGeometry(6, 6, 309, 190);

  ProgramIcon = Named(new QLabel(Panel1), "ProgramIcon");
  ProgramIcon->setScaledContents(true);
  ProgramIcon->setGeometry(8, 6, 98, 111);
  ProgramIcon->setPixmap(QPixmap::fromImage(platform::qt::LoadJpeg(QStringLiteral(":/art/about.jpg"))));

  ProductName = Caption(Panel1, "ProductName", "Product Name", UpperCaption(0));
  Label1 = Value(Panel1, "Label1", QStringLiteral("Tolvane"), UpperValue(0));
  Version = Caption(Panel1, "Version", "Version", UpperCaption(1));
  Label2 = Value(Panel1, "Label2", QStringLiteral("2.00"), UpperValue(1));
  Label3 = Caption(Panel1, "Label3", "Author", UpperCaption(2));
  Label8 = Value(Panel1, "Label8", QStringLiteral("Tolvane team"), UpperValue(2));
  Label4 = Caption(Panel1, "Label4", "Sound", UpperCaption(3));
  Label9 = Value(Panel1, "Label9", QStringLiteral("ToneGen"), UpperValue(3));
  // Which way to the PC speaker this machine offers, so that the user can see
  // whether that output can sound at all.
  Label5 = Caption(Panel1, "Label5", "Speaker", UpperCaption(4));
  Label10 = Value(Panel1, "Label10", QString::fromLatin1(platform::PortBackendName()), UpperValue(4));

  Shape1 = Named(new platform::qt::TShape(platform::qt::stRectangle, Panel1), "Shape1");
  Shape1->setGeometry(kUpperLeft - 2, 8 + 5 * kRowHeight + 8, 194, 3);
  Shape1->SetBrushColor(clRed);
  Shape1->SetPenColor(clRed);

  Label6 = Caption(Panel1, "Label6", "Comment", LowerCaption(120));
  Label6->setWordWrap(true);
  Label7 = Value(Panel1, "Label7", QStringLiteral("Freeware"), LowerValue(120));
  Label13 = Caption(Panel1, "Label13", "Contact", LowerCaption(137));
  Label14 = Value(Panel1, "Label14", QStringLiteral("The Tolvane team\nby the web page below"),
                  LowerValue(137, 2 * kRowHeight - 4));
  Label12 = Caption(Panel1, "Label12", "How to", LowerCaption(169));
  Label12->setWordWrap(true);
  Label11 = Value(new TClickLabel(QString::fromLatin1(kWebAddress), Panel1, [this] { Label11Click(); }),
                  "Label11", LowerValue(169));
  QFont link = Label11->font();
  link.setUnderline(true);
  Label11->setFont(link);
  Label11->setCursor(Qt::PointingHandCursor);

  OKButton = Named(new QPushButton(QStringLiteral("OK"), this), "OKButton");
  OKButton->setGeometry(123, 200, 75, 25);
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  CentreOnDesktop(this);
}

void TAboutBox::Label11Click() { OpenWebAddress(static_cast<platform::WindowHandle>(winId()), kWebAddress); }
