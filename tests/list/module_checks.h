// Checks that the tests of zol_gl2gt, zol_gt2gl and zol_gl2gi share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zol/host/host.h"

namespace zol::testing {

struct DeclaredPin {
  int32_t dataType;
  int32_t direction;
  std::string name;
};

// The module declared exactly these pins, in this order.
void expectDeclaredPins(const host::GuiModule& module, const std::vector<DeclaredPin>& pins);

// Name, id and the whole about text: title, credit line, web and e-mail lines, then the paragraphs.
void expectModuleText(const char* library, const std::string& name, const std::string& title, const std::string& date,
                      const std::vector<std::string>& paragraphs);

inline const std::string passingModeChoicesWrite = "0:choices=\"L->R,L<-R,L<->R,L->R w/FB,L<-R w/FB,L<->R w/FB\"";

}  // namespace zol::testing
