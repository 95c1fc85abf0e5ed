// The main window's controls, their look and places: what the window
// description holds. Handlers live in the files named in MainWindow.h.
#include "UMain/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>
#include <string_view>

#include "ToneGen/Description.h"
#include "ToneGen/ToneGen.h"
#include "UMain/Pests.h"
#include "UMain/ToneGen1.h"
#include "platform/qt/Application.h"
#include "platform/qt/Colors.h"
#include "platform/qt/ComboBox.h"
#include "platform/qt/FormLook.h"
#include "platform/qt/ImageList.h"
#include "platform/qt/Jpeg.h"
#include "platform/qt/OvalButton.h"
#include "platform/qt/PageControl.h"
#include "platform/qt/Shape.h"
#include "platform/qt/StatusBar.h"
#include "platform/qt/Timer.h"

using platform::qt::Bevelled;
using platform::qt::CentreOnDesktop;
using platform::qt::Handler;
using platform::qt::Named;
using platform::qt::SetFormFont;
using namespace platform::qt::colors;

namespace {

// The change-time list in seconds, in the order of its stored index (hence 180
// before 175 and 185).
constexpr std::string_view kChangeTimes[] = {"1",  "3",   "5",   "10",  "13",  "15",
                                             "20", "30",  "45",  "50",  "60",  "75",
                                             "80", "95",  "120", "150", "180", "175",
                                             "185", "240", "250", "275", "300"};
// The step list in Hz, in the order of its stored index.
constexpr std::string_view kSteps[] = {
    "1",    "5",    "10",   "100",  "200",  "300",  "550",  "750",  "950",  "1000",
    "1500", "1700", "1950", "2000", "2500", "3000", "3500", "4000", "4500", "5000",
    "5500", "6000", "6500", "7000", "7500", "8000", "8500", "9500", "10000", "15000"};

struct MenuItem {
  QAction* TfrmMain::*Action;
  const char* Name;
  const char* Caption;  // "-" is a separator
  int ImageIndex;       // in ImageList2, -1 for none
};
constexpr MenuItem kTrayMenu[] = {
    {&TfrmMain::Show1, "Show1", "Show screen", 0},
    {&TfrmMain::N1, "N1", "-", -1},
    {&TfrmMain::Test1, "Test1", "Test !", 3},
    {&TfrmMain::Runprogram1, "Runprogram1", "Run prog", 4},
    {&TfrmMain::Stopprog1, "Stopprog1", "Stop prog", 5},
    {&TfrmMain::N2, "N2", "-", -1},
    {&TfrmMain::Close1, "Close1", "Exit SyS", 6},
};

QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

void SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

// Colours of an enabled control; a disabled one keeps the style's greyed look.
void SetColors(QWidget* widget, std::initializer_list<QPalette::ColorRole> roles, const QColor& color) {
  QPalette palette = widget->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole role : roles) palette.setColor(group, role, color);
  widget->setPalette(palette);
}

void SetTextColor(QWidget* widget, const QColor& color) {
  SetColors(widget, {QPalette::WindowText, QPalette::Text}, color);
}

QLabel* BoldLabel(QWidget* parent, const char* name, const char* caption, QRect bounds) {
  auto* label = Named(new QLabel(QString::fromUtf8(caption), parent), name);
  SetBold(label);
  label->setGeometry(bounds);
  return label;
}

TComboBox* ListBox(QWidget* parent, const char* name, QRect bounds) {
  auto* combo = Named(new TComboBox(parent), name);
  SetColors(combo, {QPalette::Base, QPalette::Button, QPalette::Window}, clPurple);
  SetColors(combo, {QPalette::Text, QPalette::ButtonText, QPalette::WindowText}, clYellow);
  combo->setGeometry(bounds);
  return combo;
}

