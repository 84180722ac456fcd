#include "list_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include "module_properties.h"

namespace zol::list_testing {

std::string describe(host::ReportMode mode) {
  switch (mode) {
    case host::ReportMode::Always: return "host reports every write";
    case host::ReportMode::OnChange: return "host reports changed values";
    case host::ReportMode::Never: return "host reports no write";
  }
  return "unknown report mode";
}

std::vector<std::string> namesOf(const ChoiceList& list) {
  std::vector<std::string> names;
  for (const ChoiceEntry& entry : list.entries()) names.push_back(entry.name);
  return names;
}

std::vector<int32_t> valuesOf(const ChoiceList& list) {
  std::vector<int32_t> values;
  for (const ChoiceEntry& entry : list.entries()) values.push_back(entry.valueNumber);
  return values;
}

void expectPins(const host::GuiModule& module, const std::vector<ExpectedPin>& pins) {
  ASSERT_EQ(module.pinCount(), static_cast<int32_t>(pins.size()));
  for (size_t index = 0; index < pins.size(); ++index) {
    const host::Pin& pin = module.pin(static_cast<int32_t>(index));
    EXPECT_EQ(pin.name, pins[index].name) << "pin " << index;
    EXPECT_EQ(pin.dataType, pins[index].dataType) << "pin " << index;
    EXPECT_EQ(pin.direction, pins[index].direction) << "pin " << index;
  }
}

void expectAbout(const char* library, const std::string& name, const std::string& title, const std::string& date,
                 const std::vector<std::string>& paragraphs) {
  const host::Library& loaded = testing::library(library);
  EXPECT_EQ(loaded.moduleName(), name);
  const testing::ModuleAnswer properties = testing::moduleProperties(loaded);
  ASSERT_EQ(properties.result, 1);
  EXPECT_EQ(properties.id, name);
  const std::string about = loaded.aboutText();
  EXPECT_EQ(about.rfind(title + "\nBy ", 0), 0u) << about;
  const std::string credit = about.substr(0, about.find("\n\n"));
  EXPECT_EQ(credit.substr(credit.size() - date.size() - 2), ", " + date) << about;
  std::string description;
  for (const std::string& paragraph : paragraphs) description += "\n\n" + paragraph;
  ASSERT_GE(about.size(), description.size());
  EXPECT_EQ(about.substr(about.size() - description.size()), description);
  EXPECT_NE(about.find("\n\nWebsite: "), std::string::npos);
  EXPECT_NE(about.find("\n\nEmail: "), std::string::npos);
}

}  // namespace zol::list_testing
