#include "module_checks.h"

#include <gtest/gtest.h>

#include "module_properties.h"
#include "test_support.h"
#include "zol_author.h"

namespace zol::testing {

void expectDeclaredPins(const host::GuiModule& module, const std::vector<DeclaredPin>& pins) {
  ASSERT_EQ(module.pinCount(), static_cast<int32_t>(pins.size()));
  for (size_t index = 0; index < pins.size(); ++index) {
    const host::Pin& pin = module.pin(static_cast<int32_t>(index));
    EXPECT_EQ(pin.dataType, pins[index].dataType) << "pin " << index;
    EXPECT_EQ(pin.direction, pins[index].direction) << "pin " << index;
    EXPECT_EQ(pin.name, pins[index].name) << "pin " << index;
  }
}

void expectModuleText(const char* libraryName, const std::string& name, const std::string& title,
                      const std::string& date, const std::vector<std::string>& paragraphs) {
  const host::Library& loaded = library(libraryName);
  const ModuleAnswer properties = moduleProperties(loaded);
  ASSERT_EQ(properties.result, 1);
  EXPECT_EQ(properties.fields.sdkVersion, 2230);
  EXPECT_EQ(properties.name, name);
  EXPECT_EQ(properties.id, name);
  std::string expected = title + "\nBy " + ZOL_AUTHOR_NAME + ", " + date + "\n\nWebsite: " + ZOL_AUTHOR_WEBSITE +
                         "\n\nEmail: " + ZOL_AUTHOR_EMAIL;
  for (const std::string& paragraph : paragraphs) expected += "\n\n" + paragraph;
  EXPECT_EQ(loaded.aboutText(), expected);
}

}  // namespace zol::testing