TOvalButton* ToolButton(QWidget* parent, const char* name, const char* hint, const char* glyph,
                        int left, int numGlyphs = 1) {
  auto* button = Named(new TOvalButton(parent), name);
  button->SetHint(QString::fromLatin1(hint));
  button->SetGlyph(QPixmap(QString::fromLatin1(glyph)), numGlyphs);
  button->setGeometry(left, 3, 41, 41);
  return button;
}

TShape* Shape(QWidget* parent, const char* name, platform::qt::TShapeType type, QRect bounds,
              const QColor& brush, const QColor& pen) {
  auto* shape = Named(new TShape(type, parent), name);
  shape->setGeometry(bounds);
  shape->SetBrushColor(brush);
  shape->SetPenColor(pen);
  return shape;
}

}  // namespace

// The artwork is compiled into this library; a static library's resources are
// registered only when something refers to them.
static void InitArt() {
#ifdef TOLVANE_HAVE_ART
  Q_INIT_RESOURCE(art);
#endif
}

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  CreateControls();
  ConnectHandlers();
  platform::qt::Dispatch([this] { FormCreate(); });
}

void TfrmMain::CreateControls() {
  InitArt();
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(Text("Tolvane 2.00 (โปรแกรมไล่สัตว์ไม่พึงประสงค์)"));
  // A fixed single border with the system menu and the minimise button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFixedSize(353, 307);
  SetFormFont(this);
  SetTextColor(this, clNavy);
  setContextMenuPolicy(Qt::NoContextMenu);

  Panel1 = Named(Bevelled(new QFrame(this)), "Panel1");
  Panel1->setGeometry(0, 0, 353, 47);
  OvalButton1 = ToolButton(Panel1, "OvalButton1", "Load option", ":/art/glyph-load.png", 4);
  OvalButton2 = ToolButton(Panel1, "OvalButton2", "Save option", ":/art/glyph-save.png", 47);
  OvalButton3 = ToolButton(Panel1, "OvalButton3", "Test SND", ":/art/glyph-test.png", 90);
  OvalButton4 = ToolButton(Panel1, "OvalButton4", "Run :P", ":/art/glyph-run.png", 133);
  OvalButton5 = ToolButton(Panel1, "OvalButton5", "Stop :<", ":/art/glyph-stop.png", 176);
  OvalButton5->hide();
  OvalButton6 = ToolButton(Panel1, "OvalButton6", "Exit SyS", ":/art/glyph-exit.png", 308, 2);

  Label1 = BoldLabel(this, "Label1", "Select Animal", {6, 54, 92, 21});
  ComboBox1 = ListBox(this, "ComboBox1", {96, 54, 152, 21});
  for (const TPestProfile& pest : PestProfiles()) ComboBox1->addItem(Text(pest.Item));
  CheckBox1 = Named(new QCheckBox(QStringLiteral("Auto change "), this), "CheckBox1");
  SetBold(CheckBox1);
  CheckBox1->setGeometry(252, 54, 100, 21);

  Label2 = BoldLabel(this, "Label2", "Time change", {6, 80, 80, 21});
  ComboBox2 = ListBox(this, "ComboBox2", {88, 80, 52, 21});
  for (const std::string_view item : kChangeTimes) ComboBox2->addItem(Text(item));
  Label3 = BoldLabel(this, "Label3", "Sec", {143, 80, 26, 21});
  Label4 = BoldLabel(this, "Label4", "Unit Val", {172, 80, 56, 21});
  ComboBox3 = ListBox(this, "ComboBox3", {229, 80, 80, 21});
  for (const std::string_view item : kSteps) ComboBox3->addItem(Text(item));
  Label5 = BoldLabel(this, "Label5", "Beat", {313, 80, 38, 21});

  // The picture frame takes the bevel's top and size at start-up.
  Panel2 = Named(Bevelled(new QFrame(this)), "Panel2");
  Panel2->setGeometry(6, 108, 150, 80);
  Image1 = Named(new QLabel(Panel2), "Image1");
  Image1->setScaledContents(true);
  auto* fill = new QVBoxLayout(Panel2);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(Image1);

  Bevel1 = Named(new QFrame(this), "Bevel1");
  Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
  Bevel1->setGeometry(180, 106, 167, 86);
  using platform::qt::stEllipse;
  using platform::qt::stRectangle;
  Shape1 = Shape(this, "Shape1", stRectangle, {182, 148, 163, 1}, Qt::white, Qt::gray);
  Shape2 = Shape(this, "Shape2", stRectangle, {263, 108, 1, 82}, Qt::white, Qt::gray);
  Shape3 = Shape(this, "Shape3", stEllipse, {204, 116, 36, 28}, clOlive, Qt::black);
  Shape4 = Shape(this, "Shape4", stEllipse, {287, 116, 36, 28}, clTeal, Qt::black);
  Shape5 = Shape(this, "Shape5", stRectangle, {196, 158, 52, 22}, clSilver, QColor());
  Shape6 = Shape(this, "Shape6", stRectangle, {279, 158, 52, 22}, clSilver, QColor());

  Label6 = BoldLabel(this, "Label6", "Select OUTPUT", {6, 198, 104, 21});
  SetTextColor(Label6, clBlue);
  RadioButton1 = Named(new QRadioButton(QStringLiteral("PC Speaker"), this), "RadioButton1");
  RadioButton1->setGeometry(114, 198, 112, 21);
  RadioButton2 = Named(new QRadioButton(QStringLiteral("Sound card"), this), "RadioButton2");
  RadioButton2->setGeometry(234, 198, 112, 21);
  for (QRadioButton* radio : {RadioButton1, RadioButton2}) {
    SetBold(radio);
    SetTextColor(radio, clRed);
  }
  SetColors(RadioButton1, {QPalette::Window, QPalette::Button}, clSilver);
  RadioButton1->setAutoFillBackground(true);
  RadioButton1->setChecked(true);

  PageControl1 = Named(new TPageControl(this), "PageControl1");
  PageControl1->setGeometry(0, 307 - 19 - 62, 353, 62);
  for (const TPestProfile& pest : PestProfiles()) {
    TTabSheet* sheet = PageControl1->AddPage(Text(pest.TabCaption));
    auto* slider = new QSlider(Qt::Horizontal, sheet);
    slider->setRange(pest.Min, pest.Max);
    slider->setValue(pest.Position);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setSingleStep(1);
    slider->setPageStep(1000);
    slider->setGeometry(4, 2, 341, 30);
    this->*pest.Sheet = sheet;
    this->*pest.Slider = slider;
  }
  Named(TabSheet1, "TabSheet1");
  Named(TabSheet2, "TabSheet2");
  Named(TabSheet3, "TabSheet3");
  Named(TrackBar1, "TrackBar1");
  Named(TrackBar2, "TrackBar2");
  Named(TrackBar3, "TrackBar3");

  // The picture holders lie right of the client area and are never seen.
  const QSize holderSizes[] = {{150, 80}, {120, 90}, {100, 75}};
  const char* holderNames[] = {"Image2", "Image3", "Image4"};
  for (std::size_t i = 0; i < kPestCount; ++i) {
    const TPestProfile& pest = PestProfiles()[i];
    auto* holder = Named(new QLabel(this), holderNames[i]);
    holder->setScaledContents(true);
    holder->setGeometry(QRect(QPoint(pest.HolderLeft, 108), holderSizes[i]));
    holder->setPixmap(QPixmap::fromImage(platform::qt::LoadJpeg(QString::fromLatin1(pest.Picture))));
    holder->hide();
    this->*pest.Holder = holder;
  }

  StatusBar1 = Named(new TStatusBar(this), "StatusBar1");
  StatusBar1->setGeometry(0, 307 - 19, 353, 19);
  StatusBar1->AddPanel(70, platform::qt::pbLowered);
  StatusBar1->AddPanel(70, platform::qt::pbLowered);
  StatusBar1->AddPanel(50, platform::qt::pbRaised, Qt::AlignHCenter);
  StatusBar1->setToolTip(Text("ผู้จัดทำขอเสนอหน้าลอง Click ขวาดูซิ...\nShow author face :P Click right button "));

  ImageList1 = std::make_unique<TImageList>(16, 16);
  for (int i = 0; i < 16; ++i)
    ImageList1->Add(QStringLiteral(":/art/tray-%1.png").arg(i, 2, 10, QLatin1Char('0')));
  ImageList2 = std::make_unique<TImageList>(16, 16);
  for (int i = 0; i < 7; ++i) ImageList2->Add(QStringLiteral(":/art/menu-%1.png").arg(i));

  PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
  for (const MenuItem& item : kTrayMenu) {
    QAction* action = std::string_view(item.Caption) == "-"
                          ? PopupMenu1->addSeparator()
                          : PopupMenu1->addAction(QString::fromLatin1(item.Caption));
    if (item.ImageIndex >= 0) action->setIcon(ImageList2->Icon(item.ImageIndex));
    this->*item.Action = Named(action, item.Name);
  }

  Timer1 = Named(new TTimer(this), "Timer1");
  Timer2 = Named(new TTimer(this), "Timer2");
  Timer2->SetEnabled(false);

  ToneGen1 = new TToneGen(&FComponents);
  ReadDescription(kToneGen1Description, *ToneGen1);

  CentreOnDesktop(this);
}

