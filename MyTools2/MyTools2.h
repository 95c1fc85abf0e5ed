// Small system tools: the PC speaker through channel 2 of the interval timer,
// the sound-card presence test, and opening a web address.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Shell.h"

// One byte through an I/O port (only the low 8 bits of value are written).
void PortWrite(std::uint16_t port, std::int32_t value);
std::uint8_t PortRead(std::uint16_t port);

// Starts a square-wave tone; below 19 Hz nothing is touched.
void SpeakerOn(std::uint16_t frequency);
void SpeakerOff();

// True when the system has at least one wave output device.
bool SoundCardPresent();

// Opens "http://" + address in the desktop's browser, or the built-in default
// page for an empty address. A failure to open is ignored.
void OpenWebAddress(platform::WindowHandle window, const std::string& address);
