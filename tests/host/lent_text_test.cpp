// The texts the host lends a module for GetText, where a validator asks that they last no longer than
// the boundary promises (until the module's next request): every text still reaches the module whole,
// and a module that keeps one's address and reads it after its next request faults at that read,
// natively and under emulation alike, where without the expiry it would read on unnoticed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "zol/host/host.h"
#include "zol/host/library.h"
#include "zol/host/library_probes.h"

namespace zol {
namespace {

// The pins of the test-only module zol_int_gain: Input, Gain, Output, Unit, Display.
constexpr int32_t inputPin = 0;
constexpr int32_t unitPin = 3;
constexpr int32_t displayPin = 4;

std::unique_ptr<host::Library> loadGain(const char* name, bool expiring) {
  std::string error;
  auto library = host::Library::load(zol::testing::modulePath(name), error);
  if (library && expiring) host::probesOf(*library).expireLentTexts();
  return library;
}

TEST(LentTexts, ReachTheModuleWholeAtEverySizeWhileTheyExpire) {
  const auto library = loadGain("zol_int_gain", true);
  ASSERT_TRUE(library);
  host::Host host;
  host::GuiModule& module = host.add(*library);
  // Around a page, one beyond a quarter of the lending ring (lent as before), and enough texts to go
  // round the ring several times.
  std::vector<size_t> sizes = {0, 1, 4095, 4096, 4097, 300000, size_t{5} << 20};
  for (int i = 0; i < 40; ++i) sizes.push_back(size_t{1} << 20);
  int32_t input = 0;
  for (const size_t size : sizes) {
    const std::string unit(size, static_cast<char>('a' + input % 26));
    module.setText(unitPin, unit);
    module.setInt(inputPin, ++input);
    ASSERT_EQ(module.text(displayPin), std::to_string(input) + (unit.empty() ? "" : " " + unit)) << size;
  }
}

TEST(LentTexts, AModuleThatKeepsOneFaultsWhereItReadsItAfterItsNextRequest) {
  {
    // The fault unseen: the kept address still shows the text.
    const auto library = loadGain("zol_int_gain_kept_text", false);
    ASSERT_TRUE(library);
    host::Host host;
    host::GuiModule& module = host.add(*library);
    module.setText(unitPin, "dB");
    module.setInt(inputPin, 5);
    EXPECT_EQ(module.text(displayPin), "5 dB");
  }
  const auto library = loadGain("zol_int_gain_kept_text", true);
  ASSERT_TRUE(library);
  if (library->emulated()) {
    host::Host host;
    host::GuiModule& module = host.add(*library);
    try {
      module.setText(unitPin, "dB");  // the unit read, then the input: the unit is read after that request
      ADD_FAILURE() << "the module read an expired text unhindered";
    } catch (const host::ModuleFault& fault) {
      EXPECT_NE(std::string(fault.what()).find("unmapped memory"), std::string::npos) << fault.what();
    }
  } else {
    EXPECT_DEATH(
        {
          host::Host host;
          host.add(*library).setText(unitPin, "dB");
        },
        "");
  }
}

}  // namespace
}  // namespace zol