void TfrmMain::ConnectHandlers() {
  connect(OvalButton1, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton1Click));
  connect(OvalButton2, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton2Click));
  connect(OvalButton3, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton3Click));
  connect(OvalButton4, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton4Click));
  connect(OvalButton5, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton5Click));
  connect(OvalButton6, &TOvalButton::clicked, this, Handler(this, &TfrmMain::OvalButton6Click));
  connect(ComboBox1, &TComboBox::Change, this, Handler(this, &TfrmMain::ComboBox1Change));
  // Set by the user or by code, a box runs its click handler when its state
  // actually changes; a radio button's when it becomes checked.
  connect(CheckBox1, &QCheckBox::toggled, this, Handler(this, &TfrmMain::CheckBox1Click));
  const auto whenChecked = [this](void (TfrmMain::*handler)()) {
    return [this, handler](bool checked) {
      if (checked) Handler(this, handler)();
    };
  };
  connect(RadioButton1, &QRadioButton::toggled, this, whenChecked(&TfrmMain::RadioButton1Click));
  connect(RadioButton2, &QRadioButton::toggled, this, whenChecked(&TfrmMain::RadioButton2Click));
  connect(PageControl1, &TPageControl::Change, this, Handler(this, &TfrmMain::PageControl1Change));
  connect(StatusBar1, &TStatusBar::MouseDown, this, [this](Qt::MouseButton button, const QPoint& at) {
    platform::qt::Dispatch([&] { StatusBar1MouseDown(button, at.x(), at.y()); });
  });
  connect(Show1, &QAction::triggered, this, Handler(this, &TfrmMain::Show1Click));
  connect(Test1, &QAction::triggered, this, Handler(this, &TfrmMain::Test1Click));
  connect(Runprogram1, &QAction::triggered, this, Handler(this, &TfrmMain::Runprogram1Click));
  connect(Stopprog1, &QAction::triggered, this, Handler(this, &TfrmMain::Stopprog1Click));
  connect(Close1, &QAction::triggered, this, Handler(this, &TfrmMain::Close1Click));
  connect(Timer1, &TTimer::Timer, this, Handler(this, &TfrmMain::Timer1Timer));
  connect(Timer2, &TTimer::Timer, this, Handler(this, &TfrmMain::Timer2Timer));
}
