// What a module's identity texts must look like: the name and id, and the about text's lines.
#pragma once

#include <string>
#include <vector>

namespace zol::semval {

// Every way in which about breaks the about-text layout, in words; empty when it is well formed.
// moduleName, when it has the form "<prefix>Gui<Left>2Gui<Right>", also fixes the title.
std::vector<std::string> aboutTextProblems(const std::string& about, const std::string& moduleName);

// The module name that a deliverable file name promises ("zol_gl2gt.sem" -> "ZOL GuiList2GuiText"), or
// empty when the file name follows no known pattern.
std::string expectedModuleName(const std::string& path);

// Whether a name reads "ZOL Gui<type>2Gui<type>" with two of the host's five type words.
bool isConverterName(const std::string& name);

}  // namespace zol::semval
