// The exports, the records and the GUI dispatcher, called the way the host calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "test_support.h"
#include "zol/host/library_probes.h"

namespace zol {
namespace {

using ::testing::IsEmpty;

const host::Library& deliverable() { return testing::library("zol_gf2gi"); }

TEST(Exports, PropertiesOfModuleZero) {
  const testing::ModuleAnswer properties = testing::moduleProperties(deliverable());
  EXPECT_EQ(properties.result, 1);
  EXPECT_EQ(properties.fields.sdkVersion, 2230);
  EXPECT_EQ(properties.name, "ZOL GuiFloat2GuiInt");
  EXPECT_EQ(properties.id, properties.name);
  ASSERT_NE(properties.fields.about, 0u);
  EXPECT_EQ(properties.about.rfind("ZOL GuiFloat To GuiInt - v1.1.0\nBy ", 0), 0u);
}

TEST(Exports, OtherIndexesWriteOnlyTheSdkVersion) {
  const host::Library& library = deliverable();
  const host::PropertiesLayout layout = host::propertiesLayout(library.wordSize());
  for (int32_t index : {1, 2, -1, 1000}) {
    const host::ModuleBuffer record(library, layout.size);
    std::vector<unsigned char> bytes(layout.size, 0xA5);
    library.write(record.address(), bytes.data(), bytes.size());
    std::vector<unsigned char> expected = bytes;
    const int32_t sdk = 2230;
    std::memcpy(expected.data() + layout.sdkVersion, &sdk, sizeof(sdk));
    EXPECT_EQ(library.getModuleProperties(index, record.address()), 0) << index;
    library.read(record.address(), bytes.data(), bytes.size());
    EXPECT_EQ(bytes, expected) << index;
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
  const host::Library& library = deliverable();
  // No record is routed anywhere: a request would count as a stray one.
  const host::LibraryProbes& probes = host::probesOf(library);
  const int64_t requests = probes.strayRequests();
  EXPECT_EQ(library.makeModule(0, 3, library.hostCallback(), 0), 0u);
  EXPECT_EQ(library.makeModule(0, 0, library.hostCallback(), 0), 0u);
  EXPECT_EQ(library.makeModule(1, 2, library.hostCallback(), 0), 0u);
  EXPECT_EQ(library.makeModule(-1, 1, library.hostCallback(), 0), 0u);
  EXPECT_EQ(probes.strayRequests(), requests);
}

TEST(GuiRecord, FieldsLeadBackToTheObject) {
  const host::Library& library = deliverable();
  const host::Address hostData = 0x600D;
  const host::Address address = library.makeModule(0, 2, library.hostCallback(), hostData);
  ASSERT_NE(address, 0u);
  const host::GuiRecordFields record = host::readGuiRecord(library, address);
  EXPECT_EQ(record.magic, 0x5345504D);
  EXPECT_EQ(record.version, 1);
  EXPECT_NE(record.dispatcher, 0u);
  EXPECT_EQ(record.hostData, hostData);
  EXPECT_NE(record.object, 0u);
  for (int32_t word : record.reserved) EXPECT_EQ(word, 0);
  EXPECT_EQ(library.callDispatcher(record.dispatcher, address, 1, 0, 0, 0, 0.0f), 1);
}

TEST(GuiDispatch, RestoredExactlyWhenIndexIsOne) {
  for (int32_t index : {0, 1, 2}) {
    host::Host host;
    host::GuiModule& module = host.create(deliverable());
    module.dispatch(code(GuiOpcode::Open), index);
    EXPECT_EQ(module.pinCount(), index == 1 ? 0 : 4) << index;
  }
}

TEST(GuiDispatch, ReservedAndUnknownOpcodesAnswerZeroAndDoNothing) {
  host::Host host;
  host::GuiModule& module = host.add(deliverable());
  module.setFloat(1, 2.5f);
  module.takeWrites();
  const size_t before = host.transcript().size();
  for (int32_t opcode : {2, 3, 4, 5, 6, 8, 9, 10, 13, 14, 100, -1, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(module.dispatch(opcode, 1, 1, 0, 1.0f), 0) << opcode;
  }
  // Only the dispatches themselves: no request reached the host.
  EXPECT_EQ(host.transcript().size(), before + 14);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

TEST(GuiDispatch, CloseAnswersOne) {
  host::Host host;
  host::GuiModule& module = host.add(deliverable());
  module.close();
  const host::TranscriptEntry& last = host.transcript().back();
  EXPECT_EQ(last.kind, host::TranscriptEntry::Kind::Dispatch);
  EXPECT_EQ(last.opcode, 1);
  EXPECT_EQ(last.result, 1);
}

TEST(GuiDispatch, ConnectionsAreIgnoredByScalarConverters) {
  host::Host host;
  host::GuiModule& module = host.add(deliverable());
  module.takeWrites();
  EXPECT_EQ(module.dispatch(code(GuiOpcode::PinConnected), 1), 0);
  EXPECT_EQ(module.dispatch(code(GuiOpcode::PinDisconnected), 2), 0);
  EXPECT_THAT(takeWriteTexts(module), IsEmpty());
}

}  // namespace
}  // namespace zol
