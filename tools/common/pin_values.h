// How the tools show and read the values of a module's pins: a pin's value and what a module wrote,
// as text for people and tests, and a value a person types, read for a pin of a given type. List
// values are numbered as the host numbers the choices of a list control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zol/host/host.h"

namespace zol::host {

// The shortest text that reads back as exactly this float.
std::string formatFloat(float value);

std::string quoted(const std::string& text);

// A write as a module made it, shown by the shape of its request: "2=7", "1=2.5", "2=\"Three\"",
// "1:choices=\"a,b\"", with " (no such pin)" where the host holds no such pin.
std::string describeWrite(const PinWrite& write);
std::vector<std::string> describeWrites(const std::vector<PinWrite>& writes);
// The module's writes since the last call, described: "2=7", "1:choices=\"a,b\"".
std::vector<std::string> takeWriteTexts(GuiModule& module);
// Every module's writes since the last call, described after the module's id: "1: 2=7".
std::vector<std::string> takeWriteTexts(Host& host);
// The same shape around a value already shown: "2=" or "2:choices=" before it.
std::string describeWrite(int32_t pin, PinWrite::Kind kind, const std::string& shownValue);
// The value part of describeWrite: "7", "2.5", "\"Three\"".
std::string writtenValueText(const PinWrite& write);

// The name of the choice a list pin offers with the given number, if it offers one.
std::optional<std::string> listChoiceName(const GuiModule& module, int32_t pin, int32_t number);
// A list value: its number and, where the pin offers a choice with that number, the choice: "3 (Three)".
std::string listValueText(const GuiModule& module, int32_t pin, int32_t number);
// A pin's current value: "\"a text\"", "2.5", "true", "3 (Three)", "7".
std::string pinValueText(const GuiModule& module, int32_t pin);
// A written value as pinValueText shows values: bools as true or false, list values with their choice.
std::string readableWriteValue(const GuiModule& module, const PinWrite& write);

// A value for a pin, as the user gives it.
struct UserValue {
  int32_t number = 0;  // list, bool and int pins
  float real = 0.0f;   // float pins
  std::string text;    // text pins
};

// Reads a value for a pin: any text for text pins, a whole float or integer, true/false (or 1/0,
// TRUE/FALSE) for bool pins, a choice by its name or number for list pins. Nothing when the text is
// none of these.
std::optional<UserValue> readPinValue(const GuiModule& module, int32_t pin, const std::string& text);
// What readPinValue takes for the pin, where a hint helps: "; use true or false", "; the choices are: ...".
std::string acceptedValuesHint(const GuiModule& module, int32_t pin);
// A whole integer and nothing else ("12", "-3"), as the tools read numbers from their arguments.
bool readWholeNumber(const std::string& text, int32_t& value);
// The user gives the pin the value: it changes and the module is told.
void givePinValue(GuiModule& module, int32_t pin, const UserValue& value);

}  // namespace zol::host
