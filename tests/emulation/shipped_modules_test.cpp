// The shipped i686 modules under emulation, through their exports and records with a minimal host:
// start-up, properties, both kinds of object from creation to close, and a relocated load. The
// stand-in host's own tests run the modules' behaviour.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "emulation_error.h"
#include "loaded_image.h"

namespace zol::emulation {
namespace {

using ::testing::HasSubstr;

// The folder of the 32-bit Windows modules, where the test command names one.
std::string moduleFolder() {
  const char* folder = std::getenv("ZOL_MODULE_DIRECTORY");
  return folder != nullptr ? folder : "";
}

const char* const deliverables[] = {
    "zol_gl2gt", "zol_gt2gl", "zol_gl2gl", "zol_gl2gi", "zol_gf2gl", "zol_gl2gb", "zol_gb2gl", "zol_gt2gt",
    "zol_gi2gi", "zol_gf2gf", "zol_gb2gb", "zol_gt2gi", "zol_gi2gt", "zol_gb2gt", "zol_gt2gb", "zol_gt2gf",
    "zol_gf2gt", "zol_gi2gf", "zol_gf2gi", "zol_gb2gi", "zol_gi2gb", "zol_gf2gb", "zol_gb2gf",
};

// Answers what a converter asks while it opens and handles one change: no values, empty texts.
class MinimalHost {
public:
  explicit MinimalHost(LoadedImage& library) : library_(library) {
    Machine& machine = library.machine();
    emptyText_ = library.hostMemory().allocateZeroed(1, 4);
    callback_ = machine.addHostFunction("host callback", CallingConvention::Cdecl, 6, [this](HostCall& call) {
      Machine& guest = library_.machine();
      const uint32_t opcode = call.argument(1);
      const uint32_t pointer = call.argument(4);
      ++requests;
      if (opcode == 8) pinNames.push_back(guest.readText(pointer));
      if (opcode == 14 && pointer != 0) guest.writeWord(pointer, 0);
      if (opcode == 7) return emptyText_;
      if (opcode == 17 && (call.argument(3) == 0 || pointer == 0)) return 1u;
      if (opcode == 17) guest.writeWord(pointer, 0);
      return 0u;
    });
  }
  uint32_t callback() const { return callback_; }
  int requests = 0;
  std::vector<std::string> pinNames;

private:
  LoadedImage& library_;
  uint32_t callback_ = 0;
  uint32_t emptyText_ = 0;
};

void runThroughItsLife(LoadedImage& library) {
  Machine& machine = library.machine();
  const uint32_t properties = library.hostMemory().allocateZeroed(1, 24);
  const auto getModuleProperties = library.exportAddress("getModuleProperties");
  const auto makeModule = library.exportAddress("makeModule");
  ASSERT_TRUE(getModuleProperties && makeModule);
  EXPECT_EQ(library.call(*getModuleProperties, {0, properties}, "getModuleProperties"), 1u);
  EXPECT_THAT(machine.readText(machine.readWord(properties)), ::testing::StartsWith("ZOL Gui"));
  EXPECT_EQ(machine.readWord(properties + 20), 2230u);

  MinimalHost host(library);
  const size_t blocksBefore = library.heap().liveBlocks();
  const uint64_t bytesBefore = library.heap().liveBytes();
  const uint32_t record = library.call(*makeModule, {0, 2, host.callback(), 0}, "makeModule(0, 2)");
  ASSERT_NE(record, 0u);
  EXPECT_EQ(machine.readWord(record), 0x5345504Du);
  const uint32_t dispatcher = machine.readWord(record + 8);
  EXPECT_EQ(library.call(dispatcher, {record, 0, 0, 0, 0, 0}, "open"), 0u);
  EXPECT_GE(host.pinNames.size(), 3u);
  EXPECT_EQ(host.pinNames.at(0), "Passing Mode");
  EXPECT_EQ(library.call(dispatcher, {record, 7, 1, 0, 0, 0}, "pin 1 changed"), 0u);
  EXPECT_EQ(library.call(dispatcher, {record, 1, 0, 0, 0, 0}, "close"), 1u);
  EXPECT_EQ(library.heap().liveBlocks(), blocksBefore);
  EXPECT_EQ(library.heap().liveBytes(), bytesBefore);

  const uint32_t audio = library.call(*makeModule, {0, 1, host.callback(), 0}, "makeModule(0, 1)");
  ASSERT_NE(audio, 0u);
  EXPECT_EQ(machine.readWord(audio), 0x5345504Cu);
  const uint32_t audioDispatcher = machine.readWord(audio + 20);
  EXPECT_EQ(library.call(audioDispatcher, {audio, 0, 0, 0, 0, 0}, "audio open"), 0u);
  EXPECT_EQ(library.call(audioDispatcher, {audio, 1, 0, 0, 0, 0}, "audio close"), 1u);
  EXPECT_EQ(library.heap().liveBlocks(), blocksBefore);
  library.unload();
}

class ShippedModuleTest : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    if (moduleFolder().empty()) GTEST_SKIP() << "ZOL_MODULE_DIRECTORY names no folder of 32-bit modules";
    path_ = moduleFolder() + "/" + GetParam() + ".sem";
  }
  std::string path_;
};

TEST_P(ShippedModuleTest, LoadsAndLivesThroughCreationEventsAndCloseWithoutLeaking) {
  auto library = LoadedImage::load(path_);
  runThroughItsLife(*library);
}

TEST_P(ShippedModuleTest, WorksTheSameLoadedAtAnotherBase) {
  LoadOptions options;
  options.base = 0x12340000;
  auto library = LoadedImage::load(path_, options);
  EXPECT_NE(library->image().preferredBase(), library->base());
  runThroughItsLife(*library);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, ShippedModuleTest, ::testing::ValuesIn(deliverables));

}  // namespace
}  // namespace zol::emulation
