// The pest profiles: one index selects the list item, the page, its slider and
// the picture.
#pragma once

#include <array>
#include <cstdint>

#include "UMain/MainWindow.h"

struct TPestProfile {
  const char* Item;        // ComboBox1 item
  const char* TabCaption;  // page tab
  std::int32_t Min;        // slider range and start, in Hz
  std::int32_t Max;
  std::int32_t Position;
  const char* Picture;     // JPEG resource of the picture holder
  int HolderLeft;          // holders lie right of the client area
  TTabSheet* TfrmMain::*Sheet;
  QSlider* TfrmMain::*Slider;
  QLabel* TfrmMain::*Holder;
};

inline constexpr std::size_t kPestCount = 3;

const std::array<TPestProfile, kPestCount>& PestProfiles();
