// The pest profiles and the handlers that keep the pest list, the page, the
// picture and the sweep start in step.
#include "UMain/Pests.h"

#include <QLabel>
#include <QSlider>

#include "platform/qt/ComboBox.h"
#include "platform/qt/PageControl.h"

const std::array<TPestProfile, kPestCount>& PestProfiles() {
  static const std::array<TPestProfile, kPestCount> profiles = {{
      {"ยุง (Mosquitoes)", "ยุง (Mosquitoes)", 15000, 21000, 15000, ":/art/mosquito.jpg", 489,
       &TfrmMain::TabSheet1, &TfrmMain::TrackBar1, &TfrmMain::Image2},
      {"แมลงสาบ (Cockroach)", "แมลงสาบ (Cockroach)", 22000, 56000, 22000, ":/art/cockroach.jpg", 429,
       &TfrmMain::TabSheet2, &TfrmMain::TrackBar2, &TfrmMain::Image3},
      {"หนู (Rat)", "หนู (Rat)    ", 22000, 56000, 22000, ":/art/rat.jpg", 471,
       &TfrmMain::TabSheet3, &TfrmMain::TrackBar3, &TfrmMain::Image4},
  }};
  return profiles;
}

namespace {
const TPestProfile* Profile(std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(kPestCount)) return nullptr;
  return &PestProfiles()[static_cast<std::size_t>(index)];
}
}  // namespace

QSlider* TfrmMain::PageSlider(std::int32_t index) const {
  const TPestProfile* profile = Profile(index);
  return profile != nullptr ? this->*profile->Slider : nullptr;
}

void TfrmMain::SelectPest(std::int32_t index) {
  const TPestProfile* profile = Profile(index);
  if (profile == nullptr) return;
  SweepStart = (this->*profile->Slider)->minimum();
  Image1->setPixmap((this->*profile->Holder)->pixmap());
}

void TfrmMain::ComboBox1Change() {
  SelectPest(ComboBox1->ItemIndex());
  PageControl1->SetActivePageIndex(ComboBox1->ItemIndex());
}

void TfrmMain::PageControl1Change() {
  ComboBox1->SetItemIndex(PageControl1->ActivePageIndex());
  SelectPest(ComboBox1->ItemIndex());
}
