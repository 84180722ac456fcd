// The exports, the records and the GUI dispatcher, called the way the host calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "gui_plug_record.h"
#include "module_properties.h"
#include "test_support.h"

namespace zol {
namespace {

using ::testing::IsEmpty;

int callbackCalls = 0;
intptr_t ZOL_CDECL countingCallback(void*, int32_t, int32_t, int32_t, void*, float) {
  ++callbackCalls;
  return 0;
}

const host::Library& deliverable() { return testing::library("zol_gf2gi"); }

TEST(Exports, PropertiesOfModuleZero) {
  ModuleProperties properties{};
  EXPECT_EQ(deliverable().getModuleProperties()(0, &properties), 1);
  EXPECT_EQ(properties.sdkVersion, 2230);
  EXPECT_STREQ(properties.name, "ZOL GuiFloat2GuiInt");
  EXPECT_STREQ(properties.id, properties.name);
  ASSERT_NE(properties.about, nullptr);
  EXPECT_EQ(std::string(properties.about).rfind("ZOL GuiFloat To GuiInt - v1.1.0\nBy ", 0), 0u);
}

TEST(Exports, OtherIndexesWriteOnlyTheSdkVersion) {
  for (int32_t index : {1, 2, -1, 1000}) {
    ModuleProperties properties;
    std::memset(&properties, 0xA5, sizeof(properties));
    ModuleProperties expected;
    std::memcpy(&expected, &properties, sizeof(expected));
    expected.sdkVersion = 2230;
    EXPECT_EQ(deliverable().getModuleProperties()(index, &properties), 0) << index;
    EXPECT_EQ(std::memcmp(&properties, &expected, sizeof(properties)), 0) << index;
  }
}

TEST(Exports, AboutTextHasTheCreditAndContactLines) {
  const std::string about = deliverable().aboutText();
  const auto lines = [&] {
    std::vector<std::string> result;
    size_t start = 0;
    for (size_t end; (end = about.find('\n', start)) != std::string::npos; start = end + 1) {
      result.push_back(about.substr(start, end - start));
    }
    result.push_back(about.substr(start));
    return result;
  }();
  ASSERT_GE(lines.size(), 9u);
  EXPECT_EQ(lines[0], "ZOL GuiFloat To GuiInt - v1.1.0");
  EXPECT_EQ(lines[1].rfind("By ", 0), 0u);
  EXPECT_EQ(lines[1].substr(lines[1].size() - 11), ", 15-Dec-05");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3].rfind("Website: ", 0), 0u);
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5].rfind("Email: ", 0), 0u);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines.back(), "Parameter changes reflect in the output immediately.");
}

TEST(Exports, MakeModuleRefusesBadIndexAndType) {
  callbackCalls = 0;
  EXPECT_EQ(deliverable().makeModule()(0, 3, &countingCallback, nullptr), nullptr);
  EXPECT_EQ(deliverable().makeModule()(0, 0, &countingCallback, nullptr), nullptr);
  EXPECT_EQ(deliverable().makeModule()(1, 2, &countingCallback, nullptr), nullptr);
  EXPECT_EQ(deliverable().makeModule()(-1, 1, &countingCallback, nullptr), nullptr);
  EXPECT_EQ(callbackCalls, 0);
}

TEST(GuiRecord, FieldsLeadBackToTheObject) {
  int hostData = 0;
  auto* record = static_cast<GuiPlugRecord*>(deliverable().makeModule()(0, 2, &countingCallback, &hostData));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->magic, 0x5345504D);
  EXPECT_EQ(record->version, 1);
  EXPECT_NE(record->dispatcher, nullptr);
  EXPECT_EQ(record->hostData, &hostData);
  EXPECT_NE(record->object, nullptr);
  for (int32_t word : record->reserved) EXPECT_EQ(word, 0);
  EXPECT_EQ(record->dispatcher(record, 1, 0, 0, nullptr, 0.0f), 1);
}

TEST(GuiDispatch, RestoredExactlyWhenIndexIsOne) {
  for (int32_t index : {0, 1, 2}) {
    host::Host host;
    host::Module& module = host.create(deliverable());
    module.dispatch(code(GuiOpcode::Open), index);
    EXPECT_EQ(module.pinCount(), index == 1 ? 0 : 4) << index;
  }
}

TEST(GuiDispatch, ReservedAndUnknownOpcodesAnswerZeroAndDoNothing) {
  host::Host host;
  host::Module& module = host.add(deliverable());
  module.setFloat(1, 2.5f);
  module.takeWrites();
  const size_t before = host.transcript().size();
  for (int32_t opcode : {2, 3, 4, 5, 6, 8, 9, 10, 13, 14, 100, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(module.dispatch(opcode, 1, 1, nullptr, 1.0f), 0) << opcode;
  }
  // Only the dispatches themselves: no request reached the host.
  EXPECT_EQ(host.transcript().size(), before + 14);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST(GuiDispatch, CloseAnswersOne) {
  host::Host host;
  host::Module& module = host.add(deliverable());
  module.close();
  const host::TranscriptEntry& last = host.transcript().back();
  EXPECT_EQ(last.kind, host::TranscriptEntry::Kind::Dispatch);
  EXPECT_EQ(last.opcode, 1);
  EXPECT_EQ(last.result, 1);
}

TEST(GuiDispatch, ConnectionsAreIgnoredByScalarConverters) {
  host::Host host;
  host::Module& module = host.add(deliverable());
  module.takeWrites();
  EXPECT_EQ(module.dispatch(code(GuiOpcode::PinConnected), 1), 0);
  EXPECT_EQ(module.dispatch(code(GuiOpcode::PinDisconnected), 2), 0);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

}  // namespace
}  // namespace zol
