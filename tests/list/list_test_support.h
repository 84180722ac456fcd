// What the tests of zol_gl2gl, zol_gf2gl, zol_gl2gb and zol_gb2gl share.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "choice_list.h"
#include "converter_module.h"
#include "test_support.h"
#include "zol/host/host.h"

namespace zol::list_testing {

inline constexpr std::array<host::ReportMode, 3> allReportModes = {host::ReportMode::Always, host::ReportMode::OnChange,
                                                                   host::ReportMode::Never};

// For failure messages.
std::string describe(host::ReportMode mode);

std::vector<std::string> namesOf(const ChoiceList& list);
std::vector<int32_t> valuesOf(const ChoiceList& list);

struct ExpectedPin {
  int32_t dataType;
  int32_t direction;
  std::string name;
};
// The module declared exactly these pins, in this order.
void expectPins(const host::GuiModule& module, const std::vector<ExpectedPin>& pins);

// Name, id and about text of a deliverable: title, credit line with the date, and the paragraphs.
void expectAbout(const char* library, const std::string& name, const std::string& title, const std::string& date,
                 const std::vector<std::string>& paragraphs);

// One row of a write-order table: a passing mode, the side that changed, the writes in order.
struct WriteOrderCase {
  int32_t mode;
  Side changed;
  std::vector<std::string> writes;
};

inline void PrintTo(const WriteOrderCase& c, std::ostream* out) {
  *out << "mode " << c.mode << ", " << (c.changed == Side::Left ? "left" : "right") << " changed";
}

}  // namespace zol::list_testing
